// What a file holds beyond what the editor interprets survives a save: breaks, hidden text,
// shading, borders, styles, underline kinds, languages, character effects and document
// settings are read where they belong and written back there; saving a saved file again
// gives the same bytes.
#include "brimlox/paraformat.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"
#include "brimlox/textdocument.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>

using namespace brimlox;

namespace {

// An empty result means the read failed, since read() returns an error text that is empty on
// success. The document is new on each call, so nothing carries over from one pass to the next
// when a test chains two calls.
QByteArray roundTrip(const QByteArray& rtf) {
    TextDocument doc;
    if (!RtfReader::read(rtf, &doc).isEmpty())
        return {};
    return RtfWriter::write(&doc);
}

// The character format at the first occurrence of text.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& text) {
    // The text has to lie within one fragment, that is, one run of equal formatting. "to here" is
    // found inside "to here and on", but a phrase that crosses a change of format is not.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    // A text that is not found gives a default format, which holds no properties.
    return {};
}

// Unlike formatOf(), this looks at the text of the whole paragraph, so formatting changes inside
// it do not matter. The walk also passes through the paragraphs of table cells, which are blocks
// of the same document.
QTextBlock blockOf(const QTextDocument& doc, const QString& text) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(text))
            return b;
    // An invalid block, whose block format is a default one.
    return {};
}

} // namespace

// Tests with a partner named with _data run once for each row that partner adds. The others build
// their input in place. Each test has its own TextDocument, so their order does not matter.
class TestRtfKeep : public QObject {
    Q_OBJECT
private slots:
    void writtenBack_data();
    void writtenBack();
    void breaks();
    void bookmarks();
    void hiddenText();
    void shading();
    void toggledOffWordsAreGone();
    void languages();
    void replacedFormatDropsKeptWords();
    void corpusFixedPoint_data();
    void corpusFixedPoint();
};

