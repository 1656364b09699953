// The editor control: attributes as reported and set, indents and the bullet rule, display
// lines, search, non-undoable replacement, notifications, character mapping, reserved keys.
#include "brimlox/paraformat.h"
#include "brimlox/richedit.h"
#include "brimlox/viewzoom.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QWheelEvent>

using namespace brimlox;

namespace {

// Sets only family and size. No foreground is set, so text in this format has the automatic
// colour, which the colour tests see as an invalid QColor.
QTextCharFormat plainFormat() {
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(12);
    return f;
}

// Fills the editor with paragraphs (separated by '\n') in one plain format.
void fill(RichEdit& e, const QString& text) {
    e.clearContent();
    // A cursor made from the document starts at position 0 and is independent of the editor's own
    // caret and selection.
    QTextCursor c(e.document());
    const QStringList paras = text.split(QLatin1Char('\n'));
    // Splitting an empty string gives one empty entry, so fill(e, QString()) leaves a single empty
    // paragraph. A block is inserted only between entries because the cleared document already has
    // its first block: "a\nb" makes two paragraphs, not three.
    for (int i = 0; i < paras.size(); ++i) {
        if (i)
            c.insertBlock();
        c.insertText(paras.at(i), plainFormat());
    }
    // Puts the editor in a known state with nothing selected. Tests that count selection signals
    // or act at the caret start from this position.
    e.setCaret(0);
}

// Display line of pos counted by walking every block (the obvious, slow way).
int naiveLine(QTextDocument* doc, int pos) {
    const QTextBlock block = doc->findBlock(pos);
    int line = 0;
    // Adds the lines of the blocks before the one holding pos. A block that has not been laid out
    // reports 0 lines and is counted as one, so the result is right only once the layout exists;
    // this function reads layouts and does not itself ask for one.
    for (QTextBlock b = doc->begin(); b != block; b = b.next())
        line += qMax(1, b.layout()->lineCount());
    // lineForTextPosition wants a position inside the block, hence the subtraction. With no layout
    // the line is invalid and the block's first line is used.
    const QTextLine l = block.layout()->lineForTextPosition(pos - block.position());
    return line + (l.isValid() ? l.lineNumber() : 0);
}

// Replaces one character with one character, so positions in the text do not move when it is used
// with mapCharacters. Only these five letters change, upper and lower case being separate entries;
// the counts expected by the tests depend on this list.
QChar stripAccent(QChar c) {
    switch (c.unicode()) {
    case u'á':
        return QLatin1Char('a');
    case u'č':
        return QLatin1Char('c');
    case u'Ť':
        return QLatin1Char('T');
    case u'ž':
        return QLatin1Char('z');
    case u'ý':
        return QLatin1Char('y');
    default:
        return c;
    }
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data first supplies the rows, and
// its partner runs once per row. Each test builds its own editor, so no state carries over from
// one to the next and the order of the slots does not matter.
class TestRichEdit : public QObject {
    Q_OBJECT
private slots:
    void styleReportedForFirstCharacter_data();
    void styleReportedForFirstCharacter();
    void setSelStyleWritesAllFourFlags();
    void insertionPointStyle();
    void colour();
    void fontSizeTruncated();
    void bulletRule_data();
    void bulletRule();
    void bulletsOnSeveralParagraphs();
    void bulletsOnManyParagraphs_data();
    void bulletsOnManyParagraphs();
    void firstIndent_data();
    void firstIndent();
    void indentsKeepEachParagraphsOffset();
    void alignment();
    void displayLines();
    void displayLinesFollowEditsAndResize();
    void findText_data();
    void findText();
    void replaceSelectionNotUndoable();
    void replaceSelectionUndoable();
    void replaceAllAsMatchByMatch_data();
    void replaceAllAsMatchByMatch();
    void oneChangePerEdit_data();
    void oneChangePerEdit();
    void selectionChangeOncePerMove();
    void mapCharactersKeepsFormatting();
    void resetToPlainFormatting();
    void reservedShortcuts();
    void loadIsOneChangeAndNotUndoable();
    void displayLinesAfterLoadIntoShownEditor();
    void defaultStyleForTypedText();
    void saveAndLoadRoundTrip();
    void viewZoomLeavesDocumentAlone_data();
    void viewZoomLeavesDocumentAlone();
    void viewZoomStaysWithinLimits();
};

void TestRichEdit::styleReportedForFirstCharacter_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    // "ab" bold, "cd" italic, "ef" plain
    QTest::newRow("inside bold") << 0 << 2 << int(TextStyle::Bold);
    // Covers 'b' (bold) and 'c' (italic): the first selected character decides, and the styles are
    // neither merged nor reported as mixed.
    QTest::newRow("bold then italic") << 1 << 2 << int(TextStyle::Bold);
    QTest::newRow("italic then plain") << 3 << 3 << int(TextStyle::Italic);
    QTest::newRow("plain") << 4 << 2 << 0;
    // Position 2 lies between "ab" and "cd". With nothing selected the character before the caret
    // decides, so this is bold and not italic.
    QTest::newRow("caret after bold") << 2 << 0 << int(TextStyle::Bold);
    // There is no character before position 0, so the text after the caret supplies the style.
    QTest::newRow("caret at start") << 0 << 0 << int(TextStyle::Bold);
}

void TestRichEdit::styleReportedForFirstCharacter() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, expected);
    RichEdit e;
    e.clearContent();
    QTextCursor c(e.document());
    QTextCharFormat f = plainFormat();
    f.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("ab"), f);
    f = plainFormat();
    f.setFontItalic(true);
    c.insertText(QStringLiteral("cd"), f);
    c.insertText(QStringLiteral("ef"), plainFormat());
    e.selectRange(start, length);
    QCOMPARE(int(e.selStyle()), expected);
}

void TestRichEdit::setSelStyleWritesAllFourFlags() {
    RichEdit e;
    e.clearContent();
    QTextCursor c(e.document());
    QTextCharFormat f = plainFormat();
    f.setFontItalic(true);
    c.insertText(QStringLiteral("it"), f);
    c.insertText(QStringLiteral("up"), plainFormat());
    // The selection reports italic (its first char); toggling bold writes italic to all of it.
    e.selectRange(0, 4);
    // Only 'i' is read, giving Italic, and Bold is added to it. The sum is written to all four
    // characters, so the plain "up" becomes italic as well as bold.
    e.setSelStyle(e.selStyle() | TextStyle::Bold);
    for (int i = 0; i < 4; ++i) {
        e.selectRange(i, 1);
        QCOMPARE(e.selStyle(), TextStyles(TextStyle::Bold | TextStyle::Italic));
    }
    e.selectRange(0, 4);
    // The flags passed replace the old ones instead of adding to them. Character 3 was bold and
    // italic after the first call and must now have neither.
    e.setSelStyle(TextStyle::Underline | TextStyle::StrikeOut);
    e.selectRange(3, 1);
    QCOMPARE(e.selStyle(), TextStyles(TextStyle::Underline | TextStyle::StrikeOut));
}

