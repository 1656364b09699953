/*
 * Loads RTF bytes into a QTextDocument, reducing lists and tables to what the editor can hold:
 * bulleted paragraphs and tab-separated rows. run() pulls tokens and keeps a stack of states, so a
 * closing brace brings back the formatting of the group around it. Raw bytes gather in m_bytes
 * until flushBytes() decodes them with the code page in force; appendText() routes the result by
 * destination and collects visible text in m_run, which flushRun() inserts with one character
 * format. New blocks, cell separators and line breaks inside cells are held back until something
 * visible follows. read() clears the document first, because the parser starts in its first block.
 */
#include "brimlox/rtfreader.h"

#include "brimlox/paraformat.h"
#include "rtfcodepage.h"
#include "rtfcontrolwords.h"
#include "rtftokenizer.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <vector>

namespace brimlox {

namespace {

using rtf::Token;
using rtf::Word;

// Limits that keep hostile numbers in a file from costing memory or time.
constexpr int MaxStackDepth = 4096;  // deeper groups are counted, not stacked
constexpr int MaxFonts = 16384;
constexpr int MaxColours = 16384;
constexpr int MaxIndentTwips = 31680; // 22 inches, Word's own limit
// Half-points are halved in charFormat(), so this caps the size at 1638 pt.
constexpr int MaxHalfPoints = 3276;
constexpr int DefaultHalfPoints = 24;

// Where the text of a group goes. It is part of State, so a nested group inherits it and a closing
// brace restores the outer one. Text under Pn or Upr is read but thrown away by flushBytes().
enum class Dest : unsigned char { Text, FontTable, ColorTable, ListText, Pn, Upr, Skip };

enum class Align : unsigned char { Left, Right, Center, Justify };

// Equality decides where a run is split and whether the cached QTextCharFormat can be reused, so a
// field that changes the look must be here and also be applied in charFormat(). A font of -1 means
// none was chosen; the \deff font is then used if there is one.
struct CharProps {
    int font = -1;
    int halfPoints = DefaultHalfPoints;
    int colour = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool operator==(const CharProps&) const = default;
};

// Indents are in twips. The values in force when the paragraph ends are the ones applied, not
// those at its first character.
struct ParaProps {
    int firstLine = 0; // \fi, relative to the left indent
    int left = 0;
    int right = 0;
    Align align = Align::Left;
    bool inTable = false;
    bool listed = false; // \lsN with N > 0
};

struct State {
    CharProps ch;
    ParaProps para;
    int uc = 1;
    int codePage = 1252;
    Dest dest = Dest::Text;
    Dest uprOuter = Dest::Text;
};

struct Font {
    QString name;
    int charset = 1;
    int codePage = 0; // from \cpgN, 0 = none
};

// set stays false for an entry with no \red, \green or \blue, which lets charFormat() leave the
// text in its default colour instead of painting it black.
struct Colour {
    int red = 0, green = 0, blue = 0;
    bool set = false;
};

enum class Label : unsigned char { None, Bullet, Number };

class Parser {
public:
    explicit Parser(QTextDocument* doc) : m_cursor(doc) {}

    void run(std::string_view data);

private:
    // The reference is valid only until the stack is next pushed or popped.
    State& st() { return m_stack.back(); }

    void openGroup();
    void closeGroup();
    void controlWord(const Token& t);
    void controlSymbol(char c);
    void text(std::string_view bytes);
    void hexByte(unsigned char b);

    void enterDestination(Dest d);
    void skipGroup();
    void setFont(int index);
    int codePageOfFont(int index) const;
    void flushBytes();
    void appendDecoded(const QString& s);
    void appendText(QStringView s);
    void appendChar(char16_t c) { appendText(QStringView(&c, 1)); }
    void beforeVisible();
    void flushRun();
    void endParagraph();
    void endRow();
    void cell();
    void finishListText();
    void finishFont();
    void finish();
    QTextCharFormat charFormat(const CharProps& p);
    QTextBlockFormat blockFormat(const ParaProps& p) const;
    bool consumeFallback();

