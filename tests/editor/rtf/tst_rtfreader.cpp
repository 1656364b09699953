// The RTF reader against small files, each showing one quirk of RTF that real programs write.

#include "brimlox/documentio.h"
#include "brimlox/paraformat.h"
#include "brimlox/plaintext.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"
#include "docstructure.h"
#include "rtfcodepage.h"
#include "rtftablebuilder.h"
#include "rtftokenizer.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

using brimlox::RtfReader;

namespace {

// Fixtures are found through BRIMLOX_SOURCE_DIR, so that variable must name the source tree when
// the tests run. A file that cannot be opened comes back as an empty array. text() checks for that
// by name; the other callers fail one step later, since RtfReader::read reports an error for empty
// input.
QByteArray fixture(const QString& name) {
    QFile f(qEnvironmentVariable("BRIMLOX_SOURCE_DIR") + QStringLiteral("/tests/editor/rtf/data/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The text as stored: paragraphs joined by '\n', tables as docstructure.h shows them; line
// separators and no-break spaces kept.
QString rawText(const QTextDocument& doc) {
    return docstructure::of(doc);
}

// Format of the character at text position pos.
QTextCharFormat formatAt(QTextDocument& doc, int pos) {
    QTextCursor c(&doc);
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // has to stand one past pos. For pos 0 it stands at 1 and reads the first character. With
    // setPosition(pos) the checks inside a paragraph would see the format of the letter before.
    c.setPosition(pos + 1);
    return c.charFormat();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// of the same name, which then runs once per row. No fields are kept between tests: each one
// builds its own QTextDocument, so the order of the slots does not matter.
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void tokenizer_data();
    void tokenizer();
    void text_data();
    void text();
    void codePagesDecodeSamples_data();
    void codePagesDecodeSamples();
    void codePages_data();
    void codePages();
    void characterFormats();
    void automaticColourHasNoForeground();
    void paragraphFormats();
    void pardResetsParagraph();
    void bulletParagraphsShareOneList();
    void numberedLabelIsNotAList();
    void listDefinitionsDecideBullets();
    void unlabelledListItems_data();
    void unlabelledListItems();
    void numberedLists_data();
    void numberedLists();
    void numberedListGoesThroughSectionsAndCells();
    void oldNumberingLastsUntilPard();
    void listLevelIndents_data();
    void listLevelIndents();
    void finalParDoesNotAddEmptyParagraph();
    void emptyParagraphsKept();
    void tableWidthsBordersShading();
    void hostileTablesAreCapped_data();
    void hostileTablesAreCapped();
    void wideRowsKeepEveryCell_data();
    void wideRowsKeepEveryCell();
    void paragraphSpacing_data();
    void paragraphSpacing();
    void tabStops();
    void superscriptSubscriptHighlight();
    void deepNestingLoads();
    void hugeNumbersAreBounded();
    void notRtfIsRejected_data();
    void notRtfIsRejected();
    void loadFallsBackToPlainText();
    void readReplacesContentAndClearsUndo();
    void roundTripThroughWriter();
};

// The expected tokens are written in a small notation that tokenizer() rebuilds: w: for a control
// word with =n if it has a parameter, s: for a control symbol, h: for a hex byte, t: for text, b:
// for binary data, and bare braces for groups. One space separates the tokens.
void TestRtfReader::tokenizer_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("tokens");
    QTest::newRow("group") << QByteArray("{\\rtf1 a}") << QStringLiteral("{ w:rtf=1 t:a }");
    QTest::newRow("negative parameter, no delimiter")
        << QByteArray("\\fs-24x") << QStringLiteral("w:fs=-24 t:x");
    // The first space ends \b0 and is eaten; the second is text. The expected string therefore has
    // two spaces after t:, one being the text token itself and one the separator before w:b.
    QTest::newRow("delimiter space eaten once") << QByteArray("\\b0  \\b") << QStringLiteral("w:b=0 t:  w:b");
    // A minus sign belongs to the parameter only when digits follow it, as in \fs-24 above. Here
    // it stays in the text, and \x is left without a parameter.
    QTest::newRow("minus without digits") << QByteArray("\\x-y") << QStringLiteral("w:x t:-y");
    QTest::newRow("hex") << QByteArray("\\'e9\\'4F") << QStringLiteral("h:e9 h:4f");
    // One hex digit is not enough for a byte, so the escape falls back to the symbol ' and the
    // digit is read as text. The brace after it must still come out as a group end, or the nesting
    // of the rest of the file would be off by one.
    QTest::newRow("broken hex") << QByteArray("\\'4}") << QStringLiteral("s:' t:4 }");
    QTest::newRow("symbols") << QByteArray("\\{\\}\\\\\\~") << QStringLiteral("s:{ s:} s:\\ s:~");
    // The payload is counted, not parsed: after the delimiter space the next three bytes, {}}, are
    // data although they look like group marks. Reading resumes at x.
    QTest::newRow("bin payload") << QByteArray("\\bin3 {}}x") << QStringLiteral("w:bin=3 b:{}} t:x");
    // A count larger than what is left gives the bytes that exist, here 2 of the 9 asked for, and
    // then the input ends.
    QTest::newRow("bin past the end") << QByteArray("\\bin9 ab") << QStringLiteral("w:bin=9 b:ab");
    QTest::newRow("line breaks ignored") << QByteArray("a\r\nb") << QStringLiteral("t:a t:b");
    // A backslash before a line break means \par, and the CR LF pair counts as one break: two \par
    // tokens here would give an extra empty paragraph.
    QTest::newRow("backslash line break") << QByteArray("\\\r\nx") << QStringLiteral("w:par t:x");
    // Of the 40 letters 32 are kept. The other 8 are dropped together with the word and do not
    // turn up as text in front of x.
    QTest::newRow("long keyword cut")
        << QByteArray("\\" + QByteArray(40, 'k') + " x") << QStringLiteral("w:%1 t:x").arg(QString(32, u'k'));
    // Parameters stop at the limits of a 32-bit int in both directions, so a long row of digits
    // cannot wrap round to some other, plausible number.
    QTest::newRow("huge parameter clamped") << QByteArray("\\u99999999999999 \\u-99999999999")
                                            << QStringLiteral("w:u=2147483647 w:u=-2147483648");
    QTest::newRow("lone backslash at end") << QByteArray("a\\") << QStringLiteral("t:a");
}

void TestRtfReader::tokenizer() {
    using brimlox::rtf::Token;
    QFETCH(QByteArray, input);
    QFETCH(QString, tokens);
    // The tokenizer is given a view of the bytes, and a view does not own them; input stays alive
    // until the loop is done. The length is passed explicitly, so a zero byte in the data would
    // not end it early.
    brimlox::rtf::Tokenizer tok(std::string_view(input.constData(), size_t(input.size())));
    QStringList seen;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        const QString text = QString::fromLatin1(t.text.data(), qsizetype(t.text.size()));
        switch (t.kind) {
        case Token::GroupOpen:
            seen << QStringLiteral("{");
            break;
        case Token::GroupClose:
            seen << QStringLiteral("}");
            break;
        case Token::ControlWord:
            seen << QStringLiteral("w:") + text +
                        (t.hasParam ? QStringLiteral("=%1").arg(t.param) : QString());
            break;
        case Token::ControlSymbol:
            seen << QStringLiteral("s:") + QLatin1Char(t.symbol);
            break;
        case Token::HexByte:
            // The byte is printed as two lower-case hex digits with a leading zero, which is why
            // \'4F in the input is expected as h:4f.
            seen << QStringLiteral("h:%1").arg(t.byte, 2, 16, QLatin1Char('0'));
            break;
        case Token::Text:
            seen << QStringLiteral("t:") + text;
            break;
        case Token::Binary:
            seen << QStringLiteral("b:") + text;
            break;
        case Token::End:
            break;
        }
        // This bounds the loop: a tokenizer that stopped advancing and never gave End would fail
        // here at the hundredth token instead of hanging the test run. A new row in the table must
        // stay below 100 tokens.
        QVERIFY(seen.size() < 100);
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), tokens);
}

void TestRtfReader::text_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // The file name doubles as the row name, so a failure report names the fixture directly and a
    // single fixture can be run from the command line.
    const auto row = [](const char* file, const QString& expected) {
        QTest::newRow(file) << QString::fromLatin1(file) << expected;
    };
    row("uc0-fallback.rtf", QStringLiteral("Čapek"));
    row("uc1-fallback-hex.rtf", QStringLiteral("Čapek"));
    row("uc2-fallback-hex-pair.rtf", QStringLiteral("あx"));
    row("uc-restored-on-group-close.rtf", QStringLiteral("Čča"));
    row("u-negative-and-surrogates.rtf", QStringLiteral("\uF0B7\U0001F60A"));
    row("u-fallback-ended-by-brace.rtf", QStringLiteral("Čabc"));
    row("fcharset238.rtf", QStringLiteral("Ťažký kôň"));
    row("ansicpg1250-fcharset0.rtf", QStringLiteral("Ťažký"));
    row("fcharset204-cyrillic.rtf", QStringLiteral("é Мир"));
    row("shift-jis-double-byte.rtf", QStringLiteral("あい"));
    row("deff-code-page.rtf", QStringLiteral("Ť"));
    row("bin-in-skipped-group.rtf", QStringLiteral("AB"));
    row("bin-in-text.rtf", QStringLiteral("AB"));
    row("unknown-star-destination.rtf", QStringLiteral("AB"));
    row("unknown-control-word.rtf", QStringLiteral("AB"));
    row("star-inside-group.rtf", QStringLiteral("Shown"));
    row("tables-not-leaking.rtf", QStringLiteral("Body"));
    // Headers and footers go to the document's kept groups; the footnote, the picture, the
    // object and the shape stay in the text as one kept object each.
    row("skipped-parts.rtf", QStringLiteral("A\uFFFC\uFFFC\uFFFC\uFFFCB"));
    row("field-result.rtf", QStringLiteral("Link end"));
    row("field-inst-unstarred.rtf", QStringLiteral("7"));
    // The object is one kept object (its result is what it shows).
    row("starred-fldrslt-and-object-result.rtf", QStringLiteral("starred \uFFFC"));
    // In the expected text a table stands in braces, with a tab between cells, a line break
    // between rows and | between paragraphs of one cell. The line break after the closing brace
    // leads to the paragraph behind the table; it is there even when that paragraph is empty, as
    // in the next row.
    row("table-row.rtf", QStringLiteral("{A\tB}\nAfter"));
    row("table-empty-cell.rtf", QStringLiteral("{A\t\tC}\n"));
    row("table-two-paragraphs-in-cell.rtf", QStringLiteral("{A|A2\tB}\n"));
    row("table-nested-itap.rtf", QStringLiteral("{Outer\t{N1\tN2\nN3\tN4}|Below}\nAfter"));
    // A merged cell is marked with its span as rows x columns, and the places it covers are not
    // listed. So <1x2>AB and C fill three columns, and in the row below, <2x1>V leaves b as the
    // sole entry of the second line.
    row("table-merged-horizontal.rtf", QStringLiteral("{<1x2>AB\tC\n1\t2\t3}\n"));
    row("table-merged-vertical.rtf", QStringLiteral("{<2x1>V\ta\nb}\n"));
    // The second row has two cells under three columns. Its last cell is stretched over the
    // missing one, which shows as <1x2>5, and no empty cell is made up.
    row("table-row-with-fewer-cells.rtf", QStringLiteral("{1\t2\t3\nwide\t<1x2>5}\n"));
    row("table-unclosed-at-end.rtf", QStringLiteral("Before\n{open\t2}\n"));
    row("table-definitions-after-cells.rtf", QStringLiteral("{A\tB\nC\tD}\n"));
    row("par-line-tab.rtf", QStringLiteral("a\tb\u2028c\nd"));
    row("escaped-characters.rtf", QStringLiteral("{x}\\"));
    row("special-characters.rtf", QStringLiteral("a\u00A0b\u2014c\u2013d\u2018e\u2019\u201Cf\u201D\u2022"));
    row("unclosed-group.rtf", QStringLiteral("abcdef"));
    row("text-after-document.rtf", QStringLiteral("inside"));
    row("destination-in-outer-group.rtf", QStringLiteral("Shown"));
    row("listtext-bullet.rtf", QStringLiteral("Item"));
    row("pntext-bullet.rtf", QStringLiteral("Item"));
    row("listtext-number.rtf", QStringLiteral("1. Item"));
    row("list-table-numbering.rtf", QStringLiteral("one\nsub\nsub2\ntwo\ndot\nunknown\nplain"));
    row("numbered-lists.rtf", QStringLiteral("one\nsub\ndeep\nsub2\ntwo\nagain\nold\nold2\nplain"));
    row("upr-unicode-alternative.rtf", QStringLiteral("Č"));
    // Hidden text cannot be hidden here; it is kept visible rather than lost.
    row("hidden-text.rtf", QStringLiteral("shownhidden too"));
    row("soft-hyphen.rtf", QStringLiteral("optional\u00ADhyphen"));
    row("null-bytes.rtf", QStringLiteral("abc"));
    // Other programs' control characters are no text; the ones this editor writes for a plain
    // text file's own come back.
    row("control-characters.rtf", QStringLiteral("abc\tdefg") + QChar(0) + QStringLiteral("h\u007Fi\tjk"));
    // An out-of-range Unicode escape is ignored, so its fallback character shows.
    row("huge-numbers.rtf", QStringLiteral("xy"));
}

