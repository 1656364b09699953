// The RTF writer: header and tables, escapes and \u, character runs, paragraph properties.
#include "brimlox/paraformat.h"
#include "brimlox/rtfwriter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace brimlox;

// Builds small QTextDocuments in memory, passes each to RtfWriter::write and searches the returned
// bytes for literal RTF fragments. Slots ending in _data supply the rows for the slot of the same
// name, which Qt Test runs once per row; the names and types in QFETCH must match the columns
// added there. Nothing is shared between tests, as each makes its own document. The fragments fix
// the exact order of control words, so reordering the writer's output breaks rows even where a
// reader would see no difference.
class TestRtfWriter : public QObject {
    Q_OBJECT
private slots:
    void header();
    void escapes_data();
    void escapes();
    void onlySevenBitOutput();
    void characterRuns_data();
    void characterRuns();
    void colourTable();
    void paragraphs_data();
    void paragraphs();
    void bullets();
    void paragraphSeparators();
};

// Sets font and size explicitly so that the run prefix is known and doesn't depend on the
// document's default font. The header and escape tests both go through here.
static QByteArray writeText(const QString& text) {
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(12);
    QTextCursor(&doc).insertText(text, f);
    return RtfWriter::write(&doc);
}

void TestRtfWriter::header() {
    const QByteArray out = writeText(QStringLiteral("x"));
    QVERIFY2(out.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0"), out.constData());
    QVERIFY(out.contains("{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}"));
    QVERIFY(out.contains("{\\colortbl ;}"));
    QVERIFY(out.contains("\\uc1"));
    QVERIFY(out.trimmed().endsWith('}'));
    // Braces balance, ignoring escaped ones.
    int depth = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == '\\') {
            ++i;
            continue;
        }
        depth += out[i] == '{' ? 1 : out[i] == '}' ? -1 : 0;
        // Checked at every byte because a group closed too early and reopened later would still
        // end at zero.
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
}

void TestRtfWriter::escapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("rtf");
    // The leading space in this row and the next is the delimiter that ends the last control word
    // of the run prefix; it isn't part of the text.
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QByteArray(" a\\\\b");
    QTest::newRow("braces") << QStringLiteral("{x}") << QByteArray(" \\{x\\}");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("line break") << QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b")
                                << QByteArray("a\\line b");
    // Letters that cp1250 has are written as \'xx with their byte there: Ť is 8d, ž is 9e and ý is
    // fd, while a and k stay plain ASCII.
    QTest::newRow("cp1250 letters") << QStringLiteral("Ťažký") << QByteArray("\\'8da\\'9ek\\'fd");
    QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\\'80");
    QTest::newRow("nbsp") << QStringLiteral("a\u00a0b") << QByteArray("a\\'a0b");
    QTest::newRow("greek") << QStringLiteral("α") << QByteArray("\\u945?");
    QTest::newRow("above 0x7fff is negative") << QStringLiteral("가") << QByteArray("\\u-21504?");
    QTest::newRow("cjk") << QStringLiteral("中") << QByteArray("\\u20013?");
    QTest::newRow("surrogate pair") << QStringLiteral("😀") << QByteArray("\\u-10179?\\u-8704?");
    // As a character: readers drop control bytes, which old files use as padding.
    QTest::newRow("control char") << QStringLiteral("a\x01z") << QByteArray("a\\brimloxchar1 z");
    QTest::newRow("digits after \\u") << QStringLiteral("α1") << QByteArray("\\u945?1");
}

void TestRtfWriter::escapes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, rtf);
    const QByteArray out = writeText(text);
    QVERIFY2(out.contains(rtf), out.constData());
}

void TestRtfWriter::onlySevenBitOutput() {
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Ťažký Font")});
    QTextCursor(&doc).insertText(QStringLiteral("čšž αβγ 中文 😀 € \u00a0"), f);
    const QByteArray out = RtfWriter::write(&doc);
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass the comparison.
    for (const char c : out)
        QVERIFY2(uchar(c) < 0x80, out.constData());
    // Font names are escaped like text.
    QVERIFY(out.contains("\\fcharset238 \\'8da\\'9ek\\'fd Font;}"));
}