    rtf::CodePages m_codePages;
    QTextCursor m_cursor;
    // Holds a base state below the document's outer group. closeGroup() never pops that one, so
    // st() always has something to return once run() has begun.
    std::vector<State> m_stack;
    int m_overflowDepth = 0; // open groups beyond MaxStackDepth
    int m_skipDepth = 0;     // open groups inside a skipped destination (0 = not skipping)
    bool m_star = false;     // the group began with \*
    bool m_groupStart = false; // nothing but \* read since the last brace
    int m_fallback = 0;      // fallback units still to skip after \uN

    int m_ansiCodePage = 1252;
    int m_defaultFont = -1;
    bool m_haveDefaultFont = false;
    QHash<int, Font> m_fonts;
    int m_fontIndex = -1; // entry being read in the font table
    // Stack size at which the entry's \f was read. Groups nested deeper than this can close
    // without ending the entry.
    size_t m_fontGroupDepth = 0;
    Font m_fontEntry;
    QByteArray m_fontName;
    std::vector<Colour> m_colours;
    Colour m_colourEntry;

    // 8-bit text not yet decoded, all in the destination and code page in force
    QByteArray m_bytes;

    // text waiting to be inserted with one character format
    QString m_run;
    CharProps m_runProps;
    bool m_runPropsSet = false;
    CharProps m_cachedProps;
    QTextCharFormat m_cachedFormat;
    bool m_cachedValid = false;

    // While this is true m_run is empty, because beforeVisible() opens the block and clears the
    // flag before text is added.
    bool m_needBlock = false;     // the last paragraph ended; open a new one before text
    bool m_paraHasText = false;   // the open paragraph has visible content
    Label m_label = Label::None;  // list label seen for the open paragraph
    bool m_pnBullet = false;      // \pnlvlblt seen for the open paragraph
    QString m_labelText;
    QTextList* m_list = nullptr;  // list of the previous paragraph, if it was bulleted

