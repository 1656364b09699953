// The editor in plain-text mode: its lazy layout breaks lines as the rich layout does, maps
// points to positions and back, lays out only what is needed, follows the mode switch both
// ways, and takes pasted content as text.
#include "brimlox/plaintext.h"
#include "brimlox/richedit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace brimlox;

namespace {

// A shown editor of a fixed size with the program's font.
struct Editor {
    RichEdit edit;
    explicit Editor(bool plain, int width = 420) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(12);
        edit.setFont(f);
        edit.document()->setDefaultFont(f);
        edit.setTextInset(4);
        edit.setPlainTextMode(plain);
        edit.resize(width, 300);
        edit.show();
    }
    void setText(const QString& text) {
        edit.clearContent();
        edit.setPlainText(text);
        edit.setCaret(0);
    }
};

QString longParagraph(int words) {
    QStringList w;
    for (int i = 0; i < words; ++i)
        w << QStringLiteral("slovo%1").arg(i % 17);
    return w.join(QLatin1Char(' '));
}

// Letters without a break opportunity, not a repetition of a short period (so that nothing
// can be shaped once and reused), with Slovak diacritics.
QString lettersWithoutSpaces(int n) {
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzáäčďéíľĺňóôŕšťúýž");
    QString text;
    text.reserve(n);
    quint32 state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        text += letters.at(int((state >> 16) % quint32(letters.size())));
    }
    return text;
}

QString manyLines(int n) {
    QString text;
    for (int i = 0; i < n; ++i) {
        text += QStringLiteral("%1;riadok;ďalší text").arg(i);
        if (i + 1 < n)
            text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

class TestPlainTextLayout : public QObject {
    Q_OBJECT
private slots:
    void linesAsTheRichLayoutBreaksThem_data();
    void linesAsTheRichLayoutBreaksThem();
    void pointAndPositionRoundTrip();
    void farEditsLayOutOnlyWhatIsShown();
    void typingAtTheTopMovesTheLinesBelow();
    void resizeRewrapsShownText();
    void modeSwitchBothWays();
    void fontOfTheWholeTextKeepsOneRowPerLine_data();
    void fontOfTheWholeTextKeepsOneRowPerLine();
    void manyLinesLoadSaveAndSwitch_data();
    void manyLinesLoadSaveAndSwitch();
    void pasteTakesTextOnly_data();
    void pasteTakesTextOnly();
    void longWordWrapsAtTheWidth_data();
    void longWordWrapsAtTheWidth();
    void longLineOpensAndSavesExactly_data();
    void longLineOpensAndSavesExactly();
};

void TestPlainTextLayout::linesAsTheRichLayoutBreaksThem_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("short lines") << QStringLiteral("jeden\ndva\ntri\n\nštyri");
    QTest::newRow("wrapped paragraphs")
        << (longParagraph(60) + u'\n' + longParagraph(7) + u'\n' + longParagraph(130));
    QTest::newRow("empty lines only") << QStringLiteral("\n\n\n\n");
    QTest::newRow("tabs and a word longer than the line")
        << (QStringLiteral("a\tb\tc\n") + QString(200, QLatin1Char('x')) + QStringLiteral("\nkoniec"));
}

void TestPlainTextLayout::linesAsTheRichLayoutBreaksThem() {
    QFETCH(QString, text);
    // The same text in both layouts at the same width: every position is on the same
    // display line, and every line starts at the same position.
    Editor rich(false), plain(true);
    rich.setText(text);
    plain.setText(text);
    QVERIFY(QTest::qWaitForWindowExposed(&plain.edit));
    rich.edit.document()->documentLayout()->blockBoundingRect(rich.edit.document()->lastBlock());
    for (int pos = 0; pos <= rich.edit.textLength(); ++pos)
        QCOMPARE(plain.edit.lineFromChar(pos), rich.edit.lineFromChar(pos));
    const int lines = rich.edit.lineFromChar(rich.edit.textLength()) + 1;
    for (int line = 0; line <= lines; ++line)
        QCOMPARE(plain.edit.lineIndex(line), rich.edit.lineIndex(line));
}

void TestPlainTextLayout::pointAndPositionRoundTrip() {
    Editor e(true);
    e.setText(manyLines(5000) + u'\n' + longParagraph(80) + u'\n' + manyLines(50));
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    QTextDocument* doc = e.edit.document();
    // Positions at the start, inside a wrapped paragraph and near the end: the caret
    // rectangle of each leads back to it, once the editor has scrolled it into view.
    const int wrappedStart = doc->findBlockByNumber(5000).position();
    const QList<int> positions = {0,
                                  7,
                                  doc->findBlockByNumber(2500).position() + 3,
                                  wrappedStart + 5,
                                  wrappedStart + 300,
                                  e.edit.textLength() - 2};
    for (int pos : positions) {
        e.edit.setCaret(pos);
        e.edit.ensureCursorVisible();
        const QRect r = e.edit.cursorRect();
        QVERIFY2(e.edit.viewport()->rect().contains(r.center()), qPrintable(QString::number(pos)));
        const QTextCursor hit = e.edit.cursorForPosition(r.center() + QPoint(1, 0));
        QCOMPARE(hit.position(), pos);
    }
}

void TestPlainTextLayout::farEditsLayOutOnlyWhatIsShown() {
    Editor e(true);
    e.setText(manyLines(100000));
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    QTextDocument* doc = e.edit.document();
    // Jump to the end and type there: the paragraphs in between stay without a layout,
    // and the document is as tall as its lines.
    e.edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&e.edit, QStringLiteral("koniec"));
    QCoreApplication::processEvents();
    QVERIFY(doc->lastBlock().text().endsWith(QLatin1String("koniec")));
    QCOMPARE(doc->findBlockByNumber(50000).layout()->lineCount(), 0);
    QCOMPARE(e.edit.lineFromChar(e.edit.textLength()), 99999);
    QCOMPARE(e.edit.verticalScrollBar()->value(), e.edit.verticalScrollBar()->maximum());
    const QRect caret = e.edit.cursorRect();
    QVERIFY(e.edit.viewport()->rect().contains(caret.center()));
}

