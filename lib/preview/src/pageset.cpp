#include "brimlox/pageset.h"

#include "brimlox/keptcontent.h"
#include "brimlox/longwords.h"
#include "brimlox/pagesink.h"
#include "brimlox/paraformat.h"
#include "brimlox/tableformat.h"
#include "brimlox/textdocument.h"

#include "blockscaling.h"
#include "pagebands.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>
#include <optional>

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

// A small laid-out document drawn on one page: a header, a footer or the page's footnotes
// (with the short rule above them).
struct BandTemplate;
struct PageBand {
    std::shared_ptr<QTextDocument> doc;
    QPointF topLeftPx; // on the page, in layout pixels
    bool ruleAbove = false;
    // A header or footer with page numbers is made for its page when the page is drawn, so a
    // long document does not hold one small document per page: its template and numbers.
    std::shared_ptr<const BandTemplate> numbered;
    int numbers[4] = {}; // page, pages, pages of the section, the page numbers' style
};

// The leader of a tab (dots, hyphens, a line) filling the room the tab takes.
struct TabLeader {
    QPointF baselinePx; // where the tab starts, on its line's baseline, in page layout pixels
    qreal widthPx = 0;
    QFont font; // resolved for the layout's device
    QColor color;
    int kind = 1; // as paraformat::TabLeaders
};

// A line of a paragraph's border, on one page.
struct PageRule {
    QLineF line; // in page layout pixels
    qreal widthPx = 1;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    bool twice = false; // a double line: two thin ones
};

struct PageGeometry {
    LayoutDevice* device = nullptr;
    int dpi = 96;
    QSizeF pagePx;
    QMarginsF marginsMm;
    qreal pxPerMm() const { return dpi / kMmPerInch; }
    qreal textWidthPx() const { return pagePx.width() - (marginsMm.left() + marginsMm.right()) * pxPerMm(); }
    qreal textTopPx() const { return marginsMm.top() * pxPerMm(); }
    qreal textBottomPx() const { return pagePx.height() - marginsMm.bottom() * pxPerMm(); }
};

// Space between the body and the footnotes, the rule drawn in it, and its length.
constexpr qreal kNoteGapPt = 12.0;
constexpr qreal kNoteRuleMm = 50.8;
// Up to this many pages the text moves page by page to make room for each page's footnotes;
// every move lays the rest of the document out again, so longer ones keep a fixed room.
constexpr int kExactNotePages = 120;

void layOutBand(QTextDocument* doc, const PageGeometry& g);

// A header or footer read once: a copy is filled in for every page.
struct BandTemplate {
    std::unique_ptr<QTextDocument> doc; // as read, not laid out
    QList<pagebands::PageField> fields;
    PageGeometry geometry;

    std::unique_ptr<QTextDocument> forPage(const int numbers[4]) const {
        std::unique_ptr<QTextDocument> copy(doc->clone());
        pagebands::fillPageFields(copy.get(), fields, numbers[0], numbers[1], numbers[2], numbers[3]);
        layOutBand(copy.get(), geometry);
        return copy;
    }
};

void paintLeaders(const QList<TabLeader>& leaders, QPainter* painter, qreal scale) {
    painter->save();
    painter->scale(scale, scale);
    for (const TabLeader& l : leaders) {
        painter->setPen(l.color);
        if (l.kind == 4) { // a thick line
            QPen pen(l.color);
            pen.setWidthF(QFontMetricsF(l.font).lineWidth() * 2);
            painter->setPen(pen);
            painter->drawLine(l.baselinePx, l.baselinePx + QPointF(l.widthPx, 0));
            continue;
        }
        static const char16_t glyphs[] = {u'.', u'.', u'-', u'_', u'_', u'=', u'\u00b7'};
        const QChar glyph(glyphs[qBound(1, l.kind, 6)]);
        painter->setFont(l.font);
        const QFontMetricsF fm(l.font, painter->device());
        const qreal advance = QFontMetricsF(l.font).horizontalAdvance(glyph);
        if (advance <= 0)
            continue;
        // Whole glyphs, ending a little before the text the tab leads to.
        const int count = int((l.widthPx - advance / 2) / advance);
        if (count <= 0)
            continue;
        painter->drawText(QPointF(l.baselinePx.x() + l.widthPx - advance / 2 - count * advance, l.baselinePx.y()),
                          QString(count, glyph));
    }
    painter->restore();
}

void paintRules(const QList<PageRule>& rules, QPainter* painter, qreal scale) {
    painter->save();
    painter->scale(scale, scale);
    for (const PageRule& r : rules) {
        QPen pen(r.color);
        pen.setStyle(r.style);
        pen.setCapStyle(Qt::FlatCap);
        if (!r.twice) {
            pen.setWidthF(r.widthPx);
            painter->setPen(pen);
            painter->drawLine(r.line);
            continue;
        }
        // Two lines of the width, their own width apart.
        pen.setWidthF(r.widthPx);
        painter->setPen(pen);
        const QPointF d = r.line.dx() == 0 ? QPointF(r.widthPx, 0) : QPointF(0, r.widthPx);
        painter->drawLine(r.line.translated(-d));
        painter->drawLine(r.line.translated(d));
    }
    painter->restore();
}

void paintBands(const QList<PageBand>& bands, QPainter* painter, qreal scale, qreal) {
    for (const PageBand& b : bands) {
        PageBand band = b;
        std::unique_ptr<QTextDocument> made;
        if (!band.doc && band.numbered) {
            made = band.numbered->forPage(band.numbers);
            band.doc = std::shared_ptr<QTextDocument>(made.get(), [](QTextDocument*) {});
        }
        if (!band.doc)
            continue;
        painter->save();
        painter->scale(scale, scale);
        painter->translate(band.topLeftPx);
        if (band.ruleAbove) {
            const qreal pxPerPt = band.doc->documentLayout()->paintDevice()->logicalDpiY() / 72.0;
            QPen pen(Qt::black);
            pen.setWidthF(0.5 * pxPerPt);
            painter->setPen(pen);
            const qreal y = -kNoteGapPt / 2 * pxPerPt;
            painter->drawLine(QPointF(0, y), QPointF(kNoteRuleMm / kMmPerInch * 72 * pxPerPt, y));
        }
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        const QSizeF size = band.doc->documentLayout()->documentSize();
        ctx.clip = QRectF(QPointF(0, 0), size);
        band.doc->documentLayout()->draw(painter, ctx);
        painter->restore();
    }
}

// Lays out a small document for the page's device, as wide as the text.
void layOutBand(QTextDocument* doc, const PageGeometry& g) {
    doc->setUndoRedoEnabled(false);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setPadding(0);
    frame.setBorder(0);
    doc->rootFrame()->setFrameFormat(frame);
    kept::install(doc);
    scaleBlockLengths(doc, g.dpi / kDocumentDpi);
    doc->documentLayout()->setPaintDevice(g.device);
    doc->setTextWidth(g.textWidthPx());
}

qreal bandHeight(QTextDocument* doc) {
    return doc->documentLayout()->documentSize().height();
}

// Builds what the pages draw besides the body, from the groups the reader kept.
class Composer {
public:
    explicit Composer(QTextDocument* doc) : m_doc(doc) {}

    void prepareBody(qreal textWidth) {
        keepLettersApart();
        if (hasHidden())
            removeHidden();
        flattenDeepTables();
        gridRowsOfTheirOwn();
        fitTables(m_doc->rootFrame(), textWidth);
        writeListLabels();
        measureTabsFromTheMargin();
        keepEmptyParagraphsBetweenTables();
        breakLongWords(longRunFor(textWidth, QFontMetricsF(m_doc->defaultFont()).averageCharWidth()));
        if (!kept::hasKeptContent(m_doc))
            return;
        m_groups = kept::documentGroups(m_doc);
        m_words = pagebands::readDocumentWords(m_groups.beforeBody);
        breakSections();
        collectNotes();
    }