    int m_pendingTabs = 0;        // cell separators not yet written
    // Set by \par inside a table row, where a real paragraph end would break the row apart.
    bool m_pendingLineBreak = false;
    bool m_rowOpen = false;
};

void Parser::run(std::string_view data)
{
    m_stack.reserve(64);
    m_stack.emplace_back();
    rtf::Tokenizer tok(data);
    bool started = false;
    for (;;) {
        const Token t = tok.next();
        if (t.kind == Token::End)
            break;
        // A skipped group that holds one nested group takes the count through 1, 2, 1, 0. Nested
        // groups push no state, so only the last brace calls closeGroup(), which removes the state
        // pushed for the skipped group itself.
        if (m_skipDepth > 0) {
            // Inside a destination that is not shown: only braces matter (the tokenizer
            // already keeps \bin payloads from being read as braces).
            if (t.kind == Token::GroupOpen)
                ++m_skipDepth;
            else if (t.kind == Token::GroupClose && --m_skipDepth == 0)
                closeGroup();
            continue;
        }
        switch (t.kind) {
        case Token::GroupOpen:
            // Bytes read so far belong to the state before the brace, so they are decoded before
            // that state is copied or popped. The same holds for control words, which may change
            // the font or code page.
            flushBytes();
            openGroup();
            started = true;
            break;
        case Token::GroupClose:
            flushBytes();
            // A size of 2 is the base state plus the outer group. finish() runs before any pop,
            // because an unfinished last paragraph takes its properties from the state still on
            // top.
            if (started && m_stack.size() == 2 && m_overflowDepth == 0) {
                // The document's outer group closes; what follows is not part of it.
                finish();
                return;
            }
            closeGroup();
            break;
        case Token::ControlWord:
            flushBytes();
            controlWord(t);
            m_star = false;
            m_groupStart = false;
            break;
        case Token::ControlSymbol:
            flushBytes();
            controlSymbol(t.symbol);
            if (t.symbol != '*')
                m_groupStart = false;
            break;
        case Token::HexByte:
            // Neither this nor plain text flushes first, so a character of two bytes, such as
            // \'82\'a0 in a Japanese code page, reaches the decoder whole.
            hexByte(t.byte);
            m_groupStart = false;
            break;
        case Token::Text:
            text(t.text);
            m_star = false;
            m_groupStart = false;
            break;
        case Token::Binary:
            flushBytes();
            // A whole binary payload counts as a single fallback unit, whatever its length.
            consumeFallback();
            break;
        case Token::End:
            break;
        }
    }
    finish();
}

void Parser::openGroup()
{
    m_fallback = 0;
    m_star = false;
    m_groupStart = true;
    // Past the limit a group works on the deepest stacked state, and closeGroup() counts these
    // groups down before it pops anything.
    if (m_stack.size() >= static_cast<size_t>(MaxStackDepth)) {
        ++m_overflowDepth;
        return;
    }
    m_stack.push_back(m_stack.back());
}

void Parser::closeGroup()
{
    m_fallback = 0;
    m_star = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.size() <= 1)
        return; // a stray brace
    // Both destinations are read before the pop, since the work to do depends on leaving a
    // destination and not merely on closing a group nested inside it.
    const Dest closing = st().dest;
    const Dest outer = m_stack[m_stack.size() - 2].dest;
    if (closing == Dest::ListText && outer != Dest::ListText)
        finishListText();
    // Ends a font entry that has no closing semicolon. After a semicolon m_fontIndex is already
    // -1, so the entry is not stored twice.
    if (closing == Dest::FontTable && m_fontIndex >= 0 && m_stack.size() <= m_fontGroupDepth)
        finishFont();
    m_stack.pop_back();
    if (closing == Dest::FontTable && outer != Dest::FontTable) {
        // Fonts chosen before the table was read (\deff) now have their code page.
        st().codePage = codePageOfFont(st().ch.font);
        m_cachedValid = false;
    }
}

void Parser::skipGroup()
{
    // Everything up to the matching brace is ignored; the state pushed for this group is
    // popped when it closes. A destination word directly in the document's outer group is
    // malformed; skipping there would drop the whole document, so it is ignored instead.
    if (m_stack.size() <= 2 && m_overflowDepth == 0)
        return;
    // The 1 stands for the group that is already open; run() counts nested braces from there.
    m_skipDepth = 1;
}

void Parser::enterDestination(Dest d)
{
    if (d == Dest::Skip) {
        skipGroup();
        return;
    }
    st().dest = d;
}

bool Parser::consumeFallback()
{
    if (m_fallback <= 0)
        return false;
    --m_fallback;
    return true;
}

void Parser::controlWord(const Token& t)
{
    const Word w = rtf::lookupWord(t.text);
    const bool star = m_star;
    const int param = t.param;
    const bool has = t.hasParam;
    if (w != Word::U && consumeFallback())
        return;
    State& s = st();
    const bool inText = s.dest == Dest::Text;

    if (star) {
        // An ignorable destination: skip it unless it is one we read.
        if (w != Word::Ud && w != Word::Pn && w != Word::ListText && w != Word::FldRslt) {
            skipGroup();
            return;
        }
    }
    switch (w) {
    case Word::Unknown:
    case Word::FldRslt: return; // a field shows its result as ordinary text
    case Word::SkipDestination:
    case Word::FldInst: skipGroup(); return;
    case Word::FontTable:
        enterDestination(Dest::FontTable);
        m_fontIndex = -1;
        return;
    case Word::ColorTable:
        enterDestination(Dest::ColorTable);
        m_colours.clear();
        m_colourEntry = {};
        return;
    case Word::ListText:
        if (s.dest != Dest::Text) {
            skipGroup();
            return;
        }
        s.dest = Dest::ListText;
        m_labelText.clear();
        return;
    case Word::Pn:
        if (s.dest != Dest::Text) {
            skipGroup();
            return;
        }
        s.dest = Dest::Pn;
        return;
    case Word::PnLvlBlt:
        if (s.dest == Dest::Pn)
            m_pnBullet = true;
        return;
    case Word::Upr:
        s.uprOuter = s.dest;
        s.dest = Dest::Upr;
        return;
    case Word::Ud:
        if (s.dest == Dest::Upr)
            s.dest = s.uprOuter;
        else if (star && m_stack.size() >= 2 && m_stack[m_stack.size() - 2].dest == Dest::Upr)
            s.dest = m_stack[m_stack.size() - 2].uprOuter;
        return;

    // The character set words change the fallback code page, so the current one is worked out
    // again. A font with its own code page keeps it.
    case Word::Ansi: m_ansiCodePage = 1252; s.codePage = codePageOfFont(s.ch.font); return;
    case Word::Mac: m_ansiCodePage = 10000; s.codePage = codePageOfFont(s.ch.font); return;
    case Word::Pc: m_ansiCodePage = 437; s.codePage = codePageOfFont(s.ch.font); return;
    case Word::Pca: m_ansiCodePage = 850; s.codePage = codePageOfFont(s.ch.font); return;
    case Word::AnsiCpg:
        if (has && param > 0) {
            m_ansiCodePage = param;
            s.codePage = codePageOfFont(s.ch.font);
        }
        return;
    case Word::Deff:
        if (has) {
            m_defaultFont = param;
            m_haveDefaultFont = true;
        }
        return;

    case Word::F:
        if (!has)
            return;
        // Inside the font table \fN starts an entry; elsewhere it selects a font. An entry still
        // open is stored first, so its name does not run into the next one.
        if (s.dest == Dest::FontTable) {
            if (m_fontIndex >= 0)
                finishFont();
            m_fontIndex = param;
            m_fontGroupDepth = m_stack.size();
            m_fontEntry = {};
            m_fontName.clear();
        } else {
            setFont(param);
        }
        return;
    case Word::FCharset:
        if (s.dest == Dest::FontTable && has) {
            m_fontEntry.charset = param;
            s.codePage = rtf::CodePages::fromCharset(param, m_ansiCodePage);
        }
        return;
    case Word::Cpg:
        if (s.dest == Dest::FontTable && has && param > 0) {
            m_fontEntry.codePage = param;
            s.codePage = param;
        }
        return;
    case Word::Red: m_colourEntry.red = qBound(0, param, 255); m_colourEntry.set = true; return;
    case Word::Green: m_colourEntry.green = qBound(0, param, 255); m_colourEntry.set = true; return;
    case Word::Blue: m_colourEntry.blue = qBound(0, param, 255); m_colourEntry.set = true; return;

    // Resetting the font also changes how the following bytes are decoded, so the code page goes
    // back to that of the default font.
    case Word::Plain:
        s.ch = CharProps{};
        s.codePage = codePageOfFont(-1);
        return;
    case Word::B: s.ch.bold = !has || param != 0; return;
    case Word::I: s.ch.italic = !has || param != 0; return;
    case Word::Ul: s.ch.underline = !has || param != 0; return;
    case Word::UlNone: s.ch.underline = false; return;
    case Word::Strike: s.ch.strike = !has || param != 0; return;
    case Word::V: s.ch.hidden = !has || param != 0; return;
    case Word::Fs:
        s.ch.halfPoints = has && param > 0 ? qMin(param, MaxHalfPoints) : DefaultHalfPoints;
        return;
    case Word::Cf: s.ch.colour = has ? qMax(0, param) : 0; return;
    case Word::Uc: s.uc = has ? qBound(0, param, 10) : 1; return;
    case Word::U: {
        // A value outside the range of one 16-bit unit is ignored without setting m_fallback, so
        // the replacement text after it is shown instead.
        if (!has || param < -32768 || param > 65535)
            return;
        const auto unit = static_cast<char16_t>(param < 0 ? param + 65536 : param);
        // Font names are taken from their 8-bit form; elsewhere only shown text matters.
        if (inText || s.dest == Dest::ListText)
            appendChar(unit);
        m_fallback = s.uc;
        return;
    }

    case Word::Pard: s.para = ParaProps{}; return;
    case Word::Ql: s.para.align = Align::Left; return;
    case Word::Qr: s.para.align = Align::Right; return;
    case Word::Qc: s.para.align = Align::Center; return;
    case Word::Qj: s.para.align = Align::Justify; return;
    case Word::Fi: s.para.firstLine = qBound(-MaxIndentTwips, param, MaxIndentTwips); return;
    case Word::Li: s.para.left = qBound(-MaxIndentTwips, param, MaxIndentTwips); return;
    case Word::Ri: s.para.right = qBound(-MaxIndentTwips, param, MaxIndentTwips); return;
    case Word::Intbl: s.para.inTable = !has || param != 0; return;
    case Word::Ls: s.para.listed = has && param > 0; return;

    case Word::Par:
        if (!inText)
            return;
        // The break is only remembered, and only if the row already has a cell or some text, so a
        // leading \par in a row adds nothing.
        if (s.para.inTable) {
            if (m_rowOpen || m_paraHasText || !m_run.isEmpty())
                m_pendingLineBreak = true;
            return;
        }
        endParagraph();
        return;
    case Word::Sect:
    case Word::Page:
        // Ends only a paragraph that has content; a \page straight after \par would otherwise
        // leave an empty paragraph. m_run is checked too because m_paraHasText is set only when
        // the run is inserted.
        if (inText && !s.para.inTable && (m_paraHasText || !m_run.isEmpty()))
            endParagraph();
        return;
    case Word::Line:
        if (inText)
            appendChar(QChar::LineSeparator);
        return;
    case Word::Tab:
        if (inText || s.dest == Dest::ListText)
            appendChar(u'\t');
        return;
    case Word::Cell:
    case Word::NestCell:
    case Word::NestRow:
        if (inText)
            cell();
        return;
    case Word::Row:
        if (inText)
            endRow();
        return;
    case Word::Bullet: appendChar(u'\u2022'); return;
    case Word::Emdash: appendChar(u'\u2014'); return;
    case Word::Endash: appendChar(u'\u2013'); return;
    case Word::Lquote: appendChar(u'\u2018'); return;
    case Word::Rquote: appendChar(u'\u2019'); return;
    case Word::Ldblquote: appendChar(u'\u201C'); return;
    case Word::Rdblquote: appendChar(u'\u201D'); return;
    case Word::Emspace: appendChar(u'\u2003'); return;
    case Word::Enspace: appendChar(u'\u2002'); return;
    case Word::Qmspace: appendChar(u'\u2005'); return;
    case Word::Zwj: appendChar(u'\u200D'); return;
    case Word::Zwnj: appendChar(u'\u200C'); return;
    case Word::Ltrmark: appendChar(u'\u200E'); return;
    case Word::Rtlmark: appendChar(u'\u200F'); return;
    }
}

void Parser::controlSymbol(char c)
{
    if (c == '*') {
        // Marks the group as ignorable only at its start; elsewhere it means nothing.
        m_star = m_groupStart;
        return;
    }
    if (consumeFallback())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        const char b = c;
        text(std::string_view(&b, 1));
        return;
    }
    case '~': appendChar(u'\u00A0'); return;
    case '-': appendChar(u'\u00AD'); return;
    case '_': appendChar(u'\u2011'); return;
    case '\t': appendChar(u'\t'); return;
    default: return; // \: index entry, \| formula and unknown symbols
    }
}