void TestPlainTextLayout::typingAtTheTopMovesTheLinesBelow() {
    Editor e(true);
    e.setText(QStringLiteral("prvý\n") + manyLines(30));
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    const int below = e.edit.document()->findBlockByNumber(10).position();
    const int rowBefore = e.edit.lineFromChar(below);
    // A paragraph that grows past the width takes a second line; the lines below move down,
    // and Enter adds a line of its own.
    e.edit.setCaret(4);
    QTest::keyClicks(&e.edit, longParagraph(40).left(400));
    QVERIFY(e.edit.lineIndex(1) > 0 && e.edit.lineIndex(1) < 404);
    const int shifted = e.edit.document()->findBlockByNumber(10).position();
    const int rows = e.edit.lineFromChar(shifted) - rowBefore;
    QVERIFY2(rows >= 2, qPrintable(QString::number(rows)));
    QTest::keyClick(&e.edit, Qt::Key_Return);
    QCOMPARE(e.edit.lineFromChar(e.edit.document()->findBlockByNumber(11).position()), rowBefore + rows + 1);
}

void TestPlainTextLayout::resizeRewrapsShownText() {
    Editor e(true, 600);
    e.setText(longParagraph(50));
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    const int wide = e.edit.lineFromChar(e.edit.textLength());
    e.edit.resize(250, 300);
    QCoreApplication::processEvents();
    const int narrow = e.edit.lineFromChar(e.edit.textLength());
    QVERIFY2(narrow > wide, qPrintable(QStringLiteral("%1 -> %2").arg(wide).arg(narrow)));
    // The document is as tall as its lines, so the scroll range follows.
    const QSizeF size = e.edit.document()->documentLayout()->documentSize();
    QVERIFY(size.height() >= (narrow + 1) * QFontMetrics(e.edit.font()).height());
}

void TestPlainTextLayout::fontOfTheWholeTextKeepsOneRowPerLine_data() {
    QTest::addColumn<int>("points");
    QTest::newRow("larger") << 20;
    QTest::newRow("smaller") << 8;
}

void TestPlainTextLayout::fontOfTheWholeTextKeepsOneRowPerLine() {
    QFETCH(int, points);
    Editor e(true, 900);
    e.setText(manyLines(40));
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    // The font command of plain text gives the whole text one font: each line stays one
    // display line, and the lines are as far apart as the font's lines are tall.
    e.edit.selectAll();
    e.edit.applyFont(QFont(QStringLiteral("Arial"), points), QColor());
    e.edit.setCaret(e.edit.textLength());
    QCOMPARE(e.edit.lineFromChar(e.edit.textLength()), 39);
    const int lastTop = e.edit.cursorRect().top();
    e.edit.setCaret(e.edit.document()->lastBlock().previous().position());
    const int pitch = lastTop - e.edit.cursorRect().top();
    const qreal lineHeight = QFontMetricsF(QFont(QStringLiteral("Arial"), points)).lineSpacing();
    QVERIFY2(pitch >= lineHeight - 1 && pitch <= lineHeight + 2,
             qPrintable(QStringLiteral("%1 px apart for lines of %2 px").arg(pitch).arg(lineHeight)));
}

