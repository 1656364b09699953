#pragma once
// Reads RTF tokens into a stack of group states (character and paragraph properties, Unicode
// fallback count, code page, destination) and reports the visible content to a
// DocumentBuilder. Groups are kept in a vector, not on the call stack, so nesting depth costs
// no recursion. Each control word goes to the handler of its kind (see WordKind):
//   rtfparser.cpp               tokens, groups, destinations, text and its code pages
//   rtfparser_document.cpp      code pages, default font, the font and colour tables
//   rtfparser_formatting.cpp    character and paragraph properties
//   rtfparser_lists.cpp         the list table, old-style numbering, list labels
//   rtfparser_tables.cpp        table rows and cells, and their borders
//   rtfparser_breaks.cpp        breaks, sections, special characters and symbols
//   rtfparser_kept.cpp          what is kept as written: document groups, notes, pictures, fields,
//                               and the words nothing here interprets

#include "rtfcodepage.h"
#include "rtfcontrolwords.h"
#include "rtfdocumentbuilder.h"
#include "rtfkeptcollector.h"
#include "rtfkeptwords.h"
#include "rtflisttable.h"
#include "rtftokenizer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <vector>

class QTextDocument;

namespace brimlox::rtf {

// Limits that keep hostile numbers in a file from costing memory or time.
inline constexpr int MaxStackDepth = 4096; // deeper groups are counted, not stacked
inline constexpr int MaxFonts = 16384;
inline constexpr int MaxColours = 16384;
inline constexpr int MaxIndentTwips = 31680; // 22 inches, the largest indent word processors accept
inline constexpr int MaxHalfPoints = 3276;
inline constexpr int MaxSpacingTwips = 31680;
inline constexpr qsizetype MaxTabStops = 64;
inline constexpr qsizetype MaxInstruction = 4096; // a field instruction or link address

class Parser {
public:
    explicit Parser(QTextDocument* doc) : m_doc(doc), m_builder(doc) {}

    // Reads the whole input; never fails (what cannot be understood is ignored).
    void run(std::string_view data);

private:
    enum class Dest : unsigned char {
        Text,
        FontTable,
        ColorTable,
        ListText,
        Pn,
        Upr,
        ListTable,
        List,
        ListLevel,
        LevelText,
        ListOverrideTable,
        ListOverride,
        FldInst, // the instruction of the field being kept
        PnTextAfter,
        PnTextBefore,
        BookmarkName,
        BookmarkEnd,
    };

    struct State {
        CharProps ch;
        ParaProps para;
        int uc = 1;
        int codePage = 1252;
        Dest dest = Dest::Text;
        Dest uprOuter = Dest::Text;
        std::size_t groupStart = 0; // offset of the group's opening brace
        bool nestProps = false;     // inside \nesttableprops
    };

    struct Font {
        int charset = 1;
        int codePage = 0; // from \cpgN, 0 = none
    };

    struct Colour {
        int red = 0, green = 0, blue = 0;
        bool set = false;
    };

    State& st() { return m_stack.back(); }
    const State& st() const { return m_stack.back(); }

    void openGroup();
    void closeGroup();
    void controlWord(const Token& t);
    void controlSymbol(char c);

    // The handlers of the kinds of control words.
    void unknownWord(Word w, const Token& t);
    void destinationWord(Word w, const Token& t);
    void keptWord(Word w, const Token& t);
    void documentWord(Word w, const Token& t);
    void fontTableWord(Word w, const Token& t);
    void characterWord(Word w, const Token& t);
    void paragraphWord(Word w, const Token& t);
    void numberingWord(Word w, const Token& t);
    void listWord(Word w, const Token& t);
    void tableWord(Word w, const Token& t);
    void borderWord(Word w, const Token& t);
    void breakWord(Word w, const Token& t);
    void symbolWord(Word w, const Token& t);
    void unicodeCharacter(const Token& t);
    // The definitions of the row being defined: of a nested table inside \nesttableprops.
    RowDefs& currentRowDefs();
    void text(std::string_view bytes);
    void hexByte(unsigned char b);

    // What becomes of a skipped group's bytes.
    enum class Skip : unsigned char {
        Drop,
        DocumentGroup,
        SectionGroup,
        Picture,
        PictureWrapper,
        Shape,
        Footnote,
        Annotation,     // a comment: kept with its author and mark
        AnnotationPart, // the comment's author: kept until the comment comes
        Mark,           // an item that shows nothing: where the text a comment is about starts or ends, an
                        // entry for a table of contents
    };