void TestRtfReader::text() {
    QFETCH(QString, file);
    QFETCH(QString, expected);
    const QByteArray bytes = fixture(file);
    // A missing fixture stops the test here with its name, so it is not mistaken for a reader that
    // fails on the file.
    QVERIFY2(!bytes.isEmpty(), qPrintable(file));
    QTextDocument doc;
    // RtfReader::read returns an error message, and an empty string means success. Comparing with
    // QString() instead of testing isEmpty() puts the message into the failure report. The other
    // tests use the same form.
    QCOMPARE(RtfReader::read(bytes, &doc), QString());
    QCOMPARE(rawText(doc), expected);
}

void TestRtfReader::codePagesDecodeSamples_data() {
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // A hex escape in a C++ string takes in all hex digits that follow it, so an a written plainly
    // after \x8d would become part of the escape. That is why it stands as \x61. In the next row a
    // space ends the escape after caf.
    QTest::newRow("1250") << 1250 << QByteArray("\x8d\x61\x9e\x6b\xfd \xd5\x52\xdc\x4c\x54")
                          << QStringLiteral("Ťažký ŐRÜLT");
    QTest::newRow("1252") << 1252 << QByteArray("caf\xe9 \x80") << QStringLiteral("café €");
    QTest::newRow("1251") << 1251 << QByteArray("\xcf\xf0\xe8") << QStringLiteral("При");
    // Four bytes make two characters here. This works only if the whole run reaches the converter
    // together, because 93 and 96 are lead bytes that mean nothing without the byte after them.
    QTest::newRow("932 double-byte") << 932 << QByteArray("\x93\xfa\x96\x7b") << QStringLiteral("日本");
    QTest::newRow("unknown reads as 1252") << 4242 << QByteArray("\xe9") << QStringLiteral("é");
}

