// The window with rich documents: a user opens a colleague's file, edits a word and saves, and
// the pictures, footnotes, headers and links are still in the file; a Ctrl+clicked link opens
// through the desktop; switching to plain text drops what plain text cannot hold.

#include "formfixture.h"

#include "brimlox/keptcontent.h"
#include "brimlox/richedit.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace fixture;

namespace {

// Makes an 8 by 8 green picture and returns its PNG bytes as hex digits, the form an RTF \pict
// group holds. The tests encode it again and search the saved file for the same digits, so the
// bytes must come through load and save unchanged.
QByteArray pngHex() {
    QImage image(QSize(8, 8), QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// letter() embeds these two groups as they stand and the tests search the saved file for the same
// bytes. A change in the spacing or order of control words on saving would fail them.
const QByteArray Header = "{\\header\\pard Firma s.r.o.\\par}";
const QByteArray Note = "{\\footnote\\pard\\plain{\\super\\chftn} Zdroj.}";

QByteArray letter() {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\paperw11906\\paperh16838" + Header +
           "\\pard\\f0\\fs24 Vazeny pane{\\super\\chftn}" + Note +
           ",\\par {\\field{\\*\\fldinst HYPERLINK \"https://example.sk/\"}{\\fldrslt web}} a logo "
           "{\\pict\\pngblip\\picwgoal720\\pichgoal720 " +
           pngHex() + "}.\\par}";
}

} // namespace

class TestRichContent : public QObject {
    Q_OBJECT
private slots:
    void init();
    void editAndSaveKeepsEverything();
    void ctrlClickOpensTheLink();
    void plainTextModeDropsItems();
    void caseChangeKeepsItems_data();
    void caseChangeKeepsItems();

private:
    ScriptedDialogs m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRichContent::init() {
    m_dialogs = ScriptedDialogs();
    // A new folder for each test, so list.rtf left by one test cannot be read by the next;
    // assigning it deletes the previous folder.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRichContent::editAndSaveKeepsEverything() {
    const QString path = m_dir->filePath(QStringLiteral("list.rtf"));
    QVERIFY(writeFile(path, letter()));
    auto form = makeForm(m_dialogs, {path});
    QTextCursor c(form->RichEdit1->document());
    c.setPosition(0);
    // The cursor ends at position 6, after the new word. The old "Vazeny" now fills 6 to 12, which
    // is the stretch selected and removed next.
    c.insertText(QStringLiteral("Vážený"));
    c.setPosition(c.position() + 6, QTextCursor::KeepAnchor); // the old "Vazeny"
    c.removeSelectedText();
    form->mnuUlozitClick();
    QVERIFY(!form->Modified);
    const QByteArray saved = readFile(path);
    QVERIFY(saved.contains(Header));
    QVERIFY(saved.contains(Note));
    QVERIFY(saved.contains("\\paperw11906"));
    QVERIFY(saved.contains("HYPERLINK \"https://example.sk/\""));
    QVERIFY(saved.contains(pngHex()));
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestRichContent::ctrlClickOpensTheLink() {
    const QString path = m_dir->filePath(QStringLiteral("list.rtf"));
    QVERIFY(writeFile(path, letter()));
    auto form = makeForm(m_dialogs, {path});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    brimlox::RichEdit* edit = form->RichEdit1;
    // The text reads "Vazeny pane", footnote character, comma, line break, "web", so "web" starts
    // at 14 and the click goes to 15, between "w" and "e", well inside the link.
    const int at = int(edit->document()->toPlainText().indexOf(QStringLiteral("web"))) + 1;
    QTextCursor c(edit->document());
    c.setPosition(at);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::ControlModifier, edit->cursorRect(c).center());
    QCOMPARE(m_dialogs.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://example.sk/"))});
    QVERIFY(!form->Modified);
}

void TestRichContent::plainTextModeDropsItems() {
    const QString path = m_dir->filePath(QStringLiteral("list.rtf"));
    QVERIFY(writeFile(path, letter()));
    auto form = makeForm(m_dialogs, {path});
    // The answer has to be queued first, because the question is asked while trigger() runs.
    m_dialogs.messageAnswers.enqueue(brimlox::Dialogs::Button::Ok);
    action(form.get(), "mnuTXT")->trigger();
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(!form->RichEdit1->document()->toPlainText().contains(QChar::ObjectReplacementCharacter));
    // The space before the picture stays, hence "logo ." with a gap.
    QCOMPARE(form->RichEdit1->document()->toPlainText(), QStringLiteral("Vazeny pane,\nweb a logo ."));
    QVERIFY(!brimlox::kept::hasKeptContent(form->RichEdit1->document()));
}

void TestRichContent::caseChangeKeepsItems_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::newRow("upper") << "mnuVelke" << QStringLiteral("VAZENY PANE\uFFFC,\nWEB A LOGO \uFFFC.");
    QTest::newRow("lower") << "mnuMale" << QStringLiteral("vazeny pane\uFFFC,\nweb a logo \uFFFC.");
}

// The letters change; the footnote and the picture in the selection stay where they were and
// are saved again.
void TestRichContent::caseChangeKeepsItems() {
    QFETCH(QString, command);
    const QString path = m_dir->filePath(QStringLiteral("list.rtf"));
    QVERIFY(writeFile(path, letter()));
    auto form = makeForm(m_dialogs, {path});
    // The selection includes the two object characters, so a command that simply retyped the
    // selected text would lose them.
    form->RichEdit1->selectAll();
    action(form.get(), qPrintable(command))->trigger();
    // QTEST compares with the "text" column of the current row.
    QTEST(form->RichEdit1->document()->toPlainText(), "text");
    form->mnuUlozitClick();
    QVERIFY(!form->Modified);
    const QByteArray saved = readFile(path);
    QVERIFY(saved.contains(Note));
    QVERIFY(saved.contains(pngHex()));
    QVERIFY(m_dialogs.messages.isEmpty());
}

QTEST_MAIN(TestRichContent)
#include "tst_richcontent.moc"
