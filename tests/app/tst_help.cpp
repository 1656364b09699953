// Help from disk, on-line help and the About window.

#include "about.h"
#include "buildconfig.h"
#include "formfixture.h"
#include "helplocator.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

using Button = brimlox::Dialogs::Button;
using Icon = brimlox::Dialogs::Icon;
using namespace fixture;

namespace {

// The missing-help tests compare this notice for equality, so a change of its wording in the
// program must be made here too, down to the blanks and the order of the line-end characters.
const QString kMissingHelp =
    QStringLiteral("Na disku som nenašiel súbor pomocníka »brimlox.rtf«.\n\r\n\rProsím, použite on-line "
                   "pomocníka na stránke autora.");
// The escape \'ed is one byte written in hex; under \ansi it decodes to í, so the text loads as
// "Pomocník Brimlox". Comparing with that string checks the decoding of accents as well as the
// finding of the file.
const QByteArray kHelpRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Pomocn\\'edk Brimlox\\par}";

} // namespace

// Runs every test in a temporary current folder with scripted dialogs, so help can be planted or
// left out and no real box or browser opens. A test queues answers in m_dialogs, triggers a
// command on a form made by makeForm, then reads what m_dialogs recorded and what the form shows.
// Qt Test calls init and cleanup around each data row, not just around each function, so rows
// share no files, answers or messages. The slots run in the order declared here.
class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void helpFromDisk_data();
    void helpFromDisk();
    void helpMissing_data();
    void helpMissing();
    void helpQueryFirst_data();
    void helpQueryFirst();
    void helpFollowsCurrentFolder();
    void helpFollowsFolderOfOpenedFile();
    void helpDocumentIsSavedInPlace();
    void helpLookupOrder_data();
    void helpLookupOrder();
    void helpDefaultFolders();

    void onlineHelp();

    void aboutShowsOneWindow();
    void aboutClosesOnEnterAndEsc_data();
    void aboutClosesOnEnterAndEsc();
    void aboutMailLink();
    void aboutHomePageLink();
    void aboutLinksOpenFromKeyboard_data();
    void aboutLinksOpenFromKeyboard();
    void aboutShowsEveryTextWhole_data();
    void aboutShowsEveryTextWhole();
    void aboutLinksUseThePaletteLinkColour_data();
    void aboutLinksUseThePaletteLinkColour();
    void aboutDoesNotKeepTheProgramRunning(); // last: it runs and ends the application's loop

private:
    TfrmAbout* showAbout(TForm1* form);

    // Held by pointer because each row needs a new folder and the old one must be deleted at a
    // chosen moment, in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Outlives the forms, which are locals of the tests and use it for their questions until they
    // are destroyed.
    ScriptedDialogs m_dialogs;
    QString m_oldCwd;
};

void TestHelp::init() {
    // Drops queued answers and recorded requests of the row before; an answer left over would be
    // taken by the first question of this row.
    m_dialogs = ScriptedDialogs();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init makes Qt Test skip the test function, so no test runs without its
    // folder.
    QVERIFY(m_dir->isValid());
    m_oldCwd = QDir::currentPath();
    // Help is looked up by a bare file name, so the current folder decides what the tests find. It
    // is empty at this point: a test that wants help must write it.
    QDir::setCurrent(m_dir->path());
}

