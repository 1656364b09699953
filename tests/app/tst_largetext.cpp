// A large plain-text file in the main window, and the same as RTF with a paragraph per line:
// the window opens it, answers at once while the text is being shown, goes to the end, takes
// a typed key there and counts its lines right.

#include "formfixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using namespace fixture;

namespace {

// A log-like file of n short lines, each of which fits the window's width.
QByteArray logLines(int n) {
    QByteArray bytes;
    bytes.reserve(n * 32);
    for (int i = 0; i < n; ++i)
        bytes += QByteArray::number(i) + ";12:34;riadok;\xc4\x8fal\xc5\xa1\xc3\xad\r\n";
    return bytes;
}

// The same lines as RTF paragraphs (letters without accents: RTF text is 8-bit).
QByteArray rtfLines(int n) {
    QByteArray bytes = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n";
    bytes.reserve(n * 32);
    for (int i = 0; i < n; ++i)
        bytes += QByteArray::number(i) + ";12:34;riadok;dalsi\\par\r\n";
    return bytes + "}";
}

// Whether the event loop runs a queued call within ms milliseconds.
bool answersWithin(int ms) {
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    QElapsedTimer t;
    t.start();
    while (!answered && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return answered;
}

} // namespace

class TestLargeText : public QObject {
    Q_OBJECT
private slots:
    void largeTextStaysResponsive_data();
    void largeTextStaysResponsive();
};

void TestLargeText::largeTextStaysResponsive_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::newRow("a .txt log") << QStringLiteral("log.txt") << 400000;
    QTest::newRow("a CSV export (other extension)") << QStringLiteral("export.csv") << 400000;
    QTest::newRow("an RTF of a paragraph per line") << QStringLiteral("log.rtf") << 200000;
}

void TestLargeText::largeTextStaysResponsive() {
    QFETCH(QString, name);
    QFETCH(int, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const bool rtf = name.endsWith(QLatin1String(".rtf"));
    QVERIFY(writeFile(path, rtf ? rtfLines(lines) : logLines(lines)));
    // The text's last line end opens an empty last line; the RTF's last \par ends its last one.
    const int lastRow = rtf ? lines - 1 : lines;
    ScriptedDialogs dialogs;
    auto form = makeForm(dialogs, {path});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // While the text is shown (and whatever the layout does after), the window answers.
    QVERIFY(answersWithin(1000));
    // Every line is a display line.
    // Letters the font lacks come from another font with taller lines: the rows are as tall
    // as the text's own lines, so shown and unshown lines count alike.
    QCOMPARE(form->RichEdit1->lineFromChar(form->RichEdit1->textLength()), lastRow);

    // Ctrl+End goes to the end, the key typed there lands there, and the caret's row is the
    // file's last line (every line fits the width, so each is one row).
    // Both keys are handled within a second: going to the end lays out only the end (a few
    // milliseconds), where laying out all the text before it would take minutes.
    form->RichEdit1->setFocus();
    QElapsedTimer keys;
    keys.start();
    QTest::keyClick(form->RichEdit1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form->RichEdit1, QStringLiteral("Z"));
    QVERIFY2(keys.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(keys.elapsed())));
    QVERIFY(answersWithin(1000));
    QVERIFY(form->panelText(3).startsWith(QLatin1String("R: ")));
    QCOMPARE(form->panelText(3).mid(3).toInt(), lastRow + 1);
    const int lastLine =
        form->RichEdit1->lineIndex(form->RichEdit1->lineFromChar(form->RichEdit1->textLength()));
    form->RichEdit1->selectRange(lastLine, form->RichEdit1->textLength() - lastLine);
    QCOMPARE(form->RichEdit1->selectedPlainText(),
             rtf ? QStringLiteral("%1;12:34;riadok;dalsiZ").arg(lines - 1) : QStringLiteral("Z"));
    form->RichEdit1->setCaret(form->RichEdit1->textLength());
    QVERIFY(form->Modified);
    // The view follows the caret to the end.
    const QRect caret = form->RichEdit1->cursorRect();
    QVERIFY(form->RichEdit1->viewport()->rect().contains(caret.center()));

    // Back to the top and a key there: the line below keeps its number.
    QTest::keyClick(form->RichEdit1, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(form->RichEdit1, QStringLiteral("A"));
    QVERIFY(answersWithin(1000));
    QVERIFY(form->RichEdit1->document()->firstBlock().text().startsWith(QLatin1String("A0;")));
    QCOMPARE(form->RichEdit1->lineFromChar(form->RichEdit1->textLength()), lastRow);
    form->Modified = false;
}

QTEST_MAIN(TestLargeText)
#include "tst_largetext.moc"
