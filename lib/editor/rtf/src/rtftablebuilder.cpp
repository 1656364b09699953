#include "rtftablebuilder.h"

#include <QTextBlock>

#include <algorithm>
#include <climits>
#include <iterator>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace brimlox::rtf {

namespace {

constexpr double TwipsPerPixel = 15.0;
constexpr int MinColumnTwips = 60;
constexpr int DefaultGapTwips = 108; // what word processors write when they give none
constexpr int MaxRowsPerTable = 1000;
constexpr int MaxCellsPerTable = 20000;

} // namespace

QTextFrameFormat::BorderStyle borderStyleOf(const BorderDef& b) {
    if (b.none || b.widthTwips == 0)
        return QTextFrameFormat::BorderStyle_None;
    return lineStyleOf(b.style);
}

QTextFrameFormat::BorderStyle lineStyleOf(std::size_t styleWord) {
    // How the line is drawn; the exact word is kept for writing back.
    const std::string_view word = borderStyleWords[qMin(styleWord, std::size(borderStyleWords) - 1)];
    if (word == "brdrdb" || word == "brdrtriple" || word.substr(0, 8) == "brdrtnth" ||
        word.substr(0, 8) == "brdrthtn" || word == "brdrwavydb")
        return QTextFrameFormat::BorderStyle_Double;
    if (word == "brdrdot")
        return QTextFrameFormat::BorderStyle_Dotted;
    if (word == "brdrdash" || word == "brdrdashsm")
        return QTextFrameFormat::BorderStyle_Dashed;
    if (word == "brdrdashd" || word == "brdrdashdotstr")
        return QTextFrameFormat::BorderStyle_DotDash;
    if (word == "brdrdashdd")
        return QTextFrameFormat::BorderStyle_DotDotDash;
    if (word == "brdrinset")
        return QTextFrameFormat::BorderStyle_Inset;
    if (word == "brdroutset")
        return QTextFrameFormat::BorderStyle_Outset;
    if (word == "brdrengrave")
        return QTextFrameFormat::BorderStyle_Groove;
    if (word == "brdremboss")
        return QTextFrameFormat::BorderStyle_Ridge;
    return QTextFrameFormat::BorderStyle_Solid;
}

void RowDefs::endCell(int cellx) {
    if (cells.size() < size_t(MaxRowDefinitions)) {
        pending.right = cellx;
        cells.push_back(pending);
    }
    pending = CellDef();
    border = nullptr;
}

RowDefs& TableBuilder::defs(int level) {
    return m_defs[qBound(1, level, MaxTableNesting) - 1];
}

const RowDefs& TableBuilder::defs(int level) const {
    return m_defs[qBound(1, level, MaxTableNesting) - 1];
}

bool TableBuilder::enter(int level) {
    level = qBound(1, level, MaxTableNesting);
    bool moved = false;
    while (depth() > level) {
        closeInnermost();
        moved = true;
    }
    // Every level above the one asked for needs an open cell to hold the next table.
    for (int i = 0; i < level; ++i) {
        if (i == depth()) {
            if (!openTable())
                return moved;
            moved = true;
            continue;
        }
        Level& l = m_levels[size_t(i)];
        if (i + 1 < depth())
            continue; // a deeper table is open inside this level's current cell
        if (!l.rowOpen) {
            // Qt rebuilds a table's cell grid after every added row, so one huge table costs
            // time by the square of its rows: its rows go on in a new table instead.
            if (l.table->rows() >= MaxRowsPerTable ||
                l.table->rows() * l.table->columns() >= MaxCellsPerTable) {
                closeInnermost();
                if (!openTable())
                    return true;
                moved = true;
                continue;
            }
            startRow(l);
            moved = true;
        }
        if (!l.placed) {
            placeCursor(i + 1);
            moved = true;
        }
    }
    return moved;
}