void Parser::hexByte(unsigned char b)
{
    if (consumeFallback())
        return;
    m_bytes.append(static_cast<char>(b));
}

void Parser::text(std::string_view bytes)
{
    while (m_fallback > 0 && !bytes.empty()) {
        bytes.remove_prefix(1);
        --m_fallback;
    }
    if (bytes.empty())
        return;
    const Dest d = st().dest;
    if (d == Dest::Text || d == Dest::ListText) {
        m_bytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return;
    }
    if (d == Dest::FontTable) {
        for (char c : bytes) {
            if (c == ';') {
                flushBytes();
                finishFont();
            } else {
                m_bytes.append(c);
            }
        }
        return;
    }
    if (d == Dest::ColorTable) {
        for (char c : bytes) {
            // Only semicolons matter here, as the values come from control words. In
            // "\colortbl;\red255\green0\blue0;" the first semicolon stores an unset entry 0 and
            // the second stores red as entry 1, so \cf1 is red.
            if (c != ';')
                continue;
            if (m_colours.size() < static_cast<size_t>(MaxColours))
                m_colours.push_back(m_colourEntry);
            m_colourEntry = {};
        }
    }
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const State& s = st();
    if (s.dest == Dest::FontTable) {
        // The name stays in raw bytes, because finishFont() picks its code page from the whole
        // entry. Once 1024 bytes are held, further pieces are dropped.
        if (m_fontName.size() < 1024)
            m_fontName.append(m_bytes);
        m_bytes.clear();
        return;
    }
    if (s.dest != Dest::Text && s.dest != Dest::ListText) {
        m_bytes.clear();
        return;
    }
    QString decoded;
    m_codePages.decode(s.codePage, m_bytes.constData(), m_bytes.size(), decoded);
    m_bytes.clear();
    appendDecoded(decoded);
}

