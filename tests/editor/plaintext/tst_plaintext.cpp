// Plain-text files: encodings found on reading, kept on writing, and line ends.
#include "brimlox/documentio.h"
#include "brimlox/plaintext.h"
#include "brimlox/rtfreader.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace brimlox;

// Feeds bytes to the plain-text reader, compares the resulting QTextDocument, and checks the bytes
// the writer gives back. Encoding, byte order mark and line ends found by a read stay tied to the
// document, and a later write picks them up, so a test must read before it writes. The early tests
// call plaintext directly in memory; the file tests go through documentio and a temporary
// directory. An empty string returned by a read, load or save means success. Qt Test runs a slot
// once per row of its matching _data slot.
class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void writeBack_data();
    void writeBack();
    void newDocumentIsUtf8();
    void lineBreakInsideParagraphEndsALine();
    void structureMarkersAreDropped();
    void tablesAreTabSeparatedRows_data();
    void tablesAreTabSeparatedRows();
    void numberedItemsKeepTheirNumbers();
    void loadFileThroughDocumentIo();
    void fileRoundTrip_data();
    void fileRoundTrip();
};

// Needed because streaming a bare string literal into a test row stores a QString, which would not
// match a QByteArray column.
static QByteArray cp(const char* s) {
    return QByteArray(s);
}

void TestPlainText::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("bom");

    const QString slovak = QStringLiteral("Ťažký kôň ŐRÜLT");
    QTest::newRow("utf8") << slovak.toUtf8() << slovak << cp("UTF-8") << false;
    // The mark is taken off the text and survives as the bom flag alone.
    QTest::newRow("utf8 with BOM") << QByteArray("\xEF\xBB\xBF") + slovak.toUtf8() << slovak << cp("UTF-8")
                                   << true;
    // 0x8d is a UTF-8 continuation byte with no lead byte before it, so the bytes cannot be UTF-8
    // and the code page is chosen.
    QTest::newRow("cp1250") << QByteArray("\x8d\x61\x9e\x6b\xfd\x20\x6b\xf4\xf2\x20\xd5\x52\xdc\x4c\x54")
                            << slovak << cp("windows-1250") << false;
    // One stray high byte at the very end is enough to change the choice, so the reader has to
    // look at the whole input.
    QTest::newRow("cp1250 euro") << QByteArray("cena 5\x80") << QStringLiteral("cena 5€")
                                 << cp("windows-1250") << false;
    QTest::newRow("ascii is utf8") << QByteArray("plain") << QStringLiteral("plain") << cp("UTF-8") << false;
    QTest::newRow("empty") << QByteArray() << QString() << cp("UTF-8") << false;
    QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << QString() << cp("UTF-8") << true;
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringLiteral("a\nb\n") << cp("UTF-8") << false;
    QTest::newRow("CR") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n") << cp("UTF-8") << false;
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n") << cp("UTF-8") << false;
    // A pair counts as one line end just in the order CR LF. Here two CR LF pairs give two ends,
    // and LF CR gives two more, hence the empty line between b and c.
    QTest::newRow("mixed ends") << QByteArray("a\r\n\r\nb\n\rc") << QStringLiteral("a\n\nb\n\nc")
                                << cp("UTF-8") << false;
    QTest::newRow("LF CR is two lines")
        << QByteArray("a\n\rb") << QStringLiteral("a\n\nb") << cp("UTF-8") << false;
    QTest::newRow("cp1250 CRLF") << QByteArray("\x9a\r\n\x9e") << QStringLiteral("š\nž") << cp("windows-1250")
                                 << false;
    // Truncated UTF-8 sequence: not UTF-8, so the whole file is the 8-bit code page.
    QTest::newRow("broken utf8") << QByteArray("ok \xC5") << QStringLiteral("ok Ĺ") << cp("windows-1250")
                                 << false;
    // A leading mark does not settle the encoding. The lone 0x9a is invalid UTF-8, so the mark's
    // three bytes are decoded as letters too and bom stays false.
    QTest::newRow("BOM then cp1250") << QByteArray("\xEF\xBB\xBF\x9a") << QStringLiteral("ď»żš")
                                     << cp("windows-1250") << false;
}