void TestRichEdit::insertionPointStyle() {
    RichEdit e;
    fill(e, QStringLiteral("abc"));
    e.setCaret(3);
    // With no selection the style goes to the insertion point: no existing character changes, but
    // the next one inserted takes it.
    e.setSelStyle(TextStyle::Bold);
    QCOMPARE(e.selStyle(), TextStyles(TextStyle::Bold)); // shown at once
    // Taken from the editor because a copy of its cursor carries the pending character format. A
    // new cursor made from the document would not know about it, and the X would take the format
    // of the text beside it.
    QTextCursor c = e.textCursor();
    c.insertText(QStringLiteral("X"));
    e.selectRange(3, 1);
    QCOMPARE(e.selStyle(), TextStyles(TextStyle::Bold));
    // The three characters before the caret must not have picked up the bold.
    e.selectRange(0, 3);
    QCOMPARE(e.selStyle(), TextStyles());
}

void TestRichEdit::colour() {
    RichEdit e;
    fill(e, QStringLiteral("abcd"));
    e.selectRange(0, 4);
    QVERIFY(!e.selColor().isValid()); // automatic colour
    e.setSelColor(QColor(200, 10, 20));
    e.selectRange(1, 2);
    QCOMPARE(e.selColor(), QColor(200, 10, 20));
    e.selectRange(0, 3);
    // An invalid colour means automatic. It has to remove the colour from these three characters
    // and leave the fourth as it was.
    e.setSelColor(QColor()); // back to automatic
    for (int i = 0; i < 3; ++i) {
        e.selectRange(i, 1);
        QVERIFY(!e.selColor().isValid());
    }
    e.selectRange(3, 1);
    QCOMPARE(e.selColor(), QColor(200, 10, 20));

    // Back to automatic over pieces of several colours, across paragraphs.
    fill(e, QStringLiteral("abcdef\nghij"));
    // In "abcdef\nghij" this colours b red, d and e blue and h green (position 8, since the
    // paragraph end takes position 6). The selection that follows holds coloured and uncoloured
    // pieces in both paragraphs.
    e.selectRange(1, 1);
    e.setSelColor(Qt::red);
    e.selectRange(3, 2);
    e.setSelColor(Qt::blue);
    e.selectRange(8, 1);
    e.setSelColor(Qt::green);
    e.selectRange(0, e.textLength());
    e.setSelColor(QColor());
    // Goes through all 11 positions one by one, the paragraph end at 6 included, because a wider
    // selection would report only its first character and hide a piece that kept its colour.
    for (int i = 0; i < e.textLength(); ++i) {
        e.selectRange(i, 1);
        QVERIFY2(!e.selColor().isValid(), qPrintable(QString::number(i)));
    }
}

void TestRichEdit::fontSizeTruncated() {
    RichEdit e;
    fill(e, QStringLiteral("abc"));
    e.selectRange(0, 3);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(10.5);
    font.setItalic(true);
    e.applyFont(font, QColor(Qt::blue));
    e.selectRange(1, 1);
    const QFont got = e.selFont();
    // The fraction is dropped, not rounded: 10.5 reads as 10, where rounding up would give 11.
    // Only the reported size loses it, so reading a font and applying it again would change such
    // text.
    QCOMPARE(got.pointSize(), 10);
    QCOMPARE(got.family(), QStringLiteral("Courier New"));
    QVERIFY(got.italic());
    QCOMPARE(e.selColor(), QColor(Qt::blue));
    // The document keeps the half point.
    QCOMPARE(e.document()->begin().begin().fragment().charFormat().fontPointSize(), 10.5);
}

// Offsets go in as twips, 20 to a point, and are expected back in whole points with the bullet on.
// An offset that reads below 10 pt is raised to 10: 199 / 20 = 9.95 reads as 9 and becomes 10,
// while 300 / 20 = 15 is kept.
void TestRichEdit::bulletRule_data() {
    QTest::addColumn<int>("offsetTwips");
    QTest::addColumn<int>("expectedOn");
    QTest::newRow("none gets 10 pt") << 0 << 10;
    QTest::newRow("5 pt gets 10 pt") << 100 << 10;
    QTest::newRow("9.95 pt reads 9, gets 10") << 199 << 10;
    QTest::newRow("10 pt stays") << 200 << 10;
    QTest::newRow("15 pt stays 15") << 300 << 15;
    QTest::newRow("negative gets 10") << -100 << 10;
}

void TestRichEdit::bulletRule() {
    QFETCH(int, offsetTwips);
    QFETCH(int, expectedOn);
    RichEdit e;
    fill(e, QStringLiteral("one"));
    QTextBlockFormat bf;
    // The first indent is 400 twips, which is 20 pt. It must read 20 both after the bullet goes on
    // and after it comes off, whatever the offset does.
    paraformat::setIndents(bf, 400, offsetTwips, 0);
    // The temporary cursor stands at position 0, so this formats the only paragraph.
    QTextCursor(e.document()).setBlockFormat(bf);
    QVERIFY(!e.paraBullet());
    e.setParaBullet(true);
    QVERIFY(e.paraBullet());
    QCOMPARE(e.paraOffset(), expectedOn);
    QCOMPARE(e.paraFirstIndent(), 20);
    const QTextBlock b = e.document()->begin();
    QCOMPARE(b.textList()->format().style(), QTextListFormat::ListDisc);
    // The bullet sits in the hanging area: no list indent, first line not indented back.
    QCOMPARE(b.textList()->format().indent(), 0);
    QCOMPARE(b.blockFormat().textIndent(), 0.0);
    e.setParaBullet(false);
    QVERIFY(!e.paraBullet());
    // Turning the bullet off sets the offset to 0 and does not bring back the earlier one: the row
    // that started at 15 pt also ends at 0.
    QCOMPARE(e.paraOffset(), 0);
    QCOMPARE(e.paraFirstIndent(), 20);
    // With the offset gone the left margin is the first indent alone. Margins are held in pixels
    // at 96 per inch, which is 15 twips each, so 400 twips give about 26.67.
    QCOMPARE(e.document()->begin().blockFormat().leftMargin(), 400 / 15.0);
}

