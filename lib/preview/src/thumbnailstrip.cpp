/*
 * Draws a column of captioned page miniatures that follows a PageView. The view's signals drop
 * outdated miniatures, scroll the strip and repaint it, while a click only asks the view to change
 * page and the highlight follows from the signal that comes back. Miniatures are rendered when
 * first painted and cached by page number, and painting, hit testing and scrolling share one cell
 * geometry.
 */
#include "brimlox/thumbnailstrip.h"

#include "brimlox/pageview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace brimlox {

namespace {

const QColor kBackground(192, 192, 192); // silver
constexpr int kPadding = 8;              // above the miniature
constexpr int kCaptionHeight = 16;
constexpr int kShadow = 3;
constexpr int kFrame = 3; // gap between a miniature and the current-page frame

} // namespace

ThumbnailStrip::ThumbnailStrip(QWidget* parent) : QAbstractScrollArea(parent) {
    // A few hundred miniatures of ~40 kB each.
    m_cache.setMaxCost(300);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events come only while a button is held, and the hand cursor could
    // not follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    QFont captionFont = font();
    captionFont.setPixelSize(11);
    setFont(captionFont);
    updateScrollBars();
}

ThumbnailStrip::~ThumbnailStrip() = default;

void ThumbnailStrip::setPreview(PageView* view) {
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (view) {
        connect(view, &PageView::pagesChanged, this, &ThumbnailStrip::invalidateAll);
        // Only this page's miniature is dropped and repainted; the others stay cached.
        connect(view, &PageView::pageContentChanged, this, [this](int page) {
            m_cache.remove(page);
            viewport()->update(
                miniatureRect(page).adjusted(-kFrame - 2, -kFrame - 2, kFrame + 2, kFrame + 2));
        });
        connect(view, &PageView::currentPageChanged, this, [this](int page) {
            scrollToPage(page);
            viewport()->update();
        });
    }
    invalidateAll();
}

void ThumbnailStrip::setThumbSize(int size) {
    m_thumbSize = qBound(0, size, 50);
    invalidateAll();
}

// Each '#' in the caption becomes the page number when painted. Captions lie outside the cached
// images, so the cache can stay.
void ThumbnailStrip::setPageCaption(const QString& caption) {
    m_caption = caption;
    viewport()->update();
}

void ThumbnailStrip::invalidateAll() {
    // The cache key is the page number alone, so images of another document or size would be taken
    // for current ones. The scroll range is renewed before scrollToPage(), whose setValue() is
    // clamped to it.
    m_cache.clear();
    updateScrollBars();
    if (m_view)
        scrollToPage(m_view->currentPage());
    viewport()->update();
}

int ThumbnailStrip::pageCount() const {
    return m_view ? m_view->pageCount() : 0;
}

QSize ThumbnailStrip::miniatureSize() const {
    const QSizeF mm =
        m_view ? m_view->pages()->pageSizeMm() : QSizeF(PageSet::kA4WidthMm, PageSet::kA4HeightMm);
    // Size 17 gives 1 pixel per mm, an A4 miniature of 210 x 297; the largest, 50, gives 2.83.
    qreal pxPerMm = (m_thumbSize + 1) / 18.0;
    // A miniature wider than the strip (a landscape page in a narrow strip) is scaled down to
    // fit rather than cut off.
    const int room = viewport()->width() - 2 * kFrame - kShadow - 4;
    // A strip 120 pixels wide leaves room for 107, so a landscape A4 page at 1 pixel per mm
    // shrinks from 297 x 210 to 107 x 76. With room for 10 or less the scale is left alone, as it
    // could otherwise reach zero or turn negative.
    if (room > 10 && mm.width() * pxPerMm > room)
        pxPerMm = room / mm.width();
    return QSize(qRound(mm.width() * pxPerMm), qRound(mm.height() * pxPerMm));
}

int ThumbnailStrip::cellHeight() const {
    return kPadding + miniatureSize().height() + kCaptionHeight;
}