void TestRtfKeep::writtenBack_data() {
    QTest::addColumn<QByteArray>("rtf");
    // Because the search moves forward, a row can list the same bytes twice to demand two separate
    // occurrences, as the closing braces of nested fields and the repeated \\row do.
    QTest::addColumn<QByteArrayList>("written"); // each in the output, in this order

    // The entry before the first semicolon is empty and takes index 0, the automatic colour. Red
    // is therefore index 1 and blue index 2, the numbers that \\cbpat1 and \\cfpat2 refer to.
    const QByteArray colours = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    // The space that ends "\\page " belongs to the check: without it the longer word \\pagebb
    // would match as well.
    QTest::newRow("page break") << QByteArray("{\\rtf1 one\\par \\page two\\par}")
                                << QByteArrayList{"one", "\\page ", "two"};
    // A break in the middle of a paragraph splits it, so a \\par that the input does not have is
    // expected between "one" and the break.
    QTest::newRow("page break inside a paragraph")
        << QByteArray("{\\rtf1 one\\page two\\par}") << QByteArrayList{"one", "\\par", "\\page ", "two"};
    // breaks() shows that \\page and \\pagebb give a block the same page break policy, yet each
    // has to come back in its own spelling. The policy alone is therefore not enough for the
    // writer to choose the word.
    QTest::newRow("page break property")
        << QByteArray("{\\rtf1 one\\par\\pard\\pagebb two\\par}") << QByteArrayList{"one", "\\pagebb", "two"};
    QTest::newRow("column break") << QByteArray("{\\rtf1 one\\column two\\par}")
                                  << QByteArrayList{"one", "\\column ", "two"};
    // The trailing space ends the control word, so a longer word that begins with \\v cannot stand
    // in for it.
    QTest::newRow("hidden") << QByteArray("{\\rtf1 shown {\\v secret} shown\\par}")
                            << QByteArrayList{"\\v ", "secret"};
    // The three words are one search string, so they must come back side by side and in the order
    // of the input, with both colour indexes unchanged.
    QTest::newRow("paragraph shading")
        << QByteArray("{\\rtf1" + colours + "\\pard\\cbpat1\\shading2000\\cfpat2 shaded\\par}")
        << QByteArrayList{"\\cbpat1\\shading2000\\cfpat2", "shaded"};
    // A line style, width or spacing word applies to the side named before it. The order is
    // therefore part of the meaning: moving \\brdrw15 ahead of \\brdrb would change the top border
    // instead.
    QTest::newRow("paragraph borders")
        << QByteArray("{\\rtf1 \\pard\\brdrt\\brdrs\\brdrw10\\brsp20\\brdrb\\brdrdb\\brdrw15 boxed\\par}")
        << QByteArrayList{"\\brdrt\\brdrs\\brdrw10\\brsp20\\brdrb\\brdrdb\\brdrw15", "boxed"};
    QTest::newRow("character border") << QByteArray("{\\rtf1 {\\chbrdr\\brdrs\\brdrw10 framed} plain\\par}")
                                      << QByteArrayList{"\\chbrdr\\brdrs\\brdrw10", "framed"};
    // The long middle string joins the style number to the paragraph's own words. The style's
    // entry in the stylesheet cannot satisfy it, because there \\s1 is followed by the style's
    // name.
    QTest::newRow("paragraph style") << QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 heading "
                                                   "1;}}\\pard\\s1\\keepn\\outlinelevel0 Title\\par}")
                                     << QByteArrayList{"{\\stylesheet", "\\s1\\keepn\\outlinelevel0",
                                                       "Title"};
    QTest::newRow("underline kinds") << QByteArray("{\\rtf1 {\\uldb double} {\\ulwave wave} {\\ul one}\\par}")
                                     << QByteArrayList{"\\uldb", "double", "\\ulwave",
                                                       "wave",   "\\ul ",  "one"};
    QTest::newRow("character effects")
        << QByteArray("{\\rtf1 {\\caps\\expndtw20\\kerning1 Caps} {\\scaps\\outl small}\\par}")
        << QByteArrayList{"\\caps\\expndtw20\\kerning1", "Caps", "\\scaps\\outl", "small"};
    // The settings must come before the text and stay together, in the order in which they were
    // read.
    QTest::newRow("document settings") << QByteArray("{\\rtf1\\ansi\\widowctrl\\ftnbj\\dntblnsbdb text\\par}")
                                       << QByteArrayList{"\\widowctrl\\ftnbj\\dntblnsbdb", "text"};
    // This bookmark covers no text. Its start and end must stay next to each other and keep their
    // place between "Go " and "there".
    QTest::newRow("bookmark") << QByteArray("{\\rtf1 Go {\\*\\bkmkstart here}{\\*\\bkmkend here}there\\par}")
                              << QByteArrayList{"Go ", "{\\*\\bkmkstart here}{\\*\\bkmkend here}", "there"};
    // A bookmark of some text keeps its end (cross-references show that text); two ranges
    // that start together end where their text does, before the paragraph's end.
    QTest::newRow("bookmark of a range")
        << QByteArray("{\\rtf1 Go {\\*\\bkmkstart A}to {\\b here}{\\*\\bkmkend A} and on\\par"
                      "{\\*\\bkmkstart T1}{\\*\\bkmkstart T2}Heading{\\*\\bkmkend T1}\n{\\*\\bkmkend "
                      "T2}\\par next\\par}")
        << QByteArrayList{"Go ",
                          "{\\*\\bkmkstart A}",
                          "to ",
                          "here{\\*\\bkmkend A}",
                          " and on",
                          "{\\*\\bkmkstart T1}{\\*\\bkmkstart T2}",
                          "Heading{\\*\\bkmkend T1}{\\*\\bkmkend T2}\\par",
                          "next"};
    // The marked word, the author groups, \\chatn and the annotation form one search string, so
    // the stretch has to return byte for byte. The full stop after it shows that ordinary text
    // goes on behind the comment.
    QTest::newRow("comment") << QByteArray("{\\rtf1 See {\\*\\atrfstart 1}this{\\*\\atrfend 1}{\\*\\atnid MM}"
                                           "{\\*\\atnauthor Mia}\\chatn {\\*\\annotation{\\*\\atnref 1}"
                                           "\\pard Check it.}.\\par}")
                             << QByteArrayList{"See ",
                                               "{\\*\\atrfstart 1}this{\\*\\atrfend 1}{\\*\\atnid MM}"
                                               "{\\*\\atnauthor Mia}\\chatn {\\*\\annotation{\\*\\atnref 1}"
                                               "\\pard Check it.}",
                                               "."};
    // The entry has a group inside it, so keeping it whole means matching braces up to the outer
    // one and not stopping at the first closing brace.
    QTest::newRow("table of contents entry") << QByteArray("{\\rtf1 Body{\\tc {\\v entry}} text\\par}")
                                             << QByteArrayList{"Body", "{\\tc {\\v entry}}", " text"};
    // The page number has to stay a control word and must not turn into fixed digits or vanish.
    QTest::newRow("page number") << QByteArray("{\\rtf1 Page \\chpgn\\par}")
                                 << QByteArrayList{"Page ", "\\chpgn "};
    // The outer field spans two paragraphs, with a link in each. Each "}}" closes a result and its
    // field: the pairs after One and Two end the links, and the last pair, which must come later
    // still, ends the table of contents.
    QTest::newRow("links inside a field's result")
        << QByteArray(
               "{\\rtf1 {\\field{\\*\\fldinst TOC \\\\o}{\\fldrslt {\\field{\\*\\fldinst HYPERLINK \\\\l "
               "\"a\"}"
               "{\\fldrslt One}}\\par {\\field{\\*\\fldinst HYPERLINK \\\\l \"b\"}{\\fldrslt Two}}}}\\par}")
        << QByteArrayList{"{\\field{\\*\\fldinst TOC \\\\o}{\\fldrslt ",
                          "{\\field{\\*\\fldinst HYPERLINK \\\\l \"a\"}{\\fldrslt ",
                          "One}}",
                          "\\par",
                          "{\\field{\\*\\fldinst HYPERLINK \\\\l \"b\"}{\\fldrslt ",
                          "Two}}",
                          "}}"};
    // The four braces after 42 close, in turn, the inner result, the inner field, the link's
    // result and the link. Fewer in a row would mean that something was written between the two
    // ends.
    QTest::newRow("field inside a link")
        << QByteArray(
               "{\\rtf1 Before {\\field{\\*\\fldinst HYPERLINK \"#t\"}{\\fldrslt {\\field{\\*\\fldinst "
               "PAGEREF t}{\\fldrslt 42}}}} after.\\par}")
        << QByteArrayList{"Before ", "{\\field{\\*\\fldinst HYPERLINK \"#t\"}{\\fldrslt ",
                          "{\\field{\\*\\fldinst PAGEREF t}{\\fldrslt ", "42}}}}", " after."};
    // Here the outer result has text of its own before each inner field. "One\\tab " and "Two\\tab
    // " must stay outside the PAGEREF fields but inside the table of contents.
    QTest::newRow("page numbers inside a table of contents")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst TOC \\\\o}{\\fldrslt One\\tab {\\field{\\*\\fldinst "
                      "PAGEREF a}{\\fldrslt 1}}\\par Two\\tab {\\field{\\*\\fldinst PAGEREF b}{\\fldrslt "
                      "2}}}}\\par}")
        << QByteArrayList{"{\\field{\\*\\fldinst TOC \\\\o}{\\fldrslt ",
                          "One\\tab ",
                          "{\\field{\\*\\fldinst PAGEREF a}{\\fldrslt ",
                          "1}}",
                          "\\par",
                          "Two\\tab ",
                          "{\\field{\\*\\fldinst PAGEREF b}{\\fldrslt ",
                          "2}}",
                          "}}"};
    // In code page 1250, \\'e1 is the letter á. The address must be written with the same escape,
    // so it has to be decoded and encoded by the same code page.
    QTest::newRow("link address beyond ASCII")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1250 {\\field{\\*\\fldinst HYPERLINK "
                      "\"mailto:a@b.sk?subject=Pozn\\'e1mka\"}"
                      "{\\fldrslt mail}}\\par}")
        << QByteArrayList{"HYPERLINK \"mailto:a@b.sk?subject=Pozn\\'e1mka\"", "mail"};
    // The rows have 2, 3 and 3 cells, and even the two rows of three have different edges. The
    // line end after the last \\cellx makes sure that no further edge follows, such as one
    // borrowed from a neighbouring row.
    QTest::newRow("rows of different layouts")
        << QByteArray("{\\rtf1\\trowd\\cellx3000\\cellx9000\\pard\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\cellx2000\\cellx5000\\cellx9000\\pard\\intbl c\\cell d\\cell e\\cell\\row"
                      "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl f\\cell g\\cell "
                      "h\\cell\\row\\pard z\\par}")
        << QByteArrayList{"\\cellx3000\\cellx9000\r\n",
                          "a",
                          "b",
                          "\\row",
                          "\\cellx2000\\cellx5000\\cellx9000\r\n",
                          "c",
                          "d",
                          "e",
                          "\\row",
                          "\\cellx3000\\cellx6000\\cellx9000\r\n",
                          "f",
                          "g",
                          "h",
                          "\\row"};
    // The object contains a text box with its own \\par. Matching the whole group as one string
    // shows that this text stays in the object and is not moved into the paragraph around it.
    QTest::newRow("drawing object")
        << QByteArray(
               "{\\rtf1 before{\\do\\dobxpage\\dptxbx{\\dptxbxtext\\plain boxed\\par}\\dpx720\\dpxsize1000"
               "\\dpysize500}after\\par}")
        << QByteArrayList{"before",
                          "{\\do\\dobxpage\\dptxbx{\\dptxbxtext\\plain boxed\\par}\\dpx720\\dpxsize1000"
                          "\\dpysize500}",
                          "after"};
    // An empty cell keeps the document's font, not Qt's default.
    QTest::newRow("empty cell's font")
        << QByteArray(
               "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs28\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell"
               "\\pard\\intbl\\cell\\row\\pard z\\par}")
        << QByteArrayList{"\\fs28 A\\cell", "\\fs28 \\cell", "\\row"};
    // Qt gives an empty cell the paragraph of the covered cell that follows it in the text.
    QTest::newRow("empty cell before a cell merged downwards")
        << QByteArray(
               "{\\rtf1\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl A\\cell\\pard\\intbl\\qc\\cell"
               "\\row\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl\\cell\\pard\\intbl E\\cell\\row"
               "\\pard z\\par}")
        << QByteArrayList{"A\\cell", "\\pard\\intbl\\qc", "\\cell", "E\\cell"};
    // A shape is written in a group of its own, so readers that end the paragraph's frame with
    // the shape's group keep the frame.
    QTest::newRow("shape in a framed paragraph")
        << QByteArray("{\\rtf1\\pard\\pvpg\\phpg\\posx900\\posy2700\\absw10080 {\\shp{\\*\\shpinst\\shpleft0"
                      "\\shpright100}}Title\\par}")
        << QByteArrayList{"\\posx900\\posy2700\\absw10080", "{{\\shp{\\*\\shpinst\\shpleft0\\shpright100}}}",
                          "Title"};
    // \\strike is also the beginning of \\striked1. The check still tells them apart, because by
    // then the search has moved past "two lines" and with it the first word.
    QTest::newRow("double strike-out") << QByteArray("{\\rtf1 {\\striked1 two lines} {\\strike one}\\par}")
                                       << QByteArrayList{"\\striked1", "two lines", "\\strike", "one"};
    // Each level keeps its own label and the font it is drawn in; a second list whose first
    // level shows another bullet is a list of its own.
    QTest::newRow("bullet levels")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1\\fcharset2 Symbol;}{\\f2 Courier New;}}"
                      "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1}"
                      "{\\listlevel\\levelnfc23{\\leveltext\\'01o;}\\f2}\\listid1}"
                      "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u10146 ?;}}\\listid2}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
                      "\\pard\\ls1\\ilvl0 top\\par\\pard\\ls1\\ilvl1 inner\\par\\pard\\ls2 arrow\\par}")
        << QByteArrayList{"{\\f1\\fnil\\fcharset238 Courier New;}{\\f2\\fnil\\fcharset2 Symbol;}",
                          "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f2",
                          "{\\leveltext\\'01o;}{\\levelnumbers;}\\f1",
                          "{\\leveltext\\'01\\u10146 ?;}",
                          "\\ilvl0",
                          "top",
                          "\\ilvl1",
                          "inner",
                          "{\\listtext \\u10146 ?\\tab}\\ls2",
                          "arrow"};
    // A level's text starts with its length, and a code such as \\'00 stands for the number of
    // that level. In the second label the four characters are level 0, a full stop, level 1 and a
    // bracket, so \\levelnumbers gives positions 1 and 3. With decimal and lower-case letter
    // numbering it reads like "1.a)". The alignment, follow and start words before it are not in
    // the input and are written with their defaults.
    QTest::newRow("labels of several levels")
        << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
                      "{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc4{\\leveltext\\'04\\'00.\\'01);}"
                      "{\\levelnumbers\\'01\\'03;}}\\listid1}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                      "\\pard\\ls1 one\\par\\pard\\ls1\\ilvl1 inner\\par}")
        << QByteArrayList{"{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}",
                          "\\levelnfc4\\levelnfcn4\\leveljc0\\levelfollow0\\levelstartat1"
                          "{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}",
                          "one", "inner"};
    // The two words are separate strings, so other section words may stand between them, but both
    // must come before the text.
    QTest::newRow("section settings") << QByteArray("{\\rtf1\\sectd\\linex0\\endnhere text\\par}")
                                      << QByteArrayList{"\\linex0", "\\endnhere", "text"};
}