void TestRtfReader::codePagesDecodeSamples() {
    // Runs of bytes are decoded together by the code page's converter.
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // CodePages is called directly here, without tokenizer or reader, so a failure points at the
    // conversion tables. codePages() below covers the way there, from the words in the header to
    // the decoded text.
    brimlox::rtf::CodePages pages;
    QString out;
    pages.decode(codePage, bytes.constData(), bytes.size(), out);
    QCOMPARE(out, expected);
}

void TestRtfReader::codePages_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1250") << QByteArray("\\ansicpg1250") << QByteArray("\\'8d\\'9e") << QStringLiteral("Ťž");
    QTest::newRow("1251") << QByteArray("\\ansicpg1251") << QByteArray("\\'c0\\'ff") << QStringLiteral("Ая");
    QTest::newRow("1252") << QByteArray("\\ansicpg1252") << QByteArray("\\'80\\'e9") << QStringLiteral("€é");
    // The expected letter is the Greek capital alpha, U+0391, not a Latin A. The Cyrillic А in the
    // 866 and font cpg rows is a different character again, U+0410. Typing a Latin A there would
    // make the rows fail although they look right.
    QTest::newRow("1253") << QByteArray("\\ansicpg1253") << QByteArray("\\'c1") << QStringLiteral("Α");
    QTest::newRow("1254") << QByteArray("\\ansicpg1254") << QByteArray("\\'fe") << QStringLiteral("ş");
    QTest::newRow("1255") << QByteArray("\\ansicpg1255") << QByteArray("\\'e0") << QStringLiteral("א");
    QTest::newRow("1256") << QByteArray("\\ansicpg1256") << QByteArray("\\'c7") << QStringLiteral("ا");
    QTest::newRow("1257") << QByteArray("\\ansicpg1257") << QByteArray("\\'c0") << QStringLiteral("Ą");
    QTest::newRow("874") << QByteArray("\\ansicpg874") << QByteArray("\\'a1") << QStringLiteral("ก");
    QTest::newRow("mac") << QByteArray("\\mac") << QByteArray("\\'8a") << QStringLiteral("ä");
    QTest::newRow("pc") << QByteArray("\\pc") << QByteArray("\\'82") << QStringLiteral("é");
    QTest::newRow("pca") << QByteArray("\\pca") << QByteArray("\\'82") << QStringLiteral("é");
    QTest::newRow("866") << QByteArray("\\ansicpg866") << QByteArray("\\'80") << QStringLiteral("А");
    // Each \' escape gives one byte, but the character needs both. The reader has to hold 82 until
    // a0 has arrived; decoding escape by escape would lose the letter. The three rows below depend
    // on the same thing.
    QTest::newRow("932") << QByteArray("\\ansicpg932") << QByteArray("\\'82\\'a0") << QStringLiteral("あ");
    QTest::newRow("936") << QByteArray("\\ansicpg936") << QByteArray("\\'c4\\'e3") << QStringLiteral("你");
    QTest::newRow("949") << QByteArray("\\ansicpg949") << QByteArray("\\'b0\\'a1") << QStringLiteral("가");
    QTest::newRow("950") << QByteArray("\\ansicpg950") << QByteArray("\\'a4\\'a4") << QStringLiteral("中");
    // Here no \ansicpg is given. The code page comes from \cpg in the font's own entry and applies
    // once \f0 selects that font.
    QTest::newRow("font cpg") << QByteArray("{\\fonttbl{\\f0\\cpg1251 X;}}\\f0") << QByteArray("\\'c0")
                              << QStringLiteral("А");
    QTest::newRow("unknown page as 1252")
        << QByteArray("\\ansicpg12345") << QByteArray("\\'e9") << QStringLiteral("é");
}

void TestRtfReader::codePages() {
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTextDocument doc;
    // The space between header and bytes ends the last control word of the header and is eaten as
    // its delimiter, so it does not show in the expected text.
    QCOMPARE(RtfReader::read("{\\rtf1\\ansi" + header + " " + bytes + "}", &doc), QString());
    QCOMPARE(rawText(doc), expected);
}