void Parser::appendDecoded(const QString& s)
{
    // Control characters in the text carry nothing (old files pad with NULs); a literal tab
    // is a tab.
    bool clean = true;
    for (QChar c : s) {
        if (c.unicode() < 0x20 && c != u'\t') {
            clean = false;
            break;
        }
    }
    if (clean) {
        appendText(s);
        return;
    }
    QString filtered;
    filtered.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() >= 0x20 || c == u'\t')
            filtered += c;
    appendText(filtered);
}

void Parser::appendText(QStringView s)
{
    if (s.isEmpty())
        return;
    State& st = this->st();
    if (st.dest == Dest::ListText) {
        // Both limits together keep the label below 512 characters.
        if (m_labelText.size() < 256)
            m_labelText += s.left(256);
        return;
    }
    // Hidden text is shown: this editor cannot hide text, and dropping it would lose it on save.
    if (st.dest != Dest::Text)
        return;
    // A row left open without \row is closed when text outside a table arrives, so that text
    // starts a paragraph of its own.
    if (m_rowOpen && !st.para.inTable)
        endRow();
    // Must come before the format check: it may open the new block, and a held-back separator has
    // to stand in front of the new text.
    beforeVisible();
    if (!m_runPropsSet || !(st.ch == m_runProps)) {
        flushRun();
        m_runProps = st.ch;
        m_runPropsSet = true;
    }
    m_run += s;
}