void TestRtfKeep::writtenBack() {
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArrayList, written);
    const QByteArray once = roundTrip(rtf);
    // Search position just behind the last match. In the "page break" row, finding "one" at
    // position p moves it to p + 3, and "\\page " must start there or later.
    qsizetype from = 0;
    for (const QByteArray& w : written) {
        const qsizetype at = once.indexOf(w, from);
        // A failed read also ends up here: roundTrip() then gives an empty array, and the first
        // string is reported missing with nothing shown after "in".
        QVERIFY2(at >= 0,
                 (w + " missing after position " + QByteArray::number(from) + " in " + once).constData());
        from = at + w.size();
    }
    // Saving the saved file again changes nothing.
    QCOMPARE(roundTrip(once), once);
}

void TestRtfKeep::bookmarks() {
    // A bookmark marks the text that follows it; only that run carries its name.
    TextDocument doc;
    QVERIFY(RtfReader::read("{\\rtf1 {Go {\\*\\bkmkstart a}{\\*\\bkmkend a}to here and on}\\par}", &doc)
                .isEmpty());
    // The bookmark groups and the braces add no characters, so the words on either side join with
    // the single space that was typed.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Go to here and on"));
    // The name is a property of the character format, so the run that starts at the bookmark has
    // to be a fragment apart from "Go ".
    QCOMPARE(formatOf(doc, QStringLiteral("to here")).anchorNames(), QStringList{QStringLiteral("a")});
    QVERIFY(formatOf(doc, QStringLiteral("Go")).anchorNames().isEmpty());
}