void TestRtfReader::characterFormats() {
    QTextDocument doc;
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;}"
                           "\\f0\\fs23 n{\\b b}{\\i i}{\\ul u\\ulnone x}{\\strike s}{\\f1 c}{\\cf1 r}"
                           "\\b\\i\\ul\\strike\\fs40 p\\plain q}";
    QCOMPARE(RtfReader::read(rtf, &doc), QString());
    QCOMPARE(rawText(doc), QStringLiteral("nbiuxscrpq"));
    const QTextCharFormat n = formatAt(doc, 0);
    QCOMPARE(n.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    // \fs counts half points: 23 gives 11.5, which must not be rounded to a whole size. For p
    // below, 40 gives 20.
    QCOMPARE(n.fontPointSize(), 11.5);
    QCOMPARE(n.fontWeight(), int(QFont::Normal));
    QVERIFY(!n.fontItalic() && !n.fontUnderline() && !n.fontStrikeOut());
    QCOMPARE(formatAt(doc, 1).fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(doc, 2).fontItalic());
    QVERIFY(formatAt(doc, 3).fontUnderline());
    QVERIFY(!formatAt(doc, 4).fontUnderline());
    QVERIFY(formatAt(doc, 5).fontStrikeOut());
    QCOMPARE(formatAt(doc, 6).fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
    // The colour table opens with an empty entry, which is number 0, so \cf1 is the red that
    // follows it.
    QCOMPARE(formatAt(doc, 7).foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat p = formatAt(doc, 8);
    QVERIFY(p.fontWeight() == QFont::Bold && p.fontItalic() && p.fontUnderline() && p.fontStrikeOut());
    QCOMPARE(p.fontPointSize(), 20.0);
    // \plain goes back to the defaults: 12 points, nothing set, the default font.
    const QTextCharFormat q = formatAt(doc, 9);
    QVERIFY(q.fontWeight() == QFont::Normal && !q.fontItalic() && !q.fontUnderline() && !q.fontStrikeOut());
    QCOMPARE(q.fontPointSize(), 12.0);
}

void TestRtfReader::automaticColourHasNoForeground() {
    QTextDocument doc;
    QCOMPARE(RtfReader::read("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\cf1 a\\cf0 b\\cf7 c}", &doc),
             QString());
    QCOMPARE(formatAt(doc, 0).foreground().color(), QColor(0, 0, 255));
    // The property itself is tested, not the colour. An unset foreground brush also reports black,
    // so a colour check could not tell automatic from a black that was written out, and the two
    // behave differently on a dark background.
    QVERIFY(!formatAt(doc, 1).hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!formatAt(doc, 2).hasProperty(QTextFormat::ForegroundBrush)); // beyond the table
}

void TestRtfReader::paragraphFormats() {
    QTextDocument doc;
    QCOMPARE(RtfReader::read("{\\rtf1\\pard\\qc c\\par\\pard\\qr r\\par\\pard\\qj j\\par"
                             "\\pard\\fi-360\\li720\\ri200 h\\par\\pard\\ql\\fi400 f\\par}",
                             &doc),
             QString());
    // Five \par end five paragraphs; the last one does not open a sixth.
    QCOMPARE(doc.blockCount(), 5);
    QCOMPARE(doc.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
    // In Qt a plain AlignRight or AlignLeft changes sides in a right-to-left paragraph.
    // AlignAbsolute pins it to the real side, which is what \qr and \ql mean, and the default
    // alignment checked for h carries it too.
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignRight | Qt::AlignAbsolute);
    QCOMPARE(doc.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignJustify);
    const QTextBlockFormat h = doc.findBlockByNumber(3).blockFormat();
    QCOMPARE(h.alignment(), Qt::AlignLeft | Qt::AlignAbsolute);
    // First line at 720 - 360 twips, the following lines 360 further right (hanging).
    QCOMPARE(brimlox::paraformat::firstIndent(h), 360);
    QCOMPARE(brimlox::paraformat::offset(h), 360);
    QCOMPARE(brimlox::paraformat::rightIndent(h), 200);
    // RTF indents are in twips, 1440 to the inch, and Qt's margins are in pixels at 96 to the
    // inch, so 15 twips make one pixel. Here 720 becomes 48 and -360 becomes -24.
    QCOMPARE(h.leftMargin(), 720 / 15.0);
    QCOMPARE(h.textIndent(), -360 / 15.0);
    const QTextBlockFormat f = doc.findBlockByNumber(4).blockFormat();
    // \li is not given and counts as 0, so the first line starts at 0 + 400. The other lines start
    // 400 further left, which makes the offset negative, the opposite of the hanging indent above.
    QCOMPARE(brimlox::paraformat::firstIndent(f), 400);
    QCOMPARE(brimlox::paraformat::offset(f), -400);
}

void TestRtfReader::pardResetsParagraph() {
    QTextDocument doc;
    // Nothing is closed between the two paragraphs, so without \pard the centring and the indent
    // of the first would carry on into the second.
    QCOMPARE(RtfReader::read("{\\rtf1\\qc\\li300 a\\par\\pard b\\par}", &doc), QString());
    const QTextBlockFormat b = doc.findBlockByNumber(1).blockFormat();
    QCOMPARE(b.alignment(), Qt::AlignLeft | Qt::AlignAbsolute);
    QCOMPARE(brimlox::paraformat::firstIndent(b), 0);
    QVERIFY(!doc.findBlockByNumber(1).textList());
}

void TestRtfReader::bulletParagraphsShareOneList() {
    QTextDocument doc;
    // The label group comes before \pard, as part of the paragraph it introduces, so \pard must
    // not make the reader forget that the label was a bullet. The document has no list table,
    // which leaves the label and the bare \ls1 to go by.
    const QByteArray item = "{\\listtext\\f1\\'b7\\tab}\\pard\\ls1\\fi-360\\li720 ";
    QCOMPARE(RtfReader::read("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}" + item + "one\\par" + item +
                                 "two\\par\\pard plain\\par" + item + "three\\par}",
                             &doc),
             QString());
    QCOMPARE(rawText(doc), QStringLiteral("one\ntwo\nplain\nthree"));
    QTextList* first = doc.findBlockByNumber(0).textList();
    QVERIFY(first);
    QCOMPARE(first->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(doc.findBlockByNumber(1).textList(), first);
    QVERIFY(!doc.findBlockByNumber(2).textList());
    QVERIFY(doc.findBlockByNumber(3).textList());
    // All three items carry \ls1, yet the plain paragraph ends the run of bullets and the item
    // after it starts a new QTextList. Numbered lists behave differently: they go on after an
    // interruption by deeper items, as numberedLists() shows.
    QVERIFY(doc.findBlockByNumber(3).textList() != first);
}

void TestRtfReader::numberedLabelIsNotAList() {
    QTextDocument doc;
    QCOMPARE(RtfReader::read(fixture(QStringLiteral("listtext-number.rtf")), &doc), QString());
    // The label stays in the text as "1. Item", as the text table expects for this file. If the
    // paragraph were a list item as well, its number would be shown twice.
    QVERIFY(!doc.begin().textList());
}

void TestRtfReader::listDefinitionsDecideBullets() {
    // Without \listtext the list table says whether a paragraph is numbered or bulleted; an
    // undefined list is taken as bulleted; a level without labels keeps its items unlabelled.
    QTextDocument doc;
    QCOMPARE(RtfReader::read(fixture(QStringLiteral("list-table-numbering.rtf")), &doc), QString());
    QCOMPARE(doc.blockCount(), 7);
    // The indexes follow the order of the fixture's paragraphs: one, sub, sub2, two are numbered,
    // dot is a bullet, unknown names an undefined list, and plain is in a list whose level has no
    // labels.
    for (int i = 0; i < 4; ++i)
        QVERIFY(brimlox::paraformat::isNumbered(doc.findBlockByNumber(i)));
    QVERIFY(brimlox::paraformat::isBulleted(doc.findBlockByNumber(4)));
    // The undefined list does not only look like a bullet list: its item joins the very list of
    // the paragraph before it.
    QCOMPARE(doc.findBlockByNumber(5).textList(), doc.findBlockByNumber(4).textList());
    QVERIFY(brimlox::paraformat::isUnlabelled(doc.findBlockByNumber(6)));
}

// Outline headings whose level shows no label stay items of their list, not bullets and not
// plain paragraphs, through a save; a label written out in \listtext is kept as text.
void TestRtfReader::unlabelledListItems_data() {
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("text");
    QTest::newRow("no label group") << QByteArray() << true << QStringLiteral("Heading");
    QTest::newRow("empty label group")
        << QByteArray("{\\listtext\\pard\\plain }") << true << QStringLiteral("Heading");
    // The words of the label become the start of the paragraph, with its closing \tab turned into
    // one space. The paragraph is then ordinary text and no longer an item, or a label could be
    // added in front of the one already written.
    QTest::newRow("label written out")
        << QByteArray("{\\listtext Part A\\tab}") << false << QStringLiteral("Part A Heading");
}

void TestRtfReader::unlabelledListItems() {
    QFETCH(QByteArray, label);
    QFETCH(bool, listed);
    QFETCH(QString, text);
    // The paragraph finds its level in three steps: \ls1 names the override, the override names
    // \listid4, and that id leads to the list. There \levelnfc255 means no number, and \leveltext
    // starts with a length byte, here 00, so the label is empty.
    const QByteArray rtf =
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc255{\\leveltext\\'00;}}\\listid4}}"
        "{\\*\\listoverridetable{\\listoverride\\listid4\\ls1}}\\pard\\ls1 " +
        label + "Heading\\par\\pard body\\par}";
    QTextDocument first;
    QCOMPARE(RtfReader::read(rtf, &first), QString());
    QTextDocument second;
    QCOMPARE(RtfReader::read(brimlox::RtfWriter::write(&first), &second), QString());
    // Both documents go through the same checks, so a label-less item that the writer turned into
    // a bullet or into plain text would show up on the second pass.
    for (const QTextDocument* doc : {&first, &second}) {
        const QTextBlock heading = doc->begin();
        QCOMPARE(heading.text(), text);
        QCOMPARE(brimlox::paraformat::isUnlabelled(heading), listed);
        QVERIFY(!brimlox::paraformat::isBulleted(heading));
        QVERIFY(!brimlox::paraformat::isNumbered(heading));
        QVERIFY(!heading.next().textList());
        // Plain text shows no label for it either.
        QCOMPARE(brimlox::plaintext::textOf(doc, u"\n").left(text.size() + 1), text + u'\n');
    }
}

void TestRtfReader::numberedLists_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("style");
    // The value is the number of an earlier block. Block 3, for example, must be in the same
    // QTextList as block 1 although block 2, one level deeper, lies between them; Qt can count on
    // to b) only if the list object is the same.
    QTest::addColumn<int>("sameListAs"); // -1: a list of its own
    const int decimal = QTextListFormat::ListDecimal, alpha = QTextListFormat::ListLowerAlpha;
    QTest::newRow("first item") << 0 << QStringLiteral("1.") << decimal << -1;
    QTest::newRow("level 2, letters, text around it") << 1 << QStringLiteral("a)") << alpha << -1;
    QTest::newRow("level 3, roman in brackets")
        << 2 << QStringLiteral("(i)") << int(QTextListFormat::ListLowerRoman) << -1;
    QTest::newRow("level 2 goes on after a deeper one") << 3 << QStringLiteral("b)") << alpha << 1;
    QTest::newRow("level 1 goes on") << 4 << QStringLiteral("2.") << decimal << 0;
    // Once a level 1 item has passed, the level below it counts from the beginning, so this a)
    // needs a new list. Joining the list of blocks 1 and 3 would label it c).
    QTest::newRow("level 2 starts again after level 1") << 5 << QStringLiteral("a)") << alpha << -1;
    QTest::newRow("old-style numbering")
        << 6 << QStringLiteral("I.") << int(QTextListFormat::ListUpperRoman) << -1;
    QTest::newRow("old-style numbering goes on")
        << 7 << QStringLiteral("II.") << int(QTextListFormat::ListUpperRoman) << 6;
}

void TestRtfReader::numberedLists() {
    QFETCH(int, block);
    QFETCH(QString, label);
    QFETCH(int, style);
    QFETCH(int, sameListAs);
    QTextDocument doc;
    QCOMPARE(RtfReader::read(fixture(QStringLiteral("numbered-lists.rtf")), &doc), QString());
    const QTextBlock b = doc.findBlockByNumber(block);
    QTextList* list = b.textList();
    QVERIFY(list);
    QCOMPARE(int(list->format().style()), style);
    QCOMPARE(list->itemText(b), label);
    // The \listtext label is not left in the text as well.
    QVERIFY(!b.text().contains(label));
    if (sameListAs >= 0)
        QCOMPARE(list, doc.findBlockByNumber(sameListAs).textList());
    else
        for (int i = 0; i < block; ++i)
            QVERIFY(doc.findBlockByNumber(i).textList() != list);
    QVERIFY(!doc.findBlockByNumber(8).textList());
    // The first number is kept for writing, though Qt counts from 1.
    QCOMPARE(doc.begin().textList()->format().intProperty(brimlox::paraformat::ListStart), 3);
}

void TestRtfReader::numberedListGoesThroughSectionsAndCells() {
    // The paragraph one ends at \sect, not at \par, and the last two items end at \cell, so three
    // ways of ending a paragraph have to treat the list alike. In \leveltext the byte 02 is the
    // length of the label, 00 stands for the number of the first level, and the full stop follows
    // it.
    const QByteArray rtf =
        "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
        "{\\listtext 1.\\tab}\\pard\\ls1 one\\sect {\\listtext 2.\\tab}\\pard\\ls1 two\\par"
        "\\trowd\\cellx2000\\cellx4000{\\listtext 3.\\tab}\\pard\\intbl\\ls1 c1\\cell"
        "{\\listtext 4.\\tab}\\pard\\intbl\\ls1 c2\\cell\\row\\pard after\\par}";
    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf, &doc), QString());
    QStringList labels;
    QTextList* list = nullptr;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().isEmpty())
            continue; // the blocks Qt puts around a table
        QTextList* l = b.textList();
        if (l && !list)
            list = l;
        // itemText gives the number Qt would draw and the block gives its own text, so "1.one"
        // means that the number is counted by the list and not left in the text. A paragraph
        // outside a list adds its bare text.
        labels << (l ? l->itemText(b) : QString()) + b.text();
        QVERIFY2(!l || l == list, qPrintable(b.text()));
    }
    // A paragraph ended by a section break keeps its number; cells in the list are numbered on;
    // the paragraph after the table is not an item and gets no label left over from a cell.
    QCOMPARE(labels, QStringList({"1.one", "2.two", "3.c1", "4.c2", "after"}));
}