    QList<QList<PageBand>> placeFootnotes(const PageGeometry& g);
    // Where the copy holds zero-width spaces of its own (ascending positions in the copy).
    std::vector<int> takeInsertedBreaks() { return std::move(m_insertedBreaks); }
    QList<QList<PageBand>> placeFootnotesInFixedRoom(const PageGeometry& g);
    QList<QList<TabLeader>> placeLeaders(const PageGeometry& g) const;
    QList<QList<PageRule>> placeBorders(const PageGeometry& g) const;
    void placeHeadersAndFooters(const PageGeometry& g, int pages, QList<QList<PageBand>>* bands);
    void placeTextBoxes(const PageGeometry& g, QList<QList<PageBand>>* bands);

private:
    // Tables wider than the room they stand in are narrowed, each column in proportion, as
    // word processors do with a table written for wider paper; a nested table gets the room
    // of its cell. Widths are the document's 96-dpi pixels.
    void fitTables(QTextFrame* frame, qreal room) {
        const QList<QTextFrame*> children = frame->childFrames();
        for (QTextFrame* child : children) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                fitTable(table, room);
            else
                fitTables(child, room);
        }
    }

    // Qt's layout draws a numbered paragraph's own number only; where the document wrote a
    // label the list cannot show, the label goes into the text, where the number would stand.
    // So does a number Qt would draw further left than the paragraph's first line ("Chapter
    // 1." before a heading without a hanging indent ran off the page).
    void writeListLabels() {
        bool any = false;
        const QList<QTextFormat> formats = m_doc->allFormats();
        for (const QTextFormat& f : formats)
            any = any || (f.isBlockFormat() && f.hasProperty(paraformat::ListLabel)) ||
                  (f.isListFormat() && numberMayRunLeft(f.toListFormat()));
        if (!any)
            return;
        QTextCursor c(m_doc);
        // One edit: the layout takes the changes in once, not after every label.
        c.beginEditBlock();
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            QTextList* list = b.textList();
            if (!list)
                continue;
            QTextBlockFormat f = b.blockFormat();
            QString label = f.stringProperty(paraformat::ListLabel);
            c.setPosition(b.position());
            QTextCharFormat cf = c.charFormat();
            cf.clearProperty(QTextFormat::ObjectType);
            const QFontMetricsF metrics(cf.font().resolve(m_doc->defaultFont()));
            const qreal first = paraformat::firstIndent(f) / paraformat::TwipsPerPixel;
            if (label.isEmpty()) {
                // Only a number that would stand left of the first line; its width guessed
                // first, as a long list's numbers cost a walk through the list each.
                const QTextListFormat lf = list->format();
                if (!numberMayRunLeft(lf) ||
                    f.leftMargin() + f.textIndent() - first >=
                        metrics.horizontalAdvance(lf.numberPrefix() + QStringLiteral("000.") + lf.numberSuffix()))
                    continue;
                label = list->itemText(b);
                if (label.isEmpty() || f.leftMargin() + f.textIndent() - first >= metrics.horizontalAdvance(label))
                    continue;
            }
            const QString text = label + u' ';
            const qreal width = metrics.horizontalAdvance(text);
            f.setProperty(QTextFormat::ListStyle, int(QTextListFormat::ListStyleUndefined));
            // The label ends where the text starts, but begins no further left than the
            // paragraph's first line (less a space): a label wider than the hanging indent
            // pushes the text on, as word processors do, instead of running into the margin.
            const qreal space = width - metrics.horizontalAdvance(label);
            f.setTextIndent(qMax(f.textIndent() - width, first - space - f.leftMargin()));
            c.setBlockFormat(f);
            c.insertText(text, cf);
        }
        c.endEditBlock();
    }

    // A numbered list (not bullets) whose numbers may be wider than the room left of its text.
    static bool numberMayRunLeft(const QTextListFormat& lf) {
        switch (lf.style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare:
        case QTextListFormat::ListStyleUndefined:
            return false;
        default:
            return true;
        }
    }

    // Qt joins "fi", "ffi", "fl" into one glyph, which a PDF's text then holds as a ligature
    // character: a search or a copy of the printed words no longer finds "file". A letter
    // spacing, here far below a printer's dot, makes Qt draw the letters apart; the runs take
    // it from the document's font unless they set their own.
    void keepLettersApart() {
        QFont font = m_doc->defaultFont();
        if (font.letterSpacing() == 0) {
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
            m_doc->setDefaultFont(font);
        }
    }

    // A file's tab stops are measured from the text's left edge, Qt's from where the line
    // starts: in an indented paragraph every tab went that much further right (a right tab
    // past the margin, its leader lost). The stops are moved by the first line's start. A
    // hanging indent also stops a tab at the indent, as word processors do.
    void measureTabsFromTheMargin() {
        QHash<int, std::optional<QTextBlockFormat>> done;
        QTextCursor c(m_doc);
        c.beginEditBlock();
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            const int index = b.blockFormatIndex();
            auto it = done.find(index);
            if (it == done.end())
                it = done.insert(index, tabsFromTheMargin(b.blockFormat()));
            if (!it->has_value())
                continue;
            c.setPosition(b.position());
            c.setBlockFormat(**it);
        }
        c.endEditBlock();
    }

    static std::optional<QTextBlockFormat> tabsFromTheMargin(QTextBlockFormat f) {
        const qreal start = f.leftMargin() + f.textIndent();
        QList<QTextOption::Tab> tabs = f.tabPositions();
        if (f.textIndent() < 0 && f.leftMargin() > 0) {
            // The implicit stop at the indent, unless a stop of the file comes first.
            bool before = false;
            for (const QTextOption::Tab& t : std::as_const(tabs))
                before = before || (t.position > start && t.position < f.leftMargin());
            if (!before && !tabs.isEmpty() && tabs.first().position > f.leftMargin()) {
                tabs.prepend(QTextOption::Tab(f.leftMargin(), QTextOption::LeftTab));
                if (f.hasProperty(paraformat::TabLeaders)) {
                    QList<int> kinds = f.property(paraformat::TabLeaders).value<QList<int>>();
                    kinds.prepend(0);
                    f.setProperty(paraformat::TabLeaders, QVariant::fromValue(kinds));
                }
            } else if (tabs.isEmpty()) {
                tabs.append(QTextOption::Tab(f.leftMargin(), QTextOption::LeftTab));
            }
        }
        if (tabs.isEmpty() || (start == 0 && tabs == f.tabPositions()))
            return std::nullopt;
        for (QTextOption::Tab& t : tabs)
            t.position -= start;
        f.setTabPositions(tabs);
        return f;
    }

    // Qt's layout lets a table after an empty paragraph start where that paragraph's line
    // does, so tables with one empty paragraph between them drew as one: the paragraph's
    // line goes into its space before instead.
    void keepEmptyParagraphsBetweenTables() {
        const QList<QTextFrame*> frames = m_doc->rootFrame()->childFrames();
        for (QTextFrame* frame : frames) {
            if (!qobject_cast<QTextTable*>(frame))
                continue;
            // The paragraph just before the table (after the one before it, if any).
            const QTextBlock block = m_doc->findBlock(frame->firstPosition() - 1);
            if (!block.isValid() || block.length() != 1 || m_doc->frameAt(block.position()) != m_doc->rootFrame())
                continue;
            QTextBlockFormat f = block.blockFormat();
            const QTextCharFormat cf = block.charFormat();
            QFont font = m_doc->defaultFont();
            if (cf.hasProperty(QTextFormat::FontPointSize))
                font.setPointSizeF(cf.fontPointSize());
            if (cf.hasProperty(QTextFormat::FontFamilies))
                font.setFamilies(cf.fontFamilies().toStringList());
            // Made from the paragraph: a cursor moved outside an edit would lay the
            // document out (at the wrong width) to find its place on a line.
            const QTextCursor at(block);
            m_emptyBetweenTables.append({at, f.topMargin(), QFontMetricsF(font).lineSpacing()});
        }
    }

public:
    // Space before paragraphs is taken in the device's pixels: the line of each empty
    // paragraph between tables is given for a device of dpi.
    void spaceEmptyParagraphs(int dpi) {
        for (const EmptyParagraph& e : std::as_const(m_emptyBetweenTables)) {
            QTextBlockFormat f = e.at.blockFormat();
            f.setTopMargin((e.topMargin + e.lineSpacing) * dpi / kDocumentDpi);
            QTextCursor c = e.at;
            c.setBlockFormat(f);
        }
    }