void TestHelp::cleanup() {
    // Step out of the temporary folder before deleting it; the process would otherwise stand in a
    // folder that no longer exists, and the next init would remember that one as the old folder.
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

// ---------------------------------------------------------------------------------------
// Help from disk

void TestHelp::helpFromDisk_data() {
    QTest::addColumn<bool>("txtMode");
    QTest::addColumn<bool>("viaF1");
    QTest::newRow("RTF mode, menu") << false << false;
    QTest::newRow("TXT mode ends in RTF mode") << true << false;
    QTest::newRow("F1 in the editor") << false << true;
}

void TestHelp::helpFromDisk() {
    QFETCH(bool, txtMode);
    QFETCH(bool, viaF1);
    QVERIFY(writeFile(m_dir->filePath("brimlox.rtf"), kHelpRtf));
    auto form = makeForm(m_dialogs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Switching to TXT marks the document changed. The flag is cleared so that help has nothing to
    // ask about, and the row tests the return to RTF mode alone.
    if (txtMode) {
        switchToTxt(form.get(), m_dialogs);
        form->Modified = false;
        QVERIFY(!form->isRtfMode());
    }
    // The switch to TXT has already recorded its own question. Clearing the list lets the check
    // below speak of the help command only.
    m_dialogs.messages.clear();
    if (viaF1) {
        // The key is sent to the editor, so this row also shows that the editor does not swallow
        // F1 before the menu's shortcut gets it.
        form->RichEdit1->setFocus();
        QTest::keyClick(form->RichEdit1, Qt::Key_F1);
    } else {
        action(form.get(), "mnuPomocnik")->trigger();
    }
    QVERIFY(m_dialogs.messages.isEmpty()); // no mode question, no notice
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Pomocník Brimlox"));
    // The name stays bare, without the temporary folder's path, because the file was found
    // relative to the current folder. The title shows the same name.
    QCOMPARE(form->FileName, QStringLiteral("brimlox.rtf"));
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - brimlox.rtf"));
    QVERIFY(form->isRtfMode());
    QVERIFY(!action(form.get(), "mnuTXT")->isChecked());
    QVERIFY(action(form.get(), "btnTucne")->isEnabled());
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
    QCOMPARE(form->panelText(1), QStringLiteral(" RTF"));
    QVERIFY(!form->Modified);
    QCOMPARE(form->RichEdit1->viewport()->cursor().shape(), Qt::IBeamCursor);
}

void TestHelp::helpMissing_data() {
    QTest::addColumn<bool>("folderInstead");
    QTest::newRow("no such file") << false;
    QTest::newRow("a folder named brimlox.rtf") << true;
}

void TestHelp::helpMissing() {
    QFETCH(bool, folderInstead);
    // A path of the right name exists in this row, so a lookup that tests just for existence would
    // accept it. A folder must count as no help at all.
    if (folderInstead)
        QVERIFY(QDir(m_dir->path()).mkdir("brimlox.rtf"));
    auto form = makeForm(m_dialogs);
    type(form.get(), QStringLiteral("mine"));
    // Typing has set the flag. With it cleared the save question is skipped, and the single
    // message expected below can be nothing but the notice.
    form->Modified = false;
    const QString title = form->windowTitle();
    form->mnuPomocnikClick();
    QCOMPARE(m_dialogs.messages.size(), 1);
    const auto& m = m_dialogs.messages[0];
    QCOMPARE(m.text, kMissingHelp);
    QCOMPARE(m.caption, QStringLiteral(" Brimlox"));
    QCOMPARE(m.icon, Icon::Information);
    QCOMPARE(m.buttons, QList<Button>{Button::Ok});
    // The line breaks are a line feed followed by a carriage return, as bytes 0A 0D.
    QVERIFY(m.text.toUtf8().contains("\x0a\x0d\x0a\x0dPros"));
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("mine"));
    QCOMPARE(form->FileName, QStringLiteral("Bez názvu"));
    QCOMPARE(form->windowTitle(), title);
}

void TestHelp::helpQueryFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("missingNotice");
    QTest::newRow("no: notice follows") << int(Button::No) << true;
    QTest::newRow("cancel: nothing more") << int(Button::Cancel) << false;
}

// The document is changed and no help exists, so the save question comes first. No goes on to the
// lookup and its notice, two messages in all; Cancel stops the command after one.
void TestHelp::helpQueryFirst() {
    QFETCH(int, answer);
    QFETCH(bool, missingNotice);
    auto form = makeForm(m_dialogs);
    type(form.get(), QStringLiteral("mine"));
    m_dialogs.messageAnswers.enqueue(Button(answer));
    form->mnuPomocnikClick();
    QCOMPARE(m_dialogs.messages.size(), missingNotice ? 2 : 1);
    QCOMPARE(m_dialogs.messages[0].text, saveQuestion(QStringLiteral("Bez názvu")));
    if (missingNotice)
        QCOMPARE(m_dialogs.messages[1].text, kMissingHelp);
    // The changed document is still there, still changed.
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("mine"));
    // Answering No gives up the changes only when another document replaces them. Help was not
    // found, so the text must keep its changed mark, or closing would lose it without a question.
    QVERIFY(form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Zmenený"));
}

