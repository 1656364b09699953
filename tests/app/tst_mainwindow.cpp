// The main window as a user meets it: start-up, title and status bar, the two editing
// modes, hints, the caret position, and every command behind its menus, tool buttons,
// pop-up items and shortcuts.

#include "about.h"
#include "application.h"
#include "formfixture.h"
#include "themeicons.h"

#include "brimlox/viewzoom.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <sys/stat.h>

using Button = brimlox::Dialogs::Button;
using Icon = brimlox::Dialogs::Icon;
using namespace fixture;

namespace {

// A filter is a list of "description|pattern" pairs joined by bars. RTF mode has one pair, TXT
// mode two, the second for any extension; the mode tests compare the whole string.
const QString kRtfFilter = QStringLiteral("Formát RTF|*.rtf");
const QString kTxtFilter = QStringLiteral("Textové súbory|*.txt|Ľubovolná prípona|*.*");
// Compared as a whole with what the box receives, including the leading blanks and the line feed
// that stands before the carriage return.
const QString kToTxtQuestion =
    QStringLiteral("      Prepnúť do textového režimu?\n\rFormátovacie vlastnosti textu sa stratia!");
const QString kToRtfNotice = QStringLiteral("       Program Brimlox bude prepnutý do režimu RTF.\n\rTeraz "
                                            "môžete využívať všetky formátovacie vlastnosti textu.");
// Loaded as RTF it reads "Hello world" with the second word bold. Some rows store the same bytes
// under a plain-text name, where the markup itself must appear as the text.
const QByteArray kRtfHello = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b world}\\par}";

// One row per command: its doors and what each door shows.
struct Command {
    // Name of a slot of the form without arguments. The door tests call it by name through the
    // meta-object, so a renamed slot shows up at run time and not when compiling.
    const char* handler;
    // Object name of the action in the main menu. Every command has one, so this is not checked
    // for nullptr.
    const char* menuItem;
    const char* menu; // the menu that holds the item
    const char* caption;
    // Text for the hint panel. It may hold a short and a long part divided by a bar, of which the
    // panel shows the long one.
    const char* hint;
    // An empty string, not nullptr, stands for no shortcut: the loops below read its first
    // character without a check.
    const char* shortcut;
    const char* button; // tool button, or nullptr
    // Read only when button is set.
    const char* tooltip;
    const char* popupItem; // pop-up item, or nullptr
    // Same words as caption but without the mnemonic '&', which the pop-up menu does not use.
    const char* popupCaption;
};

// clang-format off
const Command kCommands[] = {
    {"mnuNovyClick", "mnuNovy", "mnuSubor", "&Nový", " Vytvoriť nový dokument", "Ctrl+N", "btnNovy", " Nový ", nullptr, nullptr},
    {"mnuOtvoritClick", "mnuOtvorit", "mnuSubor", "&Otvoriť ...", " Otvoriť dokument z disku", "Ctrl+O", "btnOtvorit", " Otvoriť ", nullptr, nullptr},
    {"mnuUlozitClick", "mnuUlozit", "mnuSubor", "&Uložiť ...", " Uložiť dokument", "Ctrl+S", "btnUlozit", " Uložiť ", nullptr, nullptr},
    {"mnuUlozitAkoClick", "mnuUlozitAko", "mnuSubor", "Uložiť &ako ...", " Uložiť dokument pod iným menom", "", nullptr, nullptr, nullptr, nullptr},
    {"mnuUkazkaClick", "mnuUkazka", "mnuSubor", "Ukážka pred tlačou", " Zobraziť ukážku stránky pred tlačou", "", "btnUkazka", " Ukážka ", nullptr, nullptr},
    {"btnTlacitClick", "mnuTlacit", "mnuSubor", "&Tlačiť (bez ukážky)", " Vytlačiť dokument na tlačiarni", "Ctrl+P", "btnTlacit", " Tlačiť ", nullptr, nullptr},
    {"mnuKoniecClick", "mnuKoniec", "mnuSubor", "&Koniec", " Ukončiť aplikáciu", "Alt+F4", nullptr, nullptr, nullptr, nullptr},
    {"btnKrokSpatClick", "mnuKrokSpat", "mnuUpravy", "Krok &späť", " Vrátiť editáciu o krok späť", "Ctrl+Z", "btnKrokSpat", " Krok späť ", nullptr, nullptr},
    {"btnVystrihnutClick", "mnuVystrihnut", "mnuUpravy", "&Vystrihnúť", " Vystrihnúť označený text do schránky", "Ctrl+X", "btnVystrihnut", " Vystrihnúť ", "pmnuVystrihnut", "Vystrihnúť"},
    {"btnKopirovatClick", "mnuKopirovat", "mnuUpravy", "&Kopírovať", " Kopírovať označený text do schránky", "Ctrl+C", "btnKopirovat", " Kopírovať ", "pmnuKopirovat", "Kopírovať"},
    {"btnVlozitClick", "mnuPrilepit", "mnuUpravy", "&Prilepiť", " Prilepiť text zo schránky", "Ctrl+V", "btnVlozit", " Prilepiť ", "pmnuPrilepit", "Prilepiť"},
    {"mnuVybratVsetkoClick", "mnuVybratVsetko", "mnuUpravy", "Vybr&ať všetko", " Vybrať všetko", "Ctrl+A", nullptr, nullptr, "pmnuVybratVsetko", "Vybrať všetko"},
    {"btnHladatClick", "mnuHladat", "mnuUpravy", "&Hľadať", " Hľadať text v celom dokumente", "Ctrl+F", "btnHladat", " Hľadať ", nullptr, nullptr},
    {"btnNahraditClick", "mnuNahradit", "mnuUpravy", "&Nahradiť", " Nahradiť text v celom dokumente", "Ctrl+R", "btnNahradit", " Nahradiť ", nullptr, nullptr},
    {"mnuFontClick", "mnuFont", "mnuFormat", "Font &písma", " Otvoriť dialógové okno - Font písma", "", "btnFont", " Font písma ", "pmnuFont", "Font písma"},
    {"mnuFarbaClick", "mnuFarba", "mnuFormat", "&Farba písma", " Otvoriť dialógové okno - Farba písma", "", "btnFarba", " Farba písma ", "pmnuFarba", "Farba písma"},
    {"mnuTucneClick", "mnuTucne", "mnuFormat", "&Tučné", " Tučné písmo", "Ctrl+B", "btnTucne", " Tučné ", "pmnuTucne", "Tučné"},
    {"mnuKurzivaClick", "mnuKurziva", "mnuFormat", "&Kurzíva", " Kurzíva - naklonené písmo", "Ctrl+I", "btnKurziva", " Kurzíva ", "pmnuKurziva", "Kurzíva"},
    {"mnuPodciarknuteClick", "mnuPodciarknute", "mnuFormat", "Podčiarkn&uté", " Podčiarknuté písmo", "Ctrl+U", "btnPodciarknute", " Podčiarknuté ", "pmnuPodciarknute", "Podčiarknuté"},
    {"btnVlavoClick", "mnuVlavo", "mnuFormat", "V&lavo", " Zarovnať text doľava", "", "btnVlavo", " Vľavo ", nullptr, nullptr},
    {"btnCentrovatClick", "mnuCentrovat", "mnuFormat", "&Centrovať", " Zarovnať text na stred", "", "btnCentrovat", " Centrovať ", nullptr, nullptr},
    {"btnVpravoClick", "mnuVpravo", "mnuFormat", "Vp&ravo", " Zarovnať text doprava", "", "btnVpravo", " Vpravo ", nullptr, nullptr},
    {"btnZoznamClick", "mnuOdrazky", "mnuFormat", "&Odrážky", " Zapnúť / vypnúť odrážky", "", "btnZoznam", " Odrážky ", nullptr, nullptr},
    {"btnZmensitClick", "mnuZmensit", "mnuFormat", "Z&menšiť odsadenie", " Zmenšiť odsadenie | Zmenšiť odsadenie odrážky", "", "btnZmensit", " Zmenšiť odsadenie ", nullptr, nullptr},
    {"btnZvacsitClick", "mnuZvacsit", "mnuFormat", "Z&väčšiť odsadenie", " Zväčšiť odsadenie odrážky", "", "btnZvacsit", " Zväčšiť odsadenie ", nullptr, nullptr},
    {"mnuRTFClick", "mnuRTF", "mnuRTFTXT", "&RTF", " Zapnúť možnosť formátovania textu", "", nullptr, nullptr, nullptr, nullptr},
    {"mnuTXTClick", "mnuTXT", "mnuRTFTXT", "&TXT", " Vypnúť možnosť formátovania textu", "", nullptr, nullptr, nullptr, nullptr},
    {"mnuDatumClick", "mnuDatum", "mnuVlozit", "&Dátum", " Vložiť dátum do textu", "Ctrl+D", nullptr, nullptr, nullptr, nullptr},
    {"mnuCasClick", "mnuCas", "mnuVlozit", "Č&as", " Vložiť čas do textu", "Ctrl+T", nullptr, nullptr, nullptr, nullptr},
    {"mnuDatumCasClick", "mnuDatumCas", "mnuVlozit", "Dá&tum a čas", " Vložiť dátum a čas do textu", "", nullptr, nullptr, nullptr, nullptr},
    {"mnuDiaClick", "mnuDia", "mnuSpecialne", "Odstrániť &diakritiku", " Odstrániť diakritiku z textu", "", nullptr, nullptr, nullptr, nullptr},
    {"mnuVelkeClick", "mnuVelke", "mnuSpecialne", "OZNAČENÉ NA &VEĽKÉ", " Označené písmená zmeniť na VEĽKÉ", "", nullptr, nullptr, "pmnuVelke", "OZNAČENÉ NA VEĽKÉ"},
    {"mnuMaleClick", "mnuMale", "mnuSpecialne", "označené na &malé", " Označené písmená zmeniť na malé", "", nullptr, nullptr, "pmnuMale", "označené na malé"},
    {"mnuPomocnikClick", "mnuPomocnik", "mnuPomoc", "&Pomocník Brimlox - z disku", " Otvoriť súbor Pomocníka z disku", "F1", nullptr, nullptr, nullptr, nullptr},
    {"mnuOnLineClick", "mnuOnLine", "mnuPomoc", "P&omocník Brimlox - On-line", " Otvoriť Pomocníka z web-stránky", "", nullptr, nullptr, nullptr, nullptr},
    {"mnuOAplikaciiClick", "mnuOAplikacii", "mnuPomoc", "O &aplikácii ...", " Základné informácie o aplikácii", "", nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

// The 24 formatting controls that follow the editing mode.
const char* const kFormattingControls[] = {
    "btnTucne",   "btnKurziva",      "btnPodciarknute", "btnVlavo",     "btnCentrovat",     "btnVpravo",
    "btnZoznam",  "btnZmensit",      "btnZvacsit",      "btnFarba",     "mnuFarba",         "mnuTucne",
    "mnuKurziva", "mnuPodciarknute", "mnuVlavo",        "mnuCentrovat", "mnuVpravo",        "mnuOdrazky",
    "mnuZmensit", "mnuZvacsit",      "pmnuTucne",       "pmnuKurziva",  "pmnuPodciarknute", "pmnuFarba",
};

// Returns what follows the first bar, or the whole hint if there is none: " Zmenšiť odsadenie |
// Zmenšiť odsadenie odrážky" gives " Zmenšiť odsadenie odrážky". The blank after the bar is kept,
// as the panel shows it too.
QString longPart(const QString& hint) {
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// Turns a menu or tool bar into a list that can be compared in one step, order included. A
// separator becomes "-", and a submenu gives the name of its menu, because the name in the tables
// belongs to the menu and not to the action that opens it.
QStringList namesOf(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-")
                : a->menu()      ? a->menu()->objectName()
                                 : a->objectName());
    return out;
}

// Everything a command can change that a user or the dialogs seam can see.
struct Snapshot {
    // The html carries formatting as well as text, so a door that sets bold differs from one that
    // does nothing even though the plain text is the same.
    QString html, title, fileName, panels, clipboard;
    int selStart = 0, selLength = 0;
    bool modified = false, rtf = true, preview = false;
    // Numbers of requests the dialogs received, and of windows on screen. They catch a door that
    // runs its command twice or opens something extra.
    int messages = 0, opens = 0, saves = 0, fonts = 0, colors = 0, prints = 0, urls = 0, windows = 0;
    QStringList messageTexts;

    // Compares all members, so a field added here takes part in the comparison at once. It still
    // has to be filled in snapshot and, to be seen in a failure message, printed in describe.
    bool operator==(const Snapshot&) const = default;
};

// Reads the state without changing it. Both windows under comparison must be read at the same
// stage, after pending events were handled, or a late update would look like a difference.
Snapshot snapshot(TForm1* form, const ScriptedDialogs& d) {
    Snapshot s;
    s.html = form->RichEdit1->toHtml();
    s.title = form->windowTitle();
    s.fileName = form->FileName;
    for (int i = 0; i < 6; ++i)
        s.panels += form->panelText(i) + QLatin1Char('|');
    // The clipboard belongs to the whole application and outlives a form, so a test that compares
    // two runs must set it again before each.
    s.clipboard = QGuiApplication::clipboard()->text();
    s.selStart = form->RichEdit1->selStart();
    s.selLength = form->RichEdit1->selLength();
    s.modified = form->Modified;
    s.rtf = form->isRtfMode();
    s.preview = form->isPreviewShown();
    s.messages = d.messages.size();
    for (const auto& m : d.messages)
        s.messageTexts << m.text;
    s.opens = d.openRequests.size();
    s.saves = d.saveRequests.size();
    s.fonts = d.fontRequests.size();
    s.colors = d.colorRequests.size();
    s.prints = d.printRequests.size();
    s.urls = d.openedUrls.size();
    // Counts any visible top-level widget, so an About window or an open menu is seen without
    // knowing its type.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            ++s.windows;
    return s;
}

// Qt Test frees the returned text with delete[], hence qstrdup. The html is given as its length,
// which keeps the line readable.
char* describe(const Snapshot& s) {
    return qstrdup(
        qPrintable(QStringLiteral("text=%1 sel=%2+%3 mod=%4 rtf=%5 preview=%6 panels=%7 msgs=%8 "
                                  "open=%9 save=%10 font=%11 color=%12 print=%13 urls=%14 windows=%15 "
                                  "clip=%16 title=%17")
                       .arg(s.html.size())
                       .arg(s.selStart)
                       .arg(s.selLength)
                       .arg(s.modified)
                       .arg(s.rtf)
                       .arg(s.preview)
                       .arg(s.panels)
                       .arg(s.messages)
                       .arg(s.opens)
                       .arg(s.saves)
                       .arg(s.fonts)
                       .arg(s.colors)
                       .arg(s.prints)
                       .arg(s.urls)
                       .arg(s.windows)
                       .arg(s.clipboard, s.title)));
}

} // namespace

namespace QTest {
// QCOMPARE finds this specialization when two snapshots differ and prints both. It has to stand in
// this namespace and before the first comparison of snapshots.
template <> char* toString(const Snapshot& s) {
    return describe(s);
}
} // namespace QTest

// Drives the real form through its actions, keys and events, with the dialogs replaced by a
// script. init gives each data row an empty current folder, a clipboard with known text and fresh
// dialogs. Tests about state alone use makeForm directly; those that need focus, shortcuts or a
// layout take a form from shownForm. The tables of commands and formatting controls above feed
// many of the tests, so a command added there is checked at its menu, button, pop-up item and
// shortcut together.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Start-up
    void untitledStart();
    void showingChangesNothing_data();
    void showingChangesNothing();
    void windowSizeAndEditorFont();
    void textInsetFollowsResize_data();
    void textInsetFollowsResize();
    void commandLineStart_data();
    void commandLineStart();
    void commandLineOnlyFirstArgument();
    void commandLineBadFile_data();
    void commandLineBadFile();

    // Modes
    void switchToTxtResetsFormatting();
    void switchToTxtCancelled_data();
    void switchToTxtCancelled();
    void switchToRtf();
    void switchToCurrentModeDoesNothing();
    void formattingControlsFollowMode();

    // Status bar and hints
    void typingMarksChanged();
    void caretPosition();
    void caretPositionOnWrappedLines();
    void caretPositionLargeRow();
    void toolButtonHints_data();
    void toolButtonHints();
    void menuItemHints();
    void previewPanelHints();

    // Commands and their doors
    void mainMenuLayout();
    void toolBarLayout();
    void popupMenuLayout();
    void popupMenuOpensOnEditor();
    void noMenuOnToolBarOrMenuBar_data();
    void noMenuOnToolBarOrMenuBar();
    void commandDoorsDesigned_data();
    void commandDoorsDesigned();
    void doorsCallTheSameHandler_data();
    void doorsCallTheSameHandler();
    void doorsOfFileAndHelpCommands_data();
    void doorsOfFileAndHelpCommands();
    void shortcutsTriggerOnce_data();
    void shortcutsTriggerOnce();
    void disabledShortcutDoesNothing_data();
    void disabledShortcutDoesNothing();
    void commandsWithoutShortcut();

    // Translations
    void slovakStandardButtons();
    // Desktop
    void ownIconsVisibleOnPalette_data();
    void ownIconsVisibleOnPalette();
    void iconsFollowDesktopTheme();
    void viewZoomKeysReachTheEditor();
    void viewZoomShowsInTheHintPanel();

private:
    // Shows a form, makes it active and puts the focus in its editor; args stand for the command
    // line.
    std::unique_ptr<TForm1> shownForm(const QStringList& args = {});

    // Replaced for each row, so a file written by one row cannot be found by the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Every form made here gets this object. It outlives them, since the forms are locals of the
    // tests.
    ScriptedDialogs m_dialogs;
    QString m_oldCwd;
};