void TestRtfReader::finalParDoesNotAddEmptyParagraph() {
    QTextDocument doc;
    QCOMPARE(RtfReader::read("{\\rtf1 a\\par b\\par}", &doc), QString());
    // \par ends a paragraph and does not begin one. Two of them give two blocks, not an empty
    // third at the end.
    QCOMPARE(doc.blockCount(), 2);
    QCOMPARE(rawText(doc), QStringLiteral("a\nb"));
}

void TestRtfReader::emptyParagraphsKept() {
    QTextDocument doc;
    QCOMPARE(RtfReader::read("{\\rtf1\\par a\\par\\par b\\par\\par}", &doc), QString());
    // Five \par give five paragraphs: empty, a, empty, b, empty. The last line break in the
    // expected text stands before the fifth, which is empty because of the extra \par and must be
    // kept.
    QCOMPARE(rawText(doc), QStringLiteral("\na\n\nb\n"));
}

void TestRtfReader::tableWidthsBordersShading() {
    QTextDocument doc;
    QCOMPARE(RtfReader::read(fixture(QStringLiteral("table-widths-borders-shading.rtf")), &doc), QString());
    QTextTable* t = docstructure::firstTable(doc);
    QVERIFY(t);
    QCOMPARE(t->columns(), 2);
    // \cellx are right edges from the row's left edge (\trleft): 1500 - (-108), 4500 - 1500 twips.
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths[0].type(), QTextLength::FixedLength);
    // The left edge is at -108, so the first cell is 1608 twips wide, or 107.2 pixels. Taking
    // \cellx itself as the width would give 1500 for the first cell and 4500 for the second.
    QCOMPARE(widths[0].rawValue(), 1608 / 15.0);
    QCOMPARE(widths[1].rawValue(), 3000 / 15.0);
    QCOMPARE(t->format().cellPadding(), 108 / 15.0);
    const QTextTableCellFormat x = t->cellAt(0, 0).format().toTableCellFormat();
    QCOMPARE(x.topBorder(), 30 / 15.0);
    QCOMPARE(x.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    QCOMPARE(x.topBorderBrush().color(), QColor(255, 0, 0));
    QCOMPARE(x.bottomBorderStyle(), QTextFrameFormat::BorderStyle_None);
    QCOMPARE(x.background().color(), QColor(0, 0, 255));
    QCOMPARE(x.verticalAlignment(), QTextCharFormat::AlignMiddle);
    // 20 % shading without a pattern colour: a light grey.
    const QTextTableCellFormat y = t->cellAt(0, 1).format().toTableCellFormat();
    // 20 % of black on white leaves 80 % of 255, which is 204 in each channel.
    QCOMPARE(y.background().color(), QColor(204, 204, 204));
    // A border that the file does not mention must stay unset, which differs from the bottom
    // border of the first cell, where a style of None is stored.
    QVERIFY(!y.hasProperty(QTextFormat::TableCellTopBorder));
}

