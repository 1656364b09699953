// File commands of the main window: New, Open, Save, Save As, the save-changes query and
// the close query, driven through the dialogs seam against real files.

#include "formfixture.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include "brimlox/filename.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using Button = brimlox::Dialogs::Button;
using Icon = brimlox::Dialogs::Icon;
using namespace fixture;

namespace {

// Name of a document that has no file yet. The tests compare it letter for letter with FileName,
// diacritics included, and append ".txt" or ".rtf" where the variant with an extension is meant.
const QString kUntitled = QStringLiteral("Bez názvu");
// The filter strings are label|pattern pairs, and the filterIndex values used below count pairs
// from 1. In kOpenFilter 1 is *.rtf, 2 is *.txt and 3 is *.*; in kTxtFilter 1 is *.txt and 2 is
// *.*. Adding or moving a pair shifts the indexes in the data tables.
const QString kRtfFilter = QStringLiteral("Formát RTF|*.rtf");
const QString kTxtFilter = QStringLiteral("Textové súbory|*.txt|Ľubovolná prípona|*.*");
const QString kOpenFilter = QStringLiteral("Formát RTF|*.rtf|Textové súbory|*.txt|Všetky súbory [*.*]|*.*");

// One constant tells both ways of reading apart: loaded as RTF it must give "Hello world", the
// closing \par adding no line to the expected text, while loaded as plain text it must show
// exactly this source.
const QByteArray kRtfHello = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello {\\b world}\\par}";

// What the command asking the save-changes question does once it may go on.
enum Caller { CallNew, CallOpen, CallClose, CallHelp };

} // namespace

// Each test builds a form on m_dialogs, queues the answers the coming dialogs will need, runs a
// command through its handler or action, and then compares the recorded requests and messages, the
// form's state and the bytes on disk. Answers have to be queued before the command, because the
// dialogs are answered while it runs. Qt Test calls init and cleanup around each data row, so a
// row starts with an empty temporary folder as the current one and sees nothing of the row before
// it. The slots ending in _data run before init, so they cannot use m_dir.
class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveQuestionBranches_data();
    void saveQuestionBranches();
    void saveQuestionShowsNameAsHeld();

    void newResetsDocumentKeepsMode_data();
    void newResetsDocumentKeepsMode();
    void newRestoresDefaultStyle();

    void openByFilter_data();
    void openByFilter();
    void openRemembersFilterAndName();
    void openCancelledChangesNothing();
    void openCancelledAfterSavingKeepsTheSave();
    void openMissingFileReportsAndLeavesUntitled();
    void openDeviceReportsError();

    void saveUnmodifiedDoesNothing();
    void saveUntitledNames_data();
    void saveUntitledNames();
    void saveTitledWritesWithoutDialog();
    void saveAsSetsTitleWithoutLeadingBlank();
    void saveAsKeepsModeWhateverTheExtension();
    void saveAsCancelledChangesNothing();
    void saveAsTxtFilterGovernsNextDefaultExt_data();
    void saveAsTxtFilterGovernsNextDefaultExt();

    void invalidUtf8BytesNotedAndKept();
    void changedOnDisk_data();
    void changedOnDisk();

    void failedWrite_data();
    void failedWrite();
    void failedWriteOnFullDisk();

    void closeQuery_data();
    void closeQuery();
    void exitRunsCloseQuery();
    void titleShowsFileNameAsWritten_data();
    void titleShowsFileNameAsWritten();

    void dropOpensByExtension_data();
    void dropOpensByExtension();
    void dropAsksToSaveFirst_data();
    void dropAsksToSaveFirst();
    void droppedTextIsInserted_data();
    void droppedTextIsInserted();
    void dropDuringPreviewDoesNothing();

    void namesNotUtf8OpenAndSave();

private:
    // The result is null when the file could not be written, so callers check the pointer with
    // QVERIFY before using the form.
    std::unique_ptr<TForm1> startWithFile(const QString& name, const QByteArray& content);
    // Gives an absolute path inside the temporary folder without creating anything, so a name such
    // as "missing/sub/doc.txt" stays a path whose folders do not exist. QTemporaryDir::filePath
    // returns an empty string for an absolute name; pass relative ones.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The window shows the file name as opened, unchanged, in the mode and with the text expected.
    void expectOpened(TForm1* form, const QString& name, bool rtfMode, const QString& text,
                      const QString& saveFilter);

    // Held by pointer so that init can make a fresh folder for each row and cleanup can choose the
    // moment it goes away.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The tests go on queuing answers and reading requests here after the form has been made, so
    // the form and the test share this one object. The forms are locals of the test functions and
    // are gone before init replaces its contents.
    ScriptedDialogs m_dialogs;
    // The folder the process was in before init moved it; cleanup goes back to it, and the
    // full-disk test needs it to get off its mount.
    QString m_oldCwd;
};

void TestFiles::init() {
    // Starts from empty queues and records. Many checks count messages or requests, and leftovers
    // from an earlier row would shift those counts.
    m_dialogs = ScriptedDialogs();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure in init makes Qt Test skip the test function, so no test runs without its folder.
    QVERIFY(m_dir->isValid());
    // Has to be read before setCurrent below, otherwise cleanup would return to the temporary
    // folder itself.
    m_oldCwd = QDir::currentPath();
    // Relative names (the untitled ones, the help document) resolve here.
    QDir::setCurrent(m_dir->path());
}