private:
    struct EmptyParagraph {
        QTextCursor at;
        qreal topMargin; // its own
        qreal lineSpacing; // 96-dpi pixels
    };
    QList<EmptyParagraph> m_emptyBetweenTables;

    // The width every column needs for the longest word of its own cells (those of one
    // column), with the cells' padding, in the document's 96-dpi pixels; 0 for columns
    // whose width is not fixed or whose cells hold no words.
    QList<qreal> leastWidths(QTextTable* table, const QList<QTextLength>& widths, const QTextTableFormat& f) const {
        QList<qreal> least(widths.size(), 0.0);
        for (qsizetype c = 0; c < widths.size(); ++c)
            if (widths[c].type() != QTextLength::FixedLength)
                least[c] = widths[c].rawValue(); // not to be shared out
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < qMin(table->columns(), int(widths.size())); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1 ||
                    widths[c].type() != QTextLength::FixedLength)
                    continue;
                qreal word = 0;
                for (auto it = cell.begin(); !it.atEnd(); ++it)
                    if (const QTextBlock b = it.currentBlock(); b.isValid())
                        word = qMax(word, longestWord(b));
                if (word <= 0)
                    continue;
                const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                const qreal padding = cf.hasProperty(QTextFormat::TableCellLeftPadding)
                                          ? cf.leftPadding() + cf.rightPadding()
                                          : 2 * f.cellPadding();
                // Measured on the screen's grid: the printer's may be a little wider.
                least[c] = qMax(least[c], word * 1.05 + padding + 2);
            }
        }
        return least;
    }

    // The widest stretch of a paragraph that cannot break across lines, with its indents.
    qreal longestWord(const QTextBlock& b) const {
        const QString text = b.text();
        if (text.isEmpty())
            return 0;
        QList<std::pair<int, QFont>> fonts; // where each fragment starts, and its font
        for (auto it = b.begin(); !it.atEnd(); ++it)
            fonts.append({it.fragment().position() - b.position(),
                          it.fragment().charFormat().font().resolve(m_doc->defaultFont())});
        if (fonts.isEmpty())
            return 0;
        auto width = [&](int from, int to) {
            qreal w = 0;
            for (qsizetype i = 0; i < fonts.size(); ++i) {
                const int a = qMax(from, fonts[i].first);
                const int z = qMin(to, i + 1 < fonts.size() ? fonts[i + 1].first : int(text.size()));
                if (a < z)
                    w += QFontMetricsF(fonts[i].second).horizontalAdvance(text.mid(a, z - a));
            }
            return w;
        };
        qreal most = 0;
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
        int previous = 0;
        for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
            int end = int(at);
            while (end > previous && text[end - 1].isSpace())
                --end;
            most = qMax(most, width(previous, end));
            previous = int(at);
        }
        const QTextBlockFormat bf = b.blockFormat();
        return most + qMax(0.0, bf.leftMargin() + qMax(0.0, bf.textIndent())) + qMax(0.0, bf.rightMargin());
    }

    void fitTable(QTextTable* table, qreal room) {
        QTextTableFormat f = table->format();
        QList<QTextLength> widths = f.columnWidthConstraints();
        qreal fixed = 0;
        for (const QTextLength& l : std::as_const(widths))
            if (l.type() == QTextLength::FixedLength)
                fixed += l.rawValue();
        const qreal available = room - f.leftMargin() - f.rightMargin() - 2 * f.border();
        if (fixed > 0 && available > 0 && fixed > available + 0.5) {
            // Each column keeps the room of its longest word where the table can give it,
            // and the columns with room to spare give up what the table must lose, in
            // proportion to that room; otherwise every column in proportion to its width.
            QList<qreal> least = leastWidths(table, widths, f);
            qreal spare = 0, kept = 0;
            for (qsizetype c = 0; c < widths.size(); ++c) {
                least[c] = qMin(least[c], widths[c].rawValue());
                kept += least[c];
                spare += widths[c].rawValue() - least[c];
            }
            const bool words = kept > 0 && kept < available && spare > 0;
            const qreal k = words ? (available - kept) / spare : available / fixed;
            for (qsizetype c = 0; c < widths.size(); ++c) {
                const qreal w = widths[c].rawValue();
                widths[c] = QTextLength(QTextLength::FixedLength, words ? least[c] + (w - least[c]) * k : w * k);
            }
            f.setColumnWidthConstraints(widths);
            table->setFormat(f);
        }
        const QList<QTextFrame*> nested = table->childFrames();
        for (QTextFrame* inner : nested) {
            const QTextTableCell cell = table->cellAt(inner->firstPosition());
            qreal cellRoom = room;
            if (cell.isValid()) {
                qreal w = 0;
                bool known = true;
                for (int c = cell.column(); c < cell.column() + cell.columnSpan(); ++c) {
                    if (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
                        w += widths[c].rawValue();
                    else
                        known = false;
                }
                const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                const qreal padding = cf.hasProperty(QTextFormat::TableCellLeftPadding)
                                          ? cf.leftPadding() + cf.rightPadding()
                                          : 2 * f.cellPadding();
                if (known && w > 0)
                    cellRoom = qMax(w - padding, w / 2);
            }
            if (auto* innerTable = qobject_cast<QTextTable*>(inner))
                fitTable(innerTable, cellRoom);
            else
                fitTables(inner, cellRoom);
        }
    }

    // Qt's page layout lays a table's cells out again for every table around it (to measure
    // the columns, to place the rows, again where a page breaks): a paragraph of a table
    // nested eight deep was laid out thousands of times (1 000 nested tables: 38 s). Where
    // that would cost more than a long document does, the deepest tables give up their grid
    // to the cell that holds them (their cells' paragraphs stay, in order), level by level,
    // down to two levels at least. Only the pages' copy changes.
    static constexpr qint64 kNestedParagraphBudget = 20000;

    static void collectTables(QTextFrame* frame, int depth, QList<std::pair<QTextTable*, int>>* out) {
        const QList<QTextFrame*> children = frame->childFrames();
        for (QTextFrame* child : children) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (table)
                out->append({table, depth + 1});
            collectTables(child, table ? depth + 1 : depth, out);
        }
    }

    void flattenDeepTables() {
        for (;;) {
            QList<std::pair<QTextTable*, int>> tables;
            collectTables(m_doc->rootFrame(), 0, &tables);
            qint64 cost = 0;
            int deepest = 0;
            for (const auto& [table, depth] : std::as_const(tables)) {
                qint64 weight = 1;
                for (int i = 1; i < depth; ++i)
                    weight *= 3;
                // Its paragraphs (those of tables inside it too: they are weighed again).
                const int first = m_doc->findBlock(table->firstPosition()).blockNumber();
                const int last = m_doc->findBlock(table->lastPosition()).blockNumber();
                cost += qint64(std::max(1, last - first + 1)) * weight;
                deepest = std::max(deepest, depth);
            }
            if (deepest <= 2 || cost <= kNestedParagraphBudget)
                return;
            // While the document is inside an edit, moving a cursor does not lay it out.
            QTextCursor edit(m_doc);
            edit.beginEditBlock();
            for (const auto& [table, depth] : std::as_const(tables))
                if (depth == deepest)
                    flattenTable(table);
            edit.endEditBlock();
        }
    }

    // Rows of one table may stand on different cell edges: a heading cell over the three
    // columns below it. The reader gives such a table the columns of its widest row, puts a
    // row's n-th cell in the n-th column and keeps the row's own edges; the heading then
    // stood over the first of the three, and the cells after it each a column too far left.
    // Pages give these tables a column at every edge any row has, each cell spanning the
    // columns between its own edges, as word processors draw them.
    void gridRowsOfTheirOwn() {
        QList<std::pair<QTextTable*, int>> tables;
        collectTables(m_doc->rootFrame(), 0, &tables);
        bool any = false;
        for (const auto& [table, depth] : std::as_const(tables))
            any = any || hasRowsOfTheirOwn(table);
        if (!any)
            return;
        QTextCursor edit(m_doc);
        edit.beginEditBlock();
        // The innermost first: a table rebuilt takes the tables inside it along as they are.
        for (qsizetype i = tables.size() - 1; i >= 0; --i)
            if (hasRowsOfTheirOwn(tables[i].first))
                regrid(tables[i].first);
        edit.endEditBlock();
    }

    static bool hasRowsOfTheirOwn(QTextTable* table) {
        for (int r = 0; r < table->rows(); ++r)
            if (!ownEdges(table, r).isEmpty())
                return true;
        return false;
    }

    // A row's own cell edges, kept on its first cell that begins in the row.
    static QList<int> ownEdges(QTextTable* table, int row) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(row, c);
            if (cell.row() == row && cell.column() == c)
                return cell.format().property(tableformat::RowCellEdges).value<QList<int>>();
        }
        return {};
    }

    // Edges closer than this (twips) are one: files round the same edge differently by a twip.
    static constexpr int kSameEdgeTwips = 20;

    void regrid(QTextTable* table) {
        const QTextTableFormat format = table->format();
        const QList<int> widths = format.property(tableformat::TableWidthsTwips).value<QList<int>>();
        const int columns = table->columns(), rows = table->rows();
        if (widths.size() != columns)
            return;
        const int left = format.intProperty(tableformat::TableLeftTwips);
        QList<int> columnEdges; // the right edge of every column
        for (int c = 0, edge = left; c < columns; ++c)
            columnEdges << (edge += widths[c]);
        // Every cell, where it begins, with the edges it stands between.
        struct Placed {
            QTextTableCell cell;
            int leftTwips, rightTwips;
            int from = 0, to = 0; // columns of the new grid, [from, to)
        };
        QList<Placed> placed;
        QList<int> edges{left};
        for (int r = 0; r < rows; ++r) {
            const QList<int> own = ownEdges(table, r);
            if (!own.isEmpty()) {
                if (own.size() > columns)
                    return;
                for (int k = 0; k < own.size(); ++k) {
                    const QTextTableCell cell = table->cellAt(r, k);
                    if (cell.row() != r)
                        continue; // a cell merged down from a row above
                    if (cell.column() != k)
                        return;
                    const int from = k == 0 ? left : own[k - 1];
                    if (own[k] <= from)
                        return;
                    placed.append({cell, from, own[k]});
                    edges << own[k];
                }
                continue;
            }
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                const int last = qMin(columns, c + cell.columnSpan()) - 1;
                placed.append({cell, c == 0 ? left : columnEdges[c - 1], columnEdges[last]});
                edges << columnEdges[last];
            }
        }
        std::sort(edges.begin(), edges.end());
        QList<int> grid;
        for (int e : std::as_const(edges))
            if (grid.isEmpty() || e - grid.last() > kSameEdgeTwips)
                grid << e;
        if (grid.size() < 2 || grid.size() - 1 > 64)
            return;
        auto column = [&](int twips) {
            const auto it = std::lower_bound(grid.begin(), grid.end(), twips - kSameEdgeTwips);
            return int(it - grid.begin());
        };
        // Each place of the new grid holds one cell at most, or the table stays as it was.
        const int newColumns = int(grid.size()) - 1;
        std::vector<char> taken(size_t(rows) * size_t(newColumns), 0);
        for (Placed& p : placed) {
            p.from = qMin(column(p.leftTwips), newColumns - 1);
            p.to = qBound(p.from + 1, column(p.rightTwips), newColumns);
            const int lastRow = qMin(rows, p.cell.row() + p.cell.rowSpan());
            for (int r = p.cell.row(); r < lastRow; ++r)
                for (int c = p.from; c < p.to; ++c)
                    if (std::exchange(taken[size_t(r) * size_t(newColumns) + size_t(c)], 1))
                        return;
        }
        QTextTableFormat f = format;
        QList<QTextLength> lengths;
        QList<int> twips;
        for (int c = 0; c < newColumns; ++c) {
            twips << grid[c + 1] - grid[c];
            lengths << QTextLength(QTextLength::FixedLength, twips.last() / paraformat::TwipsPerPixel);
        }
        f.setColumnWidthConstraints(lengths);
        f.setProperty(tableformat::TableWidthsTwips, QVariant::fromValue(twips));
        // The new table goes where the old one ends; the old one goes after its cells moved.
        QTextCursor c(m_doc);
        c.setPosition(table->lastPosition() + 1);
        QTextTable* rebuilt = c.insertTable(rows, newColumns, f);
        for (const Placed& p : std::as_const(placed)) {
            const int spanRows = qMin(rows - p.cell.row(), p.cell.rowSpan());
            if (spanRows > 1 || p.to - p.from > 1)
                rebuilt->mergeCells(p.cell.row(), p.from, spanRows, p.to - p.from);
            QTextTableCell target = rebuilt->cellAt(p.cell.row(), p.from);
            QTextTableCellFormat cf = p.cell.format().toTableCellFormat();
            cf.clearProperty(tableformat::RowCellEdges);
            target.setFormat(cf);
            QTextCursor range = p.cell.firstCursorPosition();
            range.setPosition(p.cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCursor into = target.firstCursorPosition();
            into.setBlockFormat(p.cell.firstCursorPosition().blockFormat());
            if (range.hasSelection())
                into.insertFragment(range.selection());
        }
        table->removeRows(0, table->rows());
    }

    void flattenTable(QTextTable* table) {
        QList<QTextDocumentFragment> cells;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue; // the rest of a spanning cell
                QTextCursor range = cell.firstCursorPosition();
                range.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells.append(range.selection());
            }
        }
        const int at = table->firstPosition() - 1;
        table->removeRows(0, table->rows()); // all of them: the table goes
        QTextCursor c(m_doc);
        c.setPosition(at);
        for (const QTextDocumentFragment& cell : std::as_const(cells)) {
            c.insertFragment(cell);
            c.insertBlock();
        }
    }

    // Qt's line breaker looks for the end of the word that overflows a line before it breaks
    // the word anywhere, and does so for every line of the word: a word of n characters (a
    // line of base64, minified JSON) costs n * n / (characters per line) steps, and Qt's own
    // page layout gives no way in between. A zero-width space after every letter of a word
    // too long for any line lets each line be found from its own letters, breaks the word at
    // the width, prints as nothing and is not part of the PDF's text. Only the pages' copy
    // holds them; their positions are kept to map the copy's positions back.
    void breakLongWords(int longRun) {
        std::vector<int>& inserted = m_insertedBreaks;
        QTextCursor c(m_doc);
        bool editing = false;
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            if (b.length() - 1 <= longRun)
                continue;
            const QString text = b.text();
            QList<std::pair<int, int>> runs; // [from, to) in the paragraph
            QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
            int previous = 0;
            for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) {
                if (at - previous > longRun)
                    runs.append({previous, int(at)});
                previous = int(at);
            }
            if (runs.isEmpty())
                continue;
            // The runs' parts in each fragment, rewritten with the fragment's own format (an
            // object's character is left alone: it is a break opportunity of its own).
            struct Piece {
                int from, to;
                QTextCharFormat format;
            };
            QList<Piece> pieces;
            const int start = b.position();
            qsizetype run = 0; // fragments and runs both go forward through the paragraph
            for (auto it = b.begin(); !it.atEnd() && run < runs.size(); ++it) {
                const QTextFragment f = it.fragment();
                const int fFrom = f.position() - start, fTo = fFrom + f.length();
                while (run < runs.size() && runs[run].second <= fFrom)
                    ++run;
                if (f.text().contains(QChar::ObjectReplacementCharacter))
                    continue;
                for (qsizetype r = run; r < runs.size() && runs[r].first < fTo; ++r) {
                    const int a = std::max(runs[r].first, fFrom), z = std::min(runs[r].second, fTo);
                    if (a < z)
                        pieces.append({a, z, f.charFormat()});
                }
            }
            if (!editing) {
                c.beginEditBlock();
                editing = true;
            }
            int shift = 0; // characters inserted into this paragraph so far
            for (const Piece& piece : std::as_const(pieces)) {
                const QString part = text.mid(piece.from, piece.to - piece.from);
                QString spaced;
                spaced.reserve(part.size() * 2);
                QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, part);
                qsizetype from = 0;
                for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
                    spaced += QStringView(part).mid(from, at - from);
                    inserted.push_back(start + piece.from + shift + int(spaced.size()));
                    spaced += QChar(0x200B);
                    from = at;
                }
                c.setPosition(start + piece.from + shift);
                c.setPosition(start + piece.to + shift, QTextCursor::KeepAnchor);
                c.insertText(spaced, piece.format);
                shift += int(spaced.size() - part.size());
            }
        }
        if (editing)
            c.endEditBlock();
    }

    std::vector<int> m_insertedBreaks;

    struct Note {
        QTextCursor mark; // before its mark in the body; moves with the text
        std::shared_ptr<QTextDocument> doc;
    };

    bool hasHidden() const {
        const QList<QTextFormat> formats = m_doc->allFormats();
        for (const QTextFormat& f : formats)
            if (f.boolProperty(paraformat::CharHidden))
                return true;
        return false;
    }

    void removeHidden() {
        // From the end, so positions still to be visited stay where they are.
        QList<std::pair<int, int>> ranges;
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.charFormat().boolProperty(paraformat::CharHidden))
                    continue;
                if (!ranges.isEmpty() && ranges.last().second == f.position())
                    ranges.last().second += f.length();
                else
                    ranges.append({f.position(), f.position() + f.length()});
            }
        }
        QTextCursor c(m_doc);
        c.beginEditBlock();
        for (qsizetype i = ranges.size() - 1; i >= 0; --i) {
            c.setPosition(ranges[i].first);
            c.setPosition(ranges[i].second, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        c.endEditBlock();
    }

    // A section break starts a new page unless the next section says it runs on.
    void breakSections() {
        pagebands::Section section = pagebands::readSection(m_groups.beforeBody, {});
        m_sections.append(section);
        QTextCursor c(m_doc);
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            if (!kept::isSectionEnd(b))
                continue;
            section = pagebands::readSection(kept::sectionBytes(b), section);
            m_sections.append(section);
            m_sectionEnds.append(QTextCursor(m_doc));
            m_sectionEnds.last().setPosition(b.position() + b.length() - 1);
            if (!section.startsNewPage || !b.next().isValid())
                continue;
            QTextBlockFormat f = b.blockFormat();
            f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysAfter);
            c.setPosition(b.position());
            c.setBlockFormat(f);
        }
    }

    // Numbers the automatic marks in the file's styles, reads every note's text, and puts
    // the endnotes after the body.
    void collectNotes() {
        struct Found {
            int position;
            QTextCharFormat format;
        };
        QList<Found> marks;
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QTextCharFormat cf = f.charFormat();
                if (!kept::isKept(cf) || cf.intProperty(kept::KindProperty) != int(kept::Kind::Mark))
                    continue;
                for (int i = 0; i < f.length(); ++i)
                    marks.append({f.position() + i, cf});
            }
        }
        if (marks.isEmpty())
            return;
        int footnote = m_words.footnoteStart - 1;
        int endnote = m_words.endnoteStart - 1;
        QList<std::pair<int, std::shared_ptr<QTextDocument>>> endnotes; // with their section
        QTextCursor c(m_doc);
        for (const Found& m : marks) {
            const QByteArray rtf = kept::rtfOf(m_doc, m.format);
            bool isEndnote = false;
            pagebands::noteInside(rtf, QString(), &isEndnote);
            if (m_words.notesAs == 1)
                isEndnote = true;
            QString mark = m.format.stringProperty(kept::TextProperty);
            const bool automatic = !m.format.property(kept::PrefixProperty).toByteArray().isEmpty();
            if (automatic) {
                mark = isEndnote ? pagebands::noteNumber(++endnote, m_words.endnoteStyle)
                                 : pagebands::noteNumber(++footnote, m_words.footnoteStyle);
                if (mark != m.format.stringProperty(kept::TextProperty)) {
                    QTextCharFormat f = m.format;
                    f.setProperty(kept::TextProperty, mark);
                    c.setPosition(m.position);
                    c.setPosition(m.position + 1, QTextCursor::KeepAnchor);
                    c.setCharFormat(f);
                }
            }
            bool ignored = false;
            std::unique_ptr<QTextDocument> note = pagebands::groupDocument(
                pagebands::noteInside(rtf, mark, &ignored), m_groups, m_words.styleSheet, m_doc->defaultFont());
            if (!note)
                continue;
            if (isEndnote) {
                int section = 0;
                while (section < m_sectionEnds.size() && m_sectionEnds[section].position() < m.position)
                    ++section;
                endnotes.append({section, std::move(note)});
            }
            else
            {
                QTextCursor at(m_doc);
                at.setPosition(m.position);
                m_footnotes.append({at, std::move(note)});
            }
        }
        // Endnotes follow the text a line apart: the whole document's, or each section's
        // after that section when the file says so (its break then comes after them).
        const bool perSection = m_words.endnotesPerSection && !m_sectionEnds.isEmpty();
        for (int section = perSection ? int(m_sectionEnds.size()) : 0; section >= 0; --section) {
            QList<const QTextDocument*> notes;
            for (const auto& [in, note] : endnotes)
                if (!perSection || in == section)
                    notes.append(note.get());
            if (notes.isEmpty())
                continue;
            QTextBlockFormat sectionEnd;
            if (perSection && section < m_sectionEnds.size()) {
                c = m_sectionEnds[section];
                sectionEnd = c.blockFormat();
                QTextBlockFormat f = sectionEnd;
                f.setPageBreakPolicy(sectionEnd.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);
                f.clearProperty(kept::SectionProperty);
                c.setBlockFormat(f);
            } else {
                c.movePosition(QTextCursor::End);
            }
            QTextBlockFormat first;
            first.setTopMargin(kNoteGapPt * kDocumentDpi / 72.0);
            c.insertBlock(first, QTextCharFormat());
            for (qsizetype i = 0; i < notes.size(); ++i) {
                if (i > 0)
                    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
                c.insertFragment(QTextDocumentFragment(notes[i]));
            }
            if (perSection && section < m_sectionEnds.size()) {
                // The last note's paragraph ends the section now.
                QTextBlockFormat f = c.blockFormat();
                f.setPageBreakPolicy(f.pageBreakPolicy() |
                                     (sectionEnd.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter));
                if (sectionEnd.hasProperty(kept::SectionProperty))
                    f.setProperty(kept::SectionProperty, sectionEnd.property(kept::SectionProperty));
                c.setBlockFormat(f);
                m_sectionEnds[section].setPosition(c.block().position() + c.block().length() - 1);
            }
            if (!perSection)
                break;
        }
    }

    // Where position's line is in the laid-out body: its top and bottom, in layout pixels.
    std::pair<qreal, qreal> lineSpan(int position) const {
        const QTextBlock block = m_doc->findBlock(position);
        const QRectF rect = m_doc->documentLayout()->blockBoundingRect(block);
        const QTextLayout* tl = block.layout();
        const QTextLine line = tl ? tl->lineForTextPosition(position - block.position()) : QTextLine();
        if (!line.isValid())
            return {rect.top(), rect.bottom()};
        const qreal top = rect.top() + line.y();
        return {top, top + line.height()};
    }

    int pageOf(int position, qreal pageHeight) const {
        const auto [top, bottom] = lineSpan(position);
        return int((top + bottom) / 2 / pageHeight) + 1;
    }

    // Moves the text of page that reaches below limit (layout pixels) to the next page,
    // from the start of the first line that does.
    void makeRoom(int page, qreal limit, const PageGeometry& g) {
        const qreal pageTop = (page - 1) * g.pagePx.height() + g.textTopPx();
        if (limit <= pageTop + 1)
            return;
        QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
        const qreal left = g.marginsMm.left() * g.pxPerMm() + 1;
        int pos = layout->hitTest(QPointF(left, limit), Qt::FuzzyHit);
        if (pos < 0)
            return;
        // A table's rows are broken by the table's own layout; its cells cannot be moved alone.
        if (m_doc->frameAt(pos) != m_doc->rootFrame())
            return;
        QTextBlock block = m_doc->findBlock(pos);
        QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
        if (!line.isValid())
            return;
        if (lineSpan(block.position() + line.textStart()).second <= limit) {
            // The next line is the first below the limit.
            if (line.lineNumber() + 1 < block.layout()->lineCount()) {
                line = block.layout()->lineAt(line.lineNumber() + 1);
            } else {
                block = block.next();
                if (!block.isValid() || m_doc->frameAt(block.position()) != m_doc->rootFrame() ||
                    !block.layout() || block.layout()->lineCount() == 0)
                    return;
                line = block.layout()->lineAt(0);
            }
        }
        const int start = block.position() + line.textStart();
        if (lineSpan(start).first <= pageTop + 1 || lineSpan(start).first > limit + g.pagePx.height())
            return; // the page's first line stays: nothing would fit otherwise
        QTextCursor c(m_doc);
        c.setPosition(start);
        QTextBlockFormat f = block.blockFormat();
        if (line.lineNumber() == 0 || block.textList()) {
            if (line.lineNumber() != 0 && lineSpan(block.position()).first <= pageTop + 1)
                return;
            f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            c.setPosition(block.position());
            c.setBlockFormat(f);
            return;
        }
        // The paragraph goes on on the next page: its rest becomes a paragraph of its own
        // that starts there, without the first line's indent or the space before it.
        f.setTextIndent(0);
        f.setTopMargin(0);
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.insertBlock(f);
    }

    QTextDocument* m_doc;
    kept::DocumentGroups m_groups;
    pagebands::DocumentWords m_words;
    QList<pagebands::Section> m_sections; // the first and one after every section break
    QList<QTextCursor> m_sectionEnds;     // at each section's last paragraph end
    QList<Note> m_footnotes;              // in the order of their marks
};

} // namespace