void TestRtfReader::hostileTablesAreCapped_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("maxColumns");
    QTest::addColumn<QString>("mustContain");
    // The row defines 5000 cell edges but fills two cells, so the column count must not follow the
    // definitions.
    QByteArray manyCellx = "{\\rtf1\\trowd";
    for (int i = 1; i <= 5000; ++i)
        manyCellx += "\\cellx" + QByteArray::number(i * 10);
    QTest::newRow("5000 cellx") << manyCellx + "\\pard\\intbl a\\cell b\\cell\\row}" << 64
                                << QStringLiteral("a");
    // No \cellx is given here, so the table's size rests on the cells alone. At 64 columns or
    // fewer, 3000 cells need at least 47 rows, and c2999, the last one, has to be found at the end
    // of them.
    QByteArray manyCells = "{\\rtf1\\pard\\intbl ";
    for (int i = 0; i < 3000; ++i)
        manyCells += "c" + QByteArray::number(i) + "\\cell ";
    QTest::newRow("3000 cells in a row") << manyCells + "\\row}" << 64 << QStringLiteral("c2999");
    QTest::newRow("itap 100000") << QByteArray("{\\rtf1\\pard\\intbl\\itap100000 deep\\nestcell\\nestrow"
                                               "\\pard\\intbl\\itap1 out\\cell\\row}")
                                 << 64 << QStringLiteral("deep");
    // Each x is replaced by the word \row, giving 20000 row ends without a single cell. The text
    // after them must still arrive.
    QTest::newRow("rows without cells")
        << QByteArray("{\\rtf1" + QByteArray(20000, 'x').replace("x", "\\row ") + "z}") << 64
        << QStringLiteral("z");
    QTest::newRow("nestrow without table")
        << QByteArray("{\\rtf1 a\\nestrow\\nestcell\\cell b}") << 64 << QStringLiteral("b");
}

void TestRtfReader::hostileTablesAreCapped() {
    QFETCH(QByteArray, rtf);
    QFETCH(int, maxColumns);
    QFETCH(QString, mustContain);
    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf, &doc), QString());
    QVERIFY(rawText(doc).contains(mustContain));
    // The walk goes down the first child frame at each level and counts the tables on the way. It
    // ends at a frame without children, so depth is the nesting of the leading table, which in the
    // itap row is where the deepest one would be.
    int depth = 0;
    for (QTextFrame* f = doc.rootFrame(); f;) {
        QTextFrame* child = f->childFrames().isEmpty() ? nullptr : f->childFrames().first();
        if (auto* t = qobject_cast<QTextTable*>(child)) {
            QVERIFY(t->columns() <= maxColumns);
            ++depth;
        }
        f = child;
    }
    QVERIFY(depth <= brimlox::rtf::MaxTableNesting);
}

// The text of every table cell, tables in document order, rows top down, cells left to right.
static QStringList cellTexts(const QTextDocument& doc) {
    QStringList texts;
    // The walk covers the tables that lie directly in the root frame. A table nested in a cell
    // gets no entries of its own.
    for (QTextFrame* f : doc.rootFrame()->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(f);
        if (!t)
            continue;
        for (int r = 0; r < t->rows(); ++r) {
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue; // covered by a merged cell
                // The cursor needs a document it may change, and doc is const here; the table
                // hands out its document without const. The cursor is used for reading alone.
                QTextCursor span(t->document());
                span.setPosition(cell.firstPosition());
                span.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                texts << span.selectedText();
            }
        }
    }
    return texts;
}

void TestRtfReader::wideRowsKeepEveryCell_data() {
    QTest::addColumn<int>("cells");
    QTest::addColumn<bool>("defined"); // the row says where its cells end
    // With 64 columns to a row, the limit used in the test above, 70 cells need two rows and 129
    // need three, the last with a single cell. The largest row checks that the work stays bearable
    // and that edges up to 10 000 000 twips are taken.
    QTest::newRow("70 cells") << 70 << true;
    QTest::newRow("70 cells without definitions") << 70 << false;
    QTest::newRow("129 cells") << 129 << true;
    QTest::newRow("100 000 cells") << 100000 << true;
}

// A row wider than a table may be goes on in the next table row: every cell stays a cell, in
// its order, and a save writes them back as cells.
void TestRtfReader::wideRowsKeepEveryCell() {
    QFETCH(int, cells);
    QFETCH(bool, defined);
    QByteArray rtf = "{\\rtf1\\ansi\\trowd";
    QStringList expected;
    // When defined is false the loop does not run at all, and the row has to get its columns from
    // the cells it contains.
    for (int i = 1; defined && i <= cells; ++i)
        rtf += "\\cellx" + QByteArray::number(i * 100);
    rtf += "\\pard\\intbl ";
    for (int i = 1; i <= cells; ++i) {
        rtf += "slovo" + QByteArray::number(i) + "\\cell ";
        expected << QStringLiteral("slovo%1").arg(i);
    }
    rtf += "\\row\\pard after\\par}";
    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf, &doc), QString());
    // The whole list is compared, so this fails for a lost cell, for two cells in the wrong order,
    // and also for an empty cell added to fill up the last row, since that would give an extra
    // empty text.
    QCOMPARE(cellTexts(doc), expected);
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        QVERIFY(qobject_cast<QTextTable*>(f)->columns() <= brimlox::rtf::MaxTableColumns);
    QTextDocument again;
    QCOMPARE(RtfReader::read(brimlox::RtfWriter::write(&doc), &again), QString());
    QCOMPARE(cellTexts(again), expected);
    // The text after the table must still be outside it after the save, even though the one wide
    // row has become several.
    QVERIFY(rawText(again).endsWith(QStringLiteral("after")));
}

// Old-style numbering (\\pn) is a paragraph property: the paragraphs after the one that
// set it are items of the same list until \\pard, not text that starts with "2.".
void TestRtfReader::oldNumberingLastsUntilPard() {
    QTextDocument doc;
    // The numbering itself, {\*\pn ...}, stands in the first paragraph alone; the second brings
    // just its label text. The label must be dropped from the text there too, and the number has
    // to come from the list carried over.
    QCOMPARE(RtfReader::read("{\\rtf1\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}one\\par"
                             "{\\pntext 2.\\tab}two\\par\\pard plain\\par}",
                             &doc),
             QString());
    QCOMPARE(rawText(doc), QStringLiteral("one\ntwo\nplain"));
    const QTextBlock one = doc.begin(), two = one.next(), plain = two.next();
    QVERIFY(one.textList());
    QCOMPARE(two.textList(), one.textList());
    QCOMPARE(two.textList()->itemText(two), QStringLiteral("2."));
    QVERIFY(!plain.textList());
}

void TestRtfReader::listLevelIndents_data() {
    QTest::addColumn<QByteArray>("paragraph"); // the words of a paragraph of list 1
    QTest::addColumn<int>("left");             // twips, as RTF counts them
    QTest::addColumn<int>("firstLine");
    QTest::newRow("the level's") << QByteArray("\\ls1") << 720 << -360;
    QTest::newRow("the second level's") << QByteArray("\\ls1\\ilvl1") << 1440 << -360;
    // The two indents are taken over separately. The paragraph replaces the left one with 2000,
    // and the first line stays at the level's -360.
    QTest::newRow("own left, the level's first line") << QByteArray("\\ls1\\li2000") << 2000 << -360;
    // A zero that is written out counts as the paragraph's own indent. The reader must therefore
    // tell a zero from a value that was not given, or this item would fall back to 720 and -360.
    QTest::newRow("own zero indents") << QByteArray("\\ls1\\fi0\\li0") << 0 << 0;
    QTest::newRow("not in a list") << QByteArray("") << 0 << 0;
}

// A list paragraph without indents of its own stands where its level says (its number has room
// before the text), and a save writes where it stands.
void TestRtfReader::listLevelIndents() {
    QFETCH(QByteArray, paragraph);
    QFETCH(int, left);
    QFETCH(int, firstLine);
    // The second level's \leveltext refers to 01, its own number, followed by a bracket, where the
    // first refers to 00. The blank before item below matters for the row without words: otherwise
    // \pard and item would be read as one unknown word.
    const QByteArray rtf = "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1"
                           "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\fi-360\\li720}"
                           "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}\\fi-360\\li1440}\\listid7}}"
                           "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
                           "\\pard" +
                           paragraph + " item\\par}";
    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf, &doc), QString());
    const auto check = [&](const QTextDocument& d) {
        const QTextBlockFormat f = d.begin().blockFormat();
        // The editor keeps where the first line starts and how far the others hang.
        QCOMPARE(brimlox::paraformat::firstIndent(f), left + firstLine);
        QCOMPARE(brimlox::paraformat::offset(f), -firstLine);
    };
    check(doc);
    QTextDocument again;
    QCOMPARE(RtfReader::read(brimlox::RtfWriter::write(&doc), &again), QString());
    check(again);
}