void TestMainWindow::initTestCase() {
    // Done once, before the first test: translations belong to the application and are looked up
    // when a widget creates its texts, so they must be there before any box is built.
    brimlox::installTranslations(*qApp);
}

void TestMainWindow::init() {
    // Forget unused answers and old requests, as the tests count messages from zero.
    m_dialogs = ScriptedDialogs();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir->path()); // no help document here
    // A known clipboard makes pasting predictable: "Ahoj svet" with "svet" selected becomes "Ahoj
    // clip".
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
}

void TestMainWindow::cleanup() {
    // Leave the folder before it is deleted, so that the process does not keep a vanished folder
    // as its current one.
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

std::unique_ptr<TForm1> TestMainWindow::shownForm(const QStringList& args) {
    auto form = makeForm(m_dialogs, args);
    form->show();
    form->activateWindow();
    // Only a warning: some desktops refuse to activate a window, and tests that do not depend on
    // it can still pass. The message explains a focus or shortcut failure that follows.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("main window did not become active");
    // Key presses in the tests go to the editor, and shortcuts are resolved for the window that
    // holds the focus.
    form->RichEdit1->setFocus();
    return form;
}

// ---------------------------------------------------------------------------------------
// Start-up

void TestMainWindow::untitledStart() {
    // Checked on a form that was not shown, so these values come from construction alone.
    auto form = makeForm(m_dialogs);
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - Bez názvu"));
    QCOMPARE(form->FileName, QStringLiteral("Bez názvu"));
    QVERIFY(form->isRtfMode());
    QVERIFY(action(form.get(), "mnuRTF")->isChecked());
    QVERIFY(!action(form.get(), "mnuTXT")->isChecked());
    QVERIFY(!form->Modified);
    QCOMPARE(form->DefaultStyle, brimlox::TextStyles());
    QCOMPARE(form->panelText(0), QStringLiteral(" Prázdny"));
    QCOMPARE(form->panelText(1), QStringLiteral(" RTF"));
    QCOMPARE(form->panelText(2), QString());
    // The number is padded to three places after "R: ", so 1 gives two extra blanks and 12 gives
    // one, while 1234 simply takes the room it needs.
    QCOMPARE(form->panelText(3), QStringLiteral("R:   1"));
    QCOMPARE(form->panelText(4), QStringLiteral("S:   1"));
    QCOMPARE(form->panelText(5), QString());
    // Without an argument the file dialogs start in the program's folder. A start with a file
    // leaves both folders empty instead.
    QCOMPARE(form->OpenDialog1.initialDir, QCoreApplication::applicationDirPath());
    QCOMPARE(form->SaveDialog1.initialDir, QCoreApplication::applicationDirPath());
    QCOMPARE(form->SaveDialog1.filter, kRtfFilter);
    QCOMPARE(form->SaveDialog1.defaultExt, QStringLiteral("rtf"));
    QCOMPARE(form->SaveDialog1.fileName, QStringLiteral("Bez názvu"));
    QVERIFY(form->FontDialog1Effects);
    QVERIFY(!form->RichEdit1->plainTextMode());
    QVERIFY(!form->isPreviewShown());
    QVERIFY(!ReplaceEnd);
    // Panel widths as designed; the last reaches to the end of the bar.
    const int widths[] = {70, 35, 200, 50, 40};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(form->statusPanel(i)->width(), widths[i]);
}

void TestMainWindow::showingChangesNothing_data() {
    QTest::addColumn<bool>("withFile");
    QTest::newRow("untitled") << false;
    QTest::newRow("started with a file") << true;
}

// Showing, resizing and focusing the window are no edits: the document stays unchanged.
void TestMainWindow::showingChangesNothing() {
    QFETCH(bool, withFile);
    QVERIFY(writeFile(m_dir->filePath("doc.txt"), "text"));
    auto form = shownForm(withFile ? QStringList{m_dir->filePath("doc.txt")} : QStringList{});
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Resizing lays the text out anew. The events are handled before the check, so a change signal
    // sent by mistake would have arrived by then.
    form->resize(640, 480);
    QCoreApplication::processEvents();
    QVERIFY(!form->Modified);
    QCOMPARE(form->panelText(0), withFile ? QStringLiteral(" Uložený") : QStringLiteral(" Prázdny"));
    // An unchanged document closes without a question; the empty message list proves that the
    // close was not merely answered.
    QVERIFY(form->close());
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestMainWindow::windowSizeAndEditorFont() {
    auto form = shownForm();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The size includes the window frame, so the client area is a little smaller. That is why the
    // editor's width is compared with 690 and not with 700.
    QCOMPARE(form->frameGeometry().size(), QSize(700, 500));
    // The editor fills the client area between tool bar and status bar.
    QVERIFY(form->RichEdit1->isVisible());
    QVERIFY(form->RichEdit1->width() >= 690);
    // QFontInfo tells the font actually in use, not the one asked for. Where Arial is not
    // installed, Liberation Sans commonly stands in for it, so both names are accepted.
    const QFontInfo info(form->RichEdit1->font());
    QVERIFY2(info.family().contains(QStringLiteral("Liberation Sans")) ||
                 info.family().contains(QStringLiteral("Arial")),
             qPrintable(info.family()));
    // In pixels, so the result does not depend on the screen's resolution; 16 pixels are 12 points
    // at 96 dots per inch.
    QCOMPARE(info.pixelSize(), 16);
    QVERIFY(!info.bold() && !info.italic() && !info.underline() && !info.strikeOut());
    // Text typed into the new document takes that font.
    type(form.get(), QStringLiteral("abc"));
    form->RichEdit1->selectAll();
    const QFontInfo typed(form->RichEdit1->currentFont());
    QCOMPARE(typed.pixelSize(), 16);
    QCOMPARE(typed.family(), info.family());
    // Tab is typed into the text instead of moving the focus.
    QTest::keyClick(form->RichEdit1, Qt::Key_End);
    QTest::keyClick(form->RichEdit1, Qt::Key_Tab);
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("abc\t"));
    QVERIFY(form->RichEdit1->hasFocus());
}

void TestMainWindow::textInsetFollowsResize_data() {
    QTest::addColumn<QSize>("size");
    // A default QSize is invalid, and the test takes that as no resize.
    QTest::newRow("as started") << QSize();
    QTest::newRow("smaller") << QSize(520, 320);
    QTest::newRow("larger") << QSize(900, 650);
}

// The text keeps 20 px away from every edge of the editor, whatever the window's size.
void TestMainWindow::textInsetFollowsResize() {
    QFETCH(QSize, size);
    auto form = shownForm();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (size.isValid()) {
        form->resize(size);
        // The window system may apply the new size later, so the size is waited for before the
        // inset is measured.
        QTRY_COMPARE(form->size(), size);
    }
    type(form.get(), QStringLiteral("Text"));
    brimlox::RichEdit* ed = form->RichEdit1;
    // Both rectangles are in the editor's coordinates: the first is the area inside its frame, the
    // second the part where text is drawn.
    const QRect area = ed->contentsRect();
    const QRect text = ed->viewport()->geometry();
    QCOMPARE(text.left() - area.left(), 20);
    QCOMPARE(text.top() - area.top(), 20);
    // At the right and at the bottom a scroll bar may take more room, so 20 is a lower bound there
    // and an exact value at the left and top.
    QVERIFY2(area.right() - text.right() >= 20,
             qPrintable(QStringLiteral("%1").arg(area.right() - text.right())));
    QVERIFY(area.bottom() - text.bottom() >= 20);
    // The first character starts right at the inset, with no further margin.
    ed->setCaret(0);
    // Up to two pixels are allowed for the caret itself. A document margin left in place would be
    // added to the inset and push the caret further in.
    QVERIFY(ed->cursorRect().left() <= 2);
    QVERIFY(ed->cursorRect().top() <= 2);
}

void TestMainWindow::commandLineStart_data() {
    // Name of the file really written, relative to the current folder. It differs from the
    // argument in the rows about upper and lower case.
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<bool>("rtf");
    QTest::addColumn<QString>("text");
    // Empty for extensions other than rtf and txt, so the save dialog adds none to the name.
    QTest::addColumn<QString>("defaultExt");

    QTest::newRow(".rtf") << "a.rtf" << kRtfHello << "a.rtf"
                          << "a.rtf" << true << "Hello world"
                          << "rtf";
    // The argument says b.RtF while the disk has b.rtf. The extension is lowered, and the lowered
    // name is read, shown and later written.
    QTest::newRow(".RtF gets a lower-case extension") << "b.rtf" << kRtfHello << "b.RtF"
                                                      << "b.rtf" << true << "Hello world"
                                                      << "rtf";
    QTest::newRow(".txt") << "c.txt" << QByteArray("one\ntwo") << "c.txt"
                          << "c.txt" << false << "one\ntwo"
                          << "txt";
    QTest::newRow(".TXT gets a lower-case extension") << "d.txt" << QByteArray("dee") << "d.TXT"
                                                      << "d.txt" << false << "dee"
                                                      << "txt";
    // Here lowering the extension would name a file that is not there, on a file system that tells
    // case apart. The given spelling must then be kept for reading, for the title and for saving.
    QTest::newRow("only the upper-case spelling exists: it is the one read")
        << "U.TXT" << QByteArray("upper") << "U.TXT"
        << "U.TXT" << false << "upper"
        << "txt";
    QTest::newRow("other extension keeps it") << "e.log" << QByteArray("log") << "e.log"
                                              << "e.log" << false << "log"
                                              << "";
    QTest::newRow("no extension") << "README" << QByteArray("read me") << "README"
                                  << "README" << false << "read me"
                                  << "";
    // The last extension is bak, so the file is plain text although its content is RTF, and the
    // editor shows the braces and control words.
    QTest::newRow("only the last extension counts")
        << "f.rtf.bak" << kRtfHello << "f.rtf.bak"
        << "f.rtf.bak" << false << QString::fromLatin1(kRtfHello) << "";
    QTest::newRow("RTF content in a .txt shows the markup")
        << "g.txt" << kRtfHello << "g.txt"
        << "g.txt" << false << QString::fromLatin1(kRtfHello) << "txt";
    // The dot belongs to the folder h.d; the file itself has no extension, so the mode is plain
    // text and the default extension empty.
    QTest::newRow("a dot in a folder name is no extension")
        << "h.d/doc" << QByteArray("in folder") << "h.d/doc"
        << "h.d/doc" << false << "in folder"
        << "";
}

void TestMainWindow::commandLineStart() {
    QFETCH(QString, onDisk);
    QFETCH(QByteArray, content);
    QFETCH(QString, argument);
    QFETCH(QString, expectedName);
    QFETCH(bool, rtf);
    QFETCH(QString, text);
    QFETCH(QString, defaultExt);

    // For h.d/doc this creates h.d. For a bare name the path is ".", which exists already.
    QDir(m_dir->path()).mkpath(QFileInfo(onDisk).path());
    QVERIFY(writeFile(m_dir->filePath(onDisk), content));
    // Relative arguments stay relative: they are read from the current folder.
    auto form = makeForm(m_dialogs, {argument});
    // If the load failed, the text of the error box is shown as the reason; value(0) gives an
    // empty text when there was none.
    QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.value(0).text));
    QCOMPARE(form->FileName, expectedName);
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - ") + expectedName);
    QCOMPARE(form->isRtfMode(), rtf);
    // The editor keeps its own plain-text flag beside the form's mode. The two must agree, or
    // pasted text could bring formatting into a plain document.
    QCOMPARE(form->RichEdit1->plainTextMode(), !rtf);
    QCOMPARE(form->RichEdit1->toPlainText(), text);
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
    QCOMPARE(form->panelText(1), rtf ? QStringLiteral(" RTF") : QStringLiteral(" TXT"));
    QCOMPARE(form->panelText(3), QStringLiteral("R:   1"));
    QCOMPARE(form->panelText(4), QStringLiteral("S:   1"));
    QVERIFY(!form->Modified);
    QCOMPARE(form->SaveDialog1.defaultExt, defaultExt);
    QCOMPARE(form->SaveDialog1.filter, rtf ? kRtfFilter : kTxtFilter);
    QCOMPARE(form->SaveDialog1.fileName, expectedName);
    // The file dialogs start in the platform's default folder.
    QCOMPARE(form->OpenDialog1.initialDir, QString());
    QCOMPARE(form->SaveDialog1.initialDir, QString());
    // Bold stands for the formatting controls here. The full list is tested in
    // formattingControlsFollowMode.
    QCOMPARE(action(form.get(), "btnTucne")->isEnabled(), rtf);
    QCOMPARE(form->RichEdit1->viewport()->cursor().shape(), Qt::IBeamCursor);

    // Saved again relative to the current folder, without a dialog.
    QTest::keyClick(form->RichEdit1, Qt::Key_End);
    // Any change will do, as Save has to write something new. The file is then read under
    // expectedName, which shows that the name in the title is the one written.
    type(form.get(), QStringLiteral("!"));
    form->mnuUlozitClick();
    QVERIFY(m_dialogs.saveRequests.isEmpty());
    QVERIFY(readFile(m_dir->filePath(expectedName)).contains("!"));
}