void TestRichEdit::bulletsOnSeveralParagraphs() {
    RichEdit e;
    fill(e, QStringLiteral("a\nb\nc\nd"));
    // The paragraphs start at 0, 2, 4 and 6. The range 2 to 5 stops right after 'c' and before its
    // paragraph end, so 'd' is not touched.
    e.selectRange(2, 3); // b, c
    e.setParaBullet(true);
    QStringList state;
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        state << QStringLiteral("%1%2").arg(b.text()).arg(paraformat::isBulleted(b) ? "*" : "");
    QCOMPARE(state, QStringList({"a", "b*", "c*", "d"}));
    // Relies on the selection still covering b and c after the bullets were set.
    e.setParaBullet(false);
    for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
        QVERIFY(!paraformat::isBulleted(b));
}

void TestRichEdit::bulletsOnManyParagraphs_data() {
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("fewer than one list holds") << 10;
    // Long enough that the bullets are spread over more than one list, with a last list that is
    // not full, so code that looks at a single list object would miss paragraphs.
    QTest::newRow("several lists' worth") << 3 * paraformat::BulletListRun + 5;
}

void TestRichEdit::bulletsOnManyParagraphs() {
    QFETCH(int, paragraphs);
    // Bullets on everything, a case change of everything (the text comes back with its
    // paragraph ends), then bullets off: every paragraph follows each step, whatever lists
    // hold the bullets, and the file written says so.
    RichEdit e;
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i)
        lines << QStringLiteral("odsek %1").arg(i);
    fill(e, lines.join(QLatin1Char('\n')));
    e.selectAll();
    e.setParaBullet(true);
    // Asks each block whether it is bulleted instead of counting lists, so the result does not
    // depend on how the paragraphs are divided among them.
    const auto bulleted = [&e] {
        int n = 0;
        for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next())
            n += paraformat::isBulleted(b) ? 1 : 0;
        return n;
    };
    QCOMPARE(bulleted(), paragraphs);
    e.selectAll();
    // The selected text comes back with its paragraph ends, and writing it back must make the same
    // number of paragraphs, each with its bullet. The false makes the replacement one that cannot
    // be undone.
    e.replaceSelection(e.selectedPlainText().toUpper(), false);
    QCOMPARE(e.document()->blockCount(), paragraphs);
    QCOMPARE(bulleted(), paragraphs);
    QCOMPARE(e.document()->lastBlock().text(), QStringLiteral("ODSEK %1").arg(paragraphs - 1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.rtf"));
    // Saving and loading return an empty string on success and a message on failure, so comparing
    // with QString() shows the message when the test fails.
    QCOMPARE(e.saveToFile(path), QString());
    RichEdit back;
    QCOMPARE(back.loadFromFile(path), QString());
    QCOMPARE(back.document()->blockCount(), paragraphs);
    for (QTextBlock b = back.document()->begin(); b.isValid(); b = b.next())
        QVERIFY(paraformat::isBulleted(b));
    // The replacement left a bare caret behind its text, so everything has to be selected again;
    // otherwise only the caret's paragraph would lose its bullet.
    e.selectAll();
    e.setParaBullet(false);
    QCOMPARE(bulleted(), 0);
}

// Twips are turned into points by dividing by 20 and dropping the fraction toward zero: 419 / 20 =
// 20.95 reads as 20, and -30 / 20 = -1.5 reads as -1, not -2.
void TestRichEdit::firstIndent_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("points");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("whole") << 400 << 20;
    QTest::newRow("fraction truncated") << 419 << 20;
    QTest::newRow("negative truncated toward zero") << -30 << -1;
    QTest::newRow("300 pt") << 6000 << 300;
}

void TestRichEdit::firstIndent() {
    QFETCH(int, twips);
    QFETCH(int, points);
    RichEdit e;
    fill(e, QStringLiteral("x"));
    QTextBlockFormat bf;
    paraformat::setIndents(bf, twips, 0, 0);
    QTextCursor(e.document()).setBlockFormat(bf);
    QCOMPARE(e.paraFirstIndent(), points);
    e.setParaFirstIndent(points + 20);
    // Writing is exact in twips and starts from the truncated value: 419 twips read as 20 pt, 40
    // pt are set, and 800 twips are stored. The odd 19 twips are not carried along.
    QCOMPARE(paraformat::firstIndent(e.document()->begin().blockFormat()), (points + 20) * 20);
}

void TestRichEdit::indentsKeepEachParagraphsOffset() {
    RichEdit e;
    fill(e, QStringLiteral("a\nb"));
    QTextCursor c(e.document());
    QTextBlockFormat bf;
    paraformat::setIndents(bf, 0, 300, 0);
    c.setBlockFormat(bf);
    c.movePosition(QTextCursor::NextBlock);
    // The same block format object is used again, so this changes the indents it already holds
    // before they go to the second paragraph.
    paraformat::setIndents(bf, 0, 100, 0);
    c.setBlockFormat(bf);
    e.selectRange(0, 3);
    // 40 pt are 800 twips in both paragraphs. The offsets, 300 and 100, must stay different: the
    // setter may not take the first paragraph's offset and write it to the whole selection.
    e.setParaFirstIndent(40);
    const QTextBlock a = e.document()->begin();
    QCOMPARE(paraformat::firstIndent(a.blockFormat()), 800);
    QCOMPARE(paraformat::offset(a.blockFormat()), 300);
    QCOMPARE(paraformat::firstIndent(a.next().blockFormat()), 800);
    QCOMPARE(paraformat::offset(a.next().blockFormat()), 100);
}

void TestRichEdit::alignment() {
    RichEdit e;
    fill(e, QStringLiteral("a\nb\nc"));
    e.selectRange(0, 5);
    e.setParaAlignment(ParaAlignment::Right);
    // These are the starts of the three paragraphs. Each is read through a caret of its own, since
    // a selection over all of them would not show a paragraph that was missed.
    for (int pos : {0, 2, 4}) {
        e.setCaret(pos);
        QCOMPARE(e.paraAlignment(), ParaAlignment::Right);
    }
    e.setCaret(2);
    // With only a caret, the alignment goes to the paragraph that holds it; the first one must
    // stay right aligned.
    e.setParaAlignment(ParaAlignment::Center);
    QCOMPARE(e.paraAlignment(), ParaAlignment::Center);
    e.setCaret(0);
    QCOMPARE(e.paraAlignment(), ParaAlignment::Right);
}