void TestPlainText::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, bom);
    QTextDocument doc;
    // Undecodable bytes are no error: rows such as "broken utf8" must also return the empty
    // string.
    QCOMPARE(plaintext::read(bytes, &doc), QString());
    QCOMPARE(doc.toPlainText(), text);
    // The encoding and the mark are asked of the document, not returned by read(), since they have
    // to last until it is saved.
    QCOMPARE(plaintext::encodingOf(&doc), encoding);
    QCOMPARE(plaintext::hasBom(&doc), bom);
}

void TestPlainText::writeBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("append");
    QTest::addColumn<QByteArray>("expected");

    // A null append leaves the document as read, so the row tests a plain read and write.
    QTest::newRow("utf8 unchanged, CRLF") << QByteArray("č\r\nd") << QString() << QByteArray("č\r\nd");
    // A file keeps its own line ends; a mix of styles is written with CR LF.
    QTest::newRow("LF kept") << QByteArray("a\nb\n") << QStringLiteral("\nc") << QByteArray("a\nb\n\nc");
    // The typed newline becomes a new paragraph, and its end is written in the file's style: "\nc"
    // adds 0x0D and c.
    QTest::newRow("CR kept") << QByteArray("a\rb") << QStringLiteral("\nc") << QByteArray("a\rb\rc");
    QTest::newRow("mixed becomes CRLF") << QByteArray("a\nb\r\nc") << QString() << QByteArray("a\r\nb\r\nc");
    // The x may directly follow the hex escape because it is not a hex digit; a letter from a to f
    // would be swallowed into the escape.
    QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("ô")
                              << QByteArray("\xEF\xBB\xBFx") + QStringLiteral("ô").toUtf8();
    // The file ends with a line end, so the appended letter lands in the empty last paragraph,
    // after CR LF.
    QTest::newRow("cp1250 kept") << QByteArray("\x9a\r\n") << QStringLiteral("ť")
                                 << QByteArray("\x9a\r\n\x9d");
    // ł and ő are in the code page; α and the emoji are not: the file becomes UTF-8 rather
    // than lose them.
    QTest::newRow("cp1250 holds ł ő")
        << QByteArray("\x9a") << QStringLiteral("łő") << QByteArray("\x9a\xb3\xf5");
    // The switch re-encodes the old text as well: š was the single byte 0x9a and becomes C5 A1,
    // followed by CE B1 for α. No byte order mark is added.
    QTest::newRow("unmappable → utf8")
        << QByteArray("\x9a") << QStringLiteral("α") << QStringLiteral("šα").toUtf8();
    // The emoji is two QChars in the document, a surrogate pair, and has to come out as one
    // four-byte sequence.
    QTest::newRow("beyond 16 bits → utf8")
        << QByteArray("\x9a") << QStringLiteral("😀") << QStringLiteral("š😀").toUtf8();
    // QTextDocument::toPlainText() turns U+00A0 into an ordinary space, so a writer relying on it
    // would fail this row.
    QTest::newRow("nbsp kept") << QStringLiteral("a\u00a0b").toUtf8() << QString()
                               << QStringLiteral("a\u00a0b").toUtf8();
}

void TestPlainText::writeBack() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, append);
    QFETCH(QByteArray, expected);
    QTextDocument doc;
    plaintext::read(bytes, &doc);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // Inserting a string with "\n" starts a new block, as typing Enter would; inserting a null
    // string changes nothing.
    c.insertText(append);
    QCOMPARE(plaintext::write(&doc), expected);
}

void TestPlainText::newDocumentIsUtf8() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Ťažký\nkôň"));
    // With nothing remembered for the document, the defaults apply: UTF-8, no byte order mark, CR
    // LF.
    QCOMPARE(plaintext::write(&doc), QStringLiteral("Ťažký\r\nkôň").toUtf8());
    // A document that was read as cp1250 and then forgotten (New) is new again.
    plaintext::read(QByteArray("\x9a"), &doc);
    // Forgetting drops what was remembered about the file but leaves the text, so š is now written
    // as two bytes instead of 0x9a.
    plaintext::forget(&doc);
    QCOMPARE(plaintext::write(&doc), QStringLiteral("š").toUtf8());
}