void TestMainWindow::commandLineOnlyFirstArgument() {
    QVERIFY(writeFile(m_dir->filePath("first.txt"), "first"));
    QVERIFY(writeFile(m_dir->filePath("second.rtf"), kRtfHello));
    // The second file is RTF, so if it were the one loaded, both the text and the mode would
    // differ.
    auto form = makeForm(m_dialogs, {m_dir->filePath("first.txt"), m_dir->filePath("second.rtf")});
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("first"));
    QCOMPARE(form->FileName, m_dir->filePath("first.txt"));
    QVERIFY(!form->isRtfMode());
}

void TestMainWindow::commandLineBadFile_data() {
    // "<dir>" stands for the temporary folder, which does not exist yet: Qt Test builds the rows
    // before it calls init. The test puts the real path in.
    QTest::addColumn<QString>("argument");
    // Besides a folder's name this may hold "<fifo>" or "<sparse>", which ask the test for a named
    // pipe or a very large file. Empty means that nothing is created.
    QTest::addColumn<QString>("folder"); // created in place of a file
    QTest::addColumn<QString>("expectedName"); // what the error box names
    QTest::addColumn<bool>("rtf");
    QTest::addColumn<QString>("untitled"); // what the document is called after the failure
    QTest::newRow("missing .txt") << "<dir>/nope.txt"
                                  << ""
                                  << "<dir>/nope.txt" << false << "Bez názvu.txt";
    // The error names the file with its lowered extension, and that extension also chooses RTF
    // mode for the empty document.
    QTest::newRow("missing .RTF") << "<dir>/nope.RTF"
                                  << ""
                                  << "<dir>/nope.rtf" << true << "Bez názvu.rtf";
    QTest::newRow("missing, other extension") << "<dir>/nope.dat"
                                              << ""
                                              << "<dir>/nope.dat" << false << "Bez názvu";
    QTest::newRow("a folder named .rtf") << "<dir>/folder.rtf"
                                         << "folder.rtf"
                                         << "<dir>/folder.rtf" << true << "Bez názvu.rtf";
    QTest::newRow("a folder without extension") << "<dir>/folder"
                                                << "folder"
                                                << "<dir>/folder" << false << "Bez názvu";
    // Reading it to the end would go on until memory runs out, so the program must refuse it
    // before reading.
    QTest::newRow("a device that never ends") << "/dev/zero"
                                              << ""
                                              << "/dev/zero" << false << "Bez názvu";
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does,
    // so a plain open would hang the start.
    QTest::newRow("a named pipe nobody writes to") << "<dir>/pipe.txt"
                                                   << "<fifo>"
                                                   << "<dir>/pipe.txt" << false << "Bez názvu.txt";
    // This failure comes from the loader and not from opening the file, so the box shows the
    // loader's message and no path.
    QTest::newRow("over 1 GiB (sparse)") << "<dir>/huge.txt"
                                         << "<sparse>"
                                         << "Failed to Load Stream" << false << "Bez názvu.txt";
    QTest::newRow("missing folder on the way") << "<dir>/no/such/doc.txt"
                                               << ""
                                               << "<dir>/no/such/doc.txt" << false << "Bez názvu.txt";
}

