#pragma once
// Builds the QTextDocument from what the RTF parser reports: text in character properties,
// paragraph ends with paragraph properties, table cells and rows, list labels. Text is
// collected in runs of one format and inserted with one cursor, so the cost stays linear.

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>

#include "brimlox/keptcontent.h"
#include "brimlox/paraformat.h"

#include "rtflisttable.h"
#include "rtftablebuilder.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

class QTextDocument;
class QTextList;

namespace brimlox::rtf {

constexpr int DefaultHalfPoints = 24;

struct CharProps {
    int font = -1; // -1: the document's default font
    int halfPoints = DefaultHalfPoints;
    int colour = 0; // index into the colour table; 0 = automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool strikeDouble = false; // \striked: two lines
    char16_t literal = 0;      // the character a stand-in holds (see plaintext::LiteralProperty)
    int link = 0;              // 1-based index of the hyperlink the text belongs to, 0 = none
    int field = 0;             // 1-based index of the field whose result the text is, 0 = none
    int innerField = 0;        // the field inside that field's or the link's result, 0 = none
    signed char vertical = 0;  // 1 superscript, -1 subscript
    int raise = 0;             // \up (> 0) or \dn (< 0) in half-points; 0 = \super, \sub
    int background = 0;        // \highlight, \chcbpat or \cb colour index; 0 = none
    bool shading = false;      // the background came as character shading, not highlight
    bool hidden = false;       // \v
    int lang = 0;              // \lang: a Windows language id, 0 = none given
    bool noproof = false;
    unsigned char underlineKind = 0; // which \ul word (see underlineWords), 0 = \ul
    QByteArray kept;                 // words kept as written (see rtfkeptwords.h)
    QStringList bookmarks;           // bookmarks that start at this text
    QStringList bookmarkRanges;      // bookmarks whose text this is
    bool operator==(const CharProps&) const = default;
};

enum class Align : unsigned char { Left, Right, Center, Justify };

struct TabStop {
    int position = 0; // twips
    QTextOption::TabType type = QTextOption::LeftTab;
    unsigned char leader = 0; // 0 none, 1 dots, 2 hyphens, 3 underline, 4 thick line, 5 equals, 6 middle dots
    bool bar = false;         // \tb: a vertical bar, not a stop
};

struct ParaProps {
    int firstLine = 0; // \fi, twips relative to the left indent
    int left = 0;
    bool ownFirstLine = false, ownLeft = false; // \fi, \li came (else a list level's apply)
    int right = 0;
    Align align = Align::Left;
    int nest = 0;                        // table nesting level from \intbl and \itapN, 0 = not in a table
    int list = 0;                        // \lsN: the list the paragraph belongs to, 0 = none
    int level = 0;                       // \ilvlN
    int spaceBefore = 0, spaceAfter = 0; // \sb, \sa twips
    int lineSpacing = 0;                 // \sl: 0 auto, > 0 at least, < 0 exactly (twips)
    bool lineMultiple = false;           // \slmult1: \sl is 240ths of a line
    QList<TabStop> tabs;                 // shared until changed, so copying a state stays cheap
    TabStop nextTab;                     // kind and leader for the coming \tx
    bool pageBreakBefore = false;        // \pagebb
    // Shading: \cbpat and \cfpat colour indices (-1 none) and \shading in hundredths of a percent.
    int shadeBack = -1, shadeFore = -1, shading = -1;
    QByteArray kept; // words kept as written (see rtfkeptwords.h)
};

// The underline words after \ul, in the order of CharProps::underlineKind.
inline constexpr std::string_view underlineWords[] = {
    "ul",    "uld",      "uldash",    "uldashd",    "uldashdd",  "uldb",       "ulhwave", "ulldash", "ulth",
    "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave"};

// What marks a list paragraph: nothing known yet, a bullet (the paragraph joins a bulleted
// list), or a label kept as text (numbers; this editor has only bulleted lists).
enum class Label : unsigned char { None, Bullet, Text };

class DocumentBuilder {
public:
    explicit DocumentBuilder(QTextDocument* doc);

    void defineFont(int index, const QString& name);
    void setDefaultFont(int index) { m_defaultFont = index; }
    // Entries without a colour are "automatic".
    void setColours(std::vector<std::optional<QColor>> colours);

    void setDefaultTab(int twips);
    RowDefs& rowDefs(int level) { return m_tables.defs(level); }