void TestRtfKeep::breaks() {
    TextDocument doc;
    // The two breaks are set in different ways, with an unbroken paragraph after the first to show
    // that a break does not pass on to the next paragraph.
    QVERIFY(RtfReader::read("{\\rtf1 one\\par \\page two\\par three\\par\\pard\\pagebb four\\par}", &doc)
                .isEmpty());
    // Four \\par words give four blocks: neither the \\page at the start of a paragraph nor the
    // last \\par leaves an empty one behind.
    QCOMPARE(doc.blockCount(), 4);
    const auto policy = [&](const QString& t) { return blockOf(doc, t).blockFormat().pageBreakPolicy(); };
    QCOMPARE(policy(QStringLiteral("one")), QTextFormat::PageBreak_Auto);
    QCOMPARE(policy(QStringLiteral("two")), QTextFormat::PageBreak_AlwaysBefore);
    QCOMPARE(policy(QStringLiteral("three")), QTextFormat::PageBreak_Auto);
    QCOMPARE(policy(QStringLiteral("four")), QTextFormat::PageBreak_AlwaysBefore);

    // A break inside a table cell ends its paragraph, nothing more.
    QVERIFY(RtfReader::read("{\\rtf1\\trowd\\cellx2000\\intbl a\\page b\\cell\\row\\pard after\\par}", &doc)
                .isEmpty());
    // Neither "after" nor "b" occurs in the first input, so these lookups can match only what the
    // second read produced.
    QCOMPARE(blockOf(doc, QStringLiteral("after")).blockFormat().pageBreakPolicy(),
             QTextFormat::PageBreak_Auto);
    QCOMPARE(blockOf(doc, QStringLiteral("b")).blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
}

void TestRtfKeep::hiddenText() {
    TextDocument doc;
    // "back" stands in a group that says \\v0, so a word with the parameter 0 must count as
    // switched off and not merely as present.
    QVERIFY(RtfReader::read("{\\rtf1 shown {\\v secret}{\\v0 back}\\par}", &doc).isEmpty());
    QVERIFY(formatOf(doc, QStringLiteral("secret")).boolProperty(paraformat::CharHidden));
    QVERIFY(!formatOf(doc, QStringLiteral("shown")).boolProperty(paraformat::CharHidden));
    QVERIFY(!formatOf(doc, QStringLiteral("back")).boolProperty(paraformat::CharHidden));
    // Hidden text stays in the document's text and is marked by its format alone. Code that takes
    // the plain text gets the hidden words too.
    QCOMPARE(doc.toPlainText(), QStringLiteral("shown secretback"));
}

void TestRtfKeep::shading() {
    TextDocument doc;
    QVERIFY(RtfReader::read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\pard\\cbpat1 red\\par"
                            "\\pard\\shading5000 grey\\par\\pard plain\\par}",
                            &doc)
                .isEmpty());
    QCOMPARE(blockOf(doc, QStringLiteral("red")).blockFormat().background().color(), QColor(255, 0, 0));
    // \\shading counts in hundredths of a percent, so 5000 is half. With no colours named it mixes
    // black into white: 255 × 0.5 = 127.5, rounded to 128.
    QCOMPARE(blockOf(doc, QStringLiteral("grey")).blockFormat().background().color().red(), 128);
    // \\pard ends the shading of the paragraph before. No brush at all is expected here, which is
    // not the same as a white background.
    QCOMPARE(blockOf(doc, QStringLiteral("plain")).blockFormat().background().style(), Qt::NoBrush);
}