void TestMainWindow::commandLineBadFile() {
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    QFETCH(QString, expectedName);
    QFETCH(bool, rtf);
    QFETCH(QString, untitled);
    argument.replace(QStringLiteral("<dir>"), m_dir->path());
    expectedName.replace(QStringLiteral("<dir>"), m_dir->path());
    if (folder == QLatin1String("<fifo>")) {
        // The name is turned into the bytes the system call expects. The result 0 means that the
        // pipe was created.
        QCOMPARE(::mkfifo(QFile::encodeName(argument).constData(), 0600), 0);
    } else if (folder == QLatin1String("<sparse>")) {
        QFile huge(argument);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit: 1,073,741,825. The file is only extended, not written, so file
        // systems with sparse files spend hardly any disk space on it.
        QVERIFY(huge.resize((qint64(1) << 30) + 1));
    } else if (!folder.isEmpty()) {
        QVERIFY(QDir(m_dir->path()).mkdir(folder));
    }

    // The form must come back from construction in every row, including the device and the pipe,
    // where a naive read would not return.
    auto form = makeForm(m_dialogs, {argument});
    // Reported before the window is shown, in the application's error box.
    QCOMPARE(m_dialogs.messages.size(), 1);
    const auto& err = m_dialogs.messages[0];
    QCOMPARE(err.caption, QStringLiteral("Brimlox 1.0"));
    QCOMPARE(err.icon, Icon::Error);
    QCOMPARE(err.buttons, QList<Button>{Button::Ok});
    QVERIFY2(err.text.contains(expectedName), qPrintable(err.text));
    // The final full stop shows that the sentence is complete and was not cut off after the file
    // name.
    QVERIFY2(err.text.endsWith(QLatin1Char('.')), qPrintable(err.text));
    QVERIFY(!form->isVisible());

    // The window then opens on an empty untitled editor in the mode the extension chose:
    // the document never names a file it did not read.
    form->show();
    QCOMPARE(form->RichEdit1->toPlainText(), QString());
    QCOMPARE(form->FileName, untitled);
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - ") + untitled);
    QCOMPARE(form->isRtfMode(), rtf);
    QCOMPARE(form->panelText(1), rtf ? QStringLiteral(" RTF") : QStringLiteral(" TXT"));
    QCOMPARE(form->panelText(0), QStringLiteral(" Prázdny"));
    QCOMPARE(form->RichEdit1->viewport()->cursor().shape(), Qt::IBeamCursor);
    // Nothing was loaded, so there is nothing to lose: Save does nothing, closing does not ask.
    QVERIFY(!form->Modified);
    // With nothing typed there is no change to write, so Save asks for no name and creates no
    // file.
    form->mnuUlozitClick();
    QVERIFY(m_dialogs.saveRequests.isEmpty());
    // The form object survives being closed, so it can be shown again below for the second half of
    // the test.
    QVERIFY(form->close());
    QCOMPARE(m_dialogs.messages.size(), 1);
    form->show();
    // Typed text goes to a file the user names, never over the one that failed.
    type(form.get(), QStringLiteral("typed"));
    // The dialog is cancelled, as the request itself is what matters: it proves that Save wants a
    // new name rather than the failed one.
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::cancel());
    form->mnuUlozitClick();
    QCOMPARE(m_dialogs.saveRequests.size(), 1);
    QCOMPARE(m_dialogs.messages.size(), 1);
    // What stood at the path must be untouched. In rows that created nothing the path must still
    // be missing, except for the device, which was there before the test.
    if (folder.isEmpty())
        QVERIFY(!QFileInfo::exists(argument) || argument == QLatin1String("/dev/zero"));
    else if (folder == QLatin1String("<fifo>"))
        QVERIFY(QFileInfo(argument).isFile() == false);
    else if (folder == QLatin1String("<sparse>"))
        QCOMPARE(QFileInfo(argument).size(), (qint64(1) << 30) + 1); // not emptied
    else
        QVERIFY(QFileInfo(m_dir->filePath(folder)).isDir());
    // The Files filter lists regular files, so the pipe and the folder do not appear. An empty
    // list therefore means that neither loading nor saving left a file behind.
    const QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QCOMPARE(files,
             folder == QLatin1String("<sparse>") ? QStringList{QStringLiteral("huge.txt")} : QStringList());
}

// ---------------------------------------------------------------------------------------
// Modes

void TestMainWindow::switchToTxtResetsFormatting() {
    auto form = makeForm(m_dialogs);
    brimlox::RichEdit* ed = form->RichEdit1;
    // Two paragraphs with style, colour, alignment, bullets and indent, so that each kind of
    // formatting has something to lose.
    type(form.get(), QStringLiteral("Nadpis"));
    QTest::keyClick(ed, Qt::Key_Return);
    type(form.get(), QStringLiteral("druhy odsek"));
    ed->selectAll();
    ed->setSelStyle(brimlox::TextStyle::Bold | brimlox::TextStyle::Underline);
    ed->setSelColor(Qt::red);
    ed->setParaAlignment(brimlox::ParaAlignment::Center);
    ed->setParaBullet(true);
    ed->setParaFirstIndent(20);
    const QString textBefore = ed->toPlainText();
    // Cleared so that the changed mark checked below must come from the switch itself.
    form->Modified = false;

    // The answer is queued before the trigger, because the question is asked and answered while
    // the command runs.
    m_dialogs.messageAnswers.enqueue(Button::Ok);
    action(form.get(), "mnuTXT")->trigger();
    QCOMPARE(m_dialogs.messages.size(), 1);
    const auto& q = m_dialogs.messages[0];
    QCOMPARE(q.text, kToTxtQuestion);
    QCOMPARE(q.caption, QStringLiteral(" Overenie"));
    QCOMPARE(q.icon, Icon::Question);
    QCOMPARE(q.buttons, (QList<Button>{Button::Ok, Button::Cancel}));

    QCOMPARE(ed->toPlainText(), textBefore);
    // The reset ends with the caret at the start and nothing selected, although everything was
    // selected before.
    QCOMPARE(ed->selStart(), 0);
    QCOMPARE(ed->selLength(), 0);
    // The getters report on the selection, so the whole text is selected again before the
    // formatting is read.
    ed->selectAll();
    QCOMPARE(ed->selStyle(), brimlox::TextStyles());
    QCOMPARE(ed->paraAlignment(), brimlox::ParaAlignment::Left);
    QVERIFY(!ed->paraBullet());
    QCOMPARE(ed->paraFirstIndent(), 0);
    QCOMPARE(ed->paraOffset(), 0);
    QCOMPARE(ed->selColor(), QColor(Qt::black));
    QCOMPARE(ed->selFont().pointSize(), 12);
    // The bullet check above looks at the selection; this walks through the paragraphs one by one,
    // so none can stay in a list unnoticed.
    for (QTextBlock b = ed->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(!b.textList());

    // The name falls back to an untitled one with the new extension, which keeps Save from writing
    // plain text over an RTF file.
    QCOMPARE(form->FileName, QStringLiteral("Bez názvu.txt"));
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - Bez názvu.txt"));
    QCOMPARE(form->panelText(1), QStringLiteral(" TXT"));
    QVERIFY(form->Modified);
    QVERIFY(!action(form.get(), "mnuRTF")->isChecked());
    QVERIFY(action(form.get(), "mnuTXT")->isChecked());
    QVERIFY(ed->plainTextMode());
    QVERIFY(!form->FontDialog1Effects);
    QCOMPARE(form->SaveDialog1.filter, kTxtFilter);
    QCOMPARE(form->SaveDialog1.defaultExt, QStringLiteral("txt"));
    QCOMPARE(form->SaveDialog1.fileName, QStringLiteral("Bez názvu.txt"));
    QVERIFY(!action(form.get(), "btnTucne")->isEnabled());
    // The font command stays usable in TXT mode, where it sets the font of the whole view; its
    // dialog then offers no effects.
    QVERIFY(action(form.get(), "btnFont")->isEnabled());

    // The document is untitled now: Save asks for a name.
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::cancel());
    form->mnuUlozitClick();
    QCOMPARE(m_dialogs.saveRequests.size(), 1);
}

void TestMainWindow::switchToTxtCancelled_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Cancel") << int(Button::Cancel);
    // Closing the box without choosing must count as Cancel, not as consent.
    QTest::newRow("box closed") << int(Button::None);
}

void TestMainWindow::switchToTxtCancelled() {
    QFETCH(int, answer);
    QVERIFY(writeFile(m_dir->filePath("doc.rtf"), kRtfHello));
    auto form = makeForm(m_dialogs, {m_dir->filePath("doc.rtf")});
    brimlox::RichEdit* ed = form->RichEdit1;
    ed->selectAll();
    // A second piece of formatting beside the bold word, so that a partial reset would also show
    // in the html.
    ed->setParaAlignment(brimlox::ParaAlignment::Right);
    // Aligning has marked the document changed. The flag is cleared to show that a refused switch
    // does not set it.
    form->Modified = false;
    const QString html = ed->toHtml();
    const QString title = form->windowTitle();
    m_dialogs.messageAnswers.enqueue(Button(answer));
    action(form.get(), "mnuTXT")->trigger();
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(ed->toHtml(), html);
    QCOMPARE(form->windowTitle(), title);
    QCOMPARE(form->FileName, m_dir->filePath("doc.rtf"));
    QVERIFY(form->isRtfMode());
    QVERIFY(action(form.get(), "mnuRTF")->isChecked());
    // Triggering a checkable action can move its check mark before the handler runs, so a refused
    // switch has to put both marks back.
    QVERIFY(!action(form.get(), "mnuTXT")->isChecked());
    QVERIFY(!form->Modified);
    QCOMPARE(form->panelText(1), QStringLiteral(" RTF"));
    QVERIFY(action(form.get(), "btnTucne")->isEnabled());
}

void TestMainWindow::switchToRtf() {
    QVERIFY(writeFile(m_dir->filePath("doc.txt"), "plain"));
    auto form = makeForm(m_dialogs, {m_dir->filePath("doc.txt")});
    const QString html = form->RichEdit1->toHtml();
    // This direction loses nothing, so the box is a notice with OK alone and not a question.
    action(form.get(), "mnuRTF")->trigger();
    QCOMPARE(m_dialogs.messages.size(), 1);
    const auto& n = m_dialogs.messages[0];
    QCOMPARE(n.text, kToRtfNotice);
    QCOMPARE(n.caption, QStringLiteral(" Brimlox"));
    QCOMPARE(n.icon, Icon::Information);
    QCOMPARE(n.buttons, QList<Button>{Button::Ok});
    // The text gets no new formatting; the switch just allows it from now on.
    QCOMPARE(form->RichEdit1->toHtml(), html);
    QCOMPARE(form->FileName, QStringLiteral("Bez názvu.rtf"));
    QCOMPARE(form->windowTitle(), QStringLiteral(" Brimlox 1.0 - Bez názvu.rtf"));
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený")); // the switch does not write it
    QCOMPARE(form->panelText(1), QStringLiteral(" RTF"));
    // The name is an untitled one now, so the document counts as changed and closing will ask,
    // even though no character differs.
    QVERIFY(form->Modified);
    QVERIFY(form->isRtfMode());
    QVERIFY(!action(form.get(), "mnuTXT")->isChecked());
    QVERIFY(!form->RichEdit1->plainTextMode());
    QVERIFY(form->FontDialog1Effects);
    QCOMPARE(form->SaveDialog1.filter, kRtfFilter);
    QCOMPARE(form->SaveDialog1.defaultExt, QStringLiteral("rtf"));
    for (const char* name : kFormattingControls)
        QVERIFY2(action(form.get(), name)->isEnabled(), name);
    // The file it came from is left alone.
    QCOMPARE(readFile(m_dir->filePath("doc.txt")), QByteArray("plain"));
}

void TestMainWindow::switchToCurrentModeDoesNothing() {
    auto form = makeForm(m_dialogs);
    action(form.get(), "mnuRTF")->trigger();
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(action(form.get(), "mnuRTF")->isChecked());
    QVERIFY(!action(form.get(), "mnuTXT")->isChecked());
    QVERIFY(!form->Modified);
    QCOMPARE(form->FileName, QStringLiteral("Bez názvu"));

    // One answer for the real switch. The second trigger finds TXT mode already on, and a second
    // question would raise the message count to two.
    m_dialogs.messageAnswers.enqueue(Button::Ok);
    action(form.get(), "mnuTXT")->trigger();
    form->Modified = false;
    action(form.get(), "mnuTXT")->trigger();
    QCOMPARE(m_dialogs.messages.size(), 1);
    // Choosing the current mode again must not remove its check mark, as a plain toggle would.
    QVERIFY(action(form.get(), "mnuTXT")->isChecked());
    QVERIFY(!action(form.get(), "mnuRTF")->isChecked());
    QVERIFY(!form->Modified);
}

