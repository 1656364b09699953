#pragma once
// Builds the QTextDocument from what the RTF parser reports: text in character properties,
// paragraph ends with paragraph properties, table cells and rows, list labels. Text is
// collected in runs of one format and inserted with one cursor, so the cost stays linear.

#include <QColor>
#include <QHash>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include "brimlox/keptcontent.h"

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
    char16_t literal = 0; // the character a stand-in holds (see plaintext::LiteralProperty)
    int link = 0;  // 1-based index of the hyperlink the text belongs to, 0 = none
    int field = 0; // 1-based index of the field whose result the text is, 0 = none
    bool operator==(const CharProps&) const = default;
};

enum class Align : unsigned char { Left, Right, Center, Justify };

struct ParaProps {
    int firstLine = 0; // \fi, twips relative to the left indent
    int left = 0;
    int right = 0;
    Align align = Align::Left;
    bool inTable = false;
    int list = 0;  // \lsN: the list the paragraph belongs to, 0 = none
    int level = 0; // \ilvlN
};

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

    void text(QStringView s, const CharProps& ch, const ParaProps& para);
    // A kept item (picture, footnote, field, shape) as one object in the text.
    void keptItem(const kept::Item& item, const CharProps& ch, const ParaProps& para);
    // A hyperlink's target and instruction; returns the index CharProps::link refers to.
    int addLink(const QString& target, const QString& instruction);
    // A field's bytes up to its result; returns the index CharProps::field refers to.
    int addField(std::string_view bytes);
    // \par outside a table.
    void endParagraph(const CharProps& ch, const ParaProps& para);
    // \par inside a table cell: the cell goes on in a new line of the row's paragraph.
    void lineBreakInCell();
    // \sect and \page: end the paragraph only if it has something in it.
    void softBreak(const CharProps& ch, const ParaProps& para);
    void cell(const CharProps& ch);
    void endRow(const CharProps& ch, const ParaProps& para);
    void setLabel(Label label) { m_label = label; }
    Label label() const { return m_label; }
    // Puts a label computed from the list definitions at the start of the open paragraph.
    void prependLabel(const QString& label, const CharProps& ch);
    void setOldStyleBullet() { m_pnBullet = true; }
    // The end of the input: the last paragraph may have had no \par.
    void finish(const CharProps& ch, const ParaProps& para);
    // Something was written after the last paragraph end.
    bool hasOpenParagraph() const;

private:
    void beforeContent(const CharProps& ch, const ParaProps& para);
    void openPendingBlock(const CharProps& ch);
    void appendToRun(QStringView s, const CharProps& ch);
    void flushRun();
    QTextCharFormat charFormat(const CharProps& p);
    static QTextBlockFormat blockFormat(const ParaProps& p);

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

    bool m_needBlock = false;   // the last paragraph ended; open a new one before more text
    bool m_paraHasText = false; // the open paragraph has inserted content
    Label m_label = Label::None;
    bool m_pnBullet = false;     // \pnlvlblt seen for the open paragraph
    QTextList* m_list = nullptr; // list of the previous paragraph, if it was bulleted

    int m_pendingTabs = 0; // cell separators not yet written
    bool m_pendingLineBreak = false;
    bool m_rowOpen = false;
};

} // namespace brimlox::rtf