void TestPlainText::lineBreakInsideParagraphEndsALine() {
    QTextDocument doc;
    QTextCursor c(&doc);
    // A line separator stays inside the block, so the document has two blocks but three written
    // lines. The last line gets no line end.
    c.insertText(QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"));
    c.insertBlock();
    c.insertText(QStringLiteral("\tc"));
    QCOMPARE(plaintext::write(&doc), QByteArray("a\r\nb\r\n\tc"));
}

void TestPlainText::structureMarkersAreDropped() {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("x"));
    // The picture occupies one U+FFFC character in the block's text. The writer leaves it out, yet
    // it must keep a U+FFFC that came from a text file, as fileRoundTrip() checks.
    c.insertImage(QStringLiteral("nothing.png"));
    c.insertText(QStringLiteral("y"));
    QCOMPARE(plaintext::write(&doc), QByteArray("xy"));
}

void TestPlainText::tablesAreTabSeparatedRows_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("text");
    // The second row starts with an empty cell, so its line begins with the tab. The closing \\par
    // leaves no empty line after e.
    QTest::newRow("rows") << QByteArray(
                                 "{\\rtf1 a\\par\\trowd\\cellx1\\cellx2\\pard\\intbl b\\cell c\\cell\\row"
                                 "\\trowd\\cellx1\\cellx2\\pard\\intbl\\cell d\\cell\\row\\pard e\\par}")
                          << QByteArray("a\r\nb\tc\r\n\td\r\ne");
    // The paragraphs and line breaks of a cell stay on the row's line.
    QTest::newRow("paragraphs in a cell")
        << QByteArray("{\\rtf1\\trowd\\cellx1\\cellx2\\pard\\intbl b\\par b2\\line b3"
                      "\\cell c\\cell\\row}")
        << QByteArray("b b2 b3\tc\r\n");
    // The inner cells x and y are set apart by a tab like outer ones, while the end of the inner
    // row becomes a space before z, so the outer row still takes one line.
    QTest::newRow("a table in a cell")
        << QByteArray(
               "{\\rtf1\\trowd\\cellx1\\cellx2\\pard\\intbl a\\cell\\pard\\intbl\\itap2 x\\nestcell "
               "y\\nestcell"
               "{\\*\\nesttableprops\\trowd\\cellx1\\cellx2\\nestrow}\\pard\\intbl\\itap1 z\\cell\\row}")
        << QByteArray("a\tx\ty z\r\n");
    // Three columns are declared but the first two are merged, so the line holds two texts and one
    // tab. The covered position adds no tab of its own.
    QTest::newRow("merged cells once")
        << QByteArray("{\\rtf1\\trowd\\clmgf\\cellx1\\clmrg\\cellx2\\cellx3\\pard\\intbl "
                      "ab\\cell\\cell c\\cell\\row}")
        << QByteArray("ab\tc\r\n");
}

void TestPlainText::tablesAreTabSeparatedRows() {
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, text);
    QTextDocument doc;
    QCOMPARE(brimlox::RtfReader::read(rtf, &doc), QString());
    // The document came from RTF, so no text encoding is remembered and the rows end in CR LF.
    QCOMPARE(brimlox::plaintext::write(&doc), text);
}

void TestPlainText::numberedItemsKeepTheirNumbers() {
    // Read as lists, the numbers are not in the text; plain text writes them, as shown.
    QTextDocument doc;
    // The group asks for lower-case roman numbers followed by a bracket. Two such paragraphs in a
    // row count on from i) to ii), and the \\pard before "end" stops the numbering.
    const QByteArray item = "\\pard{\\*\\pn\\pnlvlbody\\pnlcrm{\\pntxta )}}";
    QCOMPARE(
        brimlox::RtfReader::read("{\\rtf1" + item + "one\\par" + item + "two\\par\\pard end\\par}", &doc),
        QString());
    QCOMPARE(brimlox::plaintext::write(&doc), QByteArray("i) one\r\nii) two\r\nend"));
}