QRect ThumbnailStrip::miniatureRect(int page) const {
    const QSize size = miniatureSize();
    const int x = (viewport()->width() - size.width() - kShadow) / 2;
    const int y = (page - 1) * cellHeight() + kPadding - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

// Returns 0 for padding, captions and the space beside a miniature. With cells 321 high and no
// scrolling, y = 700 falls in cell 3, whose 297-pixel miniature starts at 650.
int ThumbnailStrip::pageAt(const QPoint& pos) const {
    const int page = (pos.y() + verticalScrollBar()->value()) / cellHeight() + 1;
    if (page < 1 || page > pageCount())
        return 0;
    return miniatureRect(page).contains(pos) ? page : 0;
}

void ThumbnailStrip::updateScrollBars() {
    const int content = pageCount() * cellHeight() + kPadding;
    verticalScrollBar()->setRange(0, qMax(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(cellHeight() / 4);
}

// Moves no further than needed, and not at all when the cell is in view. With 321-pixel cells in a
// 500-pixel viewport at 0, page 3 ends at 971, so the bar goes to 471.
void ThumbnailStrip::scrollToPage(int page) {
    if (page < 1 || page > pageCount())
        return;
    const int top = (page - 1) * cellHeight();
    const int bottom = top + cellHeight() + kPadding;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

// The cache owns the image, so the reference holds only until the cache next changes; paintEvent()
// draws it at once. Needs a view, which paintEvent() ensures by returning early when there are no
// pages.
const QImage& ThumbnailStrip::miniature(int page) {
    if (const QImage* cached = m_cache.object(page))
        return *cached;
    const QSize size = miniatureSize();
    auto* image = new QImage(size, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::white);
    {
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The scale comes from the rounded pixel width, so the page fills the image's width
        // exactly.
        m_view->pages()->paintPage(&p, page, size.width() / m_view->pageWidthMm());
    }
    ++m_rendered;
    m_cache.insert(page, image, 1);
    return *m_cache.object(page);
}

void ThumbnailStrip::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), kBackground);
    const int count = pageCount();
    if (count == 0)
        return;
    const int cell = cellHeight();
    const int scroll = verticalScrollBar()->value();
    // Only cells touching the exposed area are painted, so pages out of sight are not rendered:
    // 500 rows at scroll 471 with 321-pixel cells start at page 2.
    const int first = qMax(1, (event->rect().top() + scroll) / cell + 1);
    const int last = qMin(count, (event->rect().bottom() + scroll) / cell + 1);
    for (int page = first; page <= last; ++page) {
        const QRect r = miniatureRect(page);
        p.fillRect(r.translated(kShadow, kShadow), Qt::black);
        p.drawImage(r.topLeft(), miniature(page));
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (m_view && page == m_view->currentPage()) {
            p.setPen(QPen(Qt::blue, 2));
            p.drawRect(r.adjusted(-kFrame, -kFrame, kFrame + kShadow, kFrame + kShadow));
        }
        p.setPen(Qt::black);
        QString caption = m_caption;
        caption.replace(QLatin1Char('#'), QString::number(page));
        const QRect captionRect(0, r.bottom() + kShadow + 2, viewport()->width(), kCaptionHeight - 2);
        p.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop, caption);
    }
}

void ThumbnailStrip::resizeEvent(QResizeEvent* event) {
    const QSize before = miniatureSize();
    QAbstractScrollArea::resizeEvent(event);
    if (miniatureSize() != before)
        m_cache.clear();
    updateScrollBars();
}

void ThumbnailStrip::scrollContentsBy(int, int) {
    viewport()->update();
}

void ThumbnailStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_view)
        return;
    if (const int page = pageAt(event->position().toPoint()))
        m_view->setCurrentPage(page);
}

void ThumbnailStrip::mouseMoveEvent(QMouseEvent* event) {
    if (pageAt(event->position().toPoint()))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

} // namespace brimlox