// Deletes the folder's contents bottom up. FTW_DEPTH visits the entries of a folder before the
// folder, so ::remove finds it already empty, and FTW_PHYS reports symbolic links themselves
// instead of following them out of the tree. The 16 limits how many folders the walk keeps open at
// once.
void TestFiles::cleanup() {
    // Opening and saving may have moved the process into the temporary folder or below it. Leaving
    // first keeps later relative names from resolving in a folder that has been deleted.
    QDir::setCurrent(m_oldCwd);
    // Qt cannot remove what it cannot name (file names that are not UTF-8): by the bytes.
    ::nftw(
        QFile::encodeName(m_dir->path()).constData(),
        [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
    // Comes after the walk because m_dir supplies the path walked. The destructor then finds the
    // tree already gone.
    m_dir.reset();
}

// Writes the file and hands its path to the new form as a start argument, so the document is
// loaded without the open dialog and openRequests is still empty when the test begins. The
// function returns a value, so it cannot use QVERIFY, which returns void on failure; a null
// pointer reports the failed write instead.
std::unique_ptr<TForm1> TestFiles::startWithFile(const QString& name, const QByteArray& content) {
    const QString p = path(name);
    if (!writeFile(p, content))
        return nullptr;
    return makeForm(m_dialogs, {p});
}

// ---------------------------------------------------------------------------------------
// The save-changes query, asked by each of its four callers

void TestFiles::expectOpened(TForm1* form, const QString& name, bool rtfMode, const QString& text,
                             const QString& saveFilter) {
    // A failing QCOMPARE returns from this helper only, not from the test that called it. Callers
    // with checks of their own afterwards must ask QTest::currentTestFailed() and stop.
    QCOMPARE(form->FileName, name);
    // The title starts with a blank after opening. Save As writes it without one, which
    // saveAsSetsTitleWithoutLeadingBlank checks, so the two forms must not be merged.
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - ") + name);
    QCOMPARE(form->isRtfMode(), rtfMode);
    QCOMPARE(form->RichEdit1->plainTextMode(), !rtfMode);
    QCOMPARE(form->RichEdit1->toPlainText(), text);
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
    QVERIFY(!form->Modified);
    // The save filter follows the mode the file was opened in: RTF mode offers only *.rtf, TXT
    // mode offers *.txt and *.*.
    QCOMPARE(form->SaveDialog1.filter, saveFilter);
}

// Crosses the four callers with nine outcomes of the question, giving 36 rows named like "open:
// cancel". The callers share one query, so the same outcome must let each of them go on or stop in
// the same way.
void TestFiles::saveQuestionBranches_data() {
    QTest::addColumn<int>("caller");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<int>("answer");
    // Only the answer Yes on an untitled document leads to the save dialog; every other row has 0
    // here and must produce no save request.
    QTest::addColumn<int>("saveDialog"); // 0: not expected, 1: accepted, -1: cancelled
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<bool>("goesOn");

    const struct {
        const char* name;
        int caller;
    } callers[] = {{"new", CallNew}, {"open", CallOpen}, {"close", CallClose}, {"help", CallHelp}};
    for (const auto& c : callers) {
        // Returns the row by reference so that the values can be streamed onto it. Their order and
        // types must match the addColumn calls above, which is why the Button values are cast to
        // int.
        auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", c.name, what); };
        row("yes, titled, written") << c.caller << true << int(Button::Yes) << 0 << false << true;
        row("yes, titled, write fails") << c.caller << true << int(Button::Yes) << 0 << true << false;
        row("yes, untitled, dialog accepted") << c.caller << false << int(Button::Yes) << 1 << false << true;
        // Giving up in the save dialog counts as giving up the whole command, although the
        // question itself was answered with Yes.
        row("yes, untitled, dialog cancelled")
            << c.caller << false << int(Button::Yes) << -1 << false << false;
        row("yes, untitled, write fails") << c.caller << false << int(Button::Yes) << 1 << true << false;
        row("no, titled") << c.caller << true << int(Button::No) << 0 << false << true;
        row("no, untitled") << c.caller << false << int(Button::No) << 0 << false << true;
        row("cancel") << c.caller << true << int(Button::Cancel) << 0 << false << false;
        // Button::None stands for a box closed without choosing a button, and has to act like
        // Cancel: nothing is saved and the command does not go on.
        row("box closed") << c.caller << false << int(Button::None) << 0 << false << false;
    }
}

// Runs one command on a changed document and checks three things in turn: the question as shown,
// what reached the disk, and whether the command went on. The second half switches on the caller
// again because each command shows its progress differently.
void TestFiles::saveQuestionBranches() {
    QFETCH(int, caller);
    QFETCH(bool, titled);
    QFETCH(int, answer);
    QFETCH(int, saveDialog);
    QFETCH(bool, writeFails);
    QFETCH(bool, goesOn);

    const QString docPath = path(QStringLiteral("doc.txt"));
    // The titled start opens a .txt file and is therefore in TXT mode, while the untitled one
    // starts in RTF mode. The file names and the RTF check further down rest on this difference.
    std::unique_ptr<TForm1> form =
        titled ? startWithFile(QStringLiteral("doc.txt"), "old\n") : makeForm(m_dialogs);
    QVERIFY(form);
    form->show();
    type(form.get(), QStringLiteral("new text"));
    QVERIFY(form->Modified);
    // Drops whatever was recorded during the setup, so that the first message afterwards is the
    // save question.
    m_dialogs.messages.clear();

    // A folder in the way of the file makes the write fail.
    const QString target = titled ? docPath : path(QStringLiteral("chosen.rtf"));
    if (writeFails) {
        // mkpath cannot make a folder where a file already stands, so doc.txt goes first. For the
        // untitled case there is no such file and the failed remove does not matter.
        QFile::remove(target);
        QVERIFY(QDir().mkpath(target));
    }
    m_dialogs.messageAnswers.enqueue(Button(answer));
    if (saveDialog == 1)
        m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(target));
    else if (saveDialog == -1)
        m_dialogs.saveAnswers.enqueue(ScriptedDialogs::cancel());
    // Open would go on to its own dialog once the question is settled. Cancelling there keeps the
    // document in place, and the number of open requests alone shows whether Open got that far. In
    // rows where it does not, this answer stays unused in the queue.
    if (caller == CallOpen)
        m_dialogs.openAnswers.enqueue(ScriptedDialogs::cancel());

    // Set by the close caller only; the other cases never read it.
    bool closed = false;
    switch (caller) {
    case CallNew:
        form->mnuNovyClick();
        break;
    case CallOpen:
        form->mnuOtvoritClick();
        break;
    case CallClose:
        closed = form->close();
        break;
    case CallHelp:
        form->mnuPomocnikClick();
        break; // no help document in this folder
    }

    // Guards the call to first() below, which must not be made on an empty list.
    QVERIFY(!m_dialogs.messages.isEmpty());
    const auto& q = m_dialogs.messages.first();
    // A titled document is named by its full path, an untitled one by the bare untitled name.
    QCOMPARE(q.text, saveQuestion(titled ? docPath : kUntitled));
    QCOMPARE(q.caption, QStringLiteral(" Overenie"));
    QCOMPARE(q.icon, Icon::Question);
    QCOMPARE(q.buttons, (QList<Button>{Button::Yes, Button::No, Button::Cancel}));
    QCOMPARE(q.defaultButton, Button::Yes);
    QCOMPARE(m_dialogs.saveRequests.size(), saveDialog == 0 ? 0 : 1);

    if (writeFails) {
        // The question is the first message and the report of the failed write the second. No
        // further box may follow, since the command stops there.
        QCOMPARE(m_dialogs.messages.size(), 2);
        // writeErrorReason picks the system's reason out of the message. A "?" from it is treated
        // here as a message without a recognisable reason, and the full text is then printed with
        // the failure.
        QVERIFY2(writeErrorReason(m_dialogs.messages[1].text) != QLatin1String("?"),
                 qPrintable(m_dialogs.messages[1].text));
        QCOMPARE(m_dialogs.messages[1].caption, QStringLiteral(" Chyba zápisu"));
        QCOMPARE(m_dialogs.messages[1].icon, Icon::Error);
        QCOMPARE(m_dialogs.messages[1].buttons, QList<Button>{Button::Ok});
    }

    // A save needs the answer Yes, a save dialog that was not cancelled, and a writable target.
    // For example Yes with saveDialog 0 on a titled document gives true, and Yes with -1 gives
    // false.
    const bool saved = answer == int(Button::Yes) && saveDialog != -1 && !writeFails;
    if (saved)
        QVERIFY(readFile(target).contains("new text"));
    if (saved && !titled)
        QVERIFY(readFile(target).startsWith("{\\rtf")); // an untitled start is in RTF mode
    // The rows with a failing write are left out because doc.txt has been replaced by a folder
    // there and has no content to compare.
    if (!saved && titled && !writeFails)
        QCOMPARE(readFile(docPath), QByteArray("old\n")); // No and Cancel leave the file alone

    // Whether the asking command went on.
    switch (caller) {
    case CallNew:
        // New has gone on exactly when the editor is empty, as the typed text would otherwise
        // still be there.
        QCOMPARE(form->RichEdit1->toPlainText().isEmpty(), goesOn);
        break;
    case CallOpen:
        QCOMPARE(m_dialogs.openRequests.size(), goesOn ? 1 : 0);
        break;
    case CallClose:
        QCOMPARE(closed, goesOn);
        QCOMPARE(form->isVisible(), !goesOn);
        break;
    case CallHelp:
        // With no help document in the folder, a Help command that goes on ends with the message
        // that it was not found. If it stops, the last message is the question or the write error
        // instead.
        QCOMPARE(m_dialogs.messages.last().text.startsWith(QStringLiteral("Na disku som nenašiel")), goesOn);
        break;
    }
    if (!goesOn) {
        // The document stays in the editor, still changed.
        QVERIFY(form->RichEdit1->toPlainText().contains(QStringLiteral("new text")));
        QVERIFY(form->Modified);
        QCOMPARE(form->panelText(0), QStringLiteral(" Zmenený"));
    }
    QCOMPARE(m_dialogs.unexpected, 0);
}

void TestFiles::saveQuestionShowsNameAsHeld() {
    // A relative name stays relative in the question, untitled names keep their extension.
    auto form = makeForm(m_dialogs);
    // Setting the two fields directly gives the name without a save or a mode switch. Cancel then
    // ends the command after the one question whose text matters here.
    form->FileName = QStringLiteral("Bez názvu.txt");
    form->Modified = true;
    m_dialogs.messageAnswers.enqueue(Button::Cancel);
    form->mnuNovyClick();
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].text,
             QStringLiteral("Aktuálny dokument »Bez názvu.txt« bol zmenený. Uložiť zmeny?"));
}

// ---------------------------------------------------------------------------------------
// New

