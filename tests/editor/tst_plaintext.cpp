// Plain-text files: encodings found on reading, kept on writing, and line ends.
#include "brimlox/documentio.h"
#include "brimlox/plaintext.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace brimlox;

// Each slot with a table has a _data partner that Qt Test runs first, and the slot then runs once
// per row. The encoding and the BOM flag found by read stay tied to the document until forget, and
// write goes by them.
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
    void loadFileThroughDocumentIo();
};

// Streaming a bare literal into a row makes a QString, which Qt Test refuses in a QByteArray
// column, so the names are wrapped here.
static QByteArray cp(const char* s) {
    return QByteArray(s);
}

void TestPlainText::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("bom");

    // Every letter of this sample exists in windows-1250, so the same text can be expected from
    // UTF-8 bytes and from code page bytes.
    const QString slovak = QStringLiteral("Ťažký kôň ŐRÜLT");
    QTest::newRow("utf8") << slovak.toUtf8() << slovak << cp("UTF-8") << false;
    QTest::newRow("utf8 with BOM") << QByteArray("\xEF\xBB\xBF") + slovak.toUtf8() << slovak << cp("UTF-8")
                                   << true;
    // 0x8D can only continue a UTF-8 sequence, never begin one, so the bytes fail as UTF-8 and are
    // read as windows-1250: 8D is Ť, 9E is ž, D5 is Ő.
    QTest::newRow("cp1250") << QByteArray("\x8d\x61\x9e\x6b\xfd\x20\x6b\xf4\xf2\x20\xd5\x52\xdc\x4c\x54")
                            << slovak << cp("windows-1250") << false;
    QTest::newRow("cp1250 euro") << QByteArray("cena 5\x80") << QStringLiteral("cena 5€")
                                 << cp("windows-1250") << false;
    // ASCII bytes are the same in both encodings. UTF-8 is the answer, so letters added later need
    // no change of encoding.
    QTest::newRow("ascii is utf8") << QByteArray("plain") << QStringLiteral("plain") << cp("UTF-8") << false;
    QTest::newRow("empty") << QByteArray() << QString() << cp("UTF-8") << false;
    // The mark is taken off the text but remembered, which lets an empty file keep it when saved.
    QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << QString() << cp("UTF-8") << true;
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringLiteral("a\nb\n") << cp("UTF-8") << false;
    QTest::newRow("CR") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n") << cp("UTF-8") << false;
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QStringLiteral("a\nb\n") << cp("UTF-8") << false;
    // CR LF counts as one end, so two of them give one empty line. LF CR is no pair: it gives two
    // ends and another empty line before c.
    QTest::newRow("mixed ends") << QByteArray("a\r\n\r\nb\n\rc") << QStringLiteral("a\n\nb\n\nc")
                                << cp("UTF-8") << false;
    QTest::newRow("LF CR is two lines")
        << QByteArray("a\n\rb") << QStringLiteral("a\n\nb") << cp("UTF-8") << false;
    QTest::newRow("cp1250 CRLF") << QByteArray("\x9a\r\n\x9e") << QStringLiteral("š\nž") << cp("windows-1250")
                                 << false;
    // Truncated UTF-8 sequence: not UTF-8, so the whole file is the 8-bit code page.
    QTest::newRow("broken utf8") << QByteArray("ok \xC5") << QStringLiteral("ok Ĺ") << cp("windows-1250")
                                 << false;
    // A leading BOM does not settle the encoding. 0x9A breaks UTF-8, so all four bytes are decoded
    // by the code page: EF is ď, BB is », BF is ż, 9A is š, and no BOM is reported.
    QTest::newRow("BOM then cp1250") << QByteArray("\xEF\xBB\xBF\x9a") << QStringLiteral("ď»żš")
                                     << cp("windows-1250") << false;
}

void TestPlainText::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, bom);
    QTextDocument doc;
    // The returned string is an error text, and an empty one means success.
    QCOMPARE(plaintext::read(bytes, &doc), QString());
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(plaintext::encodingOf(&doc), encoding);
    QCOMPARE(plaintext::hasBom(&doc), bom);
}