void TestPlainTextLayout::modeSwitchBothWays() {
    Editor e(false);
    e.setText(longParagraph(60) + QStringLiteral("\nkoniec"));
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    const int richLines = e.edit.lineFromChar(e.edit.textLength());
    e.edit.setPlainTextMode(true);
    QCOMPARE(e.edit.lineFromChar(e.edit.textLength()), richLines);
    QTest::keyClicks(&e.edit, QStringLiteral("x"));
    e.edit.setPlainTextMode(false);
    QCOMPARE(e.edit.toPlainText(), QStringLiteral("x") + longParagraph(60) + QStringLiteral("\nkoniec"));
    QCOMPARE(e.edit.lineFromChar(e.edit.textLength()), richLines);
    // Back in rich mode the paragraph formats show again: a bullet's hanging indent moves
    // the text right (the plain layout shows every paragraph at the margin).
    e.edit.setCaret(e.edit.textLength());
    const int before = e.edit.cursorRect().left();
    e.edit.setParaBullet(true);
    QVERIFY(e.edit.paraBullet());
    QVERIFY(e.edit.cursorRect().left() > before);
}

void TestPlainTextLayout::manyLinesLoadSaveAndSwitch_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("few lines, LF") << 300 << QByteArray("\n");
    QTest::newRow("many lines, CR LF") << plaintext::JoinLinesAbove + 1000 << QByteArray("\r\n");
    QTest::newRow("many lines, LF") << plaintext::JoinLinesAbove + 77 << QByteArray("\n");
}

void TestPlainTextLayout::manyLinesLoadSaveAndSwitch() {
    QFETCH(int, lines);
    QFETCH(QByteArray, lineEnd);
    // However a long text is held for display, it shows, searches, edits and saves line by
    // line as the file has it, and becomes one paragraph per line in rich text.
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += QByteArray::number(i) + ";riadok \xc5\xa1tyri" + lineEnd;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Editor e(true, 600);
    QCOMPARE(e.edit.loadFromFile(path), QString());
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    // Every line is one display line (the last line end opens an empty last line).
    QCOMPARE(e.edit.lineFromChar(e.edit.textLength()), lines);
    const int middle = lines / 2;
    const int at = e.edit.findText(QStringLiteral("%1;").arg(middle), 0, e.edit.textLength(), false, true);
    QCOMPARE(e.edit.lineFromChar(at), middle);
    QCOMPARE(e.edit.lineIndex(middle), at);
    const QString saved = dir.filePath(QStringLiteral("b.txt"));
    QCOMPARE(e.edit.saveToFile(saved), QString());
    QFile back(saved);
    QVERIFY(back.open(QIODevice::ReadOnly));
    // Saved with the file's own line ends.
    QCOMPARE(back.readAll(), bytes);

    // A case change of everything keeps every line.
    e.edit.selectAll();
    e.edit.replaceSelection(e.edit.selectedPlainText().toUpper(), false);
    QCOMPARE(e.edit.lineFromChar(e.edit.textLength()), lines);
    QVERIFY(e.edit.document()->firstBlock().text().startsWith(QStringLiteral("0;RIADOK ŠTYRI")));

    e.edit.setPlainTextMode(false);
    QCOMPARE(e.edit.document()->blockCount(), lines + 1);
    QCOMPARE(e.edit.document()->findBlockByNumber(middle).text(),
             QStringLiteral("%1;RIADOK ŠTYRI").arg(middle));
}

void TestPlainTextLayout::pasteTakesTextOnly_data() {
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain text keeps no formatting") << true;
    QTest::newRow("rich text keeps it") << false;
}

void TestPlainTextLayout::pasteTakesTextOnly() {
    QFETCH(bool, plain);
    Editor e(plain);
    e.setText(QStringLiteral("ab"));
    e.edit.setCaret(1);
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>tučné</b>"));
    mime->setText(QStringLiteral("tučné"));
    QGuiApplication::clipboard()->setMimeData(mime);
    e.edit.paste();
    QCOMPARE(e.edit.toPlainText(), QStringLiteral("atučnéb"));
    e.edit.setCaret(2);
    QCOMPARE(e.edit.selStyle().testFlag(TextStyle::Bold), !plain);
}