void Parser::beforeVisible()
{
    if (m_needBlock) {
        flushRun();
        // The explicit empty format matters, since insertBlock() without one copies the previous
        // block's format, list membership included.
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(st().ch));
        m_needBlock = false;
        m_paraHasText = false;
    }
    if (m_pendingTabs > 0 || m_pendingLineBreak) {
        QString sep;
        // Tabs win over a line break when both are waiting, because a new cell already separates
        // the text. Two empty cells before a filled one give two tabs.
        if (m_pendingTabs > 0)
            sep.fill(u'\t', m_pendingTabs);
        else
            sep = QChar(QChar::LineSeparator);
        m_pendingTabs = 0;
        m_pendingLineBreak = false;
        if (m_runPropsSet && !(st().ch == m_runProps))
            flushRun();
        if (!m_runPropsSet) {
            m_runProps = st().ch;
            m_runPropsSet = true;
        }
        m_run += sep;
    }
}

void Parser::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, charFormat(m_runProps));
    m_run.clear();
    // The only place that marks the paragraph as having text, so code that asks whether it is
    // empty must also look at m_run.
    m_paraHasText = true;
}

QTextCharFormat Parser::charFormat(const CharProps& p)
{
    // Whatever changes m_fonts has to clear m_cachedValid, because the cached format holds a font
    // name looked up earlier. Only the last format is kept.
    if (m_cachedValid && m_cachedProps == p)
        return m_cachedFormat;
    QTextCharFormat f;
    const auto font = m_fonts.constFind(p.font < 0 && m_haveDefaultFont ? m_defaultFont : p.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        f.setFontFamilies({font->name});
    // \fs21 gives 10.5 pt, hence the division by a floating-point number.
    f.setFontPointSize(p.halfPoints / 2.0);
    f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(p.italic);
    f.setFontUnderline(p.underline);
    f.setFontStrikeOut(p.strike);
    // Colour 0 and indexes past the table set no foreground, leaving the document's default.
    if (p.colour > 0 && static_cast<size_t>(p.colour) < m_colours.size()) {
        const Colour& c = m_colours[static_cast<size_t>(p.colour)];
        if (c.set)
            f.setForeground(QColor(c.red, c.green, c.blue));
    }
    m_cachedProps = p;
    m_cachedFormat = f;
    m_cachedValid = true;
    return f;
}

QTextBlockFormat Parser::blockFormat(const ParaProps& p) const
{
    QTextBlockFormat f;
    switch (p.align) {
    // Without AlignAbsolute Qt would mirror left and right in right-to-left paragraphs, while \ql
    // and \qr name physical sides.
    case Align::Left: f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case Align::Right: f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case Align::Center: f.setAlignment(Qt::AlignHCenter); break;
    case Align::Justify: f.setAlignment(Qt::AlignJustify); break;
    }
    if (p.firstLine != 0 || p.left != 0 || p.right != 0)
        paraformat::setIndents(f, p.left + p.firstLine, -p.firstLine, p.right);
    return f;
}

// Formats the block the cursor is in and resets what is tracked per paragraph. The next block is
// not opened here but by the next visible text, so the last \par leaves no empty paragraph at the
// end.
void Parser::endParagraph()
{
    flushRun();
    if (m_needBlock) {
        // An empty paragraph.
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(st().ch));
    }
    const ParaProps& p = st().para;
    // Has to come before the list step: a block's list membership is stored in its block format,
    // and setting the format afterwards would remove it.
    m_cursor.setBlockFormat(blockFormat(p));
    // A label found in the text decides first. A numbered one therefore keeps the paragraph out of
    // the bullet list even when \ls is set; \pnlvlblt and \ls count only when there was no label.
    const bool bullet = m_label == Label::Bullet
                        || (m_label == Label::None && (m_pnBullet || p.listed));
    if (bullet) {
        // Bulleted paragraphs in a row share one QTextList; a paragraph without a bullet ends it,
        // and the next bullet starts a new list.
        if (m_list) {
            m_list->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            m_list = m_cursor.createList(lf);
        }
    } else {
        m_list = nullptr;
    }
    m_needBlock = true;
    m_paraHasText = false;
    m_label = Label::None;
    m_pnBullet = false;
    m_pendingTabs = 0;
    m_pendingLineBreak = false;
    m_rowOpen = false;
}