// The append column is typed after reading, so a row can show how the remembered encoding copes
// with letters the file did not have.
void TestPlainText::writeBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("append");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("utf8 unchanged, CRLF") << QByteArray("č\r\nd") << QString() << QByteArray("č\r\nd");
    QTest::newRow("LF becomes CRLF") << QByteArray("a\nb\n") << QString() << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR becomes CRLF") << QByteArray("a\rb") << QString() << QByteArray("a\r\nb");
    QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("ô")
                              << QByteArray("\xEF\xBB\xBFx") + QStringLiteral("ô").toUtf8();
    // The line end leaves an empty last paragraph, which receives the ť: 9A, CR LF, 9D.
    QTest::newRow("cp1250 kept") << QByteArray("\x9a\r\n") << QStringLiteral("ť")
                                 << QByteArray("\x9a\r\n\x9d");
    // ł and ő are in the code page; α and the emoji are not: the file becomes UTF-8 rather
    // than lose them.
    QTest::newRow("cp1250 holds ł ő")
        << QByteArray("\x9a") << QStringLiteral("łő") << QByteArray("\x9a\xb3\xf5");
    QTest::newRow("unmappable → utf8")
        << QByteArray("\x9a") << QStringLiteral("α") << QStringLiteral("šα").toUtf8();
    // The emoji takes two UTF-16 units. They must be judged and encoded as one character, or the
    // output would hold two broken halves.
    QTest::newRow("beyond 16 bits → utf8")
        << QByteArray("\x9a") << QStringLiteral("😀") << QStringLiteral("š😀").toUtf8();
    // QTextDocument::toPlainText turns U+00A0 into an ordinary space, so a writer built on it
    // would lose the character.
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
    c.insertText(append);
    QCOMPARE(plaintext::write(&doc), expected);
}

// A document that was never read has no remembered encoding, and it is written as UTF-8 without a
// BOM and with CRLF ends.
void TestPlainText::newDocumentIsUtf8() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Ťažký\nkôň"));
    QCOMPARE(plaintext::write(&doc), QStringLiteral("Ťažký\r\nkôň").toUtf8());
    // A document that was read as cp1250 and then forgotten (New) is new again.
    plaintext::read(QByteArray("\x9a"), &doc);
    // The text stays and just the memory of the encoding goes: š came in as the single byte 9A and
    // leaves as C5 A1.
    plaintext::forget(&doc);
    QCOMPARE(plaintext::write(&doc), QStringLiteral("š").toUtf8());
}

void TestPlainText::lineBreakInsideParagraphEndsALine() {
    QTextDocument doc;
    QTextCursor c(&doc);
    // U+2028 breaks the line without ending the paragraph, so two paragraphs come out as three
    // lines.
    c.insertText(QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"));
    c.insertBlock();
    c.insertText(QStringLiteral("\tc"));
    QCOMPARE(plaintext::write(&doc), QByteArray("a\r\nb\r\n\tc"));
}

void TestPlainText::structureMarkersAreDropped() {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("x"));
    // An image occupies one U+FFFC character in the text, which must not reach the file. The
    // picture's name need not exist for that.
    c.insertImage(QStringLiteral("nothing.png"));
    c.insertText(QStringLiteral("y"));
    QCOMPARE(plaintext::write(&doc), QByteArray("xy"));
}

void TestPlainText::loadFileThroughDocumentIo() {
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    QFile f(txt);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 not really}\r\n\x9a");
    // Closing flushes the bytes to disk. Without it loadFile could see an empty file.
    f.close();
    QTextDocument doc;
    // In plain-text mode RTF markup is text.
    QCOMPARE(documentio::loadFile(txt, true, &doc), QString());
    QCOMPARE(doc.toPlainText(), QStringLiteral("{\\rtf1 not really}\nš"));
    QCOMPARE(documentio::saveFile(txt, true, &doc), QString());
    // Opening goes by name again, so this reads what is at the path after the save even if the
    // save put a new file there.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("{\\rtf1 not really}\r\n\x9a"));
    f.close();
    // Loading leaves no undo step, otherwise the first undo would take the loaded text away.
    QVERIFY(!doc.isUndoAvailable());

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // A failed load also empties the document, which still held the text of a.txt until here.
    QCOMPARE(documentio::loadFile(missing, true, &doc), QStringLiteral("Cannot open file %1").arg(missing));
    QVERIFY(doc.isEmpty());
    // A folder exists but cannot be opened for reading as a file, and it gives the same message as
    // a missing one.
    QCOMPARE(documentio::loadFile(dir.path(), true, &doc),
             QStringLiteral("Cannot open file %1").arg(dir.path()));
}

QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plaintext.moc"