QList<QList<PageBand>> Composer::placeFootnotes(const PageGeometry& g) {
    QList<QList<PageBand>> bands;
    if (m_footnotes.isEmpty())
        return bands;
    for (Note& n : m_footnotes)
        layOutBand(n.doc.get(), g);
    const qreal gap = kNoteGapPt * g.dpi / 72.0;
    const qreal pageHeight = g.pagePx.height();
    if (m_doc->pageCount() > kExactNotePages)
        return placeFootnotesInFixedRoom(g);
    qsizetype next = 0;
    auto collect = [&](int page) {
        qsizetype end = next;
        qreal height = 0;
        while (end < m_footnotes.size() && pageOf(m_footnotes[end].mark.position(), pageHeight) <= page)
            height += bandHeight(m_footnotes[end++].doc.get());
        return std::pair(end, height);
    };
    for (int page = 1; next < m_footnotes.size(); ++page) {
        const int pages = m_doc->pageCount();
        if (page > pages)
            break;
        auto [end, height] = collect(page);
        if (end == next)
            continue;
        makeRoom(page, (page - 1) * pageHeight + g.textBottomPx() - gap - height, g);
        std::tie(end, height) = collect(page);
        if (end == next)
            continue;
        if (bands.size() < page)
            bands.resize(page);
        qreal y = g.textBottomPx() - height;
        for (qsizetype i = next; i < end; ++i) {
            bands[page - 1].append(
                {m_footnotes[i].doc, QPointF(g.marginsMm.left() * g.pxPerMm(), y), i == next, {}, {}});
            y += bandHeight(m_footnotes[i].doc.get());
        }
        next = end;
    }
    return bands;
}