void Parser::cell()
{
    // Each \cell owes one tab, which is written only when more text follows. "a\cell b\cell\row"
    // therefore becomes "a", a tab and "b", because endRow() drops the tab owed after the last
    // cell.
    flushRun();
    if (m_needBlock)
        beforeVisible(); // a row starts a paragraph even when its first cell is empty
    // A \par just before the end of a cell has no text after it in that cell, so its break is
    // dropped.
    m_pendingLineBreak = false;
    if (m_pendingTabs < 1000)
        ++m_pendingTabs;
    m_rowOpen = true;
}

void Parser::endRow()
{
    m_pendingTabs = 0;
    m_pendingLineBreak = false;
    if (!m_rowOpen && !m_paraHasText && m_run.isEmpty())
        return; // \row without cells: nothing to close
    endParagraph();
}

void Parser::finishListText()
{
    // The label of a list paragraph: a bullet becomes the paragraph's list membership, a
    // number (this editor has no numbered lists) stays as text so nothing is lost.
    QString label = m_labelText.trimmed();
    m_labelText.clear();
    bool hasWordChar = false;
    for (QChar c : label) {
        if (c.isLetterOrNumber()) {
            hasWordChar = true;
            break;
        }
    }
    // Symbol-font bullets arrive as a letter or a private-use glyph ("o", "§", U+F0B7).
    const bool bulletGlyph = label.isEmpty() || !hasWordChar
                             || (label.size() == 1
                                 && (label[0] == u'o' || label[0].category() == QChar::Other_PrivateUse));
    if (bulletGlyph) {
        m_label = Label::Bullet;
        return;
    }
    m_label = Label::Number;
    // Written into the paragraph as the visible label.
    State saved = st();
    // With its own destination still set, appendText() would put the label back into m_labelText,
    // so the outer group's destination and character format are borrowed for the call.
    // closeGroup() calls this before the pop and only with at least two states, so the entry below
    // exists.
    m_stack.back().dest = m_stack[m_stack.size() - 2].dest;
    m_stack.back().ch = m_stack[m_stack.size() - 2].ch;
    appendText(label + QLatin1Char(' '));
    m_stack.back() = saved;
}

