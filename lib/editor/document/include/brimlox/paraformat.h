#pragma once
// How paragraph indents and bullets live in a QTextDocument, shared by the editor control,
// the RTF reader and the RTF writer so that what one writes the others read identically.
//
// Indents are kept exactly, in twips, as block properties: the first line's indent from the
// left edge (FirstIndent), the offset of the following lines relative to the first (Offset;
// positive = hanging) and the right indent. Qt's own margins are derived from them for
// display (1 px at 96 dpi = 15 twips). A bulleted paragraph is a block of a QTextList with
// the disc style and list indent 0; the bullet glyph is never part of the text.
//
// Display of a bulleted paragraph: the bullet stands at the first-line indent and the text of
// every line, the first included, starts at first + offset (the hanging position), as in the
// classic rich edit control. Qt draws a list marker just left of the first line's start, so
// for list blocks the first line is not indented back (text indent 0) and the marker falls
// into the hanging area. Call setIndents with bulleted = true for such blocks, or
// refreshDisplay() after adding or removing blocks from lists.

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextList>
#include <QtMath>

namespace brimlox::paraformat {

enum Property : int {
    FirstIndentTwips = QTextFormat::UserProperty + 1,
    OffsetTwips = QTextFormat::UserProperty + 2,
    RightIndentTwips = QTextFormat::UserProperty + 3,
    // A character background that came as shading (\chcbpat), not as highlighting.
    CharShading = QTextFormat::UserProperty + 4,
    // Per tab stop of the block's tab positions: its leader (0 none, 1 dots, 2 hyphens,
    // 3 underline, 4 thick line, 5 equals, 6 middle dots), plus BarTab for a vertical bar.
    TabLeaders = QTextFormat::UserProperty + 5,
    // Numbered lists (QTextListFormat): the list they were read as (one list of several
    // levels is one QTextList per level), their level and their first number.
    ListNumber = QTextFormat::UserProperty + 6,
    ListLevel = QTextFormat::UserProperty + 7,
    ListStart = QTextFormat::UserProperty + 8,
    // Raised or lowered text (\up, \dn) moved by a given amount: half-points, up > 0, down < 0.
    CharRaise = QTextFormat::UserProperty + 9,
    // The language of a run as a Windows language id (\lang), and text not to be proofed.
    CharLanguage = QTextFormat::UserProperty + 10,
    CharNoProof = QTextFormat::UserProperty + 11,
    // Hidden text (\v): kept in the file, never printed.
    CharHidden = QTextFormat::UserProperty + 12,
    // The kind of underline beyond a single line (an index into the reader's underline words).
    CharUnderlineKind = QTextFormat::UserProperty + 13,
    // Control words read with a run or a paragraph that nothing here interprets, as RTF
    // ("\caps\expndtw20"): written back with what they came with. An edit that replaces
    // the run's or paragraph's format drops them.
    CharKeptWords = QTextFormat::UserProperty + 14,
    ParaKeptWords = QTextFormat::UserProperty + 15,
    // A break before the paragraph, as the file wrote it (see BreakBefore).
    ParaBreakBefore = QTextFormat::UserProperty + 16,
    // Strike-out with two lines (\striked1): drawn with one, written back as two.
    CharStrikeDouble = QTextFormat::UserProperty + 17,
    // int on a bulleted paragraph: its level in the file's list (\ilvl), 0 when absent.
    BulletLevel = QTextFormat::UserProperty + 18,
    // The label a list level writes, as the file's list table wrote it, on a numbered list
    // (QTextListFormat) or a bulleted paragraph: QString, the \leveltext (its length, then
    // text in which characters 0-8 stand for the numbers of levels 1-9), and the font family
    // the label is drawn in ("Symbol"). Written back so that a level's own label ("2.1.",
    // "o", a private-use Symbol bullet) survives a save.
    ListLevelText = QTextFormat::UserProperty + 19,
    ListLevelFont = QTextFormat::UserProperty + 20,
    // QStringList on text: the bookmarks whose text it is (from their start to their end). A
    // bookmark of a point is the anchor name of the text that follows it.
    CharBookmarkRanges = QTextFormat::UserProperty + 21,
    // QString on a numbered paragraph: its label as the document writes it ("2.1.", "5."),
    // kept where its list alone cannot show it (numbers of several levels, a first number
    // other than 1). Drawn instead of the list's own number. On a bulleted paragraph: the
    // bullet the document writes ("•", "·"), which pages draw as text.
    ListLabel = QTextFormat::UserProperty + 31,
};

// How a break before a paragraph was written: a page break in the text (\page), a column
// break (\column), or the paragraph's own property (\pagebb).
enum class BreakBefore : int { None = 0, Page = 1, Column = 2, PageProperty = 3 };
inline constexpr int BarTab = 0x100;

// Twips per display pixel at 96 dpi.
inline constexpr double TwipsPerPixel = 15.0;

// The indents of a block. A block that never had them set (typed text, pasted HTML) gets
// them from its display margins so that what is seen is what is saved.
inline int firstIndent(const QTextBlockFormat& f) {
    if (f.hasProperty(FirstIndentTwips))
        return f.intProperty(FirstIndentTwips);
    return qRound((f.leftMargin() + f.textIndent()) * TwipsPerPixel);
}
inline int offset(const QTextBlockFormat& f) {
    if (f.hasProperty(OffsetTwips))
        return f.intProperty(OffsetTwips);
    return qRound(-f.textIndent() * TwipsPerPixel);
}
inline int rightIndent(const QTextBlockFormat& f) {
    if (f.hasProperty(RightIndentTwips))
        return f.intProperty(RightIndentTwips);
    return qRound(f.rightMargin() * TwipsPerPixel);
}

// Sets the three indents (twips) and the display margins that follow from them.
inline void setIndents(QTextBlockFormat& f, int firstTw, int offsetTw, int rightTw, bool bulleted = false) {
    f.setProperty(FirstIndentTwips, firstTw);
    f.setProperty(OffsetTwips, offsetTw);
    f.setProperty(RightIndentTwips, rightTw);
    f.setLeftMargin((firstTw + offsetTw) / TwipsPerPixel);
    f.setTextIndent(bulleted ? 0.0 : -offsetTw / TwipsPerPixel);
    f.setRightMargin(rightTw / TwipsPerPixel);
    f.setIndent(0);
}

// Consecutive bulleted paragraphs share a disc list of at most this many paragraphs. A disc
// list shows the same bullet on every paragraph however they are grouped, while Qt's work
// per paragraph added to or removed from a list grows with the list's length: one list for
// the 19 000 paragraphs of a long document makes bullets on or off take many seconds.
inline constexpr int BulletListRun = 64;

// Whole points as the window reports them: twips / 20, truncated toward zero.
inline int toPoints(int twips) {
    return twips / 20;
}

// True when the block belongs to a list, bulleted or numbered.
inline bool isListed(const QTextBlock& b) {
    return b.textList() != nullptr;
}

inline bool isNumberedStyle(QTextListFormat::Style s) {
    return s == QTextListFormat::ListDecimal || s == QTextListFormat::ListLowerAlpha ||
           s == QTextListFormat::ListUpperAlpha || s == QTextListFormat::ListLowerRoman ||
           s == QTextListFormat::ListUpperRoman;
}

// True when the block is an item of a list that shows no label (numbered outline headings
// whose numbers are not shown).
inline bool isUnlabelled(const QTextBlock& b) {
    const QTextList* list = b.textList();
    return list && list->format().style() == QTextListFormat::ListStyleUndefined;
}

// True when the block shows a bullet (a list item without a number).
inline bool isBulleted(const QTextBlock& b) {
    const QTextList* list = b.textList();
    return list && !isNumberedStyle(list->format().style()) &&
           list->format().style() != QTextListFormat::ListStyleUndefined;
}

// True when the block shows a number.
inline bool isNumbered(const QTextBlock& b) {
    const QTextList* list = b.textList();
    return list && isNumberedStyle(list->format().style());
}

// Brings the display margins of one block in line with its twips and its list membership.
// Returns true when the block's format had to change.
inline bool refreshDisplay(QTextBlock b) {
    const QTextBlockFormat old = b.blockFormat();
    QTextBlockFormat f = old;
    setIndents(f, firstIndent(old), offset(old), rightIndent(old), isListed(b));
    if (f == old)
        return false;
    QTextCursor(b).setBlockFormat(f);
    return true;
}

// The same for every bulleted block of a document (used after loading, where the reader may
// have set the indents before the block joined its list).
inline void refreshDisplay(QTextDocument* doc) {
    // One edit block: a format change outside one relays out a shown document each time.
    QTextCursor c(doc);
    c.beginEditBlock();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (isListed(b))
            refreshDisplay(b);
    }
    c.endEditBlock();
}

} // namespace brimlox::paraformat