void TestHelp::helpFollowsCurrentFolder() {
    QTemporaryDir other;
    QVERIFY(writeFile(other.filePath("brimlox.rtf"), kHelpRtf));
    auto form = makeForm(m_dialogs);
    form->mnuPomocnikClick();
    QCOMPARE(m_dialogs.messages.size(), 1); // not in the first folder
    // The same form is asked again after the folder changed. Success here shows that the lookup
    // happens at each click and that the first failure is not remembered.
    QDir::setCurrent(other.path());
    form->mnuPomocnikClick();
    // Still one message in the list: the notice of the first click. The second click added none.
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Pomocník Brimlox"));
}

void TestHelp::helpFollowsFolderOfOpenedFile() {
    // The file dialogs do not restore the current folder, so help looks where the user opened a file.
    QTemporaryDir other;
    QVERIFY(writeFile(other.filePath("brimlox.rtf"), kHelpRtf));
    QVERIFY(writeFile(other.filePath("doc.txt"), "doc"));
    auto form = makeForm(m_dialogs);
    // The temporary folder from init holds no help, so the later success can come only from the
    // folder of the opened document.
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::accept(other.filePath("doc.txt"), 2));
    form->mnuOtvoritClick();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("doc"));
    form->mnuPomocnikClick();
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Pomocník Brimlox"));
}

void TestHelp::helpDocumentIsSavedInPlace() {
    QVERIFY(writeFile(m_dir->filePath("brimlox.rtf"), kHelpRtf));
    auto form = makeForm(m_dialogs);
    form->mnuPomocnikClick();
    // The caret goes to the end of the single line, so the typed text follows the help text
    // instead of standing before it.
    QTest::keyClick(form->RichEdit1, Qt::Key_End);
    type(form.get(), QStringLiteral(" edited"));
    form->mnuUlozitClick();
    QVERIFY(m_dialogs.saveRequests.isEmpty()); // not an untitled name: no dialog
    // The bare name is resolved against the current folder, which is still m_dir. The test looks
    // for the RTF opening and the new word, not for exact bytes, since the writer is free to
    // choose its own markup.
    const QByteArray written = readFile(m_dir->filePath("brimlox.rtf"));
    QVERIFY(written.startsWith("{\\rtf"));
    QVERIFY(written.contains("edited"));
    QVERIFY(!form->Modified);
}

void TestHelp::helpLookupOrder_data() {
    // The names are keys of the folder map in the test and also the text of the document written
    // there, so the loaded text tells which copy was taken.
    QTest::addColumn<QStringList>("holders"); // folders that hold a help document
    QTest::addColumn<QString>("expected");    // the one loaded; empty: none found
    QTest::newRow("current folder only") << QStringList{"current"} << "current";
    QTest::newRow("installed only") << QStringList{"installed"} << "installed";
    QTest::newRow("beside the program only") << QStringList{"program"} << "program";
    QTest::newRow("current before installed") << QStringList{"current", "installed", "program"} << "current";
    QTest::newRow("installed before the program") << QStringList{"installed", "program"} << "installed";
    QTest::newRow("a folder of that name") << QStringList{"folder in current", "installed"} << "installed";
    QTest::newRow("none") << QStringList{} << QString();
}

// With "installed" and "program" as holders, two files are written whose texts are those words;
// the editor must then show "installed", the earlier of the two in HelpFolders.
void TestHelp::helpLookupOrder() {
    QFETCH(QStringList, holders);
    QFETCH(QString, expected);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QMap<QString, QString> folders{{"current", m_dir->path()},
                                         {"installed", prefix.filePath("share/brimlox")},
                                         {"program", prefix.filePath("bin")}};
    // All three folders are created even when a row puts nothing in them, so a failed lookup is
    // due to the missing file and not to a missing folder.
    for (const QString& f : folders)
        QVERIFY(QDir().mkpath(f));
    for (const QString& h : holders) {
        if (h == QLatin1String("folder in current")) {
            QVERIFY(QDir(m_dir->path()).mkdir("brimlox.rtf")); // a folder of that name is no help
            continue;
        }
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + h.toLatin1() + "\\par}";
        QVERIFY(writeFile(folders[h] + "/brimlox.rtf", rtf));
    }
    auto form = makeForm(m_dialogs);
    // Replaces the default search list, so help installed on the machine that runs the tests
    // cannot change the result. The order of this list is the order under test.
    form->HelpFolders = {".", folders["installed"], folders["program"]};
    form->mnuPomocnikClick();
    if (expected.isEmpty()) {
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages[0].text, kMissingHelp);
        return;
    }
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(form->RichEdit1->toPlainText(), expected);
    // Wherever it was found, it is the help document of the current folder from now on.
    QCOMPARE(form->FileName, QStringLiteral("brimlox.rtf"));
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - brimlox.rtf"));
    QVERIFY(!form->Modified);
}