void TestPlainText::loadFileThroughDocumentIo() {
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    QFile f(txt);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The 0x9a makes this a windows-1250 file, so the save below also has to keep the encoding.
    f.write("{\\rtf1 not really}\r\n\x9a");
    f.close();
    QTextDocument doc;
    // In plain-text mode RTF markup is text.
    QCOMPARE(documentio::loadFile(txt, true, &doc), QString());
    QCOMPARE(doc.toPlainText(), QStringLiteral("{\\rtf1 not really}\nš"));
    QCOMPARE(documentio::saveFile(txt, true, &doc), QString());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("{\\rtf1 not really}\r\n\x9a"));
    f.close();
    // Loading must not be an undoable step, or Undo would take the user back to the state before
    // the file was opened.
    QVERIFY(!doc.isUndoAvailable());

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    QCOMPARE(documentio::loadFile(missing, true, &doc), QStringLiteral("Cannot open file %1").arg(missing));
    // The document still held the previous file's text, so a failed load has to clear it.
    QVERIFY(doc.isEmpty());
    // A path that exists but is a directory gives the same message as a missing file.
    QCOMPARE(documentio::loadFile(dir.path(), true, &doc),
             QStringLiteral("Cannot open file %1").arg(dir.path()));
}

// The escape that holds the invalid byte b of a UTF-8 file.
static QString esc(uchar b) {
    // For example 0xFF becomes U+DCFF. A low surrogate standing alone cannot come from valid
    // UTF-8, so an escape is never mistaken for a real character.
    return QString(QChar(char16_t(0xDC00 + b)));
}

// Adds no byte order mark; rows that need one put it in front. A character beyond 16 bits is
// already two QChars and comes out as two units.
static QByteArray utf16(const QString& s, bool littleEndian) {
    QByteArray out;
    for (const QChar c : s) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        // ž is U+017E: 7E 01 in little-endian order, 01 7E in big-endian.
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}