void TestFiles::newResetsDocumentKeepsMode_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("RTF document") << QStringLiteral("a.rtf") << true;
    QTest::newRow("TXT document") << QStringLiteral("a.txt") << false;
    QTest::newRow("TXT keeping its extension") << QStringLiteral("a.log") << false;
}

// New must reset the document but leave alone what belongs to the session: the mode, the controls
// that depend on it and the settings of both dialogs. A TXT start such as a.log therefore ends as
// an empty untitled document that is still in TXT mode.
void TestFiles::newResetsDocumentKeepsMode() {
    QFETCH(QString, start);
    QFETCH(bool, rtf);
    auto form = startWithFile(start, rtf ? kRtfHello : QByteArray("text\n"));
    QVERIFY(form);
    // These are copies, not references; references would follow the form's members and make the
    // comparisons at the end compare each value with itself.
    const auto saveDialogBefore = form->SaveDialog1;
    const auto openDialogBefore = form->OpenDialog1;

    form->mnuNovyClick(); // unchanged document: no question
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(form->RichEdit1->toPlainText(), QString());
    QCOMPARE(form->FileName, kUntitled); // also in TXT mode: no extension
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - Bez názvu"));
    QCOMPARE(form->panelText(0), QStringLiteral(" Prázdny"));
    QCOMPARE(form->panelText(1), rtf ? QStringLiteral(" RTF") : QStringLiteral(" TXT"));
    QCOMPARE(form->isRtfMode(), rtf);
    QCOMPARE(action(form.get(), "mnuTXT")->isChecked(), !rtf);
    QCOMPARE(form->RichEdit1->plainTextMode(), !rtf);
    // The bold button is usable in RTF mode only, so its state shows that New left the formatting
    // controls in step with the mode.
    QCOMPARE(action(form.get(), "btnTucne")->isEnabled(), rtf);
    QVERIFY(!form->Modified);
    // The dialogs keep their settings.
    QCOMPARE(form->SaveDialog1.filter, saveDialogBefore.filter);
    QCOMPARE(form->SaveDialog1.defaultExt, saveDialogBefore.defaultExt);
    QCOMPARE(form->OpenDialog1.filterIndex, openDialogBefore.filterIndex);
}

// Types in bold italic, discards that document with New, and types again. The style of an empty
// document cannot be read from any character, so the "y" is what shows that the old style did not
// carry over.
void TestFiles::newRestoresDefaultStyle() {
    auto form = makeForm(m_dialogs);
    form->RichEdit1->setSelStyle(brimlox::TextStyle::Bold | brimlox::TextStyle::Italic);
    type(form.get(), QStringLiteral("x"));
    // The typed "x" has changed the document, so New asks first; No lets it go on without a save
    // dialog.
    m_dialogs.messageAnswers.enqueue(Button::No);
    form->mnuNovyClick();
    QCOMPARE(form->RichEdit1->toPlainText(), QString());
    type(form.get(), QStringLiteral("y"));
    form->RichEdit1->selectAll();
    QCOMPARE(form->RichEdit1->selStyle(), brimlox::TextStyles());
    // The font the font dialog would start from must be reset together with the editor's style, or
    // the next use of that dialog could bring the old style back.
    QVERIFY(!form->FontDialog1Font.bold());
    QVERIFY(!form->FontDialog1Font.italic());
}

// ---------------------------------------------------------------------------------------
// Open

void TestFiles::openByFilter_data() {
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<bool>("rtfMode");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("saveFilter");
    QTest::addColumn<QString>("saveDefaultExt");

    QTest::newRow("RTF filter, RTF file")
        << "a.rtf" << kRtfHello << "a.rtf" << 1 << "a.rtf" << true << "Hello world" << kRtfFilter << "rtf";
    // The RTF filter replaces the extension of the typed name: b.txt becomes b.rtf, the only file
    // on disk, so opening succeeds only if the replacement happens.
    QTest::newRow("RTF filter, typed .txt reads the .rtf")
        << "b.rtf" << kRtfHello << "b.txt" << 1 << "b.rtf" << true << "Hello world" << kRtfFilter << "rtf";
    // The filter decides the mode, not the content. Text without an RTF header is read as it
    // stands, its \r\n becoming a single line break, and the document still ends up in RTF mode.
    QTest::newRow("RTF filter, plain content read as text")
        << "c.rtf" << QByteArray("just text\r\nline 2") << "c.rtf" << 1 << "c.rtf" << true
        << "just text\nline 2" << kRtfFilter << "rtf";
    // The name must be used as spelled. Turning K.RTF into K.rtf would look for a file that does
    // not exist on a case-sensitive file system.
    QTest::newRow("RTF filter, only the upper-case spelling exists")
        << "K.RTF" << kRtfHello << "K.RTF" << 1 << "K.RTF" << true << "Hello world" << kRtfFilter << "rtf";
    // The text filter works the other way round: d.rtf becomes d.txt, and in the next row the bare
    // e becomes e.txt. Both open in TXT mode.
    QTest::newRow("text filter, typed .rtf reads the .txt")
        << "d.txt" << QByteArray("plain") << "d.rtf" << 2 << "d.txt" << false << "plain" << kTxtFilter
        << "txt";
    QTest::newRow("text filter, name without extension gets .txt")
        << "e.txt" << QByteArray("plain e") << "e" << 2 << "e.txt" << false << "plain e" << kTxtFilter
        << "txt";
    // The third filter takes the name as typed and always opens as plain text, so an RTF file
    // shows its source. The default extension for saving is empty, which keeps names such as g.log
    // from gaining ".txt".
    QTest::newRow("all files, RTF file shows its source")
        << "f.rtf" << kRtfHello << "f.rtf" << 3 << "f.rtf" << false << QString::fromLatin1(kRtfHello)
        << kTxtFilter << "";
    QTest::newRow("all files, other extension") << "g.log" << QByteArray("log line") << "g.log" << 3
                                                << "g.log" << false << "log line" << kTxtFilter << "";
}

void TestFiles::openByFilter() {
    QFETCH(QString, onDisk);
    QFETCH(QByteArray, content);
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(QString, expectedName);
    QFETCH(bool, rtfMode);
    QFETCH(QString, expectedText);
    QFETCH(QString, saveFilter);
    QFETCH(QString, saveDefaultExt);

    QVERIFY(writeFile(path(onDisk), content));
    auto form = makeForm(m_dialogs);
    if (rtfMode) {
        // Start from TXT mode so that the switch to RTF is seen.
        switchToTxt(form.get(), m_dialogs);
        // Switching the mode may leave the document marked as changed. Open would then ask the
        // save question first, for which no answer is queued.
        form->Modified = false;
    }
    m_dialogs.messages.clear();
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::accept(path(typed), filterIndex));
    form->mnuOtvoritClick();

    QCOMPARE(m_dialogs.openRequests.size(), 1);
    QCOMPARE(m_dialogs.openRequests[0].filter, kOpenFilter);
    // The request records what was proposed, not what was chosen: the first Open proposes filter 1
    // even in the rows whose answer picks 2 or 3.
    QCOMPARE(m_dialogs.openRequests[0].filterIndex, 1);
    QVERIFY(m_dialogs.messages.isEmpty());
    const QString name = path(expectedName);
    expectOpened(form.get(), name, rtfMode, expectedText, saveFilter);
    // The helper's failed check does not end this function, so it stops here by itself to avoid
    // reporting follow-up failures.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(form->panelText(1), rtfMode ? QStringLiteral(" RTF") : QStringLiteral(" TXT"));
    QCOMPARE(form->SaveDialog1.defaultExt, saveDefaultExt);
    QCOMPARE(form->SaveDialog1.fileName, name);
    // The pointer over the text must be the normal text cursor again once loading has finished.
    QCOMPARE(form->RichEdit1->viewport()->cursor().shape(), Qt::IBeamCursor);
}

