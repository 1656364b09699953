#pragma once
// RTF tables into QTextTable. RTF has no table object: paragraphs marked \intbl (\itapN for
// nested tables) fill cells that \cell (\nestcell) ends, and \row (\nestrow) ends a row. The
// row's cell definitions (\trowd ... \cellxN) may come before its cells or, for nested tables,
// after them; so a row is written cell by cell into the table and its definitions (widths,
// merges, borders, shading) are applied when it ends.
//
// One QTextTable column per RTF cell position; a row with fewer cells than the table has lets
// its last cell span the rest. Column widths come from the widest row's \cellx boundaries.

#include "brimlox/tableformat.h"

#include <QColor>
#include <QList>
#include <QTextFormat>
#include <QTextFrameFormat>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QTextCursor;
class QTextTable;

namespace brimlox::rtf {

// Caps for hostile input: word processors allow 63 columns and a handful of nesting levels.
// A row with more cells than MaxTableColumns goes on in the next table row: every cell stays
// a cell, in its order. Cell definitions past MaxRowDefinitions are not kept (those cells get
// the table's widths and no borders).
constexpr int MaxTableNesting = 8;
constexpr int MaxTableColumns = 64;
constexpr int MaxRowDefinitions = 1 << 17;
// Cells one document may create: a \row of one \cell in a table of 64 columns creates 64, so
// the input alone does not bound this.
constexpr qint64 MaxCells = 500000;

struct BorderDef {
    int widthTwips = -1; // -1: not set
    int colour = 0;
    bool none = false;
    unsigned char style = 0; // which \brdr style word (see borderStyleWords), 0 = \brdrs
};

// The border style words, in the order of BorderDef::style.
inline constexpr std::string_view borderStyleWords[] = {
    "brdrs",          "brdrth",     "brdrsh",      "brdrdb",       "brdrdot",    "brdrdash",
    "brdrhair",       "brdrinset",  "brdrdashsm",  "brdrdashd",    "brdrdashdd", "brdroutset",
    "brdrtriple",     "brdrtnthsg", "brdrthtnsg",  "brdrtnthtnsg", "brdrtnthmg", "brdrthtnmg",
    "brdrtnthtnmg",   "brdrtnthlg", "brdrthtnlg",  "brdrtnthtnlg", "brdrwavy",   "brdrwavydb",
    "brdrdashdotstr", "brdremboss", "brdrengrave", "brdrframe"};

// How a border is drawn.
QTextFrameFormat::BorderStyle borderStyleOf(const BorderDef& b);
// How a line of a border style word (an index into borderStyleWords) is drawn.
QTextFrameFormat::BorderStyle lineStyleOf(std::size_t styleWord);

enum class Side : unsigned char { Top, Left, Bottom, Right };

// Cell padding in twips by Side. A side counts once its value came, unless its unit word
// says "none" (0); files that write no unit words mean twips.
struct Padding {
    int twips[4] = {0, 0, 0, 0};
    bool valued[4] = {false, false, false, false};
    bool none[4] = {false, false, false, false};
    bool counts(int side) const { return valued[side] && !none[side]; }
};

struct CellDef {
    int right = 0; // \cellx: right edge, twips from the row's left edge
    bool hMergeFirst = false, hMerged = false;
    bool vMergeFirst = false, vMerged = false;
    BorderDef borders[4];
    int shading = 0;         // \clcbpat colour index, 0 = none
    int shadingPercent = -1; // \clshdng in hundredths of a percent
    Qt::Alignment vAlign = {};
    Padding padding; // \clpad*
    QByteArray kept; // cell words nothing here interprets, as written
};

// The definitions of the row being read, as the parser collects them.
struct RowDefs {
    int gap = -1; // \trgaph: half the space between cells' text
    int left = 0; // \trleft
    Qt::Alignment align = {};
    std::vector<CellDef> cells;
    CellDef pending; // the cell whose \cellx has not come yet
    BorderDef rowBorders[4];
    Padding padding;             // \trpadd*: for every cell of the row
    BorderDef* border = nullptr; // where \brdrs, \brdrwN, \brdrcfN go
    QByteArray kept;             // row words nothing here interprets, as written
    bool fresh = false;          // read since the level's last row ended

    void reset() {
        *this = RowDefs();
        fresh = true;
    }
    void endCell(int cellx);
};

// Table properties this editor keeps so that writing gives back what was read.
using enum tableformat::Property;


class TableBuilder {
public:
    explicit TableBuilder(QTextCursor& cursor) : m_cursor(cursor) {}

    void setColours(const std::vector<std::optional<QColor>>* colours) { m_colours = colours; }
    RowDefs& defs(int level);
    const RowDefs& defs(int level) const;

    int depth() const { return int(m_levels.size()); }
    // False once the document holds so many cells that more would cost too much memory; the
    // caller then reads further table content as plain paragraphs.
    bool canGrow() const { return m_cells < MaxCells; }
    // Puts the cursor where content of a paragraph at nesting level (1 = outermost table)
    // goes: opens tables and rows as needed, closes deeper tables. Returns true when the
    // cursor moved into a fresh, empty cell block (no paragraph is open there yet).
    bool enter(int level);
    // Ends the cell at level; the cursor moves to the next cell's empty block.
    void endCell(int level);
    // Ends the row at level and applies its definitions.
    void endRow(int level);
    // Leaves every table; the cursor is in the (empty) block after the outermost one.
    void closeAll();

private:
    struct Level {
        QTextTable* table = nullptr;
        int row = 0;
        int cell = 0;    // cells ended in this row
        int wrapped = 0; // cells of this row placed in table rows above (a row too wide)
        bool rowOpen = false;
        bool widthsSet = false;
        int widthColumns = 0;
        int widthEdges = 0; // distinct cell edges of the row the widths came from
        bool placed = false;     // the cursor is in the cell after the ones ended
        std::vector<int> vStart; // per column: the row a vertical merge began in, -1 none
        std::vector<std::pair<int, QList<int>>> rowEdges; // each row's \cellx edges (keepRowEdges)
    };
    bool openTable();
    void closeInnermost();
    void startRow(Level& l);
    void placeCursor(int level);
    void wrapRow(int level);
    void finishRow(int level);
    void applyWidths(Level& l, const RowDefs& d, int cells);
    void keepRowEdges(Level& l, const RowDefs& d, int cells);
    void markOwnLayouts(Level& l);
    QTextTableCellFormat cellFormat(const CellDef& c, const RowDefs& d) const;
    static void setRowFormat(QTextTableFormat& f, const RowDefs& d);
    QColor colour(int index) const;

    QTextCursor& m_cursor;
    std::vector<Level> m_levels;
    RowDefs m_defs[MaxTableNesting]; // per level, kept until the next \trowd of that level
    qint64 m_cells = 0;              // cells created in the document so far
    const std::vector<std::optional<QColor>>* m_colours = nullptr;
};

} // namespace brimlox::rtf