void TestHelp::helpDefaultFolders() {
    // A program started from the desktop menu (in the home folder) still finds the installed help.
    const QStringList folders = brimlox::HelpLocator::defaultFolders();
    // value() returns an empty string when the list is too short, so a missing entry fails the
    // comparison instead of reading past the end.
    QCOMPARE(folders.value(0), QStringLiteral("."));
    QCOMPARE(folders.value(1), brimlox::installedDataDir());
    QVERIFY(brimlox::installedDataDir().endsWith(QLatin1String("/share/brimlox")));
    QVERIFY(QDir::isAbsolutePath(brimlox::installedDataDir()));
    // The path is found from the program's own place, which keeps help working when the whole tree
    // is moved: a program in /opt/x/bin gives /opt/x/share/brimlox. contains compares strings, so
    // the list must hold the cleaned form without "..".
    QVERIFY(folders.contains(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/brimlox")));
    QCOMPARE(folders.last(), QCoreApplication::applicationDirPath());
}

// ---------------------------------------------------------------------------------------
// On-line help

void TestHelp::onlineHelp() {
    auto form = makeForm(m_dialogs);
    // The unsaved text is there on purpose: opening a web page replaces nothing, so the command
    // must neither ask nor touch the changed mark.
    type(form.get(), QStringLiteral("doc"));
    action(form.get(), "mnuOnLine")->trigger();
    QCOMPARE(m_dialogs.openedUrls.size(), 1);
    const QUrl url = m_dialogs.openedUrls[0];
    // The whole address is compared first, then its parts, which also shows that the host is
    // parsed as a host and nothing was appended as a query.
    QCOMPARE(url.toString(),
             QStringLiteral("https://") + brimlox::homePageHost() + QStringLiteral("/pomoc/brimlox.htm"));
    QCOMPARE(url.host(), brimlox::homePageHost());
    QCOMPARE(url.path(), QStringLiteral("/pomoc/brimlox.htm"));
    QVERIFY(!url.hasQuery());
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("doc"));
    QVERIFY(form->Modified);
}

// ---------------------------------------------------------------------------------------
// About

TfrmAbout* TestHelp::showAbout(TForm1* form) {
    // Goes through the menu action as a user would. The form's pointer is read after the trigger,
    // so it is the window this very command has shown.
    action(form, "mnuOAplikacii")->trigger();
    return form->frmAbout;
}

// Counts visible top-level windows of the About type in the whole application, which would reveal
// a second one even if the form's pointer knew nothing of it.
static int visibleAboutWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmAbout*>(w) && w->isVisible())
            ++n;
    return n;
}