// Real files: loaded and saved unchanged they keep every byte; with a letter typed at the
// end, the file differs by that letter alone, in the file's own encoding and line ends.
void TestPlainText::fileRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");      // as the editor shows it
    QTest::addColumn<QByteArray>("typedZ"); // what typing "ž" at the end adds to the file
    QTest::addColumn<int>("invalidBytes");

    const QByteArray u8z = QStringLiteral("ž").toUtf8();
    const QString lines = QStringLiteral("Ťažký\nkôň\n");
    QTest::newRow("UTF-8, CR LF") << QStringLiteral("Ťažký\r\nkôň\r\n").toUtf8() << lines << u8z << 0;
    QTest::newRow("UTF-8, LF only") << QStringLiteral("Ťažký\nkôň\n").toUtf8() << lines << u8z << 0;
    QTest::newRow("UTF-8, CR only") << QStringLiteral("Ťažký\rkôň\r").toUtf8() << lines << u8z << 0;
    QTest::newRow("UTF-8 with BOM, LF")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Ťažký\nkôň\n").toUtf8() << lines << u8z << 0;
    QTest::newRow("windows-1250, LF")
        << QByteArray("\x8d\x61\x9e\x6b\xfd\n\x6b\xf4\xf2\n") << lines << QByteArray("\x9e") << 0;
    QTest::newRow("UTF-16 LE, CR LF")
        << QByteArray("\xFF\xFE") + utf16(QStringLiteral("Ťažký\r\nkôň\r\n"), true) << lines
        << utf16(QStringLiteral("ž"), true) << 0;
    QTest::newRow("UTF-16 BE, LF") << QByteArray("\xFE\xFF") + utf16(QStringLiteral("Ťažký\nkôň\n"), false)
                                   << lines << utf16(QStringLiteral("ž"), false) << 0;
    QTest::newRow("UTF-16 LE, beyond 16 bits")
        << QByteArray("\xFF\xFE") + utf16(QStringLiteral("a😀b"), true) << QStringLiteral("a😀b")
        << utf16(QStringLiteral("ž"), true) << 0;
    // The document is empty, yet the mark alone must fix the encoding, so the typed letter takes
    // two bytes after it.
    QTest::newRow("UTF-16 LE, BOM only")
        << QByteArray("\xFF\xFE") << QString() << utf16(QStringLiteral("ž"), true) << 0;
    // Invalid bytes among UTF-8 letters: shown as escapes, written back as they were.
    QTest::newRow("UTF-8, one invalid byte")
        << QByteArray("Ťažký \xFF kôň\n") << QStringLiteral("Ťažký ") + esc(0xFF) + QStringLiteral(" kôň\n")
        << u8z << 1;
    // Compare "broken utf8" in decode_data(), where the same last byte turns the file into
    // windows-1250. There the rest is ASCII, while here valid multi-byte letters speak for UTF-8.
    // Keep such letters in new rows with invalid bytes.
    QTest::newRow("UTF-8, cut-off letter at the end") << QStringLiteral("čšť").toUtf8() + QByteArray("\xC5")
                                                      << QStringLiteral("čšť") + esc(0xC5) << u8z << 1;
    QTest::newRow("UTF-8, two invalid bytes, LF")
        << QStringLiteral("áé").toUtf8() + QByteArray("\x80\x9a\n") + QStringLiteral("íó\n").toUtf8()
        << QStringLiteral("áé") + esc(0x80) + esc(0x9A) + QStringLiteral("\níó\n") << u8z << 2;
    // The three bytes have the shape of a UTF-8 sequence but encode a surrogate, which UTF-8
    // forbids, so they count as three invalid bytes with an escape apiece.
    QTest::newRow("UTF-8, CESU surrogate bytes")
        << QStringLiteral("ôôôô").toUtf8() + QByteArray("\xED\xA0\x80")
        << QStringLiteral("ôôôô") + esc(0xED) + esc(0xA0) + esc(0x80) << u8z << 3;
    QTest::newRow("empty file") << QByteArray() << QString() << u8z << 0;
    // Characters the editor otherwise takes for structure, NUL and other control characters.
    QString inFile, shown;
    for (const char16_t u : {u'a', u'\u2028', u'b', u'\u2029', u'c', u'\uFFFC', u'd', u'\uFDD0', u'e',
                             u'\uFDD1', u'f', u'\0', u'g', u'\x01', u'h', u'\x1B', u'i', u'\x7F', u'\n'}) {
        inFile += QChar(u);
        // These four would act as line, paragraph or frame boundaries inside a QTextDocument. They
        // are shown as U+FFFC, one character for one, and saving has to bring back the right one
        // of the four.
        const bool structural = u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
        shown += QChar(structural ? char16_t(0xFFFC) : u);
    }
    QTest::newRow("UTF-8, separators, markers, controls") << inFile.toUtf8() << shown << u8z << 0;
    QTest::newRow("UTF-16 BE, separators, markers, controls")
        << QByteArray("\xFE\xFF") + utf16(inFile, false) << shown << utf16(QStringLiteral("ž"), false) << 0;
    // The explicit length is needed because the array would otherwise end before the NUL, after
    // one byte.
    QTest::newRow("windows-1250, NUL and controls")
        << QByteArray("\x9a\x00\x01\x1b\x7f\n", 6)
        << QStringLiteral("š") + QChar(0) + QChar(1) + QChar(0x1B) + QChar(0x7F) + QChar(u'\n')
        << QByteArray("\x9e") << 0;
}

void TestPlainText::fileRoundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, typedZ);
    QFETCH(int, invalidBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.txt"));
    // Opens the file anew on each call, so it sees the latest save. A file that cannot be opened
    // gives a marker that matches no row.
    auto contents = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    {
        // The inner scope closes the file, which flushes the bytes before loadFile() opens the
        // same path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTextDocument doc;
    QCOMPARE(documentio::loadFile(path, true, &doc), QString());
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(plaintext::invalidBytesOf(&doc), qsizetype(invalidBytes));
    QCOMPARE(documentio::saveFile(path, true, &doc), QString());
    // Compared before the cursor edits anything: this is the save without changes.
    QCOMPARE(contents(), bytes);

    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("ž"));
    QCOMPARE(documentio::saveFile(path, true, &doc), QString());
    QCOMPARE(contents(), bytes + typedZ);
}

// Runs on a QCoreApplication, so the test needs no display. The class is declared in a .cpp file,
// hence the .moc include after it.
QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plaintext.moc"
