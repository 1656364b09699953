#pragma once
// What a table read from a file keeps beside Qt's own table format, shared by the RTF reader
// and writer (which write back what was read) and the pages (which lay tables out as the file
// drew them).

#include <QTextFormat>

namespace brimlox::tableformat {

enum Property : int {
    // On a table: half the space between cells' text, the left edge and each column's
    // width (QList<int>, one per column), in twips.
    TableGapTwips = QTextFormat::UserProperty + 40,
    TableLeftTwips = QTextFormat::UserProperty + 41,
    TableWidthsTwips = QTextFormat::UserProperty + 42,
    // On a cell: the border style word of each side (4 bytes, indices into the reader's
    // border words); the cell and row words kept as written (the row's on its first cell).
    CellBorderStyles = QTextFormat::UserProperty + 43,
    CellKeptWords = QTextFormat::UserProperty + 44,
    RowKeptWords = QTextFormat::UserProperty + 45,
    // On a row's first cell that begins in that row: the row's own right cell edges in twips
    // (QList<int>), where its cells stand elsewhere than the table's columns (rows of
    // different layouts in one table). The row's n-th cell is in the table's n-th column (a
    // cell merged down from the row above included); the last reaches to the end.
    RowCellEdges = QTextFormat::UserProperty + 46,
};

} // namespace brimlox::tableformat