void TestHelp::aboutShowsOneWindow() {
    auto form = makeForm(m_dialogs);
    form->show();
    TfrmAbout* about = showAbout(form.get());
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->windowTitle(), QStringLiteral(" O aplikácii ..."));
    QCOMPARE(about->findChild<QLabel*>("ProductName")->text(), QStringLiteral("Brimlox 1.0"));
    QCOMPARE(about->findChild<QLabel*>("Label4")->text(), QStringLiteral("(Jednoduchý textový editor)"));
    QCOMPARE(about->findChild<QLabel*>("Comments")->text(),
             QStringLiteral("Autor: ") + brimlox::authorName());
    QCOMPARE(about->findChild<QLabel*>("Label3")->text(), brimlox::contactEmail());
    QCOMPARE(about->findChild<QLabel*>("Label6")->text(), brimlox::homePageHost());
    QCOMPARE(about->findChild<QLabel*>("Label3")->toolTip(), QStringLiteral(" Pošlite mi e-mail "));
    QCOMPARE(about->findChild<QLabel*>("Label6")->toolTip(),
             QStringLiteral(" Navštívte moju domovskú stránku "));
    QVERIFY(!about->isModal());
    // The main window stays usable beside it.
    QVERIFY(form->isEnabled());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // A second command while the window is open must bring back the same object. The pointer alone
    // could hide a stray window, so the visible ones are counted too.
    TfrmAbout* again = showAbout(form.get());
    QCOMPARE(again, about);
    QCOMPARE(visibleAboutWindows(), 1);
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestHelp::aboutClosesOnEnterAndEsc_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestHelp::aboutClosesOnEnterAndEsc() {
    QFETCH(int, key);
    auto form = makeForm(m_dialogs);
    form->show();
    TfrmAbout* about = showAbout(form.get());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTest::keyClick(about, Qt::Key(key));
    // The check is repeated for a while, as hiding may take a turn of the event loop. The main
    // window must stay when the key closes the one beside it.
    QTRY_VERIFY(!about->isVisible());
    QVERIFY(form->isVisible());
    // The next About shows the same window again; OK closes it too.
    QCOMPARE(showAbout(form.get()), about);
    QVERIFY(about->isVisible());
    QTest::mouseClick(about->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QVERIFY(form->isVisible());
}

void TestHelp::aboutDoesNotKeepTheProgramRunning() {
    auto form = makeForm(m_dialogs);
    form->show();
    TfrmAbout* about = showAbout(form.get());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    // The program's own event loop must end when the main window closes.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    bool closed = false;
    // The close is queued and runs once exec() has started. Closed before that, the window would
    // send its quit while there was no loop to end.
    QTimer::singleShot(0, form.get(), [&] { closed = form->close(); });
    // Ends the loop after five seconds if the program fails to, so a failure is reported instead
    // of hanging the test run.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, qApp, &QCoreApplication::quit);
    safety.start(5000);
    QApplication::exec();
    QVERIFY(closed);
    // A single-shot timer is inactive once it has fired. If it is still active here, the loop
    // ended by itself and not through the emergency quit.
    QVERIFY2(safety.isActive(), "the About window kept the program running");
    QCOMPARE(lastClosed.size(), 1);
}

void TestHelp::aboutMailLink() {
    auto form = makeForm(m_dialogs);
    TfrmAbout* about = showAbout(form.get());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTest::mouseClick(about->findChild<QLabel*>("Label3"), Qt::LeftButton);
    QCOMPARE(m_dialogs.openedUrls.size(), 1);
    const QUrl url = m_dialogs.openedUrls[0];
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    // In a mailto address the recipient is the path, and subject and body are query items, so the
    // parts are checked separately in decoded form.
    QCOMPARE(url.path(), brimlox::contactEmail());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("Správa autorovi Brimlox"));
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), QStringLiteral("Tu napíšte text správy ..."));
    QCOMPARE(query.queryItems().size(), 2);
    // What the mail program receives must decode the same way: spaces are not '+'.
    QVERIFY(!url.toEncoded().contains('+'));
    QVERIFY(about->isVisible());
}

void TestHelp::aboutHomePageLink() {
    auto form = makeForm(m_dialogs);
    TfrmAbout* about = showAbout(form.get());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTest::mouseClick(about->findChild<QLabel*>("Label6"), Qt::LeftButton);
    QCOMPARE(m_dialogs.openedUrls.size(), 1);
    QCOMPARE(m_dialogs.openedUrls[0].toString(), QStringLiteral("https://") + brimlox::homePageHost());
    QCOMPARE(m_dialogs.openedUrls[0].host(), brimlox::homePageHost());
}

void TestHelp::aboutLinksOpenFromKeyboard_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("scheme");
    // Two links and three keys give six rows, named like "Label3, Space". The scheme alone tells
    // which link was opened.
    for (const auto& [name, scheme] : {std::pair{"Label3", "mailto"}, std::pair{"Label6", "https"}}) {
        QTest::addRow("%s, Space", name) << name << int(Qt::Key_Space) << scheme;
        QTest::addRow("%s, Enter", name) << name << int(Qt::Key_Return) << scheme;
        QTest::addRow("%s, keypad Enter", name) << name << int(Qt::Key_Enter) << scheme;
    }
}