void TestRtfReader::paragraphSpacing_data() {
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::addColumn<int>("heightType");
    QTest::addColumn<double>("height");
    // Distances are twips divided by 15: 240 gives 16 pixels and 120 gives 8.
    QTest::newRow("before and after")
        << QByteArray("\\sb240\\sa120") << 16.0 << 8.0 << int(QTextBlockFormat::SingleHeight) << 0.0;
    // With \slmult1 the value counts in parts of a single line, which is 240, so 360 is 150
    // percent. With \slmult0 it is a distance: a positive one is a minimum and a negative one an
    // exact height, and both rows below come to 300 / 15 = 20.
    QTest::newRow("one and a half lines")
        << QByteArray("\\sl360\\slmult1") << 0.0 << 0.0 << int(QTextBlockFormat::ProportionalHeight) << 150.0;
    QTest::newRow("at least") << QByteArray("\\sl300\\slmult0") << 0.0 << 0.0
                              << int(QTextBlockFormat::MinimumHeight) << 20.0;
    QTest::newRow("exactly") << QByteArray("\\sl-300\\slmult0") << 0.0 << 0.0
                             << int(QTextBlockFormat::FixedHeight) << 20.0;
    QTest::newRow("negative spacing ignored")
        << QByteArray("\\sb-500\\sa-1") << 0.0 << 0.0 << int(QTextBlockFormat::SingleHeight) << 0.0;
}

void TestRtfReader::paragraphSpacing() {
    QFETCH(QByteArray, words);
    QFETCH(double, before);
    QFETCH(double, after);
    QFETCH(int, heightType);
    QFETCH(double, height);
    QTextDocument doc;
    QCOMPARE(RtfReader::read("{\\rtf1\\pard" + words + " a\\par\\pard b\\par}", &doc), QString());
    const QTextBlockFormat f = doc.begin().blockFormat();
    QCOMPARE(f.topMargin(), before);
    QCOMPARE(f.bottomMargin(), after);
    QCOMPARE(f.lineHeightType(), heightType);
    // For single spacing the type says it all, so the height in those rows of the table is a
    // filler and is not compared.
    if (heightType != QTextBlockFormat::SingleHeight)
        QCOMPARE(f.lineHeight(), height);
    // \pard ends it.
    QCOMPARE(doc.begin().next().blockFormat().topMargin(), 0.0);
    QCOMPARE(doc.begin().next().blockFormat().lineHeightType(), int(QTextBlockFormat::SingleHeight));
}

void TestRtfReader::tabStops() {
    QTextDocument doc;
    // A word such as \tqr or \tldot describes the stop that comes after it, and the next \tx uses
    // it up. That is why the stop at 5040 is right-aligned and dotted, and the one at 6000 is
    // centred without dots.
    QCOMPARE(RtfReader::read("{\\rtf1\\deftab567\\pard\\tx1440\\tqr\\tldot\\tx5040\\tqc\\tx6000"
                             "\\tqdec\\tx7200\\tb8000 a\\tab b\\par}",
                             &doc),
             QString());
    QCOMPARE(doc.defaultTextOption().tabStopDistance(), 567 / 15.0);
    const QTextBlockFormat f = doc.begin().blockFormat();
    const QList<QTextOption::Tab> tabs = f.tabPositions();
    QCOMPARE(tabs.size(), 5);
    // Positions are pixels: 1440 / 15 = 96 and 5040 / 15 = 336.
    QCOMPARE(tabs[0].position, 96.0);
    QCOMPARE(tabs[0].type, QTextOption::LeftTab);
    QCOMPARE(tabs[1].position, 336.0);
    QCOMPARE(tabs[1].type, QTextOption::RightTab);
    QCOMPARE(tabs[2].type, QTextOption::CenterTab);
    QCOMPARE(tabs[3].type, QTextOption::DelimiterTab);
    QCOMPARE(tabs[3].delimiter, QChar(u'.'));
    const QList<int> kinds = f.property(brimlox::paraformat::TabLeaders).value<QList<int>>();
    // This list runs parallel to the tab positions, one entry per stop. The 1 in second place
    // comes from \tldot. Qt has no tab type for the vertical bar of \tb, so the last stop is
    // marked here instead.
    QCOMPARE(kinds, (QList<int>{0, 1, 0, 0, brimlox::paraformat::BarTab}));

    // A stop may stand left of the margin; a kind written after a paragraph's last \tx is
    // the next stop's, past \pard.
    QTextDocument odd;
    QCOMPARE(RtfReader::read("{\\rtf1\\pard\\tx-720\\tx500\\tqr a\\par\\pard\\tx1000\\tx1500 b\\par}", &odd),
             QString());
    const QList<QTextOption::Tab> first = odd.begin().blockFormat().tabPositions();
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0].position, -48.0);
    const QList<QTextOption::Tab> second = odd.begin().next().blockFormat().tabPositions();
    QCOMPARE(second.size(), 2);
    // The \tqr written before a is still waiting when the second paragraph sets its stop at 1000,
    // and \pard has not cleared it. The stop at 1500 is left-aligned again, as the kind is used
    // once.
    QCOMPARE(second[0].type, QTextOption::RightTab);
    QCOMPARE(second[1].type, QTextOption::LeftTab);
}