void TestRichEdit::displayLines() {
    RichEdit e;
    // Narrow enough that the 240 characters of the long paragraph wrap into several lines. Waiting
    // for the window to be exposed gives the layout its real width before lines are counted.
    e.resize(220, 300);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    const QString longPara = QStringLiteral("slovo ").repeated(40);
    // Covers an unwrapped paragraph, a wrapped one, an empty one and a last one that fits on a
    // line. The empty paragraph still counts as one display line.
    fill(e, QStringLiteral("short\n") + longPara + QStringLiteral("\n\nend"));
    QTextDocument* doc = e.document();
    const QTextBlock wrapped = doc->begin().next();
    QVERIFY(wrapped.layout()->lineCount() > 3);
    for (int pos = 0; pos <= e.textLength(); ++pos) {
        // Asked in a statement of its own, before the naive count. The arguments of QCOMPARE have
        // no fixed order of evaluation, and naiveLine only reads a layout that the editor's call
        // may first have to complete.
        const int ours = e.lineFromChar(pos);
        QCOMPARE(ours, naiveLine(doc, pos));
    }
    // The lines of the wrapped paragraph start where its layout says.
    for (int i = 0; i < wrapped.layout()->lineCount(); ++i)
        QCOMPARE(e.lineIndex(1 + i), wrapped.position() + wrapped.layout()->lineAt(i).textStart());
    const int endLine = e.lineFromChar(e.textLength());
    QCOMPARE(e.lineIndex(endLine), doc->lastBlock().position());
    // A line number past the last line gives the end of the text, not an error value.
    QCOMPARE(e.lineIndex(endLine + 5), e.textLength());
    QCOMPARE(e.lineFromChar(0), 0);
    QCOMPARE(e.lineIndex(0), 0);
}

void TestRichEdit::displayLinesFollowEditsAndResize() {
    RichEdit e;
    e.resize(300, 300);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QStringList paras;
    // The texts are repeated one to seven times, so paragraphs that wrap and paragraphs that fit
    // alternate, and a wrong count for one of them shifts all lines after it.
    for (int i = 0; i < 60; ++i)
        paras << QStringLiteral("odsek %1 ").arg(i).repeated(i % 7 + 1);
    fill(e, paras.join(QLatin1Char('\n')));
    QTextDocument* doc = e.document();
    const int last = e.textLength();
    {
        // Asks once before any edit, so that whatever the editor remembers about line counts is
        // already filled in and the later checks show whether it is brought up to date.
        const int ours = e.lineFromChar(last);
        QCOMPARE(ours, naiveLine(doc, last));
    }
    // Typing that wraps a paragraph further, a new paragraph, a removed one.
    QTextCursor c(doc);
    c.setPosition(doc->findBlockByNumber(10).position());
    // Adds 132 characters to paragraph 10. The old end position, last, therefore now lies 132
    // characters before the end, which is why both it and the new end are checked.
    c.insertText(QStringLiteral("dlhé slovo ").repeated(12));
    {
        const int ours = e.lineFromChar(last);
        QCOMPARE(ours, naiveLine(doc, last));
    }
    {
        const int ours = e.lineFromChar(e.textLength());
        QCOMPARE(ours, naiveLine(doc, e.textLength()));
    }
    c.insertBlock();
    c.setPosition(doc->findBlockByNumber(30).position());
    // Selects from the start of block 30 to the start of block 33, so exactly three whole
    // paragraphs are removed.
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 3);
    c.removeSelectedText();
    // Steps by 37 instead of 1 because each naive count walks the blocks from the start; the
    // samples still fall at varying places in the lines.
    for (int pos = 0; pos <= e.textLength(); pos += 37) {
        const int ours = e.lineFromChar(pos);
        QCOMPARE(ours, naiveLine(doc, pos));
    }
    // Narrower: every paragraph wraps anew.
    e.resize(150, 300);
    // Lets the events caused by the resize be handled, so that the text is wrapped to the new
    // width before lines are asked for.
    QApplication::processEvents();
    for (int pos = 0; pos <= e.textLength(); pos += 37) {
        const int ours = e.lineFromChar(pos);
        QCOMPARE(ours, naiveLine(doc, pos));
    }
    const int line = e.lineFromChar(e.textLength());
    // Going from the end of the text to its line and back must give the start of the last wrapped
    // line, not the start of the last paragraph.
    QCOMPARE(e.lineIndex(line),
             doc->lastBlock().position() +
                 doc->lastBlock().layout()->lineAt(doc->lastBlock().layout()->lineCount() - 1).textStart());
}

// The result is the position of the match in the whole document, or -1 when there is none. The
// text is 17 characters long, so a start of 0 with length 18 also checks that a range may reach
// past the end.
void TestRichEdit::findText_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("expected");
    // 0         1         2
    // 0123456789012345678901234
    // "Kôň koník KÔŇ\nkôň"
    QTest::newRow("first, any case") << "kôň" << 0 << 18 << false << false << 0;
    QTest::newRow("match case") << "kôň" << 0 << 18 << false << true << 14;
    QTest::newRow("upper, match case") << "KÔŇ" << 0 << 18 << false << true << 10;
    // Ignoring case does not ignore accents: "kon" passes over "Kôň" at 0 and is found at the
    // start of "koník".
    QTest::newRow("part of a word") << "kon" << 0 << 18 << false << false << 4;
    QTest::newRow("whole word refuses part") << "kon" << 0 << 18 << true << false << -1;
    QTest::newRow("whole word") << "koník" << 0 << 18 << true << false << 4;
    QTest::newRow("from start") << "kôň" << 1 << 17 << false << false << 10;
    // The range is 1 to 12, and the match at 10 would end at 13, so it is refused. The next row
    // has one more character in its range and finds it.
    QTest::newRow("match must end within") << "kôň" << 1 << 11 << false << false << -1;
    QTest::newRow("ends exactly at limit") << "kôň" << 1 << 12 << false << false << 10;
    QTest::newRow("starting before start is not found") << "koník" << 5 << 13 << false << false << -1;
    QTest::newRow("next paragraph") << "kôň" << 11 << 7 << false << true << 14;
    // The text does hold these words on both sides of a paragraph end, but a match has to lie
    // within one paragraph.
    QTest::newRow("not across paragraphs") << "KÔŇ\nkôň" << 0 << 18 << false << false << -1;
    QTest::newRow("absent") << "mačka" << 0 << 18 << false << false << -1;
    QTest::newRow("empty text") << "" << 0 << 18 << false << false << -1;
    QTest::newRow("zero length") << "kôň" << 0 << 0 << false << false << -1;
    QTest::newRow("start past end") << "kôň" << 40 << 5 << false << false << -1;
}