void TestRtfWriter::characterRuns_data() {
    // "what" is a case number that characterRuns() turns into a format; the numbers here and the
    // conditions there must change together.
    QTest::addColumn<int>("what");
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("bold") << 0 << QByteArray("\\plain\\f0\\fs24\\b x");
    QTest::newRow("italic") << 1 << QByteArray("\\plain\\f0\\fs24\\i x");
    QTest::newRow("underline") << 2 << QByteArray("\\plain\\f0\\fs24\\ul x");
    QTest::newRow("strike") << 3 << QByteArray("\\plain\\f0\\fs24\\strike x");
    // \fs counts half points, so 10.5 points gives 21.
    QTest::newRow("half point size") << 4 << QByteArray("\\plain\\f0\\fs21 x");
    QTest::newRow("all") << 5 << QByteArray("\\plain\\f0\\fs24\\b\\i\\ul\\strike x");
    // Raised and lowered runs are groups of their own, so no reader takes them as lasting.
    QTest::newRow("superscript") << 6 << QByteArray("{\\plain\\f0\\fs24\\super x}\\par");
    QTest::newRow("subscript") << 7 << QByteArray("{\\plain\\f0\\fs24\\sub x}\\par");
    // Text read as moved by an amount is written with it, unless it now goes the other way.
    QTest::newRow("raised by 3 points") << 8 << QByteArray("{\\plain\\f0\\fs24\\up6 x}\\par");
    QTest::newRow("lowered by 2 points") << 9 << QByteArray("{\\plain\\f0\\fs24\\dn4 x}\\par");
    QTest::newRow("amount of the other way") << 10 << QByteArray("{\\plain\\f0\\fs24\\super x}\\par");
}

void TestRtfWriter::characterRuns() {
    QFETCH(int, what);
    QFETCH(QByteArray, rtf);
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(what == 4 ? 10.5 : 12);
    f.setFontWeight(what == 0 || what == 5 ? QFont::Bold : QFont::Normal);
    f.setFontItalic(what == 1 || what == 5);
    f.setFontUnderline(what == 2 || what == 5);
    f.setFontStrikeOut(what == 3 || what == 5);
    if (what >= 6)
        f.setVerticalAlignment(what == 6 || what == 8 || what == 10 ? QTextCharFormat::AlignSuperScript
                                                                    : QTextCharFormat::AlignSubScript);
    if (what >= 8)
        f.setProperty(paraformat::CharRaise, what == 8 ? 6 : -4);
    QTextCursor(&doc).insertText(QStringLiteral("x"), f);
    const QByteArray out = RtfWriter::write(&doc);
    QVERIFY2(out.contains(rtf), out.constData());
}

void TestRtfWriter::colourTable() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(12);
    QTextCharFormat red = plain;
    red.setForeground(QColor(255, 0, 0));
    QTextCharFormat blue = plain;
    blue.setForeground(QColor(0, 0, 255));
    QTextCharFormat courier = plain;
    courier.setFontFamilies({QStringLiteral("Courier New")});
    c.insertText(QStringLiteral("a"), red);
    c.insertText(QStringLiteral("b"), plain);
    c.insertText(QStringLiteral("c"), blue);
    c.insertText(QStringLiteral("d"), red);
    c.insertText(QStringLiteral("e"), courier);
    const QByteArray out = RtfWriter::write(&doc);
    // Colours are listed once each, in order of first use, after the empty entry 0. Red is
    // therefore 1 and blue 2, and the later red "d" uses \cf1 again.
    QVERIFY2(out.contains("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"), out.constData());
    // The run "b" needs no colour word because \plain has already reset the red before it.
    QVERIFY(out.contains("\\cf1 a\\plain\\f0\\fs24 b\\plain\\f0\\fs24\\cf2 c\\plain\\f0\\fs24\\cf1 d"));
    QVERIFY(out.contains("{\\f1\\fnil\\fcharset238 Courier New;}"));
    QVERIFY(out.contains("\\plain\\f1\\fs24 e"));
}