QList<QList<PageBand>> Composer::placeFootnotesInFixedRoom(const PageGeometry& g) {
    // Each page's notes at its foot; the body leaves the same room on every page, as much as
    // the page with the most notes needs (but at most half the text), found again after the
    // text has moved, a few rounds at most.
    const qreal gap = kNoteGapPt * g.dpi / 72.0;
    const qreal pageHeight = g.pagePx.height();
    const qreal toDocument = kDocumentDpi / g.dpi;
    const qreal baseMargin = m_doc->rootFrame()->frameFormat().bottomMargin();
    const qreal most = (g.textBottomPx() - g.textTopPx()) / 2;
    QList<qreal> heights;
    qreal reserved = 0;
    for (int round = 0; round < 3; ++round) {
        heights = QList<qreal>(m_doc->pageCount() + 1, 0.0);
        for (const Note& n : std::as_const(m_footnotes)) {
            const int page = qBound(1, pageOf(n.mark.position(), pageHeight), int(heights.size()));
            heights[page - 1] += bandHeight(n.doc.get());
        }
        qreal need = 0;
        for (qreal h : std::as_const(heights))
            need = qMax(need, h > 0 ? h + gap : 0.0);
        need = qMin(need, most);
        if (need <= reserved + 0.5)
            break;
        reserved = need;
        QTextFrameFormat frame = m_doc->rootFrame()->frameFormat();
        frame.setBottomMargin(baseMargin + reserved * toDocument);
        m_doc->rootFrame()->setFrameFormat(frame);
    }
    QList<QList<PageBand>> bands;
    const int lastPage = m_doc->pageCount();
    const qreal left = g.marginsMm.left() * g.pxPerMm();
    for (qsizetype i = 0; i < m_footnotes.size(); ++i) {
        const int page = qBound(1, pageOf(m_footnotes[i].mark.position(), pageHeight), lastPage);
        if (bands.size() < page)
            bands.resize(page);
        bands[page - 1].append({m_footnotes[i].doc, QPointF(left, 0), bands[page - 1].isEmpty(), {}, {}});
    }
    // Each page's notes end at the text's foot.
    for (QList<PageBand>& page : bands) {
        qreal height = 0;
        for (const PageBand& b : std::as_const(page))
            height += bandHeight(b.doc.get());
        qreal y = g.textBottomPx() - height;
        for (PageBand& b : page) {
            b.topLeftPx.setY(y);
            y += bandHeight(b.doc.get());
        }
    }
    return bands;
}