void TestRichEdit::findText() {
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    QFETCH(int, expected);
    RichEdit e;
    fill(e, QStringLiteral("Kôň koník KÔŇ\nkôň"));
    QCOMPARE(e.findText(what, start, length, wholeWord, matchCase), expected);
}

void TestRichEdit::replaceSelectionNotUndoable() {
    RichEdit e;
    fill(e, QString());
    // Typed through key events, not inserted by a cursor, so that the undo history holds real
    // steps for the replacement to deal with.
    QTest::keyClicks(&e, QStringLiteral("abc def"));
    e.selectRange(4, 3);
    e.replaceSelection(QStringLiteral("DEF"), false);
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("abc DEF"));
    QCOMPARE(e.selStart(), 7);
    QCOMPARE(e.selLength(), 0);
    // Nothing may change: neither the replacement nor the typing before it can be taken back.
    e.undo();
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("abc DEF"));
    // The history works on after it.
    QTest::keyClicks(&e, QStringLiteral("xy"));
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("abc DEFxy"));
    // Takes back "xy" in one step. The second undo has nothing left, since the history starts
    // again after the replacement.
    e.undo();
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("abc DEF"));
    e.undo();
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("abc DEF"));
}

void TestRichEdit::replaceSelectionUndoable() {
    RichEdit e;
    fill(e, QStringLiteral("abc"));
    e.selectRange(0, 1);
    // The second argument is left out, and by default the replacement can be undone; one step
    // brings back the text it replaced.
    e.replaceSelection(QStringLiteral("X"));
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("Xbc"));
    e.undo();
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("abc"));
}

void TestRichEdit::replaceAllAsMatchByMatch_data() {
    QTest::addColumn<QString>("text"); // '*' toggles bold (the star itself is not text)
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::newRow("in and around a bold run") << "ba*nan*a\nbanana"
                                              << "a"
                                              << "ä" << false << true;
    QTest::newRow("a match across two formats") << "xa*b*y ab"
                                                << "ab"
                                                << "Q" << false << true;
    // The first replacement puts a letter in front of the second dash. Whether that dash is still
    // a whole word must be judged by the text as already replaced, not by the original "--".
    QTest::newRow("whole words after a replacement") << "-- - x-"
                                                     << "-"
                                                     << "a" << true << true;
    QTest::newRow("deleting, any case") << "AnaNAs *an*"
                                        << "an"
                                        << "" << false << false;
    // The replacement contains the search text. Searching goes on behind each replacement, so the
    // new letters are not found again and the loop ends.
    QTest::newRow("replacement holding the text") << "a*a*a\n\naa"
                                                  << "a"
                                                  << "aa" << false << true;
    // Matches do not overlap: "kokokokos" holds "koko" at 0 and at 4, giving "KKs". The first of
    // them also runs from plain into bold text.
    QTest::newRow("longer search text") << "ko*ko*kokos kokos"
                                        << "koko"
                                        << "K" << false << true;
}

void TestRichEdit::replaceAllAsMatchByMatch() {
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    // The bulk replacement gives the text, the formats and the caret position that replacing
    // match by match (search from the end of each replacement) gives.
    const auto make = [&text](RichEdit& e) {
        fill(e, QString());
        QTextCursor c(e.document());
        bool bold = false;
        // Inserts one character at a time so that every character gets an explicit weight, normal
        // or bold. Stars only switch the weight and take up no position.
        for (const QChar ch : text) {
            if (ch == QLatin1Char('*')) {
                bold = !bold;
            } else if (ch == QLatin1Char('\n')) {
                c.insertBlock();
            } else {
                QTextCharFormat f = plainFormat();
                f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
                c.insertText(QString(ch), f);
            }
        }
        e.setCaret(0);
    };
    // Writes the document as one string, bold pieces in brackets and a bar after each paragraph,
    // such as "ba[nan]a|banana|". One comparison then covers text, bold and paragraph ends.
    const auto state = [](RichEdit& e) {
        QString out;
        for (QTextBlock b = e.document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it)
                out += it.fragment().charFormat().fontWeight() >= QFont::Bold
                           ? u'[' + it.fragment().text() + u']'
                           : it.fragment().text();
            out += u'|';
        }
        return out;
    };
    RichEdit bulk, single;
    make(bulk);
    make(single);
    // Starts from the caret, which make() left at 0, and returns the position behind the last
    // replacement.
    const int end = bulk.replaceAllFromSelection(what, with, wholeWord, matchCase);
    QTextCursor c(single.document());
    int from = 0, last = 0;
    for (;;) {
        // The length is worked out anew each time, because replacements may make the text longer
        // or shorter; the range thus runs to the current end.
        const int at = single.findText(what, from, single.textLength() - from, wholeWord, matchCase);
        if (at < 0)
            break;
        c.setPosition(at);
        c.setPosition(at + int(what.size()), QTextCursor::KeepAnchor);
        c.insertText(with);
        // Going on from the end of the new text keeps it out of the search. If nothing matches,
        // last stays 0.
        from = last = c.position();
    }
    QCOMPARE(state(bulk), state(single));
    QCOMPARE(end, last);
    // However many matches were replaced, a single undo brings back the whole text. The expected
    // text is the row's text without its stars, as those were never inserted.
    bulk.undo();
    QCOMPARE(bulk.document()->toPlainText(), text.remove(QLatin1Char('*')));
}

// The number picks the case in the switch of oneChangePerEdit, so a new row needs a case with the
// same number.
void TestRichEdit::oneChangePerEdit_data() {
    QTest::addColumn<int>("op");
    QTest::newRow("typing") << 0;
    QTest::newRow("bold on a selection") << 1;
    QTest::newRow("colour on a selection") << 2;
    QTest::newRow("bullets on three paragraphs") << 3;
    QTest::newRow("first indent on three paragraphs") << 4;
    QTest::newRow("alignment on three paragraphs") << 5;
    QTest::newRow("map characters") << 6;
    QTest::newRow("reset formatting") << 7;
    QTest::newRow("replace selection") << 8;
    QTest::newRow("clear") << 9;
    QTest::newRow("automatic colour on mixed selection") << 10;
    QTest::newRow("bullets off") << 11;
}

