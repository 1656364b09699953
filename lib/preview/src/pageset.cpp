#include "brimlox/pageset.h"

#include "brimlox/keptcontent.h"
#include "brimlox/pagesink.h"
#include "brimlox/textdocument.h"

#include "blockscaling.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <climits>

namespace brimlox {

namespace {

constexpr qreal kMmPerInch = 25.4;
// Lengths inside a QTextDocument are 96-dpi pixels; its layout scales them to the paint device.
constexpr qreal kDocumentDpi = 96.0;
// Text items are drawn in a fixed fine grid so their size does not depend on the target.
constexpr qreal kItemDpi = 1200.0;

// Stands in for the output device while laying out: the layout only asks for the resolution,
// and owning this keeps the laid-out copy independent of the printer object's lifetime.
class LayoutDevice : public QPaintDevice {
public:
    LayoutDevice(int dpi, QSize sizePx) : m_dpi(dpi), m_size(sizePx) {}
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return qRound(m_size.width() * kMmPerInch / m_dpi);
        case PdmHeightMM:
            return qRound(m_size.height() * kMmPerInch / m_dpi);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int m_dpi;
    QSize m_size;
};

} // namespace

struct PageSet::Layout {
    // The device must outlive the document whose layout points at it: members are
    // destroyed in reverse order.
    std::unique_ptr<LayoutDevice> device;
    std::unique_ptr<QTextDocument> doc;
    int dpi = 0;
    QSizeF pagePx;
    int pages = 1;
};

struct PageSet::Content {
    std::shared_ptr<const Layout> layout;
    QList<QList<TextItem>> items{QList<TextItem>()};
};

PageSet::PageSet(QObject* parent) : QObject(parent), m_content(std::make_shared<Content>()) {
    m_writeFont = QFont(QStringLiteral("Arial"));
    m_writeFont.setPointSize(12);
}

PageSet::~PageSet() = default;

void PageSet::setOrientation(PageOrientation orientation) {
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    emit pagesChanged();
}

QSizeF PageSet::pageSizeMm() const {
    return m_orientation == PageOrientation::Portrait ? QSizeF(kA4WidthMm, kA4HeightMm)
                                                      : QSizeF(kA4HeightMm, kA4WidthMm);
}

int PageSet::pageCount() const {
    return int(m_content->items.size());
}

void PageSet::clear() {
    // A job being printed keeps the old content alive through its own reference.
    m_content = std::make_shared<Content>();
    emit pagesChanged();
}

void PageSet::layout(const QTextDocument& source, int dpi) {
    // A copy whose long lists are as cheap to build as the editor's own (see TextDocument).
    layoutTaking(std::unique_ptr<QTextDocument>(TextDocument::copyOf(&source)), dpi);
}

namespace {

// Positions inside a text layout are 26.6 fixed-point ints: beyond 2^25 device pixels
// (about 2390 A4 pages at 1200 dpi) they wrap round and the pages come out wrong.
constexpr qreal kMaxLayoutHeightPx = 33000000.0;

// True when the laid-out positions grow steadily from the first block to the last and stay
// inside the range the layout can hold.
bool layoutIsSound(QTextDocument* doc) {
    const qreal height = doc->documentLayout()->documentSize().height();
    if (!(height > 0 && height < kMaxLayoutHeightPx))
        return false;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const int blocks = doc->blockCount();
    const int samples = qMin(blocks, 256);
    qreal previous = -1;
    for (int i = 0; i < samples; ++i) {
        const int number = samples > 1 ? int(qint64(blocks - 1) * i / (samples - 1)) : 0;
        const QTextBlock block = doc->findBlockByNumber(number);
        // Cells of a table row stand side by side and a centred cell starts lower than the
        // one after it: only paragraphs of the text itself follow each other down the pages.
        if (doc->frameAt(block.position()) != doc->rootFrame())
            continue;
        const QRectF r = layout->blockBoundingRect(block);
        if (r.top() < previous || r.bottom() > height + 1)
            return false;
        previous = r.top();
    }
    return true;
}

} // namespace

void PageSet::layoutTaking(std::unique_ptr<QTextDocument> doc, int dpi) {
    auto layout = std::make_shared<Layout>();
    layout->dpi = qBound(24, dpi, 9600);

    // The copy is never edited, so an undo history would only hold memory.
    doc->setUndoRedoEnabled(false);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    const qreal toDocument = kDocumentDpi / kMmPerInch;
    frame.setMargin(0);
    frame.setPadding(0);
    frame.setBorder(0);
    frame.setLeftMargin(m_marginsMm.left() * toDocument);
    frame.setTopMargin(m_marginsMm.top() * toDocument);
    frame.setRightMargin(m_marginsMm.right() * toDocument);
    frame.setBottomMargin(m_marginsMm.bottom() * toDocument);
    doc->rootFrame()->setFrameFormat(frame);

    // Pictures, footnotes and fields kept in the text are drawn by the editor's handler.
    kept::install(doc.get());
    double scaledBy = 1.0;
    const QSizeF mm = pageSizeMm();
    for (;;) {
        // Paragraph lengths follow the device, as the layout does for everything else.
        const double factor = layout->dpi / kDocumentDpi;
        scaleBlockLengths(doc.get(), factor / scaledBy);
        scaledBy = factor;
        layout->pagePx =
            QSizeF(mm.width() / kMmPerInch * layout->dpi, mm.height() / kMmPerInch * layout->dpi);
        auto device = std::make_unique<LayoutDevice>(layout->dpi, layout->pagePx.toSize());
        doc->documentLayout()->setPaintDevice(device.get());
        layout->device = std::move(device);
        doc->setPageSize(layout->pagePx);
        layout->pages = qMax(1, doc->pageCount());
        // A very long document is laid out more coarsely rather than wrongly; painting
        // scales to the target, so preview and print still share these page breaks.
        if (layout->dpi <= 75 || layoutIsSound(doc.get()))
            break;
        layout->dpi = qMax(75, layout->dpi / 2);
    }
    layout->doc = std::move(doc);

    auto content = std::make_shared<Content>();
    content->layout = std::move(layout);
    content->items = QList<QList<TextItem>>(content->layout->pages);
    m_content = std::move(content);
    emit pagesChanged();
}

int PageSet::layoutDpi() const {
    return m_content->layout ? m_content->layout->dpi : 0;
}

int PageSet::firstPositionOfPage(int page) const {
    const Layout* layout = m_content->layout.get();
    if (!layout || page < 1 || page > layout->pages)
        return -1;
    // The first line of a page is what lies at the top-left corner of its text area.
    const QTextFrameFormat frame = layout->doc->rootFrame()->frameFormat();
    const qreal toDevice = layout->dpi / kDocumentDpi;
    const QPointF corner(frame.leftMargin() * toDevice + 1,
                         (page - 1) * layout->pagePx.height() + frame.topMargin() * toDevice + 1);
    return layout->doc->documentLayout()->hitTest(corner, Qt::FuzzyHit);
}

PageSet::Content& PageSet::mutableContent() {
    // Copy on write, so a job being printed keeps what it started with.
    if (m_content.use_count() > 1)
        m_content = std::make_shared<Content>(*m_content);
    return *m_content;
}

void PageSet::addText(int page, const QString& text, const QPointF& posMm) {
    if (page < 1 || page > pageCount())
        return;
    mutableContent().items[page - 1].append(TextItem{text, posMm, m_writeFont, m_writeColor});
    emit pageContentChanged(page);
}

QList<PageSet::TextItem> PageSet::textItems(int page) const {
    return m_content->items.value(page - 1);
}

void PageSet::paintPage(QPainter* painter, int page, qreal pixelsPerMm, const QRectF& exposedMm) const {
    paintContent(*m_content, painter, page, pixelsPerMm, exposedMm);
}

void PageSet::paintContent(const Content& content, QPainter* painter, int page, qreal pixelsPerMm,
                           const QRectF& exposedMm) {
    if (page < 1 || page > int(content.items.size()) || pixelsPerMm <= 0)
        return;
    if (const Layout* layout = content.layout.get(); layout && page <= layout->pages) {
        painter->save();
        const qreal layoutPxPerMm = layout->dpi / kMmPerInch;
        const qreal s = pixelsPerMm / layoutPxPerMm;
        painter->scale(s, s);
        const qreal top = (page - 1) * layout->pagePx.height();
        QRectF view(0, top, layout->pagePx.width(), layout->pagePx.height());
        painter->translate(0, -top);
        painter->setClipRect(view, Qt::IntersectClip);
        if (!exposedMm.isEmpty()) {
            const QRectF exposed(exposedMm.topLeft() * layoutPxPerMm, exposedMm.size() * layoutPxPerMm);
            view = view.intersected(exposed.translated(0, top));
        }
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        layout->doc->documentLayout()->draw(painter, ctx);
        painter->restore();
    }
    const QList<TextItem>& items = content.items[page - 1];
    if (items.isEmpty())
        return;
    painter->save();
    const qreal s = pixelsPerMm / (kItemDpi / kMmPerInch);
    painter->scale(s, s);
    for (const TextItem& item : items) {
        QFont font = item.font;
        const qreal points =
            font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / kDocumentDpi;
        font.setPixelSize(qMax(1, qRound(points * kItemDpi / 72.0)));
        painter->setFont(font);
        painter->setPen(item.color);
        painter->setBackgroundMode(Qt::TransparentMode);
        const QPointF at = item.posMm * (kItemDpi / kMmPerInch);
        painter->drawText(QRectF(at, QSizeF(1e6, 1e6)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          item.text);
    }
    painter->restore();
}

QString PageSet::print(PageSink& sink, int from, int to, int copies, const std::function<void()>& afterPage,
                       PrintOrder order) const {
    // The job holds its own reference: clearing or re-laying out the set meanwhile cannot
    // take a page away from under it.
    const std::shared_ptr<const Content> content = m_content;
    const int count = int(content->items.size());
    if (from > to)
        std::swap(from, to);
    from = qBound(1, from, count);
    to = qBound(1, to, count);
    copies = qMax(1, copies);
    const QPageLayout pageLayout(QPageSize(QPageSize::A4),
                                 m_orientation == PageOrientation::Portrait ? QPageLayout::Portrait
                                                                            : QPageLayout::Landscape,
                                 QMarginsF());
    QList<int> sequence;
    const int sets = order.collate ? copies : 1;
    const int repeats = order.collate ? 1 : copies;
    for (int set = 0; set < sets; ++set) {
        for (int i = 0; i <= to - from; ++i) {
            const int page = order.reverse ? to - i : from + i;
            for (int r = 0; r < repeats; ++r)
                sequence.append(page);
        }
    }
    for (int page : std::as_const(sequence)) {
        QPainter* painter = sink.startPage(page, pageLayout);
        if (!painter)
            return sink.finish();
        paintContent(*content, painter, page, sink.pixelsPerMm(), {});
        if (afterPage)
            afterPage();
    }
    return sink.finish();
}

QString PageSet::substitutePlaceholders(const QString& text, int page) {
    QString result = text;
    return result.replace(QLatin1String("{PAGE}"), QString::number(page));
}

} // namespace brimlox