// Opens two files through the text filter and looks at what the second dialog proposes: filter 2
// and the path of the first file. Neither document is changed in between, so no save question
// needs an answer.
void TestFiles::openRemembersFilterAndName() {
    QVERIFY(writeFile(path("a.txt"), "one"));
    QVERIFY(writeFile(path("b.txt"), "two"));
    auto form = makeForm(m_dialogs);
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::accept(path("a.txt"), 2));
    form->mnuOtvoritClick();
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::accept(path("b.txt"), 2));
    form->mnuOtvoritClick();
    QCOMPARE(m_dialogs.openRequests.size(), 2);
    QCOMPARE(m_dialogs.openRequests[0].fileName, QString()); // never proposed the first time
    QCOMPARE(m_dialogs.openRequests[1].filterIndex, 2);
    QCOMPARE(m_dialogs.openRequests[1].fileName, path("a.txt"));
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("two"));
}

void TestFiles::openCancelledChangesNothing() {
    auto form = startWithFile("keep.txt", "kept");
    QVERIFY(form);
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::cancel());
    form->mnuOtvoritClick();
    QCOMPARE(m_dialogs.openRequests.size(), 1);
    QCOMPARE(form->FileName, path("keep.txt"));
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("kept"));
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - ") + path("keep.txt"));
    QVERIFY(!form->isRtfMode());
    QVERIFY(!form->Modified);
}

// The save made on the way to the dialog is final. Cancelling the dialog afterwards must neither
// undo the write nor mark the document as changed again.
void TestFiles::openCancelledAfterSavingKeepsTheSave() {
    auto form = startWithFile("keep.txt", "kept");
    QVERIFY(form);
    // Moves the caret behind "kept", so that the typed text gives "kept more"; a freshly opened
    // document has its caret at the start.
    QTest::keyClick(form->RichEdit1, Qt::Key_End);
    type(form.get(), QStringLiteral(" more"));
    m_dialogs.messageAnswers.enqueue(Button::Yes);
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::cancel());
    form->mnuOtvoritClick();
    QCOMPARE(readFile(path("keep.txt")), QByteArray("kept more"));
    QVERIFY(!form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("kept more"));
}

// Filter 1 turns keep.txt into keep.rtf, which is not there. The old document has been given up by
// then: the editor is empty, the mode is RTF as the filter asked, and the name is the untitled one
// with ".rtf", so that no later save can create keep.rtf unasked.
void TestFiles::openMissingFileReportsAndLeavesUntitled() {
    auto form = startWithFile("keep.txt", "kept");
    QVERIFY(form);
    // The RTF filter turns the typed name into one that does not exist.
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::accept(path("keep.txt"), 1));
    form->mnuOtvoritClick();
    QCOMPARE(m_dialogs.messages.size(), 1);
    const auto& err = m_dialogs.messages[0];
    QCOMPARE(err.caption, QStringLiteral("Brimlox 1.0"));
    QCOMPARE(err.icon, Icon::Error);
    QVERIFY2(err.text.contains(path("keep.rtf")), qPrintable(err.text));
    QVERIFY(err.text.endsWith(QLatin1Char('.')));
    QCOMPARE(form->RichEdit1->toPlainText(), QString());
    // The document never names a file it did not read.
    QCOMPARE(form->FileName, kUntitled + QStringLiteral(".rtf"));
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - ") + kUntitled + QStringLiteral(".rtf"));
    QVERIFY(form->isRtfMode());
    QVERIFY(!form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Prázdny"));
    QCOMPARE(form->RichEdit1->viewport()->cursor().shape(), Qt::IBeamCursor);
    // A save reaches no file: unmodified it does nothing, typed into it asks for a name.
    form->mnuUlozitClick();
    QVERIFY(m_dialogs.saveRequests.isEmpty());
    type(form.get(), QStringLiteral("new"));
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::cancel());
    form->mnuUlozitClick();
    // Typed text makes Save ask for a name, because "Bez názvu.rtf" counts as untitled. Cancelling
    // the dialog leaves the disk as it was.
    QCOMPARE(m_dialogs.saveRequests.size(), 1);
    QVERIFY(!QFileInfo::exists(path("keep.rtf")));
    QCOMPARE(readFile(path("keep.txt")), QByteArray("kept")); // nothing written
}

void TestFiles::openDeviceReportsError() {
    // "All files" keeps the name as typed; reading a device that never ends must not hang.
    auto form = makeForm(m_dialogs);
    // The third filter adds no extension, so the device name reaches the loader unaltered. The
    // untitled name checked below has no extension either, unlike the missing file opened through
    // the RTF filter.
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::accept(QStringLiteral("/dev/zero"), 3));
    form->mnuOtvoritClick();
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].caption, QStringLiteral("Brimlox 1.0"));
    QCOMPARE(m_dialogs.messages[0].text, QStringLiteral("Cannot open file /dev/zero."));
    QCOMPARE(form->RichEdit1->toPlainText(), QString());
    QCOMPARE(form->FileName, kUntitled);
}

// ---------------------------------------------------------------------------------------
// Save and Save As

void TestFiles::saveUnmodifiedDoesNothing() {
    auto form = makeForm(m_dialogs);
    form->mnuUlozitClick();
    action(form.get(), "btnUlozit")->trigger();
    QVERIFY(m_dialogs.saveRequests.isEmpty());
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(!QFileInfo::exists(path(kUntitled)));
}

// Only the three exact spellings count as untitled. Any difference in case or diacritics, or a
// folder in front, makes it an ordinary file name that Save writes to without asking.
void TestFiles::saveUntitledNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asksForName");
    QTest::newRow("Bez názvu") << "Bez názvu" << true;
    QTest::newRow("Bez názvu.txt") << "Bez názvu.txt" << true;
    QTest::newRow("Bez názvu.rtf") << "Bez názvu.rtf" << true;
    QTest::newRow("other case of a letter") << "bez názvu" << false;
    QTest::newRow("other case of the extension") << "Bez názvu.RTF" << false;
    QTest::newRow("without diacritics") << "Bez nazvu" << false;
    // The folder is not known yet when the data functions run, so the row carries a marker that
    // the test replaces with the real path.
    QTest::newRow("a path ending in the untitled name") << "<dir>/Bez názvu.rtf" << false;
}

void TestFiles::saveUntitledNames() {
    QFETCH(QString, name);
    QFETCH(bool, asksForName);
    name.replace(QStringLiteral("<dir>"), m_dir->path());
    auto form = makeForm(m_dialogs);
    type(form.get(), QStringLiteral("abc"));
    // The name is placed directly in the field, so Save has nothing but its spelling to decide by.
    form->FileName = name;
    const QString chosen = path("chosen.rtf");
    if (asksForName)
        m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(chosen));
    form->mnuUlozitClick();
    QCOMPARE(m_dialogs.saveRequests.size(), asksForName ? 1 : 0);
    // A name that does not ask is written where it resolves: "bez názvu" in the current folder,
    // which init set to the temporary one, and an absolute path unchanged.
    const QString written = asksForName ? chosen : QFileInfo(name).absoluteFilePath();
    QVERIFY2(readFile(written).contains("abc"), qPrintable(written));
    QVERIFY(!form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
    QCOMPARE(m_dialogs.unexpected, 0);
}