void TestRichEdit::oneChangePerEdit() {
    QFETCH(int, op);
    RichEdit e;
    fill(e, QStringLiteral("čaj\nkáva\nvoda"));
    // Operations 10 and 11 remove something, so it has to be put there first. This happens before
    // the spy exists, which keeps these changes out of the count.
    if (op == 10) {
        e.selectRange(0, 2);
        e.setSelColor(Qt::red);
    }
    if (op == 11) {
        e.selectRange(0, 13);
        e.setParaBullet(true);
    }
    QSignalSpy spy(&e, &RichEdit::changed);
    // The 13 characters are the whole text: 3 + 1 + 4 + 1 + 4. The spy is already listening, so a
    // selection that reported a change would also fail the test.
    e.selectRange(0, 13);
    switch (op) {
    case 0:
        // Drops the selection first; otherwise the key would replace the whole text instead of
        // adding a letter.
        e.setCaret(1);
        QTest::keyClick(&e, Qt::Key_A);
        break;
    case 1:
        e.setSelStyle(TextStyle::Bold);
        break;
    case 2:
        e.setSelColor(Qt::red);
        break;
    case 3:
        e.setParaBullet(true);
        break;
    case 4:
        e.setParaFirstIndent(20);
        break;
    case 5:
        e.setParaAlignment(ParaAlignment::Center);
        break;
    case 6:
        // Two letters are in the table, č in the first word and á in the second. Both are changed
        // under a single notification.
        QCOMPARE(e.mapCharacters(stripAccent), 2);
        break;
    case 7:
        e.resetToPlainFormatting();
        break;
    case 8:
        e.replaceSelection(QStringLiteral("x"), false);
        break;
    case 9:
        e.clearContent();
        break;
    case 10:
        e.setSelColor(QColor());
        break;
    case 11:
        e.setParaBullet(false);
        break;
    }
    QCOMPARE(spy.count(), 1);
}

void TestRichEdit::selectionChangeOncePerMove() {
    RichEdit e;
    fill(e, QStringLiteral("abc def"));
    QSignalSpy spy(&e, &RichEdit::selectionChange);
    e.setCaret(3);
    QCOMPARE(spy.count(), 1);
    // Both ends of the selection move here, yet only one signal may come.
    e.selectRange(1, 4);
    QCOMPARE(spy.count(), 2);
    // The same range again is no move, so the count stays at 2.
    e.selectRange(1, 4);
    QCOMPARE(spy.count(), 2);
    QTest::keyClick(&e, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(spy.count(), 3);
}

void TestRichEdit::mapCharactersKeepsFormatting() {
    RichEdit e;
    e.clearContent();
    QTextCursor c(e.document());
    QTextCharFormat bold = plainFormat();
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red = plainFormat();
    red.setForeground(Qt::red);
    c.insertText(QStringLiteral("Ťa"), bold);
    c.insertText(QStringLiteral("žk"), red);
    c.insertText(QStringLiteral("ý č"), plainFormat());
    c.insertBlock();
    c.insertText(QStringLiteral("áá"), bold);
    // The selection must not limit the mapping. All six letters of the document that are in the
    // table, Ť, ž, ý, č and two á, are changed, including those outside this range.
    e.selectRange(1, 2);
    QCOMPARE(e.mapCharacters(stripAccent), 6);
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("Tazky c\naa"));
    e.selectRange(0, 1);
    QCOMPARE(e.selStyle(), TextStyles(TextStyle::Bold));
    e.selectRange(2, 1);
    QCOMPARE(e.selColor(), QColor(Qt::red));
    e.selectRange(4, 1);
    QCOMPARE(e.selStyle(), TextStyles());
    QVERIFY(!e.selColor().isValid());
    e.selectRange(8, 2);
    QCOMPARE(e.selStyle(), TextStyles(TextStyle::Bold));
    // The mapping ends the undo history; typing after it is undoable again.
    QVERIFY(!e.document()->isUndoAvailable());
    // The range 8 to 10 is still selected, so the x replaces "aa". One undo has to bring both
    // letters back, and the second finds no older step.
    QTest::keyClicks(&e, QStringLiteral("x"));
    e.undo();
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("Tazky c\naa"));
    e.undo();
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("Tazky c\naa"));
    // The count is of characters actually changed, so mapping text that is already mapped gives 0.
    QCOMPARE(e.mapCharacters(stripAccent), 0);

    // A font given to the whole text survives.
    fill(e, QStringLiteral("čáž"));
    e.selectRange(0, 3);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(20);
    e.applyFont(courier, QColor());
    e.mapCharacters(stripAccent);
    e.selectRange(0, 3);
    QCOMPARE(e.selFont().family(), QStringLiteral("Courier New"));
    QCOMPARE(e.selFont().pointSize(), 20);
}

void TestRichEdit::resetToPlainFormatting() {
    RichEdit e;
    fill(e, QStringLiteral("a\nb"));
    e.selectRange(0, 3);
    e.setSelStyle(TextStyle::Bold | TextStyle::StrikeOut);
    e.setSelColor(Qt::green);
    e.setParaBullet(true);
    e.setParaAlignment(ParaAlignment::Right);
    e.setParaFirstIndent(40);
    // Works on the whole document, paragraph settings included, and leaves the caret at the start
    // with nothing selected.
    e.resetToPlainFormatting();
    QCOMPARE(e.selStart(), 0);
    QCOMPARE(e.selLength(), 0);
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("a\nb"));
    // The removed formatting cannot come back through Undo.
    e.undo();
    QVERIFY(!e.document()->isUndoAvailable());
    for (int pos : {0, 2}) {
        e.selectRange(pos, 1);
        QCOMPARE(e.selStyle(), TextStyles());
        // The reset sets black explicitly, unlike the automatic colour, which would read as
        // invalid here.
        QCOMPARE(e.selColor(), QColor(Qt::black));
        QCOMPARE(e.selFont().family(), QStringLiteral("Arial"));
        QCOMPARE(e.selFont().pointSize(), 12);
        QVERIFY(!e.paraBullet());
        QCOMPARE(e.paraAlignment(), ParaAlignment::Left);
        QCOMPARE(e.paraFirstIndent(), 0);
        // The bullet had raised the offset to 10 pt, so the reset must clear the offset along with
        // the bullet.
        QCOMPARE(e.paraOffset(), 0);
    }
}