void TestMainWindow::formattingControlsFollowMode() {
    auto form = makeForm(m_dialogs);
    const QSet<QString> formatting = [] {
        QSet<QString> s;
        for (const char* n : kFormattingControls)
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    // The set drops duplicates, so a name listed twice in the table would make this smaller than
    // 24.
    QCOMPARE(formatting.size(), 24);
    // Returns the name of the first action in the wrong state, or an empty string. Comparing that
    // with an empty string prints the offender's name on failure.
    auto checkAll = [&](bool formattingOn) {
        // Separators, submenus and unnamed actions are left out. The rest must be enabled unless
        // they are in the formatting table, so the check also finds a control that was switched
        // off by mistake.
        for (QAction* a : form->findChildren<QAction*>()) {
            if (a->objectName().isEmpty() || a->isSeparator() || a->menu())
                continue;
            const bool expected = formatting.contains(a->objectName()) ? formattingOn : true;
            if (a->isEnabled() != expected)
                return a->objectName();
        }
        return QString();
    };
    QCOMPARE(checkAll(true), QString());
    switchToTxt(form.get(), m_dialogs);
    QCOMPARE(checkAll(false), QString());
    // The tool buttons follow their actions.
    for (const char* n : kFormattingControls)
        if (auto* b = form->findChild<QToolButton*>(QString::fromLatin1(n)))
            QVERIFY2(!b->isEnabled(), n);
    QVERIFY(form->findChild<QToolButton*>("btnFont")->isEnabled());
    // Going back must enable them all again, which shows that the state follows the mode and is
    // not changed in one direction only.
    form->mnuRTFClick();
    QCOMPARE(checkAll(true), QString());
}

// ---------------------------------------------------------------------------------------
// Status bar and hints

void TestMainWindow::typingMarksChanged() {
    QVERIFY(writeFile(m_dir->filePath("doc.txt"), "saved"));
    auto form = makeForm(m_dialogs, {m_dir->filePath("doc.txt")});
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
    QVERIFY(!form->Modified);
    type(form.get(), QStringLiteral("x"));
    QCOMPARE(form->panelText(0), QStringLiteral(" Zmenený"));
    QVERIFY(form->Modified);
    // The caret stands at the start of a loaded file. After one typed letter it is behind that
    // letter, in column 2.
    QCOMPARE(form->panelText(4), QStringLiteral("S:   2"));
    QCOMPARE(form->panelText(5), QString());
}

void TestMainWindow::caretPosition() {
    auto form = shownForm();
    brimlox::RichEdit* ed = form->RichEdit1;
    type(form.get(), QStringLiteral("first"));
    QTest::keyClick(ed, Qt::Key_Return);
    type(form.get(), QStringLiteral("second line"));
    QCOMPARE(form->panelText(3), QStringLiteral("R:   2"));
    // "second line" has 11 characters and the caret is behind the last, so the column is 12:
    // columns count from 1.
    QCOMPARE(form->panelText(4), QStringLiteral("S:  12"));
    QTest::keyClick(ed, Qt::Key_Home);
    QCOMPARE(form->panelText(4), QStringLiteral("S:   1"));

    // A selection shows its left end, whichever way it was made.
    QTextCursor c = ed->textCursor();
    // From 2 to 4 in the first line: the left end is 2, shown as column 3.
    c.setPosition(2);
    c.setPosition(4, QTextCursor::KeepAnchor); // left to right: the caret is at 4
    ed->setTextCursor(c);
    QCOMPARE(form->panelText(3), QStringLiteral("R:   1"));
    QCOMPARE(form->panelText(4), QStringLiteral("S:   3"));
    // From 10 back to 8. The second line starts at 6, after five letters and a paragraph end, so
    // the left end is column 8 - 6 + 1 = 3. The caret's side does not matter.
    c.setPosition(10);
    c.setPosition(8, QTextCursor::KeepAnchor); // right to left, in the second line
    ed->setTextCursor(c);
    QCOMPARE(form->panelText(3), QStringLiteral("R:   2"));
    QCOMPARE(form->panelText(4), QStringLiteral("S:   3"));
}

void TestMainWindow::caretPositionOnWrappedLines() {
    auto form = shownForm();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    brimlox::RichEdit* ed = form->RichEdit1;
    // One paragraph, far wider than the window: it wraps into several visual lines.
    QString para;
    // Ten words of seven characters and fifty of eight, blanks included: 470 characters with
    // places to wrap.
    for (int i = 0; i < 60; ++i)
        para += QStringLiteral("slovo%1 ").arg(i);
    ed->setPlainText(para);
    // With a single paragraph, any row above 1 can only come from wrapping.
    QCOMPARE(ed->document()->blockCount(), 1);
    ed->setCaret(0);
    QCOMPARE(form->panelText(3), QStringLiteral("R:   1"));
    QTest::keyClick(ed, Qt::Key_Down);
    // Home goes to the start of the visual line, so the column restarts at 1 there while the
    // position in the text does not.
    QTest::keyClick(ed, Qt::Key_Home);
    QVERIFY(ed->selStart() > 0); // still the same paragraph, at the start of its second visual line
    QCOMPARE(form->panelText(3), QStringLiteral("R:   2"));
    QCOMPARE(form->panelText(4), QStringLiteral("S:   1"));
    QTest::keyClick(ed, Qt::Key_Right);
    QTest::keyClick(ed, Qt::Key_Right);
    QCOMPARE(form->panelText(4), QStringLiteral("S:   3"));
    // The last visual line of the paragraph.
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
    // Cuts off "R: " and the padding to get the number. At least three rows are asked for, not an
    // exact count, as that depends on the font.
    const int lastRow = form->panelText(3).mid(3).trimmed().toInt();
    QVERIFY2(lastRow >= 3, qPrintable(form->panelText(3)));
    // Counted from the paragraph's start, the column at the end would be 471. A smaller number
    // shows that it is counted from the visual line.
    QVERIFY(form->panelText(4).mid(3).trimmed().toInt() < para.size());
}

void TestMainWindow::caretPositionLargeRow() {
    auto form = makeForm(m_dialogs);
    QStringList lines;
    for (int i = 0; i < 1234; ++i)
        lines << QStringLiteral("r");
    form->RichEdit1->setPlainText(lines.join(QLatin1Char('\n')));
    // Each of the 1234 lines is one letter, so the end is in row 1234, column 2.
    form->RichEdit1->setCaret(form->RichEdit1->textLength());
    QCOMPARE(form->panelText(3), QStringLiteral("R: 1234"));
    QCOMPARE(form->panelText(4), QStringLiteral("S:   2"));
    // Two positions for each line: 2 × 1133 = 2266 is the start of the line after 1133 others,
    // that is row 1134.
    form->RichEdit1->setCaret(2 * 1133); // each line is a letter and its paragraph end
    QCOMPARE(form->panelText(3), QStringLiteral("R: 1134"));
    QCOMPARE(form->panelText(4), QStringLiteral("S:   1"));
}

void TestMainWindow::toolButtonHints_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("longHint");
    // One row for each command that has a tool button; the others have no tooltip to test.
    for (const Command& c : kCommands) {
        if (!c.button)
            continue;
        QString longHint = QString::fromUtf8(c.hint);
        if (longHint.contains(QLatin1Char('|')))
            longHint = longPart(longHint);
        QTest::newRow(c.button) << QString::fromLatin1(c.button) << QString::fromUtf8(c.tooltip) << longHint;
    }
}

void TestMainWindow::toolButtonHints() {
    QFETCH(QString, button);
    QFETCH(QString, tooltip);
    QFETCH(QString, longHint);
    auto form = shownForm();
    auto* b = form->findChild<QToolButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), tooltip);
    // Screen readers get the tooltip without the blanks that pad it on screen. The buttons show
    // icons only, so this is their one spoken name.
    QCOMPARE(b->accessibleName(), tooltip.trimmed());
    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(!b->icon().isNull());
    // The long part goes to panel 2 while the mouse rests on the button, and leaves with it.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    QCOMPARE(form->panelText(2), longHint);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    // The hint is cleared when the mouse leaves, so a stale one does not stay in the panel.
    QCOMPARE(form->panelText(2), QString());
}

void TestMainWindow::menuItemHints() {
    auto form = shownForm();
    QMenu* format = menu(form.get(), "mnuFormat");
    format->popup(form->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(format));
    // Making an item active has the effect of pointing at it, and Qt then sends its status tip.
    // This item has a two-part hint, of which the panel must show just the part after the bar.
    format->setActiveAction(action(form.get(), "mnuZmensit"));
    QCOMPARE(form->panelText(2), QStringLiteral(" Zmenšiť odsadenie odrážky"));
    format->setActiveAction(action(form.get(), "mnuTucne"));
    QCOMPARE(form->panelText(2), QStringLiteral(" Tučné písmo"));
    format->close();
    // Waited for, as the menu may clear the hint only when it has finished closing.
    QTRY_COMPARE(form->panelText(2), QString());

    // The pop-up items have hints of their own, which reach the same panel although this menu is
    // not part of the menu bar.
    QMenu* popup = form->findChild<QMenu*>("PopupMenu1");
    popup->popup(form->mapToGlobal(QPoint(50, 50)));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    popup->setActiveAction(action(form.get(), "pmnuKopirovat"));
    QCOMPARE(form->panelText(2), QStringLiteral(" Kopírovať označený text do schránky"));
    popup->close();
    QTRY_COMPARE(form->panelText(2), QString());
    // Menu items have no tooltips of their own.
    QVERIFY(!format->toolTipsVisible());
}

void TestMainWindow::previewPanelHints() {
    auto form = shownForm();
    auto* close = form->findChild<QPushButton*>("btnZavriUkazku");
    QVERIFY(close);
    QCOMPARE(close->toolTip(), QStringLiteral(" Zavrieť ukážku "));
    // Qt sends such an event when the mouse enters a widget with a status tip. Sending it directly
    // tests that it finds its way from the preview panel to the window's hint panel.
    QStatusTipEvent tip(close->statusTip());
    QApplication::sendEvent(close, &tip);
    QCOMPARE(form->panelText(2), QStringLiteral(" Zavrieť ukážku, návrat do dokumentu"));
    auto* strip = form->findChild<QWidget*>("GmThumbnails1");
    QVERIFY(strip);
    QCOMPARE(strip->toolTip(), QString()); // the strip shows no tooltip
    QStatusTipEvent stripTip(strip->statusTip());
    // The preview is not open here; the hint works on the widget as it was built.
    QApplication::sendEvent(strip, &stripTip);
    QCOMPARE(form->panelText(2), QStringLiteral(" Miniatúra ukážky strany"));
}

// ---------------------------------------------------------------------------------------
// Commands and their doors

void TestMainWindow::mainMenuLayout() {
    auto form = makeForm(m_dialogs);
    auto* bar = form->findChild<QMenuBar*>("MainMenu1");
    QVERIFY(bar);
    QCOMPARE(form->menuBar(), bar);
    // The order is compared too. The preview's menu is in the bar from the start, although it is
    // hidden until needed.
    QCOMPARE(namesOf(bar->actions()),
             QStringList({"mnuSubor", "mnuUpravy", "mnuFormat", "mnuSpecialne", "mnuPomoc", "mnuUkazka2"}));
    // One entry for each menu, submenus included, with its title and its items in order. A submenu
    // appears once as an item of its parent and once with its own items.
    const struct {
        const char* name;
        const char* title;
        QStringList items;
    } menus[] = {
        {"mnuSubor",
         "&Súbor",
         {"mnuNovy", "mnuOtvorit", "mnuUlozit", "mnuUlozitAko", "-", "mnuUkazka", "mnuTlacit", "-",
          "mnuKoniec"}},
        {"mnuUpravy",
         "Úpr&avy",
         {"mnuKrokSpat", "-", "mnuVystrihnut", "mnuKopirovat", "mnuPrilepit", "-", "mnuVybratVsetko", "-",
          "mnuHladat", "mnuNahradit"}},
        {"mnuFormat",
         "&Formát",
         {"mnuFont", "mnuFarba", "-", "mnuTucne", "mnuKurziva", "mnuPodciarknute", "-", "mnuVlavo",
          "mnuCentrovat", "mnuVpravo", "-", "mnuOdrazky", "mnuZmensit", "mnuZvacsit"}},
        {"mnuSpecialne",
         "Šp&eciálne",
         {"mnuRTFTXT", "mnuVlozit", "-", "mnuDia", "-", "mnuVelke", "mnuMale", "-", "mnuPravopis"}},
        {"mnuRTFTXT", "&RTF / TXT", {"mnuRTF", "mnuTXT"}},
        {"mnuVlozit", "Vl&ožiť", {"mnuDatum", "mnuCas", "mnuDatumCas"}},
        {"mnuPravopis",
         "&Kontrola pravopisu",
         {"mnuKontrolaPriPisani", "-", "mnuSlovencina", "mnuCestina", "mnuMagyar", "mnuEnglish"}},
        {"mnuPomoc", "&Pomoc", {"mnuPomocnik", "mnuOnLine", "mnuOAplikacii"}},
        {"mnuUkazka2", "&Ukážka", {"mnuTlacit2", "mnuZavrietUkazku"}},
    };
    for (const auto& m : menus) {
        QMenu* mm = menu(form.get(), m.name);
        QVERIFY2(mm, m.name);
        QCOMPARE(mm->title(), QString::fromUtf8(m.title));
        QCOMPARE(namesOf(mm->actions()), m.items);
    }
    // Only the preview menu is hidden; only the two mode items and the spelling items carry
    // check marks.
    for (QAction* a : bar->actions())
        QCOMPARE(a->isVisible(), a->menu()->objectName() != QLatin1String("mnuUkazka2"));
    // The list is a permission: a main-menu item outside it must not be checkable.
    const QStringList checkable{"mnuRTF",        "mnuTXT",     "mnuKontrolaPriPisani", "mnuSlovencina",
                                "mnuCestina", "mnuMagyar", "mnuEnglish"};
    for (QAction* a : form->findChildren<QAction*>())
        if (a->isCheckable() && a->objectName().startsWith(QLatin1String("mnu")))
            QVERIFY2(checkable.contains(a->objectName()), qPrintable(a->objectName()));
    QCOMPARE(action(form.get(), "mnuTlacit2")->text(), QStringLiteral("&Tlačiť"));
    QCOMPARE(action(form.get(), "mnuZavrietUkazku")->text(), QStringLiteral("&Zavrieť ukážku"));
}