namespace {

// A paragraph's border sides as its kept words give them (\brdrt ... with the \brdr words
// after each), in twips and colour numbers.
struct BorderSide {
    bool on = false;
    int widthTwips = 10;
    int colour = 0;
    int spaceTwips = 0;
    Qt::PenStyle style = Qt::SolidLine;
    bool twice = false;
    bool thick = false;
    bool operator==(const BorderSide&) const = default;
};
struct ParaBorders {
    BorderSide side[4]; // top, left, bottom, right
    bool any() const { return side[0].on || side[1].on || side[2].on || side[3].on; }
    bool operator==(const ParaBorders&) const = default;
};

ParaBorders readBorders(const QByteArray& words) {
    ParaBorders b;
    static const QRegularExpression word(QStringLiteral("\\\\([a-z]+)(-?[0-9]+)?"));
    QList<int> current;
    auto it = word.globalMatch(QString::fromLatin1(words));
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(1);
        const bool has = m.capturedLength(2) > 0;
        const int n = m.captured(2).toInt();
        if (name == QLatin1String("brdrt"))
            current = {0};
        else if (name == QLatin1String("brdrl"))
            current = {1};
        else if (name == QLatin1String("brdrb"))
            current = {2};
        else if (name == QLatin1String("brdrr"))
            current = {3};
        else if (name == QLatin1String("box"))
            current = {0, 1, 2, 3};
        else if (name == QLatin1String("brdrbtw") || name == QLatin1String("brdrbar"))
            current.clear();
        else if (!name.startsWith(QLatin1String("brdr")) && name != QLatin1String("brsp"))
            continue;
        for (int s : std::as_const(current)) {
            BorderSide& side = b.side[s];
            if (name == QLatin1String("brdrw") && has)
                side.widthTwips = qBound(1, n, 255);
            else if (name == QLatin1String("brdrcf") && has)
                side.colour = n;
            else if (name == QLatin1String("brsp") && has)
                side.spaceTwips = qBound(0, n, 1440);
            else if (name == QLatin1String("brdrnone"))
                side.on = false;
            else if (name == QLatin1String("brdrdb") || name == QLatin1String("brdrtriple"))
                side.on = side.twice = true;
            else if (name == QLatin1String("brdrth"))
                side.on = side.thick = true;
            else if (name == QLatin1String("brdrdot"))
                side.on = true, side.style = Qt::DotLine;
            else if (name.startsWith(QLatin1String("brdrdash")))
                side.on = true, side.style = Qt::DashLine;
            else if (name.startsWith(QLatin1String("brdr")) && name.size() > 4 && name != QLatin1String("brdrt") &&
                     name != QLatin1String("brdrl") && name != QLatin1String("brdrb") && name != QLatin1String("brdrr"))
                side.on = true; // single, shadowed, hairline, wavy ... drawn as a single line
        }
    }
    return b;
}

// The colour table of the groups: \redN\greenN\blueN; entries, the first the automatic one.
QList<QColor> readColours(const QByteArray& entries) {
    QList<QColor> colours;
    static const QRegularExpression part(QStringLiteral("\\\\(red|green|blue)([0-9]+)"));
    for (const QByteArray& entry : entries.split(';')) {
        int rgb[3] = {0, 0, 0};
        bool any = false;
        auto it = part.globalMatch(QString::fromLatin1(entry));
        while (it.hasNext()) {
            const auto m = it.next();
            const int k = m.captured(1) == QLatin1String("red") ? 0 : m.captured(1) == QLatin1String("green") ? 1 : 2;
            rgb[k] = qBound(0, m.captured(2).toInt(), 255);
            any = true;
        }
        colours.append(any ? QColor(rgb[0], rgb[1], rgb[2]) : QColor());
    }
    return colours;
}

} // namespace