void TestPlainTextLayout::longWordWrapsAtTheWidth_data() {
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("letters");
    QTest::addColumn<QString>("after");
    for (const bool plain : {true, false}) {
        const char* mode = plain ? "plain" : "rich";
        QTest::addRow("%s: one word of 200 000 letters", mode) << plain << QString() << 200000 << QString();
        QTest::addRow("%s: words around a word of 5 000 letters", mode)
            << plain << (longParagraph(40) + u' ') << 5000 << (u' ' + longParagraph(40));
    }
}

void TestPlainTextLayout::longWordWrapsAtTheWidth() {
    QFETCH(bool, plain);
    QFETCH(QString, before);
    QFETCH(int, letters);
    QFETCH(QString, after);
    // A word longer than any line breaks at the width, line after line, and its lines hold
    // the whole text in order; the words around it still wrap at their spaces.
    Editor e(plain, 500);
    const QString word = lettersWithoutSpaces(letters);
    const QString text = before + word + after;
    e.setText(text);
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    const QTextBlock block = e.edit.document()->firstBlock();
    QCOMPARE(block.text(), text);
    e.edit.document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* tl = block.layout();
    QVERIFY(tl->lineCount() > 1);
    const qreal width = tl->lineAt(0).width();
    const qreal slack = QFontMetricsF(e.edit.document()->defaultFont()).maxWidth();
    const int wordFrom = int(before.size()), wordTo = wordFrom + letters;
    int next = 0;
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        QCOMPARE(line.textStart(), next);
        next = line.textStart() + line.textLength();
        QVERIFY2(line.naturalTextWidth() <= width + 0.5, qPrintable(QString::number(i)));
        if (i + 1 == tl->lineCount())
            break;
        if (line.textStart() >= wordFrom && next < wordTo)
            QVERIFY2(line.naturalTextWidth() > width - slack, qPrintable(QString::number(i)));
        if (next <= wordFrom || next > wordTo)
            QCOMPARE(text.at(next - 1), QLatin1Char(' '));
    }
    QCOMPARE(next, int(text.size()));

    // Typing inside the word keeps every other letter where it was.
    e.edit.setFocus();
    e.edit.setCaret(wordFrom + letters / 2);
    QTest::keyClicks(&e.edit, QStringLiteral("Q"));
    QCOMPARE(e.edit.document()->firstBlock().text(),
             QString(text).insert(wordFrom + letters / 2, QLatin1Char('Q')));
}

void TestPlainTextLayout::longLineOpensAndSavesExactly_data() {
    QTest::addColumn<bool>("plain");
    QTest::newRow("text file") << true;
    QTest::newRow("RTF") << false;
}

void TestPlainTextLayout::longLineOpensAndSavesExactly() {
    QFETCH(bool, plain);
    // One line of 200 000 letters opens as one paragraph of exactly those letters, is laid out
    // into lines that cover it, and saves back as it was (a text file byte for byte).
    const QString word = lettersWithoutSpaces(200000);
    QByteArray bytes;
    if (plain) {
        bytes = word.toUtf8() + '\n';
    } else {
        bytes = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard ";
        for (const QChar ch : word)
            bytes += ch.unicode() < 128 ? QByteArray(1, char(ch.unicode()))
                                        : "\\u" + QByteArray::number(ch.unicode()) + '?';
        bytes += "\\par}";
    }
    QTemporaryDir dir;
    const QString ext = plain ? QStringLiteral(".txt") : QStringLiteral(".rtf");
    const QString path = dir.filePath(QStringLiteral("a") + ext);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Editor e(plain, 600);
    QCOMPARE(e.edit.loadFromFile(path), QString());
    QVERIFY(QTest::qWaitForWindowExposed(&e.edit));
    const QTextBlock block = e.edit.document()->firstBlock();
    QCOMPARE(block.text(), word);
    e.edit.document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* tl = block.layout();
    QVERIFY(tl->lineCount() > 100);
    const QTextLine last = tl->lineAt(tl->lineCount() - 1);
    QCOMPARE(last.textStart() + last.textLength(), int(word.size()));
    e.edit.setCaret(int(word.size()));
    QCOMPARE(e.edit.lineFromChar(int(word.size())), e.edit.lineFromChar(0) + tl->lineCount() - 1);

    const QString saved = dir.filePath(QStringLiteral("b") + ext);
    QCOMPARE(e.edit.saveToFile(saved), QString());
    if (plain) {
        QFile back(saved);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), bytes);
    } else {
        Editor again(false, 600);
        QCOMPARE(again.edit.loadFromFile(saved), QString());
        QCOMPARE(again.edit.document()->firstBlock().text(), word);
        QCOMPARE(again.edit.document()->blockCount(), e.edit.document()->blockCount());
    }
}

QTEST_MAIN(TestPlainTextLayout)
#include "tst_plaintextlayout.moc"