void TestMainWindow::toolBarLayout() {
    auto form = shownForm();
    auto* bar = form->findChild<QToolBar*>("ToolBar1");
    QVERIFY(bar);
    // The order differs from that of the menus and is part of the design, separators included.
    QCOMPARE(namesOf(bar->actions()), QStringList({"btnNovy",
                                                   "btnOtvorit",
                                                   "btnUlozit",
                                                   "btnTlacit",
                                                   "-",
                                                   "btnUkazka",
                                                   "-",
                                                   "btnVystrihnut",
                                                   "btnKopirovat",
                                                   "btnVlozit",
                                                   "btnKrokSpat",
                                                   "-",
                                                   "btnTucne",
                                                   "btnKurziva",
                                                   "btnPodciarknute",
                                                   "-",
                                                   "btnVlavo",
                                                   "btnCentrovat",
                                                   "btnVpravo",
                                                   "-",
                                                   "btnZoznam",
                                                   "btnZmensit",
                                                   "btnZvacsit",
                                                   "-",
                                                   "btnFont",
                                                   "btnFarba",
                                                   "btnHladat",
                                                   "btnNahradit"}));
    QCOMPARE(form->toolBarArea(bar), Qt::TopToolBarArea);
    // Each tool button widget carries the name of its action, and no shortcut of its own.
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            continue;
        // Takes the widget the bar made for the action. Sharing the name lets other tests find
        // either of them by it, told apart by type.
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        QVERIFY2(b, qPrintable(a->objectName()));
        QCOMPARE(b->objectName(), a->objectName());
        QCOMPARE(b->defaultAction(), a);
        // Shortcuts belong to the menu items. One on the button's action as well would be a second
        // owner of the same key.
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
        QVERIFY(b->isVisible());
    }
}

void TestMainWindow::popupMenuLayout() {
    auto form = makeForm(m_dialogs);
    QMenu* popup = form->findChild<QMenu*>("PopupMenu1");
    QVERIFY(popup);
    QCOMPARE(namesOf(popup->actions()),
             QStringList({"pmnuVystrihnut", "pmnuKopirovat", "pmnuPrilepit", "-", "pmnuVybratVsetko", "-",
                          "pmnuTucne", "pmnuKurziva", "pmnuPodciarknute", "-", "pmnuVelke", "pmnuMale", "-",
                          "pmnuFont", "pmnuFarba"}));
    // The items have no mnemonic letters, unlike those of the main menu.
    for (QAction* a : popup->actions())
        QVERIFY2(a->isSeparator() || !a->text().contains(QLatin1Char('&')), qPrintable(a->text()));
}

void TestMainWindow::popupMenuOpensOnEditor() {
    auto form = shownForm();
    QMenu* popup = form->findChild<QMenu*>("PopupMenu1");
    // Built as if the menu key had been pressed, so no mouse position is involved.
    QContextMenuEvent ev(QContextMenuEvent::Keyboard, QPoint(30, 30));
    QApplication::sendEvent(form->RichEdit1, &ev);
    // Polled, because the menu may open only after the event was handled.
    QTRY_VERIFY(popup->isVisible());
    popup->close();

    switchToTxt(form.get(), m_dialogs);
    // These four are the pop-up's part of the formatting table. Font and the change of letter case
    // work on plain text too, so they stay enabled.
    for (const char* n : {"pmnuTucne", "pmnuKurziva", "pmnuPodciarknute", "pmnuFarba"})
        QVERIFY2(!action(form.get(), n)->isEnabled(), n);
    QVERIFY(action(form.get(), "pmnuFont")->isEnabled());
    QVERIFY(action(form.get(), "pmnuVelke")->isEnabled());
}

void TestMainWindow::noMenuOnToolBarOrMenuBar_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("inPreview");
    QTest::newRow("tool bar") << "ToolBar1" << false;
    QTest::newRow("menu bar") << "MainMenu1" << false;
    QTest::newRow("menu bar in preview") << "MainMenu1" << true;
}

void TestMainWindow::noMenuOnToolBarOrMenuBar() {
    QFETCH(QString, target);
    QFETCH(bool, inPreview);
    auto form = shownForm();
    if (inPreview)
        form->mnuUkazkaClick();
    auto* toolBar = form->findChild<QToolBar*>("ToolBar1");
    // Remembered instead of assumed, because the preview may have its own rule for the tool bar.
    // What matters is that the event does not change it.
    const bool toolBarShown = toolBar->isVisible();
    QWidget* w = target == QLatin1String("ToolBar1") ? static_cast<QWidget*>(toolBar) : form->menuBar();
    QVERIFY(w && w->isVisible());
    // A menu that opens would run its own loop: note it and close it from a timer.
    QStringList opened;
    QTimer closer;
    // Notes the class of what opened and closes it, so a wrong menu fails the test with its name
    // instead of blocking it.
    connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened << popup->metaObject()->className();
            popup->close();
        }
    });
    closer.start(20);
    // Three pixels from the right end and half way down, so the event meets the bar itself and not
    // a button with a menu of its own.
    const QPoint at(w->width() - 3, w->height() / 2); // past the last button or menu title
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &ev);
    // With a tick every 20 ms the timer looks about five times, which leaves room for a menu that
    // opens a little late.
    QTest::qWait(100);
    closer.stop();
    QCOMPARE(opened, QStringList());
    // A main window of Qt offers by default a menu that can hide its tool bars; that menu must not
    // appear here, in the preview either.
    QCOMPARE(toolBar->isVisible(), toolBarShown);
    if (inPreview)
        form->btnZavriUkazkuClick();
    // Leaving the preview must bring the tool bar back in the row that entered it.
    QVERIFY(toolBar->isVisible());
}

void TestMainWindow::commandDoorsDesigned_data() {
    // The row number is passed, as the table's struct is no type that the test data knows. Rows
    // are named after the handler.
    QTest::addColumn<int>("row");
    int i = 0;
    for (const Command& c : kCommands)
        QTest::newRow(c.handler) << i++;
}

void TestMainWindow::commandDoorsDesigned() {
    QFETCH(int, row);
    const Command& c = kCommands[row];
    auto form = makeForm(m_dialogs);

    QAction* item = action(form.get(), c.menuItem);
    QVERIFY(item);
    // Looks in the menu the table names, so an item moved to another menu is noticed even though
    // it can still be found by name.
    QVERIFY2(menu(form.get(), c.menu)->actions().contains(item), c.menu);
    QCOMPARE(item->text(), QString::fromUtf8(c.caption));
    QCOMPARE(item->statusTip(), QString::fromUtf8(c.hint));
    // An empty text makes an empty key sequence, so commands without a shortcut are checked by the
    // same line.
    QCOMPARE(item->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));

    if (c.button) {
        QAction* button = action(form.get(), c.button);
        QVERIFY(button);
        QVERIFY(form->findChild<QToolBar*>("ToolBar1")->actions().contains(button));
        QCOMPARE(button->toolTip(), QString::fromUtf8(c.tooltip));
        QString hint = QString::fromUtf8(c.hint);
        if (hint.contains(QLatin1Char('|')))
            hint = longPart(hint);
        // The button's status tip joins both texts with a bar, for example " Nový | Vytvoriť nový
        // dokument". Hovering then shows the part after it.
        QCOMPARE(button->statusTip(), QString::fromUtf8(c.tooltip) + QLatin1Char('|') + hint);
        QVERIFY(!button->icon().isNull());
    }
    if (c.popupItem) {
        QAction* p = action(form.get(), c.popupItem);
        QVERIFY(p);
        QVERIFY(form->findChild<QMenu*>("PopupMenu1")->actions().contains(p));
        QCOMPARE(p->text(), QString::fromUtf8(c.popupCaption));
        QCOMPARE(p->statusTip(), QString::fromUtf8(c.hint));
        // Menu and pop-up item have the same keys; shortcutsTriggerOnce checks that this does not
        // run the command twice.
        QCOMPARE(p->shortcut(), item->shortcut());
        // The same picture at every door.
        QCOMPARE(p->icon().isNull(), item->icon().isNull());
    }
}

void TestMainWindow::doorsCallTheSameHandler_data() {
    // Together with door or shortcut this makes a row: one of those two is empty and tells the
    // test how to run the command.
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("shortcut");
    for (const Command& c : kCommands) {
        // Exit and the mode switches are checked with their own effects below.
        if (!qstrcmp(c.menuItem, "mnuKoniec"))
            continue;
        const QString h = QString::fromLatin1(c.handler);
        // Copy, for example, gives four rows: its menu item, its tool button, its pop-up item and
        // Ctrl+C.
        QTest::addRow("%s: %s", c.handler, c.menuItem) << h << QString::fromLatin1(c.menuItem) << QString();
        if (c.button)
            QTest::addRow("%s: %s", c.handler, c.button) << h << QString::fromLatin1(c.button) << QString();
        if (c.popupItem)
            QTest::addRow("%s: %s", c.handler, c.popupItem)
                << h << QString::fromLatin1(c.popupItem) << QString();
        if (*c.shortcut)
            QTest::addRow("%s: %s", c.handler, c.shortcut)
                << h << QString() << QString::fromLatin1(c.shortcut);
    }
}