// Saves a changed document in place, then alters the file behind the form's back and saves once
// more. The foreign content surviving the second Save proves that an unmodified document is not
// written, which a check of the document alone could not show.
void TestFiles::saveTitledWritesWithoutDialog() {
    auto form = startWithFile("doc.txt", "one");
    QVERIFY(form);
    const QString titleBefore = form->windowTitle();
    QTest::keyClick(form->RichEdit1, Qt::Key_End);
    type(form.get(), QStringLiteral(" two"));
    QCOMPARE(form->panelText(0), QStringLiteral(" Zmenený"));
    action(form.get(), "mnuUlozit")->trigger();
    QVERIFY(m_dialogs.saveRequests.isEmpty());
    QCOMPARE(readFile(path("doc.txt")), QByteArray("one two"));
    QVERIFY(!form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
    QCOMPARE(form->windowTitle(), titleBefore);
    // Nothing changed since: the next Save does not write.
    QVERIFY(writeFile(path("doc.txt"), "changed on disk"));
    action(form.get(), "btnUlozit")->trigger();
    QCOMPARE(readFile(path("doc.txt")), QByteArray("changed on disk"));
}

// Follows the title through Save As, a second Save As and New. The blank at its start disappears
// with Save As and returns with New, and both forms are compared exactly.
void TestFiles::saveAsSetsTitleWithoutLeadingBlank() {
    auto form = makeForm(m_dialogs);
    form->show();
    // Save As works on an unchanged document too.
    const QString target = path("as.rtf");
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(target));
    action(form.get(), "mnuUlozitAko")->trigger();
    QCOMPARE(m_dialogs.saveRequests.size(), 1);
    // Refers into the list of recorded requests. The next dialog adds an entry and may move the
    // others, so req must not be used after the second Save As below.
    const auto& req = m_dialogs.saveRequests[0];
    QCOMPARE(req.fileName, kUntitled);
    QCOMPARE(req.filter, kRtfFilter);
    QCOMPARE(req.defaultExt, QStringLiteral("rtf"));
    QCOMPARE(req.filterIndex, 1);
    QVERIFY(req.overwritePrompt);
    // Before any file has been opened or saved, the dialog starts in the program's own folder
    // rather than the current one.
    QCOMPARE(req.initialDir, QCoreApplication::applicationDirPath());
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(form->FileName, target);
    QCOMPARE(form->windowTitle(), QStringLiteral("Brimlox 1.0 - ") + target);
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
    QVERIFY(!form->Modified);

    // The next Save As proposes the current name.
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::cancel());
    form->mnuUlozitAkoClick();
    QCOMPARE(m_dialogs.saveRequests[1].fileName, target);

    // New writes the title with its leading blank again.
    form->mnuNovyClick();
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - Bez názvu"));
}

void TestFiles::saveAsKeepsModeWhateverTheExtension() {
    auto form = makeForm(m_dialogs);
    type(form.get(), QStringLiteral("rich"));
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(path("x.txt")));
    form->mnuUlozitAkoClick();
    QVERIFY(readFile(path("x.txt")).startsWith("{\\rtf"));
    QVERIFY(form->isRtfMode());

    // And in TXT mode a name ending in .rtf receives plain text.
    switchToTxt(form.get(), m_dialogs);
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(path("y.rtf"), 2));
    form->mnuUlozitAkoClick();
    QCOMPARE(readFile(path("y.rtf")), QByteArray("rich"));
    QVERIFY(!form->isRtfMode());
}

// Calls SaveDocumentAs directly because its return value matters: false on a cancelled dialog is
// what keeps a calling command from going on. Name, title, changed mark and file must all be
// untouched.
void TestFiles::saveAsCancelledChangesNothing() {
    auto form = startWithFile("doc.txt", "one");
    QVERIFY(form);
    type(form.get(), QStringLiteral("x"));
    const QString title = form->windowTitle();
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::cancel());
    QVERIFY(!form->SaveDocumentAs());
    QCOMPARE(form->FileName, path("doc.txt"));
    QCOMPARE(form->windowTitle(), title);
    QVERIFY(form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Zmenený"));
    QCOMPARE(readFile(path("doc.txt")), QByteArray("one"));
}

// The filter picked in one Save As dialog sets the default extension of the next: 1 leaves "txt",
// and 2, any extension, leaves it empty.
void TestFiles::saveAsTxtFilterGovernsNextDefaultExt_data() {
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("nextDefaultExt");
    QTest::newRow("text files") << 1 << "txt";
    QTest::newRow("any extension") << 2 << "";
}

void TestFiles::saveAsTxtFilterGovernsNextDefaultExt() {
    QFETCH(int, filterIndex);
    QFETCH(QString, nextDefaultExt);
    auto form = startWithFile("doc.txt", "one");
    QVERIFY(form);
    // Opening a .txt file has already set the text filter and its extension, so the row with
    // filter 2 really sees a change from "txt" to "".
    QCOMPARE(form->SaveDialog1.filter, kTxtFilter);
    QCOMPARE(form->SaveDialog1.defaultExt, QStringLiteral("txt"));
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(path("out.dat"), filterIndex));
    form->mnuUlozitAkoClick();
    // The name has an extension of its own, so the default one is not added and the file is
    // out.dat in both rows.
    QCOMPARE(readFile(path("out.dat")), QByteArray("one"));
    // The second dialog is cancelled because only the request it records is of interest.
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::cancel());
    form->mnuUlozitAkoClick();
    QCOMPARE(m_dialogs.saveRequests.size(), 2);
    QCOMPARE(m_dialogs.saveRequests[1].filterIndex, filterIndex);
    QCOMPARE(m_dialogs.saveRequests[1].defaultExt, nextDefaultExt);
    QCOMPARE(m_dialogs.saveRequests[1].filter, kTxtFilter);
}

// ---------------------------------------------------------------------------------------
// A UTF-8 file with a few invalid bytes: read as UTF-8, the bytes kept, the status bar says so

void TestFiles::invalidUtf8BytesNotedAndKept() {
    // The byte 0xFF never occurs in valid UTF-8, while the letters around it are valid multi-byte
    // sequences. A reader that fell back to another encoding for the whole file would garble those
    // letters and fail the check on the start of the text.
    const QByteArray bytes = "Ťažký \xFF kôň\n";
    auto form = startWithFile("flawed.txt", bytes);
    QVERIFY(form);
    QVERIFY(form->RichEdit1->toPlainText().startsWith(QStringLiteral("Ťažký ")));
    QVERIFY2(form->panelText(2).contains(QStringLiteral("neplatné bajty")), qPrintable(form->panelText(2)));
    // Goes to the end of the document, behind the final line break, so that the saved file must
    // equal the original bytes plus "x". Any replacement of the invalid byte would break that
    // equality.
    QTest::keyClick(form->RichEdit1, Qt::Key_End, Qt::ControlModifier);
    type(form.get(), QStringLiteral("x"));
    QVERIFY(form->SaveDocument());
    QCOMPARE(readFile(path("flawed.txt")), bytes + "x");
    // A clean file says nothing of the kind.
    auto clean = startWithFile("clean.txt", "Ťažký kôň");
    QVERIFY(!clean->panelText(2).contains(QStringLiteral("neplatné")));
}

// ---------------------------------------------------------------------------------------
// Another program changed the file after it was loaded: Save asks before writing over it

namespace {

// Sets the file's modification time to st's (or st's plus a minute).
void setTime(const QString& file, const struct stat& st, bool later) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (later)
        times[1].tv_sec += 60;
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0);
}

} // namespace

// Each row alters one trait by which a change can be noticed: the time alone, the size alone, or
// the file itself with size and time kept. A deleted file is not a conflict, since there is
// nothing to overwrite, and is written again without a question.
void TestFiles::changedOnDisk_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("onDiskAfter");
    QTest::newRow("unchanged") << "none" << false << int(Button::None) << QByteArray("mine!");
    QTest::newRow("rewritten, yes") << "rewrite" << true << int(Button::Yes) << QByteArray("mine!");
    QTest::newRow("rewritten, no") << "rewrite" << true << int(Button::No) << QByteArray("theirs");
    QTest::newRow("same bytes, newer time, no") << "touch" << true << int(Button::No) << QByteArray("mine");
    QTest::newRow("grown, same time, no") << "grow" << true << int(Button::No) << QByteArray("mine and more");
    // "MINE" has the same length as "mine" and gets the same modification time, so neither size
    // nor time can reveal the exchange.
    QTest::newRow("replaced by another file, same size and time, no")
        << "replace" << true << int(Button::No) << QByteArray("MINE");
    QTest::newRow("deleted: written again") << "delete" << false << int(Button::None) << QByteArray("mine!");
}