void TestRtfKeep::toggledOffWordsAreGone() {
    // The inner group inherits \\caps and then turns it off. The checks run on the saved bytes
    // read again, so the writer and the reader both have to get it right.
    const QByteArray out = roundTrip("{\\rtf1 {\\caps one {\\caps0 two}}\\par}");
    TextDocument doc;
    QVERIFY(RtfReader::read(out, &doc).isEmpty());
    QCOMPARE(formatOf(doc, QStringLiteral("one")).property(paraformat::CharKeptWords).toByteArray(),
             QByteArray("\\caps"));
    // The property must be absent altogether. A kept "\\caps0" or an empty value would fail here.
    QVERIFY(!formatOf(doc, QStringLiteral("two")).hasProperty(paraformat::CharKeptWords));
}

void TestRtfKeep::languages() {
    TextDocument doc;
    QVERIFY(RtfReader::read("{\\rtf1 {\\lang1051 slovo} {\\lang1033 word} {\\noproof Brimlox}\\par}", &doc)
                .isEmpty());
    // 1051 is the language number of Slovak and 1033 that of American English. The number is
    // stored as it stands in the file.
    QCOMPARE(formatOf(doc, QStringLiteral("slovo")).intProperty(paraformat::CharLanguage), 1051);
    QCOMPARE(formatOf(doc, QStringLiteral("word")).intProperty(paraformat::CharLanguage), 1033);
    QVERIFY(formatOf(doc, QStringLiteral("Brimlox")).boolProperty(paraformat::CharNoProof));
    const QByteArray out = RtfWriter::write(&doc);
    QVERIFY2(out.contains("\\lang1051") && out.contains("\\lang1033") && out.contains("\\noproof"),
             out.constData());
}