QList<QList<PageRule>> Composer::placeBorders(const PageGeometry& g) const {
    QList<QList<PageRule>> pages;
    bool any = false;
    const QList<QTextFormat> formats = m_doc->allFormats();
    for (const QTextFormat& f : formats)
        any = any || (f.isBlockFormat() && f.property(paraformat::ParaKeptWords).toByteArray().contains("\\brdr"));
    if (!any)
        return pages;
    const QList<QColor> colours = readColours(kept::documentGroups(m_doc).colourEntries);
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    const qreal pxPerTwip = g.dpi / 1440.0;
    const qreal pageHeight = g.pagePx.height();
    auto add = [&](const QLineF& line, const BorderSide& side, int page) {
        PageRule r;
        r.line = line.translated(0, -(page - 1) * pageHeight);
        r.widthPx = qMax(1.0, side.widthTwips * pxPerTwip * (side.thick ? 2 : 1));
        r.color = side.colour > 0 && side.colour < colours.size() && colours[side.colour].isValid()
                      ? colours[side.colour]
                      : QColor(Qt::black);
        r.style = side.style;
        r.twice = side.twice;
        if (pages.size() < page)
            pages.resize(page);
        pages[page - 1].append(r);
    };
    // Paragraphs with the same borders one after the other share one box, as word processors
    // draw them: its top above the first, its bottom below the last.
    QTextBlock b = m_doc->begin();
    while (b.isValid()) {
        const QByteArray words = b.blockFormat().property(paraformat::ParaKeptWords).toByteArray();
        const ParaBorders borders = words.contains("\\brdr") ? readBorders(words) : ParaBorders();
        if (!borders.any()) {
            b = b.next();
            continue;
        }
        QRectF box = layout->blockBoundingRect(b);
        QTextBlock last = b;
        QTextBlock next = b.next();
        auto sameBorders = [&](const QTextBlock& other) {
            const QByteArray w = other.blockFormat().property(paraformat::ParaKeptWords).toByteArray();
            return w == words || (w.contains("\\brdr") && readBorders(w) == borders);
        };
        while (next.isValid() && m_doc->frameAt(next.position()) == m_doc->frameAt(b.position()) &&
               sameBorders(next)) {
            box = box.united(layout->blockBoundingRect(next));
            last = next;
            next = next.next();
        }
        const BorderSide* s = borders.side;
        box.adjust(-s[1].spaceTwips * pxPerTwip, -s[0].spaceTwips * pxPerTwip, s[3].spaceTwips * pxPerTwip,
                   s[2].spaceTwips * pxPerTwip);
        // Piece by piece over the pages the box reaches.
        const int firstPage = qMax(1, int(box.top() / pageHeight) + 1);
        const int lastPage = qMax(firstPage, int(box.bottom() / pageHeight) + 1);
        for (int page = firstPage; page <= lastPage; ++page) {
            const qreal top = qMax(box.top(), (page - 1) * pageHeight + g.textTopPx());
            const qreal bottom = qMin(box.bottom(), (page - 1) * pageHeight + g.textBottomPx());
            if (bottom < top)
                continue;
            if (s[0].on && page == firstPage)
                add(QLineF(box.left(), box.top(), box.right(), box.top()), s[0], page);
            if (s[2].on && page == lastPage)
                add(QLineF(box.left(), box.bottom(), box.right(), box.bottom()), s[2], page);
            if (s[1].on)
                add(QLineF(box.left(), top, box.left(), bottom), s[1], page);
            if (s[3].on)
                add(QLineF(box.right(), top, box.right(), bottom), s[3], page);
        }
        b = next;
    }
    return pages;
}

QList<QList<TabLeader>> Composer::placeLeaders(const PageGeometry& g) const {
    QList<QList<TabLeader>> pages;
    bool any = false;
    const QList<QTextFormat> formats = m_doc->allFormats();
    for (const QTextFormat& f : formats)
        any = any || (f.isBlockFormat() && f.hasProperty(paraformat::TabLeaders));
    if (!any)
        return pages;
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    const qreal toDevice = g.dpi / kDocumentDpi;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        if (!bf.hasProperty(paraformat::TabLeaders))
            continue;
        const QList<int> kinds = bf.property(paraformat::TabLeaders).value<QList<int>>();
        const QList<QTextOption::Tab> tabs = bf.tabPositions();
        const QString text = b.text();
        const QTextLayout* tl = b.layout();
        if (!tl || !text.contains(u'\t'))
            continue;
        const QRectF rect = layout->blockBoundingRect(b);
        const QPointF origin = rect.topLeft();
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] != u'\t')
                continue;
            const QTextLine line = tl->lineForTextPosition(i);
            if (!line.isValid())
                continue;
            const qreal x1 = line.cursorToX(i);
            const qreal x2 = line.cursorToX(i + 1);
            if (x2 - x1 < 1)
                continue;
            // The stop the tab goes to: the first at or beyond where the text after it starts
            // (stops are measured from where the line starts).
            int stop = -1;
            for (int k = 0; k < tabs.size(); ++k) {
                if (tabs[k].position * toDevice >= x2 - line.x() - toDevice) {
                    stop = k;
                    break;
                }
            }
            if (stop < 0 || stop >= kinds.size() || (kinds[stop] & 0xff) == 0)
                continue;
            QTextCursor c(m_doc);
            c.setPosition(b.position() + i + 1);
            const QTextCharFormat cf = c.charFormat();
            TabLeader leader;
            leader.kind = kinds[stop] & 0xff;
            leader.font = QFont(cf.font().resolve(m_doc->defaultFont()), g.device);
            const QBrush fg = cf.foreground();
            leader.color = fg.style() != Qt::NoBrush ? fg.color() : QColor(Qt::black);
            const qreal y = origin.y() + line.y() + line.ascent();
            const int page = int(y / g.pagePx.height()) + 1;
            leader.baselinePx = QPointF(origin.x() + x1, y - (page - 1) * g.pagePx.height());
            leader.widthPx = x2 - x1;
            if (pages.size() < page)
                pages.resize(page);
            pages[page - 1].append(leader);
        }
    }
    return pages;
}

namespace {

// The insides of the \shptxt groups of a shape (a group of shapes has one per shape).
QList<QByteArray> shapeTexts(const QByteArray& rtf) {
    QList<QByteArray> texts;
    for (qsizetype i = rtf.indexOf("{\\shptxt"); i >= 0; i = rtf.indexOf("{\\shptxt", i + 1)) {
        int depth = 0;
        qsizetype end = i;
        for (; end < rtf.size(); ++end) {
            const char c = rtf[end];
            if (c == '\\') {
                ++end; // an escaped brace or backslash is text
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                break;
            }
        }
        const qsizetype from = i + 8; // past "{\shptxt"
        texts.append(rtf.mid(from, qMax<qsizetype>(0, end - from)));
        i = end;
    }
    return texts;
}

} // namespace

// A text box is held in the text as a box of its size; its text is written into that box.
void Composer::placeTextBoxes(const PageGeometry& g, QList<QList<PageBand>>* bands) {
    if (!kept::hasKeptContent(m_doc))
        return;
    bool any = false;
    const QList<QTextFormat> formats = m_doc->allFormats();
    for (const QTextFormat& f : formats)
        any = any || (kept::isKept(f) && f.intProperty(kept::KindProperty) == int(kept::Kind::Box));
    if (!any)
        return;
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    const qreal pxPerPt = g.dpi / 72.0;
    const qreal inset = 7.2 * pxPerPt; // word processors' 0.1 inch inside a text box
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (!kept::isKept(cf) || cf.intProperty(kept::KindProperty) != int(kept::Kind::Box))
                continue;
            const QByteArray rtf = kept::rtfOf(m_doc, cf);
            if (!rtf.contains("\\shptxt"))
                continue;
            const QList<QByteArray> texts = shapeTexts(rtf);
            QByteArray inside;
            for (const QByteArray& t : texts)
                inside += "{\\pard\\plain " + t + "\\par}";
            std::unique_ptr<QTextDocument> doc =
                pagebands::groupDocument(inside, m_groups, m_words.styleSheet, m_doc->defaultFont());
            const QTextLayout* tl = b.layout();
            if (!doc || !tl)
                continue;
            const int inBlock = frag.position() - b.position();
            const QTextLine line = tl->lineForTextPosition(inBlock);
            if (!line.isValid())
                continue;
            const QRectF rect = layout->blockBoundingRect(b);
            const qreal width = cf.doubleProperty(kept::WidthProperty) * pxPerPt;
            const qreal height = cf.doubleProperty(kept::HeightProperty) * pxPerPt;
            const qreal x = rect.left() + line.cursorToX(inBlock);
            const qreal top = rect.top() + line.y() + qMax(0.0, line.ascent() - height);
            layOutBand(doc.get(), g);
            doc->setTextWidth(qMax(width - 2 * inset, g.textWidthPx() / 4));
            const int page = int(top / g.pagePx.height()) + 1;
            if (bands->size() < page)
                bands->resize(page);
            (*bands)[page - 1].append({std::shared_ptr<QTextDocument>(std::move(doc)),
                                       QPointF(x + inset, top - (page - 1) * g.pagePx.height() + inset / 2),
                                       false,
                                       {},
                                       {}});
        }
    }
}