bool TableBuilder::openTable() {
    // Definitions left from an earlier table (nested rows bring theirs at their end) do not
    // decide how many columns this one starts with.
    const RowDefs& d = defs(depth() + 1);
    const int columns = d.fresh ? qBound(1, int(d.cells.size()), MaxTableColumns) : 1;
    if (m_cells + columns > MaxCells)
        return false;
    QTextTableFormat f;
    setRowFormat(f, d);
    Level l;
    l.table = m_cursor.insertTable(1, columns, f);
    m_cells += columns;
    l.rowOpen = true;
    l.placed = true; // insertTable leaves the cursor in the first cell
    m_levels.push_back(l);
    return true;
}

void TableBuilder::setRowFormat(QTextTableFormat& f, const RowDefs& d) {
    f.setBorder(0);
    f.setBorderCollapse(true);
    f.setCellSpacing(0);
    const int gap = d.gap >= 0 ? d.gap : DefaultGapTwips;
    f.setCellPadding(gap / TwipsPerPixel);
    f.setProperty(TableGapTwips, gap);
    f.setProperty(TableLeftTwips, d.left);
    f.setLeftMargin(qMax(0, d.left + gap) / TwipsPerPixel);
    f.setAlignment(d.align);
}

void TableBuilder::closeInnermost() {
    if (m_levels.empty())
        return;
    if (m_levels.back().rowOpen)
        finishRow(depth());
    markOwnLayouts(m_levels.back());
    QTextTable* t = m_levels.back().table;
    m_levels.pop_back();
    m_cursor.setPosition(t->lastPosition() + 1);
    if (!m_levels.empty())
        m_levels.back().placed = true; // the block after a nested table is in the parent's cell
}

void TableBuilder::closeAll() {
    while (!m_levels.empty())
        closeInnermost();
}

void TableBuilder::startRow(Level& l) {
    const int columns = l.table->columns();
    if (m_cells + columns <= MaxCells) {
        l.table->appendRows(1);
        m_cells += columns;
        l.row = l.table->rows() - 1;
    }
    // Past the limit the row's cells go on in the last row (the content stays, the grid not).
    l.cell = 0;
    l.wrapped = 0;
    l.rowOpen = true;
    l.placed = false;
}

void TableBuilder::placeCursor(int level) {
    if (m_levels[size_t(level) - 1].cell - m_levels[size_t(level) - 1].wrapped >= MaxTableColumns)
        wrapRow(level);
    Level& l = m_levels[size_t(level) - 1];
    int column = l.cell - l.wrapped;
    if (column >= l.table->columns()) {
        const int add = column - l.table->columns() + 1;
        const qint64 cost = qint64(add) * l.table->rows();
        if (column < MaxTableColumns && m_cells + cost <= MaxCells) {
            l.table->appendColumns(add);
            m_cells += cost;
        } else {
            column = l.table->columns() - 1; // more cells than allowed: they share the last one
        }
    }
    m_cursor = l.table->cellAt(l.row, column).lastCursorPosition();
    l.placed = true;
}

// A row wider than a table may be goes on in the next table row (or a new table, past the
// size where Qt's tables slow down), so that its cells stay cells and keep their order.
void TableBuilder::wrapRow(int level) {
    const int done = m_levels[size_t(level) - 1].cell;
    finishRow(level);
    Level& l = m_levels[size_t(level) - 1];
    if (l.table->rows() >= MaxRowsPerTable || l.table->rows() * l.table->columns() >= MaxCellsPerTable) {
        closeInnermost();
        if (!openTable())
            return; // the document is full: the rest goes where the cursor is
    } else if (m_cells + l.table->columns() <= MaxCells) {
        startRow(l);
    } else {
        return; // the document is full: the rest shares the last cell
    }
    Level& next = m_levels.back();
    next.cell = done;
    next.wrapped = done;
    next.placed = false;
}

void TableBuilder::endCell(int level) {
    if (level < 1 || level > depth())
        return;
    Level& l = m_levels[size_t(level) - 1];
    ++l.cell;
    l.placed = false;
}

void TableBuilder::endRow(int level) {
    level = qBound(1, level, MaxTableNesting);
    if (level > depth())
        return; // \row without any cell: nothing to end
    while (depth() > level)
        closeInnermost();
    if (m_levels.back().rowOpen)
        finishRow(level);
}

QColor TableBuilder::colour(int index) const {
    if (!m_colours || index <= 0 || size_t(index) >= m_colours->size())
        return {};
    return (*m_colours)[size_t(index)].value_or(QColor());
}

