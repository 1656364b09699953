#pragma once
// What an RTF writer needs to write a QTextTable: for each row, the cells in writing order and
// the row's definitions (\trowd, cell merges, borders, shading, \cellx right edges). The
// content of each cell is written by the caller, as paragraphs marked \intbl.

#include <QByteArray>
#include <QRgb>
#include <QTextTable>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace brimlox::rtf {

class TableWriter {
public:
    // Gives the colour table index of a colour, adding it when new.
    using ColourIndex = std::function<int(QRgb)>;

    // One RTF cell per column of the grid: a cell that spans columns or rows is written
    // where it starts, and the columns and rows it covers as empty merged cells.
    struct Cell {
        QTextTableCell cell;
        int column = 0;
        bool below = false;         // a row under the cell's first one (\clvmrg)
        bool right = false;         // a column right of the cell's first one (\clmrg)
        std::optional<int> ownEdge; // right edge in a row with a layout of its own (no \clmgf/\clmrg)
        bool origin() const { return !below && !right; }
    };

    TableWriter(const QTextTable* table, ColourIndex colours);

    std::vector<Cell> cells(int row) const;
    QByteArray rowDefinition(int row) const;

private:
    QByteArray cellDefinition(const Cell& c) const;
    QByteArray border(const QTextTableCellFormat& f, int side) const;
    static std::string_view styleWord(const QTextTableCellFormat& f, int side);

    const QTextTable* m_table;
    ColourIndex m_colours;
    std::vector<int> m_edges; // right edge of each column, twips
    int m_gap = 108;
    int m_left = 0;
};

} // namespace brimlox::rtf