void TestRtfWriter::paragraphs_data() {
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("right");
    QTest::addColumn<QByteArray>("rtf");
    // AlignAbsolute makes left and right mean the physical sides, whatever the text direction.
    const int left = int(Qt::AlignLeft | Qt::AlignAbsolute);
    QTest::newRow("left, no indents") << left << 0 << 0 << 0 << QByteArray("\\pard\\plain");
    QTest::newRow("centre") << int(Qt::AlignHCenter) << 0 << 0 << 0 << QByteArray("\\pard\\qc\\plain");
    QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignAbsolute) << 0 << 0 << 0
                           << QByteArray("\\pard\\qr\\plain");
    QTest::newRow("justify") << int(Qt::AlignJustify) << 0 << 0 << 0 << QByteArray("\\pard\\qj\\plain");
    // \li is first plus offset and \fi is minus offset, with zero values left out. For 400, 300
    // and 100 that gives \fi-300\li700\ri100; for -300 and 300 the sum is 0, so \li disappears.
    QTest::newRow("first line") << left << 400 << 0 << 0 << QByteArray("\\pard\\li400\\plain");
    QTest::newRow("hanging") << left << 0 << 200 << 0 << QByteArray("\\pard\\fi-200\\li200\\plain");
    QTest::newRow("both, right") << left << 400 << 300 << 100
                                 << QByteArray("\\pard\\fi-300\\li700\\ri100\\plain");
    QTest::newRow("negative first") << left << -300 << 300 << 0 << QByteArray("\\pard\\fi-300\\plain");
    QTest::newRow("odd twips") << left << 7 << 0 << 0 << QByteArray("\\pard\\li7\\plain");
}

void TestRtfWriter::paragraphs() {
    QFETCH(int, alignment);
    QFETCH(int, first);
    QFETCH(int, offset);
    QFETCH(int, right);
    QFETCH(QByteArray, rtf);
    QTextDocument doc;
    QTextBlockFormat bf;
    bf.setAlignment(Qt::Alignment(alignment));
    paraformat::setIndents(bf, first, offset, right);
    QTextCursor c(&doc);
    c.setBlockFormat(bf);
    c.insertText(QStringLiteral("x"));
    const QByteArray out = RtfWriter::write(&doc);
    // Each fragment runs from \pard to \plain, so an unexpected extra paragraph property fails the
    // row too.
    QVERIFY2(out.contains(rtf), out.constData());
}

void TestRtfWriter::bullets() {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("plain"));
    c.insertBlock();
    QTextBlockFormat bf;
    paraformat::setIndents(bf, 0, 200, 0, true);
    c.setBlockFormat(bf);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    // Qt's default list indent is 1; with 0 the position comes from the block format alone.
    lf.setIndent(0);
    // Created after setBlockFormat, which replaces the whole block format, list membership
    // included.
    c.createList(lf);
    c.insertText(QStringLiteral("item"));
    const QByteArray out = RtfWriter::write(&doc);
    QVERIFY2(out.contains("\\fnil\\fcharset2 Symbol;}"), out.constData());
    // Bullets are a list of the list table (old-style numbering groups are read as numbers
    // by some word processors), its levels showing the Symbol bullet as word processors write
    // it: the symbol font's private-use character.
    QVERIFY(out.contains("{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\levelfollow0\\levelstartat1"
                         "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}"));
    QVERIFY(out.contains("{\\listoverride\\listid1\\listoverridecount0\\ls1}"));
    // The paragraph repeats its own indents after \ls1, so its 200 applies rather than the 360 and
    // 720 of the list level. \listtext carries the bullet for readers that don't know list tables.
    QVERIFY(out.contains("\\pard{\\listtext\\f1 \\u-3913 ?\\tab}\\ls1\\ilvl0\\fi-200\\li200\\plain"));
    // The plain paragraph carries no bullet.
    QCOMPARE(out.count("\\listtext"), 1);
    QVERIFY(!out.contains("\\pn"));
}

void TestRtfWriter::paragraphSeparators() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("a\nb\n"));
    const QByteArray out = RtfWriter::write(&doc);
    // Three paragraphs, the last one empty: each ends with \par.
    QCOMPARE(out.count("\\par\r\n"), 3);
    QCOMPARE(out.count("\\pard"), 3);
}

// Runs with a QCoreApplication only, so the tests need no display. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