QTextTableCellFormat TableBuilder::cellFormat(const CellDef& c, const RowDefs& d) const {
    QTextTableCellFormat f;
    QByteArray styles(4, '\0');
    for (int s = 0; s < 4; ++s) {
        BorderDef b = c.borders[s];
        if (b.widthTwips < 0 && !b.none)
            b = d.rowBorders[s];
        if (b.widthTwips < 0 && !b.none)
            continue;
        styles[s] = char(b.style);
        const QTextFrameFormat::BorderStyle style = borderStyleOf(b);
        const double width = style == QTextFrameFormat::BorderStyle_None ? 0.0 : b.widthTwips / TwipsPerPixel;
        const QColor colour = this->colour(b.colour);
        const QBrush brush(colour.isValid() ? colour : QColor(Qt::black));
        switch (Side(s)) {
        case Side::Top:
            f.setTopBorder(width);
            f.setTopBorderStyle(style);
            f.setTopBorderBrush(brush);
            break;
        case Side::Left:
            f.setLeftBorder(width);
            f.setLeftBorderStyle(style);
            f.setLeftBorderBrush(brush);
            break;
        case Side::Bottom:
            f.setBottomBorder(width);
            f.setBottomBorderStyle(style);
            f.setBottomBorderBrush(brush);
            break;
        case Side::Right:
            f.setRightBorder(width);
            f.setRightBorderStyle(style);
            f.setRightBorderBrush(brush);
            break;
        }
    }
    if (const QColor bg = colour(c.shading); bg.isValid()) {
        f.setBackground(bg);
    } else if (c.shadingPercent > 0) {
        const int grey = 255 - qBound(0, c.shadingPercent, 10000) * 255 / 10000;
        f.setBackground(QColor(grey, grey, grey));
    }
    // Padding: the cell's own, else the row's, else the gap between cells' text at the sides
    // and none above and below, as word processors lay rows out.
    const int gap = d.gap >= 0 ? d.gap : DefaultGapTwips;
    for (int s = 0; s < 4; ++s) {
        const bool sideways = Side(s) == Side::Left || Side(s) == Side::Right;
        const int twips = c.padding.counts(s)   ? c.padding.twips[s]
                          : d.padding.counts(s) ? d.padding.twips[s]
                          : sideways            ? gap
                                                : 0;
        const double px = twips / TwipsPerPixel;
        switch (Side(s)) {
        case Side::Top:
            f.setTopPadding(px);
            break;
        case Side::Left:
            f.setLeftPadding(px);
            break;
        case Side::Bottom:
            f.setBottomPadding(px);
            break;
        case Side::Right:
            f.setRightPadding(px);
            break;
        }
    }
    if (c.vAlign & Qt::AlignVCenter)
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (c.vAlign & Qt::AlignBottom)
        f.setVerticalAlignment(QTextCharFormat::AlignBottom);
    if (styles != QByteArray(4, '\0'))
        f.setProperty(CellBorderStyles, styles);
    if (!c.kept.isEmpty())
        f.setProperty(CellKeptWords, c.kept);
    return f;
}

void TableBuilder::applyWidths(Level& l, const RowDefs& d, int cells) {
    if (cells < l.widthColumns || int(d.cells.size()) < cells)
        return;
    // Rows of a table can merge cells of no width (\clmrg with the \cellx of the cell before):
    // of the rows with the most cells, the one with the most distinct edges gives the widths,
    // or a first row merged across the whole table leaves all but one column at nothing.
    int edges = 0;
    for (int i = 0, last = INT_MIN; i < cells; ++i) {
        edges += d.cells[size_t(i)].right != last;
        last = d.cells[size_t(i)].right;
    }
    if (cells == l.widthColumns && edges <= l.widthEdges)
        return;
    l.widthEdges = edges;
    QList<int> twips;
    QList<QTextLength> lengths;
    int left = d.left;
    for (int i = 0; i < cells; ++i) {
        const int w = qMax(MinColumnTwips, d.cells[size_t(i)].right - left);
        left = d.cells[size_t(i)].right;
        twips << w;
        lengths << QTextLength(QTextLength::FixedLength, w / TwipsPerPixel);
    }
    for (int i = cells; i < l.table->columns(); ++i)
        lengths << QTextLength(QTextLength::VariableLength, 0);
    QTextTableFormat f = l.table->format();
    f.setColumnWidthConstraints(lengths);
    f.setProperty(TableWidthsTwips, QVariant::fromValue(twips));
    l.table->setFormat(f);
    l.widthColumns = cells;
}