void TestFiles::changedOnDisk() {
    QFETCH(QString, change);
    QFETCH(bool, asks);
    QFETCH(int, answer);
    QFETCH(QByteArray, onDiskAfter);
    auto form = startWithFile("doc.txt", "mine");
    QVERIFY(form);
    const QString doc = path("doc.txt");
    struct stat loaded;
    // Taken after loading and before any change, so it holds the very times the form could see
    // when it read the file.
    QVERIFY(::stat(QFile::encodeName(doc).constData(), &loaded) == 0);
    QTest::keyClick(form->RichEdit1, Qt::Key_End);
    // Save does nothing on an unmodified document; the "!" makes it reach the check for foreign
    // changes and marks the content as ours.
    type(form.get(), QStringLiteral("!"));

    if (change == QLatin1String("rewrite")) {
        QVERIFY(writeFile(doc, "theirs"));
        setTime(doc, loaded, true);
    } else if (change == QLatin1String("touch")) {
        setTime(doc, loaded, true);
    } else if (change == QLatin1String("grow")) {
        QVERIFY(writeFile(doc, "mine and more"));
        // Sets the old time again after the write, leaving the size, 13 bytes instead of 4, as the
        // sign of the change.
        setTime(doc, loaded, false);
    } else if (change == QLatin1String("replace")) {
        QVERIFY(writeFile(path("new.txt"), "MINE"));
        setTime(path("new.txt"), loaded, false);
        // rename puts a different file in place of doc.txt, whereas writing into doc.txt would
        // keep the same one. The raw call is used because it replaces an existing target, which
        // QFile::rename refuses to do.
        QVERIFY(::rename(QFile::encodeName(path("new.txt")).constData(),
                         QFile::encodeName(doc).constData()) == 0);
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(doc));
    }
    if (asks)
        m_dialogs.messageAnswers.enqueue(Button(answer));
    const bool saved = form->SaveDocument();

    QCOMPARE(m_dialogs.messages.size(), asks ? 1 : 0);
    if (asks) {
        const auto& q = m_dialogs.messages[0];
        QCOMPARE(q.text,
                 QStringLiteral(" Súbor %1 bol medzitým zmenený iným programom.\n\rPrepísať ho?").arg(doc));
        QCOMPARE(q.caption, QStringLiteral(" Overenie"));
        QCOMPARE(q.icon, Icon::Question);
        QCOMPARE(q.buttons, (QList<Button>{Button::Yes, Button::No}));
    }
    // Without a question the save simply happens; with one, only Yes writes. The document must
    // then be unmodified exactly when it was written.
    const bool written = !asks || answer == int(Button::Yes);
    QCOMPARE(saved, written);
    QCOMPARE(readFile(doc), onDiskAfter);
    QCOMPARE(form->Modified, !written);
    QCOMPARE(form->panelText(0), written ? QStringLiteral(" Uložený") : QStringLiteral(" Zmenený"));
    QCOMPARE(form->FileName, doc);
    if (!written)
        return;
    // The file as saved is the one known now: the next save does not ask.
    type(form.get(), QStringLiteral("?"));
    // The caret still stands behind the "!", so the file becomes "mine!?". Had the form kept the
    // state from loading, its own first save would look like a foreign change and raise another
    // question.
    QVERIFY(form->SaveDocument());
    QCOMPARE(m_dialogs.messages.size(), asks ? 1 : 0);
    QCOMPARE(readFile(doc), onDiskAfter + "?");
}

// ---------------------------------------------------------------------------------------
// Failed writes: reported, nothing lost, the document stays changed

void TestFiles::failedWrite_data() {
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason"); // the system's words on the message's second line
    // Taken from strerror at run time, so the comparison holds in whatever language the system
    // words its errors.
    const QString noSuchFile = QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("save as, missing folder") << true << "missing/sub/doc.txt" << noSuchFile;
    QTest::newRow("save as, a folder in place of the file") << true << "folder.txt" << QString();
    QTest::newRow("save, a folder in place of the file") << false << "folder.txt" << QString();
    QTest::newRow("save, missing folder") << false << "missing/doc.txt" << noSuchFile;
    // The message names the path before the reason: a ". " in the path is no end of sentence.
    QTest::newRow("save as, missing folder with a full stop") << true << "Dr. No. 2/doc. 1.txt" << noSuchFile;
}

// Fails one save, through the dialog or directly, and checks that the report is complete and the
// document still counts as changed. It then shows that the state is usable: the close query asks
// again, and a second Save reaches the same target and fails with the same text.
void TestFiles::failedWrite() {
    QFETCH(bool, saveAs);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkdir("folder.txt"));
    const QString targetPath = path(target);

    auto form = startWithFile("doc.txt", "one");
    QVERIFY(form);
    const QString titleBefore = form->windowTitle();
    type(form.get(), QStringLiteral("x"));
    bool result = true;
    if (saveAs) {
        m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(targetPath, 1));
        result = form->SaveDocumentAs();
    } else {
        // Makes the target the document's own name without a dialog, so SaveDocument fails on it
        // as it would on a file whose folder had vanished.
        form->FileName = targetPath;
        result = form->SaveDocument();
    }
    QVERIFY(!result);
    QCOMPARE(m_dialogs.messages.size(), 1);
    // The fixed text first, the system's reason below it.
    const QString shownReason = writeErrorReason(m_dialogs.messages[0].text);
    QVERIFY2(shownReason != QLatin1String("?"), qPrintable(m_dialogs.messages[0].text));
    // Rows without a fixed reason are satisfied by the check before this one.
    if (!reason.isEmpty())
        QCOMPARE(shownReason, reason);
    QCOMPARE(m_dialogs.messages[0].caption, QStringLiteral(" Chyba zápisu"));
    QCOMPARE(m_dialogs.messages[0].icon, Icon::Error);
    QCOMPARE(m_dialogs.messages[0].buttons, QList<Button>{Button::Ok});
    QVERIFY(form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Zmenený"));
    // The title still shows the old name although FileName already holds the new one; it is
    // changed only by a save that succeeds.
    QCOMPARE(form->windowTitle(), titleBefore);
    // Save As keeps the newly chosen name: a later Save writes to it.
    QCOMPARE(form->FileName, targetPath);
    QVERIFY(QFileInfo(path("folder.txt")).isDir());
    QCOMPARE(readFile(path("doc.txt")), QByteArray("one"));

    // The close query still asks, and Save tries again (and fails again).
    m_dialogs.messageAnswers.enqueue(Button::Cancel);
    // Dotaz is the save question behind the commands; it returns false when the user cancels.
    QVERIFY(!form->Dotaz());
    QCOMPARE(m_dialogs.messages.size(), 2);
    form->mnuUlozitClick();
    // The count runs 1 for the first error, 2 for the question and 3 for the repeated error, so
    // Save has tried again without opening a dialog.
    QCOMPARE(m_dialogs.messages.size(), 3);
    QCOMPARE(m_dialogs.messages[2].text, m_dialogs.messages[0].text);
}

// Mounts a 64 KB file system of its own to get a real "no space" error. What matters most is that
// the old content of doc.txt survives a save that ran out of room.
void TestFiles::failedWriteOnFullDisk() {
    const QString mountPoint = path("small");
    QVERIFY(QDir().mkpath(mountPoint));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint});
    // Covers a mount program that cannot be started, one that hangs beyond ten seconds and one
    // that refuses. The test is then skipped instead of failed, as mounting needs rights that an
    // ordinary run lacks.
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        QSKIP("cannot mount a small tmpfs here (needs root)");
    // Runs on every way out, including a QCOMPARE that returns early, and before cleanup, whose
    // walk would otherwise enter the mounted folder. It is declared before the form, so the form
    // is destroyed first on such an early return.
    auto unmount = qScopeGuard([&] {
        // Save As made the chosen folder the current one; leave it before unmounting.
        QDir::setCurrent(m_oldCwd);
        if (QProcess::execute(QStringLiteral("umount"), {mountPoint}) != 0)
            qWarning("could not unmount %s", qPrintable(mountPoint));
    });

    const QString doc = mountPoint + QStringLiteral("/doc.txt");
    QVERIFY(writeFile(doc, "old content"));
    auto form = makeForm(m_dialogs, {doc});
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("old content"));
    // Far more than the file system holds.
    form->RichEdit1->setPlainText(QString(200 * 1024, QLatin1Char('x')));
    QVERIFY(form->Modified);

    action(form.get(), "mnuUlozit")->trigger();
    QCOMPARE(m_dialogs.messages.size(), 1);
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    QCOMPARE(writeErrorReason(m_dialogs.messages[0].text), noSpace);
    QVERIFY(form->Modified);
    QCOMPARE(readFile(doc), QByteArray("old content"));

    // Save As onto the full disk fails the same way and leaves no partial file behind.
    const QString other = mountPoint + QStringLiteral("/other.txt");
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(other, 1));
    form->mnuUlozitAkoClick();
    QCOMPARE(m_dialogs.messages.size(), 2);
    QCOMPARE(writeErrorReason(m_dialogs.messages[1].text), noSpace);
    QVERIFY(form->Modified);
    QVERIFY(readFile(other).size() < 200 * 1024);
    QCOMPARE(readFile(doc), QByteArray("old content"));
    // Lets go of the form while the mount still exists; the guard unmounts when the function ends.
    form.reset();
}