// Each door must do exactly what calling the command's handler does, on identical windows.
void TestMainWindow::doorsCallTheSameHandler() {
    QFETCH(QString, handler);
    QFETCH(QString, door);
    QFETCH(QString, shortcut);

    // Builds a new window in a fixed state, runs the command once and returns what can be seen
    // afterwards. The form dies with the call, so the second run does not count the windows of the
    // first.
    auto run = [&](bool direct) {
        m_dialogs = ScriptedDialogs();
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        auto form = shownForm();
        type(form.get(), QStringLiteral("Ahoj svet abc"));
        // Selects "svet" in the middle, so commands on a selection have text on both sides that
        // must stay as it is.
        form->RichEdit1->selectRange(5, 4);
        if (direct) {
            // Calls the slot by its name and waits for it to finish, with no action involved. This
            // is the pattern the doors are measured by.
            QMetaObject::invokeMethod(form.get(), handler.toLatin1().constData(), Qt::DirectConnection);
        } else if (!shortcut.isEmpty()) {
            // The first combination of the sequence; the shortcuts in the table have just one.
            const QKeyCombination key = QKeySequence(shortcut)[0];
            QTest::keyClick(form->RichEdit1, key.key(), key.keyboardModifiers());
        } else {
            action(form.get(), door.toLatin1().constData())->trigger();
        }
        // Lets queued updates of panels and windows arrive before the state is read.
        QCoreApplication::processEvents();
        const Snapshot s = snapshot(form.get(), m_dialogs);
        form->Modified = false; // nothing to ask when the window goes
        return s;
    };
    Snapshot byHandler = run(true);
    Snapshot byDoor = run(false);
    // The prefix covers both the date and the date-with-time command; the time command is named by
    // itself.
    if (handler.startsWith(QLatin1String("mnuDatum")) || handler == QLatin1String("mnuCasClick")) {
        // The two runs may straddle a clock tick: compare the inserted date and time by shape.
        static const QRegularExpression digit(QStringLiteral("[0-9]"));
        // Each digit becomes 9, so 12:34 and 12:35 both read 99:99. Digits in the html's styles
        // change as well, in the same way on both sides.
        for (Snapshot* s : {&byHandler, &byDoor}) {
            s->html.replace(digit, QStringLiteral("9"));
            s->clipboard.replace(digit, QStringLiteral("9"));
        }
    }
    QCOMPARE(byDoor, byHandler);
}

void TestMainWindow::doorsOfFileAndHelpCommands_data() {
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("shortcut");
    // Names the outcome to look for. A plus adds what must follow the save question once it was
    // answered with No.
    QTest::addColumn<QString>("expect");
    QTest::newRow("mnuNovy") << "mnuNovy"
                             << ""
                             << "question";
    QTest::newRow("btnNovy") << "btnNovy"
                             << ""
                             << "question";
    // A row has either a door or a shortcut, the other being empty, as in the test above.
    QTest::newRow("Ctrl+N") << ""
                            << "Ctrl+N"
                            << "question";
    QTest::newRow("mnuOtvorit") << "mnuOtvorit"
                                << ""
                                << "question+open";
    QTest::newRow("btnOtvorit") << "btnOtvorit"
                                << ""
                                << "question+open";
    QTest::newRow("Ctrl+O") << ""
                            << "Ctrl+O"
                            << "question+open";
    QTest::newRow("mnuUlozit") << "mnuUlozit"
                               << ""
                               << "save";
    QTest::newRow("btnUlozit") << "btnUlozit"
                               << ""
                               << "save";
    QTest::newRow("Ctrl+S") << ""
                            << "Ctrl+S"
                            << "save";
    QTest::newRow("mnuUlozitAko") << "mnuUlozitAko"
                                  << ""
                                  << "save";
    QTest::newRow("mnuKoniec") << "mnuKoniec"
                               << ""
                               << "question";
    QTest::newRow("Alt+F4") << ""
                            << "Alt+F4"
                            << "question";
    // The mode switch has its own question, so the test queues OK for this row and No for the
    // rest.
    QTest::newRow("mnuTXT") << "mnuTXT"
                            << ""
                            << "txt";
    QTest::newRow("mnuPomocnik") << "mnuPomocnik"
                                 << ""
                                 << "question+help";
    QTest::newRow("F1") << ""
                        << "F1"
                        << "question+help";
    QTest::newRow("mnuOnLine") << "mnuOnLine"
                               << ""
                               << "url";
    QTest::newRow("mnuOAplikacii") << "mnuOAplikacii"
                                   << ""
                                   << "about";
    QTest::newRow("mnuKrokSpat") << "mnuKrokSpat"
                                 << ""
                                 << "undo";
    QTest::newRow("btnKrokSpat") << "btnKrokSpat"
                                 << ""
                                 << "undo";
    QTest::newRow("Ctrl+Z") << ""
                            << "Ctrl+Z"
                            << "undo";
    QTest::newRow("mnuVybratVsetko") << "mnuVybratVsetko"
                                     << ""
                                     << "selectall";
    QTest::newRow("pmnuVybratVsetko") << "pmnuVybratVsetko"
                                      << ""
                                      << "selectall";
    QTest::newRow("Ctrl+A") << ""
                            << "Ctrl+A"
                            << "selectall";
    QTest::newRow("mnuKopirovat") << "mnuKopirovat"
                                  << ""
                                  << "copy";
    QTest::newRow("btnKopirovat") << "btnKopirovat"
                                  << ""
                                  << "copy";
    QTest::newRow("pmnuKopirovat") << "pmnuKopirovat"
                                   << ""
                                   << "copy";
    QTest::newRow("Ctrl+C") << ""
                            << "Ctrl+C"
                            << "copy";
    QTest::newRow("mnuVystrihnut") << "mnuVystrihnut"
                                   << ""
                                   << "cut";
    QTest::newRow("btnVystrihnut") << "btnVystrihnut"
                                   << ""
                                   << "cut";
    QTest::newRow("pmnuVystrihnut") << "pmnuVystrihnut"
                                    << ""
                                    << "cut";
    QTest::newRow("Ctrl+X") << ""
                            << "Ctrl+X"
                            << "cut";
    QTest::newRow("mnuPrilepit") << "mnuPrilepit"
                                 << ""
                                 << "paste";
    QTest::newRow("btnVlozit") << "btnVlozit"
                               << ""
                               << "paste";
    QTest::newRow("pmnuPrilepit") << "pmnuPrilepit"
                                  << ""
                                  << "paste";
    QTest::newRow("Ctrl+V") << ""
                            << "Ctrl+V"
                            << "paste";
}

// The commands whose effects this window owns, seen from every door.
void TestMainWindow::doorsOfFileAndHelpCommands() {
    QFETCH(QString, door);
    QFETCH(QString, shortcut);
    QFETCH(QString, expect);

    auto form = shownForm();
    type(form.get(), QStringLiteral("Ahoj svet"));
    // "svet" is selected, which gives copy and cut a known text and leaves paste something to
    // replace.
    form->RichEdit1->selectRange(5, 4);
    QVERIFY(form->Modified);
    // The first question gets this answer. The Cancel queued below is for a second one, such as
    // the notice that help was not found.
    m_dialogs.messageAnswers.enqueue(expect == "txt" ? Button::Ok : Button::No);
    // Cancelled dialogs leave document and file name as they are, while the request is still
    // counted.
    m_dialogs.openAnswers.enqueue(ScriptedDialogs::cancel());
    m_dialogs.saveAnswers.enqueue(ScriptedDialogs::cancel());
    m_dialogs.messageAnswers.enqueue(Button::Cancel);
    if (!shortcut.isEmpty()) {
        const QKeyCombination key = QKeySequence(shortcut)[0];
        QTest::keyClick(form->RichEdit1, key.key(), key.keyboardModifiers());
    } else {
        action(form.get(), door.toLatin1().constData())->trigger();
    }
    const QString text = form->RichEdit1->toPlainText();
    // Three outcomes begin with this word, and in all of them the changed, untitled document has
    // to be asked about first.
    if (expect.startsWith("question")) {
        QVERIFY(!m_dialogs.messages.isEmpty());
        QCOMPARE(m_dialogs.messages[0].text, saveQuestion(QStringLiteral("Bez názvu")));
    }
    if (expect == "question+open")
        QCOMPARE(m_dialogs.openRequests.size(), 1);
    // The folder holds no help, so the second message is the missing-help notice, recognised here
    // by its caption.
    if (expect == "question+help")
        QCOMPARE(m_dialogs.messages.value(1).caption, QStringLiteral(" Brimlox"));
    if (expect == "save")
        QCOMPARE(m_dialogs.saveRequests.size(), 1);
    if (expect == "txt")
        QVERIFY(!form->isRtfMode());
    if (expect == "url")
        QCOMPARE(m_dialogs.openedUrls.size(), 1);
    if (expect == "about") {
        QVERIFY(form->frmAbout);
        QVERIFY(form->frmAbout->isVisible());
    }
    // How much one step takes back is left open; the text must just no longer be the one typed.
    if (expect == "undo")
        QVERIFY(text != QStringLiteral("Ahoj svet"));
    // The length of "Ahoj svet", up from the four characters selected before.
    if (expect == "selectall")
        QCOMPARE(form->RichEdit1->selLength(), 9);
    if (expect == "copy") {
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("svet"));
        QCOMPARE(text, QStringLiteral("Ahoj svet"));
    }
    if (expect == "cut") {
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("svet"));
        // The blank before the cut word stays.
        QCOMPARE(text, QStringLiteral("Ahoj "));
    }
    if (expect == "paste")
        QCOMPARE(text, QStringLiteral("Ahoj clip"));
    // Exit answered No closes the window; every other command leaves it open.
    QCOMPARE(form->isVisible(), !(door == "mnuKoniec" || shortcut == "Alt+F4"));
    // Prevents a save question when the form is destroyed.
    form->Modified = false;
}

void TestMainWindow::shortcutsTriggerOnce_data() {
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("popupItem");
    for (const Command& c : kCommands) {
        // Closing the window by Alt+F4 is tested among the file commands, with an answer that lets
        // it close.
        if (!*c.shortcut || !qstrcmp(c.shortcut, "Alt+F4"))
            continue;
        QTest::newRow(c.shortcut) << QString::fromLatin1(c.shortcut) << QString::fromLatin1(c.menuItem)
                                  << QString::fromLatin1(c.popupItem ? c.popupItem : "");
    }
}

// Menu and pop-up items share their shortcuts: one key press runs the command once.
void TestMainWindow::shortcutsTriggerOnce() {
    QFETCH(QString, shortcut);
    QFETCH(QString, menuItem);
    QFETCH(QString, popupItem);
    auto form = shownForm();
    type(form.get(), QStringLiteral("Ahoj svet"));
    form->RichEdit1->selectRange(5, 4);
    // Both actions carry the same key, so both are watched. It does not matter which of them
    // answers.
    QSignalSpy byMenu(action(form.get(), menuItem.toLatin1().constData()), &QAction::triggered);
    std::unique_ptr<QSignalSpy> byPopup;
    if (!popupItem.isEmpty())
        byPopup = std::make_unique<QSignalSpy>(action(form.get(), popupItem.toLatin1().constData()),
                                               &QAction::triggered);
    // Commands that would replace the changed document stop at their question, so nothing more
    // opens.
    m_dialogs.messageAnswers.enqueue(Button::Cancel);
    const QKeyCombination key = QKeySequence(shortcut)[0];
    QTest::keyClick(form->RichEdit1, key.key(), key.keyboardModifiers());
    // Two active owners of one key would be ambiguous to Qt, and neither would be triggered: the
    // sum would be 0. A command handled twice would make it 2.
    QCOMPARE(byMenu.size() + (byPopup ? byPopup->size() : 0), 1);
    form->Modified = false;
}

void TestMainWindow::disabledShortcutDoesNothing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+B") << int(Qt::Key_B);
    QTest::newRow("Ctrl+I") << int(Qt::Key_I);
    QTest::newRow("Ctrl+U") << int(Qt::Key_U);
}