void TestHelp::aboutLinksOpenFromKeyboard() {
    QFETCH(QString, link);
    QFETCH(int, key);
    QFETCH(QString, scheme);
    auto form = makeForm(m_dialogs);
    TfrmAbout* about = showAbout(form.get());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    // A widget has the focus only while its window is active, so the window is activated first and
    // the focus is then waited for. Sent too early, the key would say nothing about the focused
    // link.
    QApplication::setActiveWindow(about);
    auto* label = about->findChild<QLabel*>(link);
    label->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(label->hasFocus());
    QTest::keyClick(label, Qt::Key(key));
    QCOMPARE(m_dialogs.openedUrls.size(), 1);
    QCOMPARE(m_dialogs.openedUrls[0].scheme(), scheme);
    // The key opened the link and did not close the window.
    QVERIFY(about->isVisible());
}

void TestHelp::aboutShowsEveryTextWhole_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("small font") << 7;
    QTest::newRow("usual font") << 10;
    QTest::newRow("large font") << 16;
    QTest::newRow("very large font") << 24;
}

void TestHelp::aboutShowsEveryTextWhole() {
    QFETCH(int, pointSize);
    const QFont oldFont = QApplication::font();
    QFont f = oldFont;
    f.setPointSize(pointSize);
    QApplication::setFont(f);
    // A failing check returns from the function at once. The guard restores the font on that path
    // too, or later tests would run with up to 24 points.
    auto restore = qScopeGuard([&] { QApplication::setFont(oldFont); });
    // Built after the font was changed, so its layout is computed from the size in this row.
    TfrmAbout about(&m_dialogs);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QRect window = about.rect();
    QList<std::pair<QString, QRect>> placed;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        // A label without text holds the picture and has no text to measure.
        if (label->text().isEmpty())
            continue;
        const QString name = label->objectName();
        QVERIFY2(label->isVisible(), qPrintable(name));
        // The whole text fits into the label, and the label into the window.
        const QSize need = label->sizeHint();
        QVERIFY2(label->width() >= need.width() && label->height() >= need.height(),
                 qPrintable(QStringLiteral("%1: %2x%3 for %4x%5")
                                .arg(name)
                                .arg(label->width())
                                .arg(label->height())
                                .arg(need.width())
                                .arg(need.height())));
        // Positions are mapped to the window's coordinates, so labels inside nested containers can
        // be compared with each other and with the window.
        const QRect r(label->mapTo(&about, QPoint(0, 0)), label->size());
        QVERIFY2(window.contains(r), qPrintable(name));
        // Each label is compared with those placed before it, which covers every pair once: 28
        // pairs for the eight labels.
        for (const auto& [other, otherRect] : std::as_const(placed))
            QVERIFY2(!r.intersects(otherRect), qPrintable(name + QStringLiteral(" overlaps ") + other));
        placed.append({name, r});
    }
    QCOMPARE(placed.size(), 8); // every label but the picture
    auto* ok = about.findChild<QPushButton*>("OKButton");
    QVERIFY(window.contains(QRect(ok->mapTo(&about, QPoint(0, 0)), ok->size())));
    QVERIFY(ok->width() >= ok->sizeHint().width());
    // Still a fixed-size dialog: the user cannot resize it.
    QCOMPARE(about.minimumSize(), about.maximumSize());
}

void TestHelp::aboutLinksUseThePaletteLinkColour_data() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("link");
    QTest::newRow("light") << QColor(Qt::white) << QColor(0, 0, 238);
    QTest::newRow("dark") << QColor(30, 30, 30) << QColor(140, 180, 250);
}

void TestHelp::aboutLinksUseThePaletteLinkColour() {
    QFETCH(QColor, window);
    QFETCH(QColor, link);
    TfrmAbout about(&m_dialogs);
    QPalette p = about.palette();
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Link, link);
    about.setPalette(p);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    for (const char* name : {"Label3", "Label6"}) {
        // The label is drawn into an image and pixels of exactly the link colour are counted.
        // Smoothed glyph edges are mixed with the background, so the test asks for more than ten
        // matches and not for a full count.
        auto* label = about.findChild<QLabel*>(name);
        const QImage image = label->grab().toImage();
        int inLinkColour = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inLinkColour += QColor(image.pixel(x, y)) == link ? 1 : 0;
        QVERIFY2(inLinkColour > 10, name);
    }
}

// Creates the QApplication that the widgets need, then runs the slots of the class.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