void Composer::placeHeadersAndFooters(const PageGeometry& g, int pages, QList<QList<PageBand>>* bands) {
    bool any = false;
    for (const pagebands::Section& s : std::as_const(m_sections))
        for (int band = 0; band < 2; ++band)
            for (int which = 0; which < 4; ++which)
                any = any || s.defined[band][which];
    if (!any)
        return;
    // The section of every page: the one its first line belongs to.
    QList<int> sectionOf(pages, 0);
    if (!m_sectionEnds.isEmpty()) {
        QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
        const qreal left = g.marginsMm.left() * g.pxPerMm() + 1;
        for (int page = 1; page <= pages; ++page) {
            const int pos = layout->hitTest(
                QPointF(left, (page - 1) * g.pagePx.height() + g.textTopPx() + 1), Qt::FuzzyHit);
            int s = 0;
            while (s < m_sectionEnds.size() && m_sectionEnds[s].position() < pos)
                ++s;
            sectionOf[page - 1] = qMin(s, int(m_sections.size()) - 1);
        }
    }
    QList<int> firstPage(m_sections.size(), 0), pageCount(m_sections.size(), 0);
    for (int page = pages; page >= 1; --page) {
        firstPage[sectionOf[page - 1]] = page;
        ++pageCount[sectionOf[page - 1]];
    }
    struct Template {
        std::shared_ptr<BandTemplate> numbered; // with page numbers: made for each page
        std::shared_ptr<QTextDocument> shared;  // without: laid out once
        qreal heightPx = 0;
    };
    QHash<QByteArray, std::shared_ptr<Template>> templates;
    auto templateFor = [&](const QByteArray& group) -> std::shared_ptr<Template> {
        auto it = templates.find(group);
        if (it != templates.end())
            return *it;
        auto t = std::make_shared<Template>();
        std::unique_ptr<QTextDocument> doc =
            pagebands::groupDocument(group, m_groups, m_words.styleSheet, m_doc->defaultFont());
        if (doc) {
            const QList<pagebands::PageField> fields = pagebands::pageFields(doc.get());
            if (fields.isEmpty()) {
                t->shared = std::shared_ptr<QTextDocument>(std::move(doc));
                layOutBand(t->shared.get(), g);
                t->heightPx = bandHeight(t->shared.get());
            } else {
                auto numbered = std::make_shared<BandTemplate>();
                numbered->doc = std::move(doc);
                numbered->fields = fields;
                numbered->geometry = g;
                // Its height with the largest numbers it will show.
                const int largest[4] = {pages, pages, pages, 0};
                t->heightPx = bandHeight(numbered->forPage(largest).get());
                t->numbered = std::move(numbered);
            }
        }
        templates.insert(group, t);
        return t;
    };
    const qreal pxPerTwip = g.dpi / 1440.0;
    const qreal left = g.marginsMm.left() * g.pxPerMm();
    int number = 0;
    for (int page = 1; page <= pages; ++page) {
        const int s = sectionOf[page - 1];
        const pagebands::Section& section = m_sections[s];
        const int sectionPage = page - firstPage[s] + 1;
        number = sectionPage == 1 && section.pageNumberStart > 0 ? section.pageNumberStart : number + 1;
        for (int band = 0; band < 2; ++band) {
            const QByteArray group = section.groupFor(pagebands::Band(band), sectionPage, number, m_words.facingPages);
            if (group.trimmed().isEmpty())
                continue;
            const std::shared_ptr<Template> t = templateFor(group);
            if (!t->shared && !t->numbered)
                continue;
            const qreal height = t->heightPx;
            qreal top;
            if (band == pagebands::Header) {
                // In the top margin: where the file puts it, but never over the text.
                top = qMin(section.headerYTwips * pxPerTwip, g.textTopPx() - height);
            } else {
                top = g.pagePx.height() - section.footerYTwips * pxPerTwip - height;
                top = qMax(top, g.textBottomPx());
            }
            if (bands->size() < page)
                bands->resize(page);
            PageBand b{t->shared, QPointF(left, qMax(0.0, top)), false, t->numbered, {}};
            if (t->numbered) {
                b.numbers[0] = number;
                b.numbers[1] = pages;
                b.numbers[2] = pageCount[s];
                b.numbers[3] = section.pageNumberStyle;
            }
            (*bands)[page - 1].append(b);
        }
    }
}

struct PageSet::Layout {
    // The device must outlive the documents whose layouts point at it: members are
    // destroyed in reverse order.
    std::unique_ptr<LayoutDevice> device;
    std::unique_ptr<QTextDocument> doc;
    int dpi = 0;
    QSizeF pagePx;
    int pages = 1;
    std::vector<int> insertedBreaks; // positions of the copy's own zero-width spaces, ascending
    QList<QList<PageBand>> bands; // per page, empty when the document has none
    QList<QList<TabLeader>> leaders; // per page, likewise
    QList<QList<PageRule>> rules;     // paragraph borders per page, likewise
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
    std::unique_ptr<QTextDocument> copy(TextDocument::copyOf(&source));
    // The headers, footers and note settings live beside the text: the pages need them too.
    if (const kept::DocumentGroups groups = kept::documentGroups(&source); !groups.isEmpty())
        kept::setDocumentGroups(copy.get(), groups);
    layoutTaking(std::move(copy), dpi);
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
        // An empty paragraph just before a table keeps a place Qt's layout does not update
        // (below the table): the whole document was laid out again and again, down to 75 dpi,
        // where its letter spacing rounds to nothing and Qt joins "fi" into one glyph.
        if (doc->frameAt(block.position()) != doc->rootFrame() || block.length() <= 1)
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
    // Nothing is laid out before the pages are known: Qt's layout, once made, lays the whole
    // document out whenever it changes at the size the document has (the handlers below make
    // it, the changes below would each start it again).
    doc->setPageSize(QSizeF(0, 0));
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
    // What pages show differently from the editor: hidden text goes, sections and endnotes
    // start where the file says, notes are numbered as the file asks.
    Composer composer(doc.get());
    composer.prepareBody((pageSizeMm().width() - m_marginsMm.left() - m_marginsMm.right()) * kDocumentDpi /
                         kMmPerInch);
    // A long paragraph keeps what its layout computed: Qt drops it when the pass ends, and
    // every page the paragraph is drawn on took its whole text through the shaper again.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.length() > KeepShapedAbove)
            b.layout()->setCacheEnabled(true);
    double scaledBy = 1.0;
    const QSizeF mm = pageSizeMm();
    for (;;) {
        // Paragraph lengths follow the device, as the layout does for everything else.
        const double factor = layout->dpi / kDocumentDpi;
        doc->setPageSize(QSizeF(0, 0));
        scaleBlockLengths(doc.get(), factor / scaledBy);
        scaledBy = factor;
        composer.spaceEmptyParagraphs(layout->dpi);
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
    const PageGeometry geometry{layout->device.get(), layout->dpi, layout->pagePx, m_marginsMm};
    layout->bands = composer.placeFootnotes(geometry);
    layout->pages = qMax(1, doc->pageCount());
    composer.placeHeadersAndFooters(geometry, layout->pages, &layout->bands);
    composer.placeTextBoxes(geometry, &layout->bands);
    layout->leaders = composer.placeLeaders(geometry);
    layout->rules = composer.placeBorders(geometry);
    layout->insertedBreaks = composer.takeInsertedBreaks();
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
    const int pos = layout->doc->documentLayout()->hitTest(corner, Qt::FuzzyHit);
    const auto& inserted = layout->insertedBreaks;
    return pos - int(std::lower_bound(inserted.begin(), inserted.end(), pos) - inserted.begin());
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
        if (page <= layout->rules.size())
            paintRules(layout->rules[page - 1], painter, s);
        if (page <= layout->leaders.size())
            paintLeaders(layout->leaders[page - 1], painter, s);
        if (page <= layout->bands.size())
            paintBands(layout->bands[page - 1], painter, s, layout->pagePx.width());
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