void TestRtfKeep::replacedFormatDropsKeptWords() {
    // Words kept with a run or a paragraph go with their format: a format set anew (as
    // resetting the formatting does) leaves nothing behind to contradict it.
    TextDocument doc;
    QVERIFY(RtfReader::read("{\\rtf1\\pard\\keepn\\brdrb\\brdrs {\\caps\\v x}\\par}", &doc).isEmpty());
    QTextCursor c(&doc);
    c.select(QTextCursor::Document);
    // setCharFormat() and setBlockFormat() replace the whole format, custom properties included.
    // The merge functions would leave properties that the new format does not name, and the kept
    // words with them.
    c.setCharFormat(QTextCharFormat());
    c.setBlockFormat(QTextBlockFormat());
    const QByteArray out = RtfWriter::write(&doc);
    for (const char* word : {"caps", "v", "keepn", "brdrb"}) {
        // The pattern is a backslash, the word and no further small letter. "\\v" therefore does
        // not match a longer word such as \\viewkind, while "\\v0" does count as still there,
        // since a digit may follow.
        const QRegularExpression re(QStringLiteral("\\\\%1(?![a-z])").arg(QLatin1String(word)));
        QVERIFY2(!re.match(QString::fromLatin1(out)).hasMatch(),
                 (QByteArray(word) + " still in " + out).constData());
    }
}