void TestRtfReader::superscriptSubscriptHighlight() {
    QTextDocument doc;
    // The letters stand at positions 0 to 9 as n p b o u d h s c z. Colour 1 is yellow and colour
    // 2 green, counted after the empty entry 0 that opens the table.
    QCOMPARE(RtfReader::read("{\\rtf1{\\colortbl;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}"
                             "n{\\super p}{\\sub b}{\\super\\nosupersub o}{\\up6 u}{\\dn6 d}"
                             "{\\highlight1 h}{\\chcbpat2 s}{\\cb2 c}{\\highlight0 z}}",
                             &doc),
             QString());
    QCOMPARE(rawText(doc), QStringLiteral("npboudhscz"));
    QCOMPARE(formatAt(doc, 0).verticalAlignment(), QTextCharFormat::AlignNormal);
    QCOMPARE(formatAt(doc, 1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatAt(doc, 2).verticalAlignment(), QTextCharFormat::AlignSubScript);
    QCOMPARE(formatAt(doc, 3).verticalAlignment(), QTextCharFormat::AlignNormal);
    QCOMPARE(formatAt(doc, 4).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatAt(doc, 5).verticalAlignment(), QTextCharFormat::AlignSubScript);
    // How far \up and \dn move the text is kept for writing back; \super has no amount.
    QCOMPARE(formatAt(doc, 4).intProperty(brimlox::paraformat::CharRaise), 6);
    QCOMPARE(formatAt(doc, 5).intProperty(brimlox::paraformat::CharRaise), -6);
    QVERIFY(!formatAt(doc, 1).hasProperty(brimlox::paraformat::CharRaise));
    QCOMPARE(formatAt(doc, 6).background().color(), QColor(255, 255, 0));
    // \highlight and \chcbpat both end up as the background colour in Qt. The CharShading flag is
    // what still tells them apart, so that a save can write the right word.
    QVERIFY(!formatAt(doc, 6).boolProperty(brimlox::paraformat::CharShading));
    QCOMPARE(formatAt(doc, 7).background().color(), QColor(0, 255, 0));
    QVERIFY(formatAt(doc, 7).boolProperty(brimlox::paraformat::CharShading));
    QCOMPARE(formatAt(doc, 8).background().color(), QColor(0, 255, 0));
    // Colour 0 means no highlight, so no background may be set, not even a white one that would
    // cover what lies behind the text.
    QVERIFY(!formatAt(doc, 9).hasProperty(QTextFormat::BackgroundBrush));
}

void TestRtfReader::deepNestingLoads() {
    // A reader that called itself for each group would run deep into the stack at 100000 levels.
    // The text inside and after the groups also shows that the state is restored properly on the
    // way out.
    const int depth = 100000;
    QByteArray rtf = "{\\rtf1 start";
    rtf += QByteArray(depth, '{') + "\\b deep" + QByteArray(depth, '}') + " end}";
    QTextDocument doc;
    QCOMPARE(RtfReader::read(rtf, &doc), QString());
    QCOMPARE(rawText(doc), QStringLiteral("startdeep end"));
    // Unclosed to the end of the file.
    QTextDocument open;
    QCOMPARE(RtfReader::read("{\\rtf1 a" + QByteArray(depth, '{') + "b", &open), QString());
    QCOMPARE(rawText(open), QStringLiteral("ab"));
}

void TestRtfReader::hugeNumbersAreBounded() {
    QTextDocument doc;
    // A colour table entry index and font numbers far beyond any table, a \bin longer than
    // the file, an endless parameter.
    QCOMPARE(RtfReader::read("{\\rtf1{\\fonttbl{\\f2147483647 A;}{\\f-2147483648 B;}}\\cf2147483647\\f999999 "
                             "x\\fs" +
                                 QByteArray(5000, '9') + " y\\bin999999999999 zz}",
                             &doc),
             QString());
    // The \bin count goes past the end of the file, so it takes zz and the closing brace with it.
    // The document ends with its group still open, and x and y must be there all the same.
    QCOMPARE(rawText(doc), QStringLiteral("xy"));
    // \fs with 5000 digits is held at 3276 half points, which is 1638 points.
    QCOMPARE(formatAt(doc, 1).fontPointSize(), 3276 / 2.0);
}

void TestRtfReader::notRtfIsRejected_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("hello {\\rtf1 x}");
    QTest::newRow("no brace") << QByteArray("\\rtf1 x");
    // The length is given because the data starts with a zero byte; without it QByteArray would
    // stop there, and the row would repeat the empty case.
    QTest::newRow("binary") << QByteArray("\x00\x01{\\rtf", 7);
}

void TestRtfReader::notRtfIsRejected() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!RtfReader::looksLikeRtf(bytes));
    QTextDocument doc;
    QVERIFY(!RtfReader::read(bytes, &doc).isEmpty());
    // Blanks and line breaks before the opening brace are allowed. This line does not use the
    // row's bytes and shows that the test above does not simply refuse everything.
    QVERIFY(RtfReader::looksLikeRtf(" \r\n{\\rtf1 x}"));
}

void TestRtfReader::loadFallsBackToPlainText() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plain.rtf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("just text\r\nsecond line");
    // The file must be closed before it is loaded, or the text could still be in the write buffer.
    f.close();
    QTextDocument doc;
    // The name ends in .rtf but the content does not start like RTF, and the content decides. The
    // CR LF becomes one paragraph break and gives no error.
    QCOMPARE(brimlox::documentio::loadFile(path, false, &doc), QString());
    QCOMPARE(doc.toPlainText(), QStringLiteral("just text\nsecond line"));
    const QString missing = dir.filePath(QStringLiteral("missing.rtf"));
    QCOMPARE(brimlox::documentio::loadFile(missing, false, &doc),
             QStringLiteral("Cannot open file %1").arg(missing));
}

void TestRtfReader::readReplacesContentAndClearsUndo() {
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("old"));
    // This makes sure there is something to undo, since the check after reading would otherwise
    // hold for a document without any history.
    QVERIFY(doc.isUndoAvailable());
    QCOMPARE(RtfReader::read("{\\rtf1 new}", &doc), QString());
    QCOMPARE(rawText(doc), QStringLiteral("new"));
    QVERIFY(!doc.isUndoAvailable());
    // The history is emptied but undo stays switched on, so edits made after loading can be taken
    // back while the load itself cannot.
    QVERIFY(doc.isUndoRedoEnabled());
}

void TestRtfReader::roundTripThroughWriter() {
    // What the writer makes of a read document reads back to the same text and formatting.
    QTextDocument first;
    QCOMPARE(RtfReader::read(fixture(QStringLiteral("round-trip-formatted.rtf")), &first), QString());
    QCOMPARE(first.blockCount(), 6);
    QTextDocument second;
    QCOMPARE(RtfReader::read(brimlox::RtfWriter::write(&first), &second), QString());
    QCOMPARE(rawText(second), rawText(first));
    // The two loops below walk both documents in step and stop at the shorter one. Equal text and
    // equal block counts, checked first, ensure that no block is skipped and that a position means
    // the same character in both.
    QCOMPARE(second.blockCount(), first.blockCount());
    for (QTextBlock a = first.begin(), b = second.begin(); a.isValid() && b.isValid();
         a = a.next(), b = b.next()) {
        const QTextBlockFormat fa = a.blockFormat(), fb = b.blockFormat();
        QCOMPARE(fb.alignment(), fa.alignment());
        QCOMPARE(brimlox::paraformat::firstIndent(fb), brimlox::paraformat::firstIndent(fa));
        QCOMPARE(brimlox::paraformat::offset(fb), brimlox::paraformat::offset(fa));
        QCOMPARE(brimlox::paraformat::rightIndent(fb), brimlox::paraformat::rightIndent(fa));
        QCOMPARE(b.textList() != nullptr, a.textList() != nullptr);
    }
    // Qt counts the separator that ends the last paragraph as a character; it is not part of the
    // text, hence the minus one.
    const int length = first.characterCount() - 1;
    for (int pos = 0; pos < length; ++pos) {
        // At a paragraph separator formatAt would place the cursor at the start of the next
        // paragraph, where Qt reports that paragraph's first letter. The position would then say
        // nothing about the separator.
        if (first.characterAt(pos) == QChar::ParagraphSeparator)
            continue;
        const QTextCharFormat a = formatAt(first, pos), b = formatAt(second, pos);
        const QByteArray where = "at " + QByteArray::number(pos);
        QVERIFY2(a.fontWeight() == b.fontWeight(), where);
        QVERIFY2(a.fontItalic() == b.fontItalic(), where);
        QVERIFY2(a.fontUnderline() == b.fontUnderline(), where);
        QVERIFY2(a.fontStrikeOut() == b.fontStrikeOut(), where);
        QVERIFY2(a.fontPointSize() == b.fontPointSize(), where);
        QVERIFY2(a.fontFamilies() == b.fontFamilies(), where);
        QVERIFY2(a.foreground().color() == b.foreground().color(), where);
    }
    // These last two checks look at the fixture as first read. Without a list item and bold text
    // in it, the comparisons above could pass with both documents equally bare.
    QVERIFY(first.begin().next().next().textList());
    QCOMPARE(formatAt(first, 0).fontWeight(), int(QFont::Bold));
}

// QTEST_MAIN supplies main(). The class with Q_OBJECT is defined in a .cpp file, so the moc output
// has to be included after it; without that the slots would not be found and the test would not
// link.
QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