// ---------------------------------------------------------------------------------------
// The close query

void TestFiles::closeQuery_data() {
    // The column questions tells how many boxes are expected: none for an unchanged document, one
    // otherwise, with no box added by a successful save.
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("questions");
    QTest::newRow("unchanged") << false << int(Button::None) << true << 0;
    QTest::newRow("changed, no") << true << int(Button::No) << true << 1;
    QTest::newRow("changed, cancel") << true << int(Button::Cancel) << false << 1;
    QTest::newRow("changed, yes, saved") << true << int(Button::Yes) << true << 1;
}

void TestFiles::closeQuery() {
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(int, questions);
    auto form = startWithFile("doc.txt", "one");
    QVERIFY(form);
    form->show();
    // Closing and visibility mean something only for a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (modified)
        type(form.get(), QStringLiteral("x"));
    // None marks the row without a question, where a queued answer would remain unused.
    if (answer != int(Button::None))
        m_dialogs.messageAnswers.enqueue(Button(answer));
    QCOMPARE(form->close(), closes);
    QCOMPARE(form->isVisible(), !closes);
    QCOMPARE(m_dialogs.messages.size(), questions);
    if (answer == int(Button::Yes))
        QCOMPARE(readFile(path("doc.txt")), QByteArray("xone"));
    else
        QCOMPARE(readFile(path("doc.txt")), QByteArray("one"));
}

// The Exit command must pass through the same query as closing the window. Cancel leaves the
// window open and the document changed, so the second Exit asks again, and No then lets it close.
void TestFiles::exitRunsCloseQuery() {
    auto form = makeForm(m_dialogs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    type(form.get(), QStringLiteral("x"));
    m_dialogs.messageAnswers.enqueue(Button::Cancel);
    action(form.get(), "mnuKoniec")->trigger();
    QVERIFY(form->isVisible());
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].text, saveQuestion(kUntitled));
    m_dialogs.messageAnswers.enqueue(Button::No);
    action(form.get(), "mnuKoniec")->trigger();
    QVERIFY(!form->isVisible());
}

void TestFiles::titleShowsFileNameAsWritten_data() {
    QTest::addColumn<QString>("name");
    // Qt replaces "[*]" in a window title by a modified mark or by nothing, and treats a doubled
    // "[*][*]" as an escaped one. File names may contain either, and both have to appear as
    // written. The third row makes sure that a tag-like name is not taken for markup.
    QTest::newRow("modified mark") << QStringLiteral("a[*].txt");
    QTest::newRow("two marks") << QStringLiteral("[*][*]b.txt");
    QTest::newRow("markup") << QStringLiteral("<b>x.txt");
}

void TestFiles::titleShowsFileNameAsWritten() {
    QFETCH(QString, name);
    auto form = startWithFile(name, "text");
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // What the desktop shows is the title of the platform window.
    QCOMPARE(form->windowHandle()->title(), QStringLiteral(" Brimlox 1.0 - ") + path(name));
    // A "[*]" that had been left as a placeholder would turn into a star now, so the title is
    // compared again in this state.
    form->setWindowModified(true);
    QCOMPARE(form->windowHandle()->title(), QStringLiteral(" Brimlox 1.0 - ") + path(name));
}

// ---------------------------------------------------------------------------------------
// Drag and drop: a file dropped onto the window opens as Open would, text is inserted

namespace {

// The caller gets an object without an owner and passes it to dropOnto, which deletes it.
QMimeData* fileDrag(const QString& path) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    // File managers offer the path as text too; the file must win over the text.
    data->setText(path);
    return data;
}

// Drags data onto target as the window system would: enter, then drop at pos. Returns
// whether the drop was taken.
bool dropOnto(QWidget* target, QMimeData* data, QPoint pos = QPoint(5, 5)) {
    // Takes ownership so that the data is freed on every return. The drag events hold only the
    // bare pointer and are declared later, so they are gone before the data is.
    std::unique_ptr<QMimeData> owner(data);
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A window system sends no drop to a widget that refused the drag, so a refusal here already
    // counts as a drop not taken.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // The document opens after the drop has returned to the program it came from.
    QCoreApplication::processEvents();
    // The second pass handles what the first one put into the queue.
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

} // namespace

// A drop has no filter to go by, so the extension picks the mode: .rtf in either case opens as
// RTF, everything else as plain text under its unchanged name. No ".txt" is added to README or
// d.log.
void TestFiles::dropOpensByExtension_data() {
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ontoEditor");
    QTest::addColumn<bool>("rtfMode");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("saveFilter");

    QTest::newRow("RTF file onto the text")
        << "a.rtf" << kRtfHello << true << true << "Hello world" << kRtfFilter;
    QTest::newRow("RTF file onto the status bar")
        << "a.rtf" << kRtfHello << false << true << "Hello world" << kRtfFilter;
    QTest::newRow("upper-case RTF extension")
        << "K.RTF" << kRtfHello << true << true << "Hello world" << kRtfFilter;
    QTest::newRow("text file") << "b.txt" << QByteArray("plain b") << true << false << "plain b"
                               << kTxtFilter;
    QTest::newRow("RTF content in a text file shows its source")
        << "c.txt" << kRtfHello << true << false << QString::fromLatin1(kRtfHello) << kTxtFilter;
    QTest::newRow("other extension kept")
        << "d.log" << QByteArray("log line") << false << false << "log line" << kTxtFilter;
    QTest::newRow("no extension") << "README" << QByteArray("read me") << true << false << "read me"
                                  << kTxtFilter;
}

void TestFiles::dropOpensByExtension() {
    QFETCH(QString, onDisk);
    QFETCH(QByteArray, content);
    QFETCH(bool, ontoEditor);
    QFETCH(bool, rtfMode);
    QFETCH(QString, expectedText);
    QFETCH(QString, saveFilter);

    QVERIFY(writeFile(path(onDisk), content));
    auto form = makeForm(m_dialogs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (rtfMode) {
        // Start from TXT mode so that the switch to RTF is seen.
        switchToTxt(form.get(), m_dialogs);
        form->Modified = false;
    }
    m_dialogs.messages.clear();
    // Drops on the text reach the editor's viewport, those on the status bar one of its panels;
    // both have to lead to the same opening. The cast only gives the two branches a common type.
    QWidget* target = ontoEditor ? form->RichEdit1->viewport() : static_cast<QWidget*>(form->statusPanel(5));
    QVERIFY(dropOnto(target, fileDrag(path(onDisk))));

    QVERIFY(m_dialogs.messages.isEmpty()); // nothing changed, so nothing to ask
    // A dropped file brings its own name, so the open dialog must not appear.
    QVERIFY(m_dialogs.openRequests.isEmpty());
    const QString name = path(onDisk);
    expectOpened(form.get(), name, rtfMode, expectedText, saveFilter);
    if (QTest::currentTestFailed())
        return;
    // The next Open starts where the dropped file came from.
    QCOMPARE(QDir(form->OpenDialog1.initialDir), QDir(m_dir->path()));
    QCOMPARE(readFile(name), content); // opening never writes
}

void TestFiles::dropAsksToSaveFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Áno saves, then opens") << int(Button::Yes) << true << true;
    QTest::newRow("Nie opens without saving") << int(Button::No) << true << false;
    QTest::newRow("Zrušiť keeps the document") << int(Button::Cancel) << false << false;
}