// Merges cells. Qt gives an empty cell the paragraph format of the covered cell that follows it
// in the text, whose empty paragraph it removes: the first cell and an empty cell just before
// a covered one (the last of the row above a cell merged downwards) keep their own. (The
// character format at a cell's start is the cell's own format, so only the paragraph's is set.)
static void mergeCells(QTextTable* t, int row, int column, int rows, int columns) {
    struct Kept {
        int row, column;
        QTextBlockFormat block;
    };
    const auto inside = [&](int r, int c) {
        return r >= row && r < row + rows && c >= column && c < column + columns;
    };
    std::vector<Kept> kept;
    const auto keep = [&](int r, int c) {
        const QTextTableCell cell = t->cellAt(r, c);
        if (!cell.isValid() || cell.firstPosition() != cell.lastPosition())
            return;
        const QTextBlock b = t->document()->findBlock(cell.firstPosition());
        kept.push_back({cell.row(), cell.column(), b.blockFormat()});
    };
    keep(row, column);
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c) {
            if (r == row && c == column)
                continue;
            const int pr = c > 0 ? r : r - 1, pc = c > 0 ? c - 1 : t->columns() - 1;
            if (pr >= 0 && !inside(pr, pc))
                keep(pr, pc);
        }
    }
    t->mergeCells(row, column, rows, columns);
    for (const Kept& k : kept) {
        const QTextTableCell cell = t->cellAt(k.row, k.column);
        if (cell.firstPosition() != cell.lastPosition())
            continue;
        cell.firstCursorPosition().setBlockFormat(k.block);
    }
}

// Each row's \cellx edges, for rows without merged cells; rows whose cells stand elsewhere
// than the table's columns keep theirs when the table is complete (see markOwnLayouts).
void TableBuilder::keepRowEdges(Level& l, const RowDefs& d, int cells) {
    QList<int> edges;
    for (int i = 0; i < cells; ++i) {
        const CellDef& c = d.cells[size_t(i)];
        if (c.hMergeFirst || c.hMerged)
            return;
        edges << c.right;
    }
    l.rowEdges.push_back({l.row, std::move(edges)});
}

// A row with fewer cells than the table got empty cells when later rows added columns: its
// last cell reaches to the right edge instead, as it did when the row was read.
static void spanToTheEnd(QTextTable* t, int row, int cells) {
    if (cells <= 0 || cells >= t->columns())
        return;
    const QTextTableCell last = t->cellAt(row, cells - 1);
    if (last.row() != row || last.column() != cells - 1 || last.rowSpan() != 1 || last.columnSpan() != 1)
        return;
    for (int c = cells; c < t->columns(); ++c) {
        const QTextTableCell added = t->cellAt(row, c);
        if (added.row() != row || added.column() != c || added.rowSpan() != 1 || added.columnSpan() != 1 ||
            added.firstPosition() != added.lastPosition())
            return;
    }
    mergeCells(t, row, cells - 1, 1, t->columns() - cells + 1);
}