void TestRichEdit::reservedShortcuts() {
    RichEdit e;
    fill(e, QStringLiteral("abc"));
    e.setReservedShortcuts({QKeySequence(Qt::CTRL | Qt::Key_A)});
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    // A reserved key combination is not acted on by the editor, so Ctrl+A selects nothing. With
    // the empty list set below, the same key selects all three letters.
    QCOMPARE(e.selLength(), 0);
    e.setReservedShortcuts({});
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(e.selLength(), 3);
}

void TestRichEdit::loadIsOneChangeAndNotUndoable() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The escaped bytes are read through code page 1250, named in the header, where 8d is Ť and 9e
    // is ž. The last \par ends the second paragraph and must not add an empty third one.
    f.write("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 \\'8da\\'9ek\\'fd\\par {\\b "
            "k\\'f4\\'f2}\\par}");
    // Closing writes out what the file object still buffers; without it the editor could read an
    // incomplete file.
    f.close();
    RichEdit e;
    fill(e, QStringLiteral("old"));
    QSignalSpy spy(&e, &RichEdit::changed);
    QCOMPARE(e.loadFromFile(path), QString());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(e.document()->toPlainText(), QStringLiteral("Ťažký\nkôň"));
    QVERIFY(!e.document()->isUndoAvailable());
    // In plain text mode the same file is shown as its source, so the text starts with the RTF
    // header.
    e.setPlainTextMode(true);
    QCOMPARE(e.loadFromFile(path), QString());
    QVERIFY(e.document()->toPlainText().startsWith(QStringLiteral("{\\rtf1")));
    QCOMPARE(spy.count(), 2);
    const QString missing = dir.filePath(QStringLiteral("nothing.rtf"));
    // A failed load returns the message with the path and leaves an empty document, so the text
    // shown before is gone.
    QCOMPARE(e.loadFromFile(missing), QStringLiteral("Cannot open file %1").arg(missing));
    QVERIFY(e.document()->isEmpty());
}

void TestRichEdit::saveAndLoadRoundTrip() {
    QTemporaryDir dir;
    RichEdit e;
    // Mixes Slovak letters with a Greek one, which no single Central European code page holds, so
    // the written file has to keep letters from beyond such a page.
    fill(e, QStringLiteral("Ťažký kôň\npríklad α"));
    e.selectRange(0, 5);
    e.setSelStyle(TextStyle::Bold);
    e.setParaBullet(true);
    const QString rtf = dir.filePath(QStringLiteral("x.rtf"));
    QCOMPARE(e.saveToFile(rtf), QString());
    RichEdit back;
    QCOMPARE(back.loadFromFile(rtf), QString());
    QCOMPARE(back.document()->toPlainText(), e.document()->toPlainText());
    back.setCaret(1);
    QVERIFY(back.paraBullet());
    // The paragraph had no offset when its bullet was set, so it got 10 pt, and that value must
    // come back from the file.
    QCOMPARE(back.paraOffset(), 10);
    QCOMPARE(back.selStyle(), TextStyles(TextStyle::Bold));
}

void TestRichEdit::displayLinesAfterLoadIntoShownEditor() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Enough paragraphs that much of the text lies far below what the window shows when the
    // positions are asked for.
    for (int i = 0; i < 3000; ++i)
        f.write(QStringLiteral("odsek %1 ").arg(i).repeated(i % 9 + 1).toUtf8() + "\r\n");
    f.close();
    RichEdit e;
    e.resize(300, 200);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.setPlainTextMode(true);
    QCOMPARE(e.loadFromFile(path), QString());
    QCOMPARE(e.lineFromChar(0), 0);
    // The editor's answer first: it lays out what it needs (Qt lays out lazily after a load),
    // and only then can the naive walk count the same lines.
    const int mid = e.textLength() / 2;
    const int midLine = e.lineFromChar(mid);
    QCOMPARE(midLine, naiveLine(e.document(), mid));
    // The middle position must lie between the start of its own line and the start of the next,
    // which checks lineIndex against lineFromChar without using the naive walk.
    QVERIFY(e.lineIndex(midLine) <= mid);
    QVERIFY(e.lineIndex(midLine + 1) > mid);
    const int endLine = e.lineFromChar(e.textLength());
    QCOMPARE(endLine, naiveLine(e.document(), e.textLength()));
}

void TestRichEdit::defaultStyleForTypedText() {
    RichEdit e;
    e.clearContent();
    e.setDefaultStyle(TextStyle::Bold | TextStyle::Italic);
    // The style shows at the caret before anything is typed, and the typed letters then take it.
    QCOMPARE(e.selStyle(), TextStyles(TextStyle::Bold | TextStyle::Italic));
    QTest::keyClicks(&e, QStringLiteral("ab"));
    e.selectRange(0, 2);
    QCOMPARE(e.selStyle(), TextStyles(TextStyle::Bold | TextStyle::Italic));
    // The document's default font stays plain: text loaded later is not made bold.
    QVERIFY(!e.document()->defaultFont().bold());
}