void TestRtfKeep::corpusFixedPoint_data() {
    QTest::addColumn<QString>("path");
    const QString shared = qEnvironmentVariable("BRIMLOX_SHARED");
    const QDir corpus(shared + QStringLiteral("/corpus/rtf"));
    // With the variable unset the path would be "/corpus/rtf" at the root of the file system, so
    // the empty value is tested as well as the folder. A skip here skips the test itself.
    if (shared.isEmpty() || !corpus.exists())
        QSKIP("the shared RTF corpus is not beside the clone");
    QDirIterator it(corpus.path(), {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order, so sorting keeps the rows in the same order on every
    // machine.
    files.sort();
    for (const QString& f : std::as_const(files))
        QTest::newRow(qPrintable(corpus.relativeFilePath(f))) << f;
}

void TestRtfKeep::corpusFixedPoint() {
    // Opening and saving our own saved file gives the same bytes: nothing is added, dropped
    // or moved on the way (font and colour tables included).
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    if (!RtfReader::looksLikeRtf(original))
        QSKIP("not RTF");
    // The first save may differ from the original, which other programs wrote in their own way.
    // What must hold is that the second save equals the first.
    const QByteArray once = roundTrip(original);
    // Empty means that the file could not be read. It is caught here so that it is not taken for a
    // result to compare.
    QVERIFY(!once.isEmpty());
    const QByteArray twice = roundTrip(once);
    // With BRIMLOX_DUMP set to a folder, both saves are kept there for a closer look. This has to
    // come before QFAIL, which leaves the function. A file that cannot be opened is passed over,
    // so the real failure is still reported.
    if (twice != once && qEnvironmentVariableIsSet("BRIMLOX_DUMP")) {
        const QString base = qEnvironmentVariable("BRIMLOX_DUMP") + u'/' + QFileInfo(path).completeBaseName();
        QFile a(base + QStringLiteral(".1.rtf")), b(base + QStringLiteral(".2.rtf"));
        if (a.open(QIODevice::WriteOnly))
            a.write(once);
        if (b.open(QIODevice::WriteOnly))
            b.write(twice);
    }
    if (twice != once) {
        // Finds the first byte that differs. If one save is just the beginning of the other, the
        // loop stops at the length of the shorter one.
        qsizetype at = 0;
        while (at < once.size() && at < twice.size() && once[at] == twice[at])
            ++at;
        // Shows up to 80 bytes of each save, starting 40 before the difference: at byte 100 that
        // is 60 to 139, and at byte 10 the start is held at 0. Both excerpts go into one arg()
        // call, so a percent sign with a digit in the first is not taken for a place to fill.
        QFAIL(qPrintable(QStringLiteral("differs at byte %1: ...%2... vs ...%3...")
                             .arg(at)
                             .arg(QString::fromLatin1(once.mid(qMax<qsizetype>(0, at - 40), 80)),
                                  QString::fromLatin1(twice.mid(qMax<qsizetype>(0, at - 40), 80)))));
    }
}

// Supplies main() with an application object, which text documents need for their fonts. The moc
// file is included below because a class with Q_OBJECT is declared in this source file and not in
// a header.
QTEST_MAIN(TestRtfKeep)
#include "tst_rtfkeep.moc"