// Shows the save question in front of a dropped file. The drop itself is accepted in all three
// rows, Cancel included, because the question comes only after the drop has returned to its
// source; the answer decides merely whether the document is replaced.
void TestFiles::dropAsksToSaveFirst() {
    QFETCH(int, answer);
    QFETCH(bool, opened);
    QFETCH(bool, saved);

    QVERIFY(writeFile(path("dropped.txt"), "dropped"));
    auto form = startWithFile(QStringLiteral("mine.txt"), "mine");
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Position 4 is behind the last letter of "mine", so typing gives "mine more".
    form->RichEdit1->setCaret(4);
    type(form.get(), QStringLiteral(" more"));
    QVERIFY(form->Modified);
    m_dialogs.messageAnswers.enqueue(Button(answer));
    QVERIFY(dropOnto(form->RichEdit1->viewport(), fileDrag(path("dropped.txt"))));

    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(m_dialogs.messages[0].text, saveQuestion(path("mine.txt")));
    QCOMPARE(readFile(path("mine.txt")), saved ? QByteArray("mine more") : QByteArray("mine"));
    QCOMPARE(form->FileName, path(opened ? "dropped.txt" : "mine.txt"));
    QCOMPARE(form->RichEdit1->toPlainText(),
             opened ? QStringLiteral("dropped") : QStringLiteral("mine more"));
    QCOMPARE(form->Modified, !opened);
}

void TestFiles::droppedTextIsInserted_data() {
    QTest::addColumn<bool>("txtMode");
    // An empty value means that the drag offers plain text only.
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("boldInserted");
    QTest::newRow("RTF mode keeps the dropped formatting") << false << "<b>Nový</b>" << true;
    QTest::newRow("TXT mode takes the characters only") << true << "<b>Nový</b>" << false;
    QTest::newRow("plain text") << false << QString() << false;
}

// Drops the same word three times, with and without an HTML version beside the text. The
// characters must come out alike each time; only in RTF mode may the bold of the HTML version
// survive.
void TestFiles::droppedTextIsInserted() {
    QFETCH(bool, txtMode);
    QFETCH(QString, html);
    QFETCH(bool, boldInserted);

    auto form = makeForm(m_dialogs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (txtMode) {
        switchToTxt(form.get(), m_dialogs);
    }
    // Cleared after the possible mode switch, so that the changed mark checked below can come from
    // the drop alone.
    form->Modified = false;
    const QString title = form->windowTitle();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("Nový"));
    if (!html.isEmpty())
        data->setHtml(html);
    QVERIFY(dropOnto(form->RichEdit1->viewport(), data));

    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Nový"));
    QVERIFY(form->Modified);
    // Inserted text changes the document but not its name, unlike a dropped file.
    QCOMPARE(form->windowTitle(), title);
    form->RichEdit1->selectRange(1, 1);
    QCOMPARE(form->RichEdit1->selStyle().testFlag(brimlox::TextStyle::Bold), boldInserted);
}

// The document must not change under a preview that shows its old layout.
void TestFiles::dropDuringPreviewDoesNothing() {
    QVERIFY(writeFile(path("dropped.txt"), "dropped"));
    auto form = makeForm(m_dialogs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->mnuUkazkaClick();
    QVERIFY(form->isPreviewShown());
    QVERIFY(!dropOnto(form.get(), fileDrag(path("dropped.txt"))));
    QVERIFY(!dropOnto(form->statusPanel(5), fileDrag(path("dropped.txt"))));
    QCOMPARE(form->FileName, kUntitled);
    QVERIFY(m_dialogs.messages.isEmpty());
}

namespace {

// Opens the file by its raw bytes, going round the conversion from QString, so that it proves
// under which bytes a file was saved. AutoCloseHandle lets the QFile close the descriptor. The
// text returned for a missing file contains none of the words the test looks for, so such a check
// fails as it should.
QByteArray bytesOf(const QByteArray& path) {
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return f.readAll();
}

// Lists the folder entries as bytes, without "." and "..". readdir promises no order, hence the
// sorting before the comparison. A folder that cannot be opened gives an empty list.
QList<QByteArray> namesIn(const QByteArray& dir) {
    QList<QByteArray> out;
    if (DIR* d = ::opendir(dir.constData())) {
        while (const dirent* e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                out << QByteArray(e->d_name);
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Asks the system for the bytes of the current folder, since a path converted to text could hide a
// wrong byte. The result is empty if the call fails.
QByteArray currentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray();
}

} // namespace

// Names whose bytes are not UTF-8 (a Latin-2 "é" in the folder and the file): named on the
// command line, chosen in the open dialog and dropped, the file opens; Save and Save As write
// under exactly those bytes, and nothing appears under a name with U+FFFD.
void TestFiles::namesNotUtf8OpenAndSave() {
    using brimlox::filename::fromBytes;
    // 0xE9 would begin a three-byte sequence in UTF-8, but a "/" or "." follows it, so neither
    // name is valid UTF-8. The folder and file are made with system calls to get exactly these
    // bytes on disk.
    const QByteArray dir = QFile::encodeName(m_dir->path()) + "/sub\xe9";
    QCOMPARE(::mkdir(dir.constData(), 0755), 0);
    const QByteArray file = dir + "/caf\xe9.rtf";
    {
        // The inner block ends the QFile's life here, which flushes and closes the file before the
        // form reads it.
        QFile f;
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0 && f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(f.write(kRtfHello), kRtfHello.size());
    }
    // The two strings must stay apart: name can be turned back into the exact bytes and is what
    // FileName holds, while shown, with U+FFFD for each odd byte, is fit for the title only.
    const QString name = fromBytes(file);
    const QString shown = m_dir->path() + QStringLiteral("/sub\uFFFD/caf\uFFFD.rtf");

    // The command line: the window gets the name as main reads it from argv.
    auto form = makeForm(m_dialogs, {name});
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(form->FileName, name);
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - ") + shown);
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Hello world"));
    // Adds " again" behind the text, which also tells the later parts that they read the file as
    // saved here.
    QTest::keyClick(form->RichEdit1, Qt::Key_End);
    type(form.get(), QStringLiteral(" again"));
    action(form.get(), "mnuUlozit")->trigger();
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(!form->Modified);
    QVERIFY(bytesOf(file).contains(" again"));

    // The open dialog: the current folder follows the file into its folder.
    auto second = makeForm(m_dialogs);
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::accept(name, 1));
    second->mnuOtvoritClick();
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(second->FileName, name);
    QCOMPARE(second->RichEdit1->toPlainText(), QStringLiteral("Hello world again"));
    // Compared as bytes: a current folder reached through the replacement characters would be
    // another folder or none at all.
    QCOMPARE(currentFolder(), dir);
    QCOMPARE(second->OpenDialog1.initialDir, fromBytes(dir));
    // Save As under another such name, given relative to that folder as a dialog may.
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(fromBytes("nov\xfd.rtf"), 1));
    // The relative name is written into the odd folder because the opening before has made it the
    // current one. The title then shows the name as given, without a path.
    QVERIFY(second->SaveDocumentAs());
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(second->windowTitle(), QStringLiteral("Brimlox 1.0 - nov\uFFFD.rtf"));
    QVERIFY(bytesOf(dir + "/nov\xfd.rtf").contains(" again"));
    // Exactly two entries may exist. A third, spelled with U+FFFD, would mean that some step had
    // written through the displayed name.
    QCOMPARE(namesIn(dir), (QList<QByteArray>{"caf\xe9.rtf", "nov\xfd.rtf"}));

    // Dropped: a file manager names the file by its address, bytes percent-encoded.
    auto third = makeForm(m_dialogs);
    third->show();
    QVERIFY(QTest::qWaitForWindowExposed(third.get()));
    auto* data = new QMimeData;
    // Keeps the slashes and encodes the rest as needed, so the byte 0xE9 travels as %E9. Building
    // the address from a QString path could not carry that byte.
    data->setUrls({QUrl::fromEncoded("file://" + file.toPercentEncoding("/"))});
    QVERIFY(dropOnto(third->RichEdit1->viewport(), data));
    // Waits for the name to arrive, as the file is opened through the event loop after the drop
    // has ended.
    QTRY_COMPARE(third->FileName, name);
    QCOMPARE(third->RichEdit1->toPlainText(), QStringLiteral("Hello world again"));
    QVERIFY(m_dialogs.messages.isEmpty());
}

// Supplies main with the application object the widgets need. The class with Q_OBJECT is defined
// in a .cpp file, so its generated moc code has to be included below it.
QTEST_MAIN(TestFiles)
#include "tst_files.moc"