    void text(QStringView s, const CharProps& ch, const ParaProps& para);
    // A kept item (picture, footnote, field, shape) as one object in the text.
    void keptItem(const kept::Item& item, const CharProps& ch, const ParaProps& para);
    // A hyperlink's target and instruction; returns the index CharProps::link refers to.
    int addLink(const QString& target, const QString& instruction);
    // A field's bytes up to its result; returns the index CharProps::field refers to.
    int addField(std::string_view bytes);
    // \par, in a table cell too.
    void endParagraph(const CharProps& ch, const ParaProps& para);
    // Whether \sect or \page ends the paragraph: only one that has something in it.
    bool breakEndsParagraph(const ParaProps& para) const;
    // Where the paragraph a section break now follows starts; -1 when it follows none (the
    // start of the document, an open paragraph or table).
    int sectionEnd() const;
    // A table was read and no paragraph after it yet.
    bool tableOpen() const { return m_tables.depth() > 0; }
    // \cell (level 1) and \nestcell (deeper), \row and \nestrow.
    void cell(int level, const CharProps& ch, const ParaProps& para);
    void endRow(int level, const CharProps& ch, const ParaProps& para);
    void setLabel(Label label) { m_label = label; }
    Label label() const { return m_label; }
    // Puts a label computed from the list definitions at the start of the open paragraph.
    void prependLabel(const QString& label, const CharProps& ch, const ParaProps& para);
    void setOldStyleBullet() { m_pnBullet = true; }
    // The open paragraph is an item of numbered list key (its \ls; 0 for old-style \pn
    // numbering) at level.
    void setNumbering(int key, int level, const ListTable::Numbering& numbering);
    // The open numbered paragraph's label as the file writes it (see paraformat::ListLabel).
    void setListLabel(const QString& label) { m_listLabel = label; }
    // The open bulleted paragraph's bullet as the file writes it (pages draw it as text).
    void setBulletText(const QString& text) { m_bulletText = text; }
    // The label of the bullet's list level as the list table writes it, and its font.
    void setBulletLevel(const QString& levelText, int font) {
        m_bulletLevelText = levelText;
        m_bulletLevelFont = font;
    }
    // A page or column break before the next paragraph (\page, \column).
    void breakBefore(paraformat::BreakBefore kind) { m_breakBefore = kind; }
    // The end of the input: the last paragraph may have had no \par.
    void finish(const CharProps& ch, const ParaProps& para);
    // Something was written after the last paragraph end.
    bool hasOpenParagraph() const;

private:
    void beforeContent(const CharProps& ch, const ParaProps& para);
    void place(const ParaProps& para);
    void keepEmptyCellFormat(const CharProps& ch);
    // Puts a list level's label as the list table writes it, and its font, on a format.
    void setLevelLabel(QTextFormat& f, const QString& levelText, int font) const;
    void finishBlock(const ParaProps& para);
    void addNumbered();
    void openPendingBlock(const CharProps& ch);
    void appendToRun(QStringView s, const CharProps& ch);
    void flushRun();
    QTextCharFormat charFormat(const CharProps& p);
    QTextBlockFormat blockFormat(const ParaProps& p) const;
    QColor colour(int index) const; // invalid for automatic or missing entries
    QColor shadingColour(int back, int fore, int shading) const;

    QTextCursor m_cursor;
    QHash<int, QString> m_fontNames;
    int m_defaultFont = -1;
    std::vector<std::optional<QColor>> m_colours;
    struct Link {
        QString target, instruction;
    };
    std::vector<Link> m_links;
    std::vector<QString> m_fields; // resource names of the fields' bytes

    QString m_run; // text waiting to be inserted in m_runProps
    CharProps m_runProps;
    CharProps m_cachedProps;
    QTextCharFormat m_cachedFormat;
    bool m_cachedValid = false;

    paraformat::BreakBefore m_breakBefore = paraformat::BreakBefore::None;
    bool m_needBlock = false;   // the last paragraph ended; open a new one before more text
    bool m_paraHasText = false; // the open paragraph has inserted content
    Label m_label = Label::None;
    QString m_bulletText;
    QString m_bulletLevelText;
    int m_bulletLevelFont = -1;
    bool m_pnBullet = false;     // \pnlvlblt seen for the open paragraph
    QTextList* m_list = nullptr; // list of the previous paragraph, if it was bulleted
    bool m_numbered = false;     // the open paragraph is a numbered list item
    int m_numberKey = 0, m_numberLevel = 0;
    ListTable::Numbering m_numbering;
    QString m_listLabel;
    QHash<int, std::array<QTextList*, 9>> m_numberedLists; // per \ls, the list of each level
    QTextList* m_pnList = nullptr;                         // old-style numbering of the previous paragraph

    TableBuilder m_tables{m_cursor};
    bool m_flatTables = false; // too many cells: the rest of the tables read as tab-separated text
};

} // namespace brimlox::rtf
