/*
 * Shows one page of a PageSet in a scrollable, zoomable viewport and passes pages to a sink for
 * printing. Layout and text go to the PageSet, whose signals come back here to reset or repaint
 * the view and are passed on to listeners such as the thumbnail strip. Page sizes are in
 * millimetres; pixelsPerMm() turns them into pixels for the scroll ranges, the page origin and the
 * painting alike.
 */
#include "brimlox/pageview.h"

#include "brimlox/printerpagesink.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace brimlox {

namespace {

constexpr qreal kScreenDpi = 96.0;
constexpr qreal kMmPerInch = 25.4;
const QColor kBackground(192, 192, 192); // silver

// A fraction of a scroll bar's range that survives a change of the range.
qreal fractionOf(const QScrollBar* bar) {
    return bar->maximum() > 0 ? qreal(bar->value()) / bar->maximum() : 0.0;
}

} // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent), m_pages(new PageSet(this)) {
    setFrameShape(QFrame::Box);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_pages, &PageSet::pagesChanged, this, &PageView::onPagesChanged);
    // Passed on for pages that are not on screen too, because a listener may keep its own picture
    // of them, as the thumbnail strip does.
    connect(m_pages, &PageSet::pageContentChanged, this, [this](int page) {
        if (page == m_current)
            viewport()->update();
        emit pageContentChanged(page);
    });
    updateScrollBars();
}

PageView::~PageView() = default;

void PageView::clear() {
    m_pages->clear();
}

void PageView::layoutDocument(const QTextDocument& doc, int dpi) {
    m_pages->layout(doc, dpi);
}

void PageView::onPagesChanged() {
    // A new page list always starts at page 1.
    const int old = m_current;
    // Set before the signals go out, so a slot that asks for the current page while handling
    // pagesChanged gets 1, not a number from the old list.
    m_current = 1;
    updateScrollBars();
    viewport()->update();
    emit pagesChanged();
    if (m_shownOrientation != orientation()) {
        m_shownOrientation = orientation();
        emit orientationChanged(m_shownOrientation);
    }
    if (old != m_current)
        emit currentPageChanged(m_current);
}

void PageView::setCurrentPage(int page) {
    page = qBound(1, page, pageCount());
    if (page == m_current)
        return;
    m_current = page;
    viewport()->update();
    emit currentPageChanged(m_current);
}

void PageView::writeText(const QString& text, qreal xMm, qreal yMm) {
    m_pages->addText(m_current, text, QPointF(xMm, yMm));
}

void PageView::redraw() {
    viewport()->update();
}

void PageView::setZoom(int percent) {
    percent = qBound(kMinZoom, percent, kMaxZoom);
    if (percent == m_zoom)
        return;
    // Read before the zoom changes the ranges: a bar at 300 of 1200 gives 0.25, and with a new
    // maximum of 2000 it moves to 500. updateScrollBars() has to run before setValue(), which
    // clamps to the range in force.
    const qreal fx = fractionOf(horizontalScrollBar());
    const qreal fy = fractionOf(verticalScrollBar());
    m_zoom = percent;
    updateScrollBars();
    horizontalScrollBar()->setValue(qRound(fx * horizontalScrollBar()->maximum()));
    verticalScrollBar()->setValue(qRound(fy * verticalScrollBar()->maximum()));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

// At 100 % this is 96 / 25.4 = 3.78, so an A4 width of 210 mm takes 794 pixels.
qreal PageView::pixelsPerMm() const {
    return kScreenDpi / kMmPerInch * m_zoom / 100.0;
}

QSize PageView::pageSizePx() const {
    const QSizeF mm = m_pages->pageSizeMm();
    return QSize(qRound(mm.width() * pixelsPerMm()), qRound(mm.height() * pixelsPerMm()));
}

// In a view 1000 pixels wide, a 794-pixel page that fits starts at x = 103. When scrolled, the
// gutter shows at both ends of the range.
QPoint PageView::pageOrigin() const {
    const QSize page = pageSizePx();
    const QSize content = page + QSize(2 * kGutter, 2 * kGutter);
    const QSize view = viewport()->size();
    // Centred while it fits, otherwise placed by the scroll bars.
    const int x = content.width() <= view.width() ? (view.width() - content.width()) / 2 + kGutter
                                                  : kGutter - horizontalScrollBar()->value();
    const int y = content.height() <= view.height() ? (view.height() - content.height()) / 2 + kGutter
                                                    : kGutter - verticalScrollBar()->value();
    return QPoint(x, y);
}

void PageView::updateScrollBars() {
    const QSize content = pageSizePx() + QSize(2 * kGutter, 2 * kGutter);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageView::scrollContentsBy(int, int) {
    viewport()->update();
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRect exposed = event->rect();
    // The viewport is marked opaque, so Qt does not clear it first; whatever is left unpainted
    // here would keep old pixels.
    p.fillRect(exposed, kBackground);
    const QRect page(pageOrigin(), pageSizePx());
    p.fillRect(page.translated(kShadow, kShadow), Qt::black);
    p.fillRect(page, Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(page.adjusted(-1, -1, 0, 0));

    const QRect visible = exposed.intersected(page);
    if (visible.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(visible);
    p.translate(page.topLeft());
    const qreal pxPerMm = pixelsPerMm();
    // The exposed part in page millimetres: at 100 %, a strip starting 378 pixels below the page's
    // top starts at about 100 mm.
    const QRectF visibleMm(QPointF(visible.topLeft() - page.topLeft()) / pxPerMm,
                           QSizeF(visible.size()) / pxPerMm);
    m_pages->paintPage(&p, m_current, pxPerMm, visibleMm.adjusted(-1, -1, 1, 1));
}

QString PageView::print(PageSink& sink, int from, int to, int copies, PrintOrder order) {
    // The event processing between pages can deliver another print request while this one runs;
    // the flag turns it away with a message instead of nesting a second job.
    if (m_printing)
        return QStringLiteral("Tlačiareň je zaneprázdnená");
    m_printing = true;
    // Pending events keep the window responsive and repainted between pages.
    const QString error = m_pages->print(
        sink, from, to, copies, [] { QCoreApplication::processEvents(); }, order);
    m_printing = false;
    return error;
}

QString PageView::print(QPrinter* printer, int from, int to, int copies, PrintOrder order) {
    PrinterPageSink sink(printer, m_title);
    return print(sink, from, to, copies, order);
}

} // namespace brimlox