namespace {

enum ZoomGesture { WheelNotches, Key };

// The angle is in eighths of a degree, so 120 is one notch of an ordinary wheel, and positive
// turns up. The event goes to the viewport, which receives wheel events in a scroll area, and
// sendEvent returns only after it was handled, so the zoom can be read right away.
void ctrlWheel(RichEdit& e, int angle) {
    const QPointF pos(20, 20);
    QWheelEvent ev(pos, e.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(e.viewport(), &ev);
}

} // namespace

void TestRichEdit::viewZoomLeavesDocumentAlone_data() {
    QTest::addColumn<QList<int>>("wheel");       // Ctrl+wheel angles, in order
    QTest::addColumn<int>("key");                // or a key with Ctrl (0: none)
    QTest::addColumn<int>("modifiers");          // extra modifiers of the key
    QTest::addColumn<int>("percent");
    QTest::newRow("wheel up one notch") << QList<int>{120} << 0 << 0 << 110;
    // The steps are not equal: one notch gives 110 and the second 125, not 120 or 121. Seven
    // notches reach 300.
    QTest::newRow("wheel up two notches") << QList<int>{120, 120} << 0 << 0 << 125;
    QTest::newRow("wheel up to 300 %, lines wrap anew") << QList<int>(7, 120) << 0 << 0 << 300;
    // Parts of a notch are added up: 60 + 60 makes the 120 that moves one step, while 60 alone
    // leaves the zoom at 100.
    QTest::newRow("fine wheel, two halves make a notch") << QList<int>{60, 60} << 0 << 0 << 110;
    QTest::newRow("fine wheel, half a notch does nothing") << QList<int>{60} << 0 << 0 << 100;
    QTest::newRow("wheel down") << QList<int>{-120} << 0 << 0 << 90;
    QTest::newRow("Ctrl+plus") << QList<int>{} << int(Qt::Key_Plus) << 0 << 110;
    QTest::newRow("Ctrl+Shift+= (plus on US keys)") << QList<int>{} << int(Qt::Key_Plus) << int(Qt::ShiftModifier)
                                                     << 110;
    QTest::newRow("Ctrl+=") << QList<int>{} << int(Qt::Key_Equal) << 0 << 110;
    QTest::newRow("Ctrl+plus on the keypad") << QList<int>{} << int(Qt::Key_Plus) << int(Qt::KeypadModifier)
                                              << 110;
    QTest::newRow("Ctrl+minus") << QList<int>{} << int(Qt::Key_Minus) << 0 << 90;
    QTest::newRow("Ctrl+minus on the keypad") << QList<int>{} << int(Qt::Key_Minus) << int(Qt::KeypadModifier)
                                               << 90;
}

// Zooming changes how big the text shows: the layout grows or shrinks, while the text, its
// point sizes, the undo history and the file written stay exactly as they were.
void TestRichEdit::viewZoomLeavesDocumentAlone() {
    QFETCH(QList<int>, wheel);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, percent);

    QTemporaryDir dir;
    RichEdit e;
    e.resize(300, 200);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    fill(e, QStringLiteral("Prvý riadok s dosť dlhým textom, ktorý sa zalomí\nDruhý riadok"));
    e.lineFromChar(e.textLength()); // the line count as shown before zooming
    QVERIFY(e.saveToFile(dir.filePath(QStringLiteral("before.rtf"))).isEmpty());
    const int heightBefore = e.cursorRect().height();
    // This cursor is used again after zooming and after the reset. Zooming changes no text, so its
    // position stays valid, and only its rectangle may move.
    QTextCursor end(e.document());
    end.movePosition(QTextCursor::End);
    const QRect endBefore = e.cursorRect(end);
    // Created after the text was filled in, so it counts only what zooming causes. A change
    // reported here would make an untouched document look edited.
    QSignalSpy changes(&e, &RichEdit::changed);
    const int undoSteps = e.document()->availableUndoSteps();

    for (const int angle : wheel)
        ctrlWheel(e, angle);
    // A key of 0 means the row zooms by wheel. The extra modifiers are joined with Ctrl so that
    // keypad and Shift variants go through the same path.
    if (key)
        QTest::keyClick(&e, Qt::Key(key), Qt::ControlModifier | Qt::KeyboardModifiers(modifiers));
    QCOMPARE(e.viewZoom()->percent(), percent);

    // The caret is as high as its text line, so its height shows whether the text is displayed
    // larger or smaller.
    const int heightZoomed = e.cursorRect().height();
    if (percent > 100)
        QVERIFY2(heightZoomed > heightBefore, qPrintable(QStringLiteral("%1 -> %2").arg(heightBefore).arg(heightZoomed)));
    else if (percent < 100)
        QVERIFY2(heightZoomed < heightBefore, qPrintable(QStringLiteral("%1 -> %2").arg(heightBefore).arg(heightZoomed)));
    else
        QCOMPARE(heightZoomed, heightBefore);
    QCOMPARE(changes.count(), 0);
    // The status bar's line numbers count the lines as now wrapped.
    QCOMPARE(e.lineFromChar(end.position()), naiveLine(e.document(), end.position()));
    QCOMPARE(e.document()->availableUndoSteps(), undoSteps);
    QTextCursor c(e.document());
    c.setPosition(3);
    // Read from the document's own format, not from the view: it must still say 12 pt at every
    // zoom.
    QCOMPARE(c.charFormat().fontPointSize(), 12.0);
    QVERIFY(e.saveToFile(dir.filePath(QStringLiteral("zoomed.rtf"))).isEmpty());
    QFile before(dir.filePath(QStringLiteral("before.rtf"))), zoomed(dir.filePath(QStringLiteral("zoomed.rtf")));
    QVERIFY(before.open(QIODevice::ReadOnly) && zoomed.open(QIODevice::ReadOnly));
    // The two files are compared byte for byte, so a zoomed size that slipped into the saved
    // formatting would show.
    QCOMPARE(zoomed.readAll(), before.readAll());

    // Ctrl+0 brings the view back exactly.
    QTest::keyClick(&e, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(e.viewZoom()->percent(), 100);
    QCOMPARE(e.cursorRect().height(), heightBefore);
    // The rectangle at the end of the text returns exactly, which means that the wrapping and the
    // size of every line before it came back too and no rounding was left behind.
    QCOMPARE(e.cursorRect(end), endBefore);
    QCOMPARE(e.lineFromChar(end.position()), naiveLine(e.document(), end.position()));
    QCOMPARE(changes.count(), 0);
}

void TestRichEdit::viewZoomStaysWithinLimits() {
    RichEdit e;
    fill(e, QStringLiteral("text"));
    // More presses than there are steps up to the limit; those beyond it must leave the percentage
    // where it is.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&e, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(e.viewZoom()->percent(), ViewZoom::MaxPercent);
    // Runs from the largest zoom down to the smallest, so the whole range is crossed and the lower
    // limit holds as well.
    for (int i = 0; i < 30; ++i)
        ctrlWheel(e, -120);
    QCOMPARE(e.viewZoom()->percent(), ViewZoom::MinPercent);
    // Without Ctrl the wheel scrolls and the minus key types.
    QTest::keyClick(&e, Qt::Key_Minus);
    QCOMPARE(e.viewZoom()->percent(), ViewZoom::MinPercent);
    // The caret is still at 0 from fill(), so the typed minus lands in front of the text.
    QCOMPARE(e.toPlainText(), QStringLiteral("-text"));
}

// Supplies main() with the application object that widgets need and runs the slots of the class.
// The .moc include after it is required because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
QTEST_MAIN(TestRichEdit)
#include "tst_richedit.moc"