void Parser::finishFont()
{
    if (m_fontIndex < 0)
        return;
    QString name;
    // An explicit \cpg takes precedence over the character set, as it does in codePageOfFont().
    const int cp = m_fontEntry.codePage > 0 ? m_fontEntry.codePage
                                            : rtf::CodePages::fromCharset(m_fontEntry.charset, m_ansiCodePage);
    m_codePages.decode(cp, m_fontName.constData(), m_fontName.size(), name);
    m_fontEntry.name = name.trimmed();
    // When the table is full, a known index can still be redefined; only new ones are refused.
    if (m_fonts.size() < MaxFonts || m_fonts.contains(m_fontIndex))
        m_fonts.insert(m_fontIndex, m_fontEntry);
    m_fontIndex = -1;
    m_fontName.clear();
    m_fontEntry = {};
    m_cachedValid = false;
}

int Parser::codePageOfFont(int index) const
{
    if (index < 0 && m_haveDefaultFont)
        index = m_defaultFont;
    const auto it = m_fonts.constFind(index);
    // A font missing from the table is read with the document's own code page.
    if (it == m_fonts.constEnd())
        return m_ansiCodePage;
    if (it->codePage > 0)
        return it->codePage;
    return rtf::CodePages::fromCharset(it->charset, m_ansiCodePage);
}

void Parser::setFont(int index)
{
    State& s = st();
    s.ch.font = index;
    s.codePage = codePageOfFont(index);
}

void Parser::finish()
{
    // Order matters: bytes become text, then flushRun() inserts it and sets m_paraHasText, which
    // the test below relies on.
    flushBytes();
    flushRun();
    // After a final \par m_needBlock is set and nothing remains to be done. A document with no
    // content skips this as well, so its single empty block stays unformatted.
    if (!m_needBlock && (m_paraHasText || m_rowOpen || m_cursor.block().position() > 0)) {
        // The last paragraph had no closing \par; it takes the properties in force at the end.
        m_pendingTabs = 0;
        endParagraph();
    }
}

} // namespace

bool RtfReader::looksLikeRtf(const QByteArray& bytes)
{
    // Leading blanks are allowed. Empty or all-blank input leaves an empty slice, which does not
    // match.
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

// Returns a null string on success and a message on failure. The check comes before clear(), so
// input that is not RTF leaves the document as it was. doc must not be null and stays the
// caller's.
QString RtfReader::read(const QByteArray& bytes, QTextDocument* doc)
{
    if (!looksLikeRtf(bytes))
        return QStringLiteral("Failed to Load Stream");
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false); // loading is not an edit the user can undo
    doc->clear();
    {
        Parser parser(doc);
        QTextCursor guard(doc);
        // Edit blocks belong to the document and not to one cursor, so the parser's insertions
        // fall inside this one and the layout is updated once at its end.
        guard.beginEditBlock();
        parser.run(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        guard.endEditBlock();
    }
    doc->setUndoRedoEnabled(undo);
    // Comes last, because clearing and filling the document mark it as modified.
    doc->setModified(false);
    return {};
}

} // namespace brimlox