    // A field being read. Its result is read as text that remembers the field (a link, or the
    // bytes of the field up to its result); a field with no result is kept as an item.
    struct Field {
        bool active = false;
        bool link = false;
        std::size_t start = 0;
        std::size_t depth = 0; // stack size inside the field's group
        QString instruction;
        int index = 0;       // the builder's field the result belongs to
        bool shown = false;  // some of the result reached the text
        bool nested = false; // inside another field's result
        CharProps ch;
    };

    void enterDestination(Dest d);
    // Enters inner for a group that stands in outer, and says so; a group anywhere else is skipped.
    bool enterWithin(Dest outer, Dest inner);
    void skipGroup(Skip kind = Skip::Drop);
    void finishSkipped(std::size_t end);
    void deliverItem(std::optional<kept::Item> item);
    void finishInstruction();
    void finishField(std::size_t end, int missingBraces);
    void finishTables();
    void setFont(int index);
    int codePageOfFont(int index) const;
    void flushBytes();
    void appendDecoded(const QString& s);
    void appendText(QStringView s);
    void appendChar(char16_t c) { appendText(QStringView(&c, 1)); }
    void finishListText();
    void startBookmark(const QString& name);
    void endBookmark(const QString& name);
    void endParagraph();
    // The list number or label of the paragraph about to end, handed to the builder.
    void labelParagraph();
    void endOldNumbering();
    // The paragraph's properties with its list level's indents where it has none of its own.
    ParaProps paragraphProps() const;
    // \sect: what follows, up to the next break, is kept with the paragraph before it.
    void sectionBreak();
    void closeSection();
    void finishFont();
    void finish();
    bool consumeFallback();

    QTextDocument* m_doc;
    DocumentBuilder m_builder;
    std::string_view m_data;
    const Tokenizer* m_tok = nullptr;
    std::size_t m_lastOpen = 0; // offset of the last opening brace read
    Skip m_skipKind = Skip::Drop;
    QByteArray m_annotationPrefix; // what came for the next comment before it (author, mark)
    std::size_t m_skipStart = 0;
    KeptCollector m_kept;
    int m_sectionEnd = -1; // where the paragraph before the last section break starts
    Field m_field;
    std::vector<Field> m_outerFields; // fields whose result holds the one being read
    bool m_autoMark = false;          // \chftn was the last thing in the text
    std::size_t m_fontTableStart = 0;
    std::size_t m_colourTableStart = 0;
    CodePages m_codePages;
    std::vector<State> m_stack;
    int m_overflowDepth = 0;   // open groups beyond the stack's limit
    int m_skipDepth = 0;       // open groups inside a skipped destination (0 = not skipping)
    bool m_star = false;       // the group began with \*
    bool m_groupStart = false; // nothing but \* read since the last brace
    int m_fallback = 0;        // fallback units still to skip after \uN
    // What the border words (\brdrs, \brdrwN ...) describe: the last border named.
    enum class BorderOwner : unsigned char { None, Paragraph, Character, Table };
    BorderOwner m_borderOwner = BorderOwner::None;

    int m_ansiCodePage = 1252;
    int m_defaultFont = -1;
    bool m_haveDefaultFont = false;
    QHash<int, Font> m_fonts;
    int m_fontIndex = -1; // entry being read in the font table
    size_t m_fontGroupDepth = 0;
    Font m_fontEntry;
    QByteArray m_fontName;  // the name's bytes not yet decoded
    QString m_fontNameText; // the name decoded so far (up to a \u in it)
    std::vector<std::optional<QColor>> m_colours;
    Colour m_colourEntry;

    QByteArray m_bytes; // 8-bit text not yet decoded, all in the destination and code page in force
    QString m_labelText;
    QString m_bookmarkName;         // the name of the bookmark being read
    QStringList m_bookmarks;        // bookmarks that start at the next text
    QStringList m_startedBookmarks; // started, no text yet: a point if they end now
    QStringList m_openBookmarks;    // started, with text: what they mark goes on
    QString m_pendingLabel;         // a \listtext label kept as text, unless the list shows numbers
    CharProps m_pendingLabelProps;
    // Old-style numbering (\pn) of the open paragraph.
    bool m_pnNumbered = false;
    int m_pnLevel = 0;
    bool m_pnBulletLabel = false; // the open \pn group is a bullet's
    int m_pnFont = -1;            // its \pnf
    ListTable::Numbering m_pn;
    ListTable m_lists;
    QString m_levelText;
};

} // namespace brimlox::rtf