// Marks the rows whose cells stand elsewhere than the table's columns with their own edges,
// so that a save writes them as they were.
void TableBuilder::markOwnLayouts(Level& l) {
    QTextTable* t = l.table;
    const QTextTableFormat f = t->format();
    const QList<int> widths = f.property(TableWidthsTwips).value<QList<int>>();
    const int left = f.intProperty(TableLeftTwips);
    for (const auto& [row, edges] : l.rowEdges) {
        spanToTheEnd(t, row, int(edges.size()));
        bool own = edges.size() != t->columns() || widths.size() < edges.size();
        for (int i = 0, edge = left; !own && i < edges.size(); ++i) {
            edge += widths[i];
            own = qAbs(edge - edges[i]) > 1;
        }
        if (!own)
            continue;
        // On the row's first cell of its own: a cell merged down from a row above belongs to
        // that row (a save writes such a row on the table's columns; the pages lay it out on
        // its own edges).
        QTextTableCell cell;
        for (int c = 0; c < t->columns() && !cell.isValid(); ++c) {
            const QTextTableCell at = t->cellAt(row, c);
            if (at.row() == row && at.column() == c)
                cell = at;
        }
        if (!cell.isValid())
            continue;
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setProperty(RowCellEdges, QVariant::fromValue(edges));
        cell.setFormat(cf);
    }
    l.rowEdges.clear();
}

void TableBuilder::finishRow(int level) {
    Level& l = m_levels[size_t(level) - 1];
    RowDefs& d = defs(level);
    QTextTable* t = l.table;
    const int columns = t->columns();
    // A cell whose content came without its \cell still counts.
    const int ended = l.cell - l.wrapped;
    const int cells = qMin(columns, qMax(ended, l.placed ? ended + 1 : ended));
    const int row = l.row;
    const size_t first = size_t(l.wrapped); // the definition of this table row's first cell
    l.rowOpen = false;
    l.placed = false;
    d.fresh = false; // they stay in force for rows without their own, but open no new table
    if (cells == 0)
        return;
    if (row == 0) {
        // Nested rows bring their definitions at their end: the table's own settings come
        // from its first row as it ends.
        QTextTableFormat f = t->format();
        setRowFormat(f, d);
        t->setFormat(f);
    }
    const int defined = int(qBound(size_t(0), d.cells.size() - qMin(first, d.cells.size()), size_t(cells)));
    if (first == 0)
        applyWidths(l, d, cells);
    if (first == 0 && int(d.cells.size()) == cells)
        keepRowEdges(l, d, cells); // the row defines just the cells it has
    for (int i = 0; i < defined; ++i) {
        QTextTableCell cell = t->cellAt(row, i);
        QTextTableCellFormat f = cellFormat(d.cells[first + size_t(i)], d);
        if (i == 0 && first == 0 && !d.kept.isEmpty())
            f.setProperty(RowKeptWords, d.kept);
        // An empty cell's font, given to the cell's own format while it was read, stays.
        const QMap<int, QVariant> had = cell.format().properties();
        for (auto p = had.cbegin(); p != had.cend(); ++p)
            if (p.key() != QTextFormat::ObjectIndex && p.key() != QTextFormat::ObjectType &&
                !f.hasProperty(p.key()))
                f.setProperty(p.key(), p.value());
        cell.setFormat(f);
    }
    // Merges after the formats: merging keeps the first cell's format. The parts of a row too
    // wide for the table merge no cells down: their columns are not the columns above them.
    l.vStart.resize(size_t(columns), -1);
    if (first > 0)
        std::fill(l.vStart.begin(), l.vStart.end(), -1);
    for (int i = 0; i < defined; ++i) {
        const CellDef& c = d.cells[first + size_t(i)];
        if (c.hMergeFirst) {
            int span = 1;
            while (i + span < defined && d.cells[first + size_t(i + span)].hMerged)
                ++span;
            if (span > 1)
                mergeCells(t, row, i, 1, span);
        }
        if (first > 0) {
            continue;
        } else if (c.vMergeFirst) {
            l.vStart[size_t(i)] = row;
        } else if (c.vMerged && l.vStart[size_t(i)] >= 0) {
            const int first = l.vStart[size_t(i)];
            const QTextTableCell top = t->cellAt(first, i);
            if (top.column() == i)
                mergeCells(t, first, i, row - first + 1, top.columnSpan());
        } else {
            l.vStart[size_t(i)] = -1;
        }
    }
    // A row with fewer cells than the table: its last cell reaches to the right edge.
    if (cells < columns) {
        const QTextTableCell last = t->cellAt(row, cells - 1);
        if (last.row() == row && last.rowSpan() == 1 && last.column() == cells - 1)
            mergeCells(t, row, cells - 1, 1, columns - cells + 1);
    }
}

} // namespace brimlox::rtf
