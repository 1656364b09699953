/*
 * Turns a QTextTable back into RTF row definitions, undoing what the table builder did on reading.
 * Constructing a writer fixes the table's gap, left offset and column edges once; each row is then
 * built from its cells, and each cell from its merge words, borders, shading and right edge.
 * Values the reader stored as properties are written back as they were while the table still
 * matches them; otherwise words are derived from the Qt format. The writer keeps the table
 * pointer, so the table must outlive it.
 */
#include "rtftablewriter.h"

#include "rtftablebuilder.h"

#include <QTextDocument>

namespace brimlox::rtf {

namespace {

constexpr double TwipsPerPixel = 15.0;
// The text width of an A4 page with 2 cm margins: what columns without a fixed width share.
constexpr int TextWidthTwips = 9638;

QByteArray num(int n) {
    return QByteArray::number(n);
}

} // namespace

// The edges are computed here and not refreshed, while the cells are read from the table on each
// call: a table whose columns change needs a new writer.
TableWriter::TableWriter(const QTextTable* table, ColourIndex colours)
    : m_table(table), m_colours(std::move(colours)) {
    const QTextTableFormat f = table->format();
    const int columns = table->columns();
    // The gap comes first because the fallback for the left offset subtracts it: the reader sets
    // the margin to left + gap, so a margin of 0 with a gap of 108 gives back -108.
    if (f.hasProperty(TableGapTwips))
        m_gap = f.intProperty(TableGapTwips);
    else
        m_gap = qRound(f.cellPadding() * TwipsPerPixel);
    if (f.hasProperty(TableLeftTwips))
        m_left = f.intProperty(TableLeftTwips);
    else
        m_left = qRound(f.leftMargin() * TwipsPerPixel) - m_gap;
    std::vector<int> widths(size_t(columns), 0);
    const QList<int> kept = f.property(TableWidthsTwips).value<QList<int>>();
    const QList<QTextLength> lengths = f.columnWidthConstraints();
    // A width of 0 marks a column without a usable width; those columns share what the fixed ones
    // leave.
    int fixed = 0, variable = 0;
    for (int c = 0; c < columns; ++c) {
        int w = 0;
        // The width read from the file counts only while the column still has it: 1500 twips were
        // stored as 100 px, so a column now 120 px wide fails the test and is written as 1800.
        if (c < kept.size() && lengths.size() == columns &&
            qAbs(lengths[c].rawValue() * TwipsPerPixel - kept[c]) < 1.0)
            w = kept[c];
        else if (c < lengths.size() && lengths[c].type() == QTextLength::FixedLength)
            w = qRound(lengths[c].rawValue() * TwipsPerPixel);
        else if (c < lengths.size() && lengths[c].type() == QTextLength::PercentageLength)
            w = qRound(lengths[c].rawValue() * TextWidthTwips / 100.0);
        widths[size_t(c)] = w;
        fixed += w;
        variable += w == 0;
    }
    // With 3000 twips fixed and two open columns, each gets (9638 - 3000) / 2 = 3319. The floor of
    // 300 keeps them visible when the fixed columns fill the page or exceed it.
    const int share = variable ? qMax(300, (TextWidthTwips - fixed) / variable) : 0;
    // \cellx takes right edges, not widths, so the widths are summed from the left offset: -108
    // with widths 2000 and 3000 gives 1892 and 4892.
    int edge = m_left;
    for (int c = 0; c < columns; ++c) {
        edge += widths[size_t(c)] > 0 ? widths[size_t(c)] : share;
        m_edges.push_back(edge);
    }
}

// Gives one entry per grid column, so a merged cell appears again in each position it covers,
// flagged as covered from above or from the left. A row with edges of its own gives one entry per
// real cell instead.
std::vector<TableWriter::Cell> TableWriter::cells(int row) const {
    std::vector<Cell> out;
    for (int c = 0; c < m_table->columns(); ++c) {
        const QTextTableCell cell = m_table->cellAt(row, c);
        if (!cell.isValid())
            break;
        out.push_back({cell, c, cell.row() != row, cell.column() != c});
    }
    // A row read with a layout of its own is written so while it has the cells it was read with
    // and only its last one spans columns.
    const QTextTableCell first = m_table->cellAt(row, 0);
    // A first cell merged down from above carries the format, and so the edges, of the row it
    // starts in.
    if (first.row() != row)
        return out;
    const QList<int> own = first.format().property(RowCellEdges).value<QList<int>>();
    if (own.isEmpty())
        return out;
    // Entries covered from the left are dropped. In a three-column table, a row read with edges
    // 2000 and 9000 whose last cell spans two columns shrinks to two entries, which matches its
    // two edges.
    std::vector<Cell> shaped;
    for (const Cell& c : out)
        if (!c.right)
            shaped.push_back(c);
    if (shaped.size() != size_t(own.size()))
        return out;
    for (size_t i = 0; i < shaped.size(); ++i) {
        // A span before the last cell means the row was not left in the shape its edges describe,
        // so it falls back to the table's columns.
        if (i + 1 < shaped.size() && shaped[i].origin() && shaped[i].cell.columnSpan() > 1)
            return out;
        shaped[i].ownEdge = own[qsizetype(i)];
    }
    return shaped;
}

// Several words share one drawn style: brdrtriple and brdrdb both draw as double, so a kept
// brdrtriple survives while the line is double and gives way to brdrdot once it is dotted.
std::string_view TableWriter::styleWord(const QTextTableCellFormat& f, int side) {
    // The word read with the cell, while the line is still drawn as it was read.
    static const int styleProps[] = {
        QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
        QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
    const auto style = QTextFrameFormat::BorderStyle(f.intProperty(styleProps[side]));
    const QByteArray kept = f.property(CellBorderStyles).toByteArray();
    if (kept.size() == 4) {
        const auto index = std::size_t(uchar(kept[side]));
        if (index < std::size(borderStyleWords) && lineStyleOf(index) == style)
            return borderStyleWords[index];
    }
    switch (style) {
    case QTextFrameFormat::BorderStyle_Double:
        return "brdrdb";
    case QTextFrameFormat::BorderStyle_Dotted:
        return "brdrdot";
    case QTextFrameFormat::BorderStyle_Dashed:
        return "brdrdash";
    case QTextFrameFormat::BorderStyle_DotDash:
        return "brdrdashd";
    case QTextFrameFormat::BorderStyle_DotDotDash:
        return "brdrdashdd";
    case QTextFrameFormat::BorderStyle_Inset:
        return "brdrinset";
    case QTextFrameFormat::BorderStyle_Outset:
        return "brdroutset";
    case QTextFrameFormat::BorderStyle_Groove:
        return "brdrengrave";
    case QTextFrameFormat::BorderStyle_Ridge:
        return "brdremboss";
    default:
        return "brdrs";
    }
}

QByteArray TableWriter::border(const QTextTableCellFormat& f, int side) const {
    static const char* const names[] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
    static const int widthProps[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                     QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
    static const int styleProps[] = {
        QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
        QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
    static const int brushProps[] = {
        QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
        QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
    double width = 0;
    bool none = false;
    QColor colour;
    if (f.hasProperty(widthProps[side])) {
        width = f.doubleProperty(widthProps[side]);
        none = width <= 0 || f.intProperty(styleProps[side]) == QTextFrameFormat::BorderStyle_None;
        if (f.hasProperty(brushProps[side]))
            colour = f.brushProperty(brushProps[side]).color();
    } else if (m_table->format().border() > 0) {
        // Tables made elsewhere (pasted from a web page) have one border for every cell.
        width = m_table->format().border();
        colour = m_table->format().borderBrush().color();
    } else {
        // With neither a border of its own nor one on the table, the side is left out, which
        // differs from an explicit \brdrnone.
        return {};
    }
    QByteArray out = names[side];
    if (none)
        return out + "\\brdrnone";
    out += '\\';
    out += styleWord(f, side);
    // Widths are held to 1 to 255 twips, so a hairline does not round to 0 and a 20 px line (300
    // twips) becomes 255.
    out += "\\brdrw" + num(qBound(1, qRound(width * TwipsPerPixel), 255));
    // Black needs no colour word: the reader paints a border without a colour index black.
    if (colour.isValid() && (colour.rgb() & 0xFFFFFF) != 0)
        out += "\\brdrcf" + num(m_colours(colour.rgb()));
    return out;
}

QByteArray TableWriter::cellDefinition(const Cell& c) const {
    const QTextTableCell& cell = c.cell;
    QByteArray out;
    if (c.below)
        out += "\\clvmrg";
    else if (cell.rowSpan() > 1)
        out += "\\clvmgf";
    // A cell with its own edge gets no \clmgf although it may span columns, since the positions it
    // covers were dropped and no \clmrg would follow.
    if (c.right)
        out += "\\clmrg";
    else if (cell.columnSpan() > 1 && !c.ownEdge)
        out += "\\clmgf";
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignMiddle:
        out += "\\clvertalc";
        break;
    case QTextCharFormat::AlignBottom:
        out += "\\clvertalb";
        break;
    default:
        break;
    }
    for (int side = 0; side < 4; ++side)
        out += border(f, side);
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        out += "\\clcbpat" + num(m_colours(f.background().color().rgb()));
    // Cell words kept as written stay with their cell while it stands where it was.
    if (!c.below && !c.right)
        out += f.property(CellKeptWords).toByteArray();
    // \cellx must come last: it closes the definition, and words after it would belong to the next
    // cell.
    if (c.ownEdge)
        out += "\\cellx" + num(*c.ownEdge);
    else
        out += "\\cellx" + num(c.column < int(m_edges.size()) ? m_edges[size_t(c.column)] : 0);
    return out;
}

QByteArray TableWriter::rowDefinition(int row) const {
    QByteArray out = "\\trowd\\trgaph" + num(m_gap) + "\\trleft" + num(m_left);
    const Qt::Alignment a = m_table->format().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out += "\\trqc";
    else if (a & Qt::AlignRight)
        out += "\\trqr";
    const QTextTableCell first = m_table->cellAt(row, 0);
    // Kept row words sit on the first cell of the row they were read with, so a cell reaching down
    // from above must not repeat them here.
    if (first.row() == row)
        out += first.format().property(RowKeptWords).toByteArray();
    for (const Cell& c : cells(row))
        out += cellDefinition(c);
    return out;
}

} // namespace brimlox::rtf