// In TXT mode the formatting shortcuts do nothing, not even through the editor's own keys.
void TestMainWindow::disabledShortcutDoesNothing() {
    QFETCH(int, key);
    auto form = shownForm();
    // Done before typing, so the text is plain from the start and the question of the switch is
    // the single message recorded.
    switchToTxt(form.get(), m_dialogs);
    type(form.get(), QStringLiteral("Ahoj svet"));
    form->RichEdit1->selectRange(0, 4);
    // State to compare with: a clean flag, the html and the first panel, taken after the selection
    // was made.
    form->Modified = false;
    const QString html = form->RichEdit1->toHtml();
    const QString panel0 = form->panelText(0);
    QSignalSpy changed(form->RichEdit1, &brimlox::RichEdit::changed);
    int triggered = 0;
    // Watches all the form's actions, so a key that reached some other command would be noticed as
    // well.
    for (QAction* a : form->findChildren<QAction*>())
        connect(a, &QAction::triggered, this, [&triggered] { ++triggered; });
    QTest::keyClick(form->RichEdit1, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(triggered, 0);
    // The editor has formatting keys of its own. A disabled action lets the key through to it, so
    // the editor must refuse it too and report no change.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(form->RichEdit1->toHtml(), html);
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Ahoj svet"));
    QVERIFY(!form->Modified);
    QCOMPARE(form->panelText(0), panel0);
    // Just the question of the switch to TXT; the key added none.
    QVERIFY(m_dialogs.messages.size() == 1);
}

void TestMainWindow::commandsWithoutShortcut() {
    auto form = makeForm(m_dialogs);
    // Covers the main menu's commands without keys and the pop-up items that mirror such commands.
    for (const char* n :
         {"mnuUlozitAko", "mnuUkazka",  "mnuFont",    "mnuFarba",   "mnuVlavo",  "mnuCentrovat",
          "mnuVpravo",    "mnuOdrazky", "mnuZmensit", "mnuZvacsit", "mnuRTF",    "mnuTXT",
          "mnuDatumCas",  "mnuDia",     "mnuVelke",   "mnuMale",    "mnuOnLine", "mnuOAplikacii",
          "pmnuVelke",    "pmnuMale",   "pmnuFont",   "pmnuFarba"})
        QVERIFY2(action(form.get(), n)->shortcut().isEmpty(), n);
    // No two main-menu items share a shortcut.
    QSet<QKeySequence> seen;
    // Goes through main-menu items only, because a pop-up item shares its key on purpose.
    for (const Command& c : kCommands) {
        if (!*c.shortcut)
            continue;
        const QKeySequence k(QString::fromLatin1(c.shortcut));
        QVERIFY2(!seen.contains(k), c.shortcut);
        seen.insert(k);
    }
}

// ---------------------------------------------------------------------------------------
// Translations

void TestMainWindow::slovakStandardButtons() {
    // The box is built but not shown; its standard buttons get their translated texts when they
    // are added.
    QMessageBox box(QMessageBox::Question, QStringLiteral(" Overenie"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Removes the mnemonic mark, whose place may differ between translations.
    auto plain = [](QAbstractButton* b) { return b->text().remove(QLatin1Char('&')); };
    QCOMPARE(plain(box.button(QMessageBox::Yes)), QStringLiteral("Áno"));
    QCOMPARE(plain(box.button(QMessageBox::No)), QStringLiteral("Nie"));
    QCOMPARE(plain(box.button(QMessageBox::Cancel)), QStringLiteral("Zrušiť"));
    QMessageBox ok(QMessageBox::Information, QStringLiteral(" Brimlox"), QStringLiteral("."),
                   QMessageBox::Ok);
    QCOMPARE(plain(ok.button(QMessageBox::Ok)), QStringLiteral("OK"));
}

// ---------------------------------------------------------------------------------------
// Desktop: icons on light and dark palettes and from the icon theme, the view's zoom

namespace {

// Brightness as the eye weighs it, from 0 for black to 1 for white. The channels are first turned
// from their screen coding into linear light; green counts most and blue least.
double luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Takes the colours in either order. Equal colours give 1, black on white gives (1 + 0.05) / (0 +
// 0.05) = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels of icon, as painted on background, that stand out from it at least as much as
// graphics must (3:1).
int visiblePixels(const QIcon& icon, const QColor& background) {
    QImage img(16, 16, QImage::Format_ARGB32);
    // The background is filled first, so that half-transparent edges mix with it and are judged as
    // they would look on the tool bar.
    img.fill(background);
    QPainter p(&img);
    icon.paint(&p, QRect(0, 0, 16, 16));
    // The painter must let go of the image before its pixels are read.
    p.end();
    int n = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            n += contrast(img.pixelColor(x, y), background) >= 3.0;
    return n;
}

// Sets the roles that the form, its buttons and its page would take from a dark desktop, and
// leaves the others at their defaults.
QPalette darkPalette() {
    QPalette pal;
    // Black lines on this window colour reach a contrast of only about 1.5, so icons drawn for a
    // light desktop would count as invisible here.
    const QColor window(0x2a, 0x2e, 0x32), text(0xee, 0xee, 0xee);
    pal.setColor(QPalette::Window, window);
    pal.setColor(QPalette::Button, window);
    pal.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Text, text);
    return pal;
}

} // namespace

void TestMainWindow::ownIconsVisibleOnPalette_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

// Every command's own drawing stands out from the tool bar on light and dark desktops.
void TestMainWindow::ownIconsVisibleOnPalette() {
    QFETCH(bool, dark);
    auto form = makeForm(m_dialogs);
    // The palette changes after the form was built, so the icons have to be drawn again for it and
    // not just once at the start.
    if (dark)
        form->setPalette(darkPalette());
    const QColor background = form->palette().color(QPalette::Window);
    // Makes sure the row tests what it says, since the light row relies on the palette of the test
    // environment.
    QCOMPARE(ThemeIcons::isDark(form->palette()), dark);
    const auto actions = form->findChildren<QAction*>();
    int checked = 0;
    for (QAction* a : actions) {
        // Actions that carry an icon name in this property are tested; the rest have no drawing to
        // look at.
        const QString name = a->property(ThemeIcons::IconProperty).toString();
        if (name.isEmpty())
            continue;
        ++checked;
        const int visible = visiblePixels(a->icon(), background);
        // At least 20 of the 256 pixels must stand out, which a thin drawing can reach and a
        // nearly empty one cannot.
        QVERIFY2(visible >= 20, qPrintable(QStringLiteral("%1 (%2): %3 visible pixels")
                                               .arg(a->objectName(), name)
                                               .arg(visible)));
    }
    // Without this the loop would pass if no action had the property.
    QVERIFY(checked > 0);
    // The preview's own buttons too.
    auto* first = form->findChild<QToolButton*>(QStringLiteral("btnPrvy"));
    QVERIFY(first);
    QVERIFY(visiblePixels(first->icon(), background) >= 20);

    // The page stays paper: white, black automatic text, also in the inset around the text.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    type(form.get(), QStringLiteral("Text"));
    // The dark palette has a nearly black base colour, yet the editor must keep its own white
    // page: it shows what will be printed.
    QCOMPARE(form->RichEdit1->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(form->RichEdit1->palette().color(QPalette::Text), QColor(Qt::black));
    const QImage page = form->RichEdit1->grab().toImage();
    // This point is in the 20-pixel inset, outside the area where text is drawn. The next one is
    // in the middle near the bottom, far below the single line of text.
    QCOMPARE(page.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(page.pixelColor(page.width() / 2, page.height() - 30), QColor(Qt::white));
}

// With an icon theme that has a command's icon, the command shows the theme's; commands the
// theme lacks keep the program's own drawing.
void TestMainWindow::iconsFollowDesktopTheme() {
    const QString themes = m_dir->filePath(QStringLiteral("icons"));
    QVERIFY(QDir().mkpath(themes + QStringLiteral("/proba/16x16/actions")));
    // Qt accepts a folder as an icon theme only with this index, which also tells where icons of
    // 16 pixels are.
    QVERIFY(writeFile(themes + QStringLiteral("/proba/index.theme"),
                      "[Icon Theme]\nName=Proba\nDirectories=16x16/actions\n\n"
                      "[16x16/actions]\nSize=16\nType=Fixed\n"));
    // A plain red square cannot be mistaken for one of the program's drawings.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The theme has this one icon, so New finds a picture there and the other commands do not.
    QVERIFY(red.save(themes + QStringLiteral("/proba/16x16/actions/document-new.png")));

    // Theme and search path belong to the whole application, so they are remembered here and put
    // back below.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes});
    QIcon::setThemeName(QStringLiteral("proba"));
    auto form = makeForm(m_dialogs);
    // The colour in the middle is enough to tell the red square from a drawing. Button and menu
    // item are both read, as each has its own action.
    const QColor fromNew = action(form.get(), "btnNovy")->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    const QColor fromMenuNew = action(form.get(), "mnuNovy")->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    const QColor fromBold = action(form.get(), "btnTucne")->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    // Restored before the comparisons: a failing one leaves the function, and the test theme would
    // then stay on for the tests that follow.
    QIcon::setThemeName(oldTheme);
    QIcon::setThemeSearchPaths(oldPaths);

    QCOMPARE(fromNew, QColor(Qt::red));
    QCOMPARE(fromMenuNew, QColor(Qt::red));
    // Not red is not enough, as an empty icon would pass too; the next line asks for a drawing
    // that can be seen.
    QVERIFY(fromBold != QColor(Qt::red));
    QVERIFY(visiblePixels(action(form.get(), "btnTucne")->icon(), form->palette().color(QPalette::Window)) >= 20);
}

// The zoom keys belong to no menu command: they reach the editor, which scales its view and
// leaves the document unchanged.
void TestMainWindow::viewZoomKeysReachTheEditor() {
    auto form = shownForm();
    type(form.get(), QStringLiteral("abc"));
    form->Modified = false;
    // Typing had put the changed text in this panel. It is set by hand so that a later change
    // report would show.
    form->setPanelText(0, QStringLiteral(" Uložený"));
    // None of the four keys may type its character into the text, and neither may the zoom count
    // as an edit.
    for (const auto key : {Qt::Key_Plus, Qt::Key_Equal, Qt::Key_Minus, Qt::Key_0}) {
        QTest::keyClick(form->RichEdit1, key, Qt::ControlModifier);
        QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("abc"));
    }
    QTest::keyClick(form->RichEdit1, Qt::Key_Plus, Qt::ControlModifier);
    // Ctrl+0 was the last key of the loop and set the view back to 100 percent, so one step up
    // gives 110.
    QCOMPARE(form->RichEdit1->viewZoom()->percent(), 110);
    QVERIFY(!form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Uložený"));
}

// Nothing else shows the view's zoom: the hint panel names it for a moment after each change,
// then shows again what it showed before.
void TestMainWindow::viewZoomShowsInTheHintPanel() {
    auto form = shownForm();
    // A known earlier text, to see whether it returns when the zoom's moment is over.
    form->setPanelText(2, QStringLiteral(" predtým"));
    QTest::keyClick(form->RichEdit1, Qt::Key_Plus, Qt::ControlModifier);
    // The steps are not equal: from 100 the view goes to 110 and then to 125. Each key press
    // replaces the text at once.
    QCOMPARE(form->panelText(2), TForm1::kZoomHintPrefix + QStringLiteral("110 %"));
    QTest::keyClick(form->RichEdit1, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(form->panelText(2), TForm1::kZoomHintPrefix + QStringLiteral("125 %"));
    QTest::keyClick(form->RichEdit1, Qt::Key_0, Qt::ControlModifier);
    // Setting the zoom back is a change as well and is shown like the others.
    QCOMPARE(form->panelText(2), TForm1::kZoomHintPrefix + QStringLiteral("100 %"));
    // After three changes in a row the text from before the first one returns, not an earlier zoom
    // value. Three times the display time leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(form->panelText(2), QStringLiteral(" predtým"), TForm1::kZoomHintMs * 3);

    // A hint that comes meanwhile is not overwritten when the moment is over.
    QTest::keyClick(form->RichEdit1, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(form->panelText(2).startsWith(TForm1::kZoomHintPrefix));
    // A new hint takes over the panel, so the text kept from before the zoom must no longer be put
    // back.
    form->ShowHintText(QStringLiteral(" Nový dokument"));
    // Waits half a second past the moment at which the old text would have returned; checked
    // earlier, the test could not tell.
    QTest::qWait(TForm1::kZoomHintMs + 500);
    QCOMPARE(form->panelText(2), QStringLiteral(" Nový dokument"));
}

// Creates the application object the widgets need and runs initTestCase, then the tests in the
// order of their declaration.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
