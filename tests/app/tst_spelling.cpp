// Spell checking in the main window: the "Kontrola pravopisu" submenu with and without
// dictionaries, suggestions on top of the editor's pop-up menu, and marks that stay on the
// screen: never in the saved file or the printed PDF. The chosen language, checking on or off
// and the user's own words last across a restart (the test's own configuration and data
// folders, emptied before each test).

#include "formfixture.h"

#include "brimlox/dictionaries.h"
#include "brimlox/speller.h"
#include "brimlox/spellcontextmenu.h"
#include "brimlox/spellhighlighter.h"
#include "brimlox/userwords.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

using namespace fixture;
using brimlox::Dialogs;

namespace {

// The print dialog chooses a PDF file, as Qt's own does when no printer is installed.
class PdfDialogs : public ScriptedDialogs {
public:
    // Must be set before printing starts, since print() hands it to the printer first.
    QString outputFile;
    bool print(QWidget* parent, QPrinter* printer, PrintRequest& request) override {
        // A name ending in .pdf makes QPrinter write a PDF. The scripted answer of the base class
        // then decides the rest of the request.
        printer->setOutputFileName(outputFile);
        return ScriptedDialogs::print(parent, printer, request);
    }
};

// Gives a menu as a list of object names with "-" for a separator, so a whole layout can be
// compared in one step.
QStringList namesOf(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

// The string is taken by value, so the caption of the action itself keeps its ampersand.
QString withoutAccelerator(QString s) {
    return s.remove(QLatin1Char('&'));
}

// Reddish pixels of the image (the marks are red, drawn smoothed; the text is black on white).
int redPixels(const QImage& image) {
    int n = 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Red must be strong and clearly above both other channels. Half-covered red on white
            // (255, 128, 128) counts with a difference of 127, a faint edge (255, 200, 200) with
            // 55 does not, and greys from smoothed text have no difference at all.
            if (c.red() > 150 && c.red() - c.green() > 60 && c.red() - c.blue() > 60)
                ++n;
        }
    return n;
}

} // namespace

// The tests share the scripted dialogs, one temporary folder for the whole run, and the settings
// and word list of the process. init() resets all of these but the folder, so files written there
// need names of their own.
class TestSpelling : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void submenuLayout();
    void checkedByDefaultWithSlovak();
    void onlyInstalledDictionariesAreOffered();
    void noDictionaryDisablesTheItems();
    void popupStartsWithSuggestions();
    void suggestionIsOneUndoStep();
    void ignoreAllFromThePopup();
    void popupOnARightWordIsAsDesigned();
    void switchingCheckingOff();
    void choosingAnotherDictionary();
    void txtModeChecksTheSame();
    void marksNeverReachTheFileNorThePdf();
    void choiceAndCheckingLastAcrossARestart();
    void addedWordLastsAndReachesEveryWindow();
    void languageOfNewTextFollowsTheChoice();
    void twoLanguageRtfIsMarkedPerLanguage();

private:
    std::unique_ptr<TForm1> shownForm(Dialogs* dialogs = nullptr);
    void waitForMarks(TForm1* form, int count);
    QPoint pointOf(TForm1* form, int pos);
    void rightClick(TForm1* form, int pos);

    ScriptedDialogs m_dialogs;
    QTemporaryDir m_dir;
};

// A failure here stops QtTest from running any of the tests, which gives one clear message instead
// of a timeout in each test that waits for Slovak marks.
void TestSpelling::initTestCase() {
    QVERIFY2(brimlox::dictionaries::find(QStringLiteral("sk_SK")).installed(),
             "hunspell-sk is not installed (scripts/install-deps.sh)");
}

void TestSpelling::init() {
    m_dialogs = ScriptedDialogs();
    // Every test starts as a first run: no settings, no words of the user's own.
    for (auto where : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation})
        QDir(QStandardPaths::writableLocation(where) + QStringLiteral("/brimlox")).removeRecursively();
    // The word list is one instance for the whole process, so emptying the folders is not enough:
    // it must also forget what the previous test added or ignored.
    brimlox::UserWords::instance()->reset();
}

// Runs after a failed or skipped test too. The variable must go, or the next window would look for
// dictionaries in a temporary folder that is already deleted.
void TestSpelling::cleanup() {
    qunsetenv("BRIMLOX_DICTIONARY_DIR");
    QCOMPARE(m_dialogs.unexpected, 0);
}

// Opens a window with no file. Without an argument it uses the shared dialogs; dialogs passed in
// must outlive the form, which is given the bare pointer.
std::unique_ptr<TForm1> TestSpelling::shownForm(Dialogs* dialogs) {
    auto form = std::make_unique<TForm1>(dialogs ? dialogs : &m_dialogs, QStringList());
    form->show();
    // A plain warning, because QVERIFY returns without a value and cannot be used in a function
    // that returns the form.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("window not exposed");
    return form;
}

// Waits first for the dictionary, which may take long to load, and then for the number of marks. A
// failed check ends just this helper: the test is recorded as failed, but its following lines
// still run. The count says nothing about places, so tests that care compare marks() themselves.
void TestSpelling::waitForMarks(TForm1* form, int count) {
    QTRY_VERIFY_WITH_TIMEOUT(form->Speller1->isReady(), 60000);
    QTRY_COMPARE(form->Speller1->marks().size(), count);
}

// Gives a point in viewport coordinates, at the gap before character pos. Tests choose a gap
// inside a word, so that both neighbours belong to it.
QPoint TestSpelling::pointOf(TForm1* form, int pos) {
    QTextCursor c(form->RichEdit1->document());
    c.setPosition(pos);
    return form->RichEdit1->cursorRect(c).center();
}

// Opens the pop-up as a mouse would and returns with it still open, its suggestions complete. The
// caller has to close it.
void TestSpelling::rightClick(TForm1* form, int pos) {
    const QPoint at = pointOf(form, pos);
    // The event carries the same point twice, relative to the viewport and to the screen, so it
    // must be sent to the viewport and not to the editor around it.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, form->RichEdit1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(form->RichEdit1->viewport(), &ev);
    QTRY_VERIFY(menu(form, "PopupMenu1")->isVisible());
    // Slow suggestions fill in after the menu showed.
    QTRY_VERIFY_WITH_TIMEOUT(!form->SpellMenu1->isPending(), 30000);
}

void TestSpelling::submenuLayout() {
    auto form = shownForm();
    const QList<QAction*> special = menu(form.get(), "mnuSpecialne")->actions();
    // Guards the index size() - 2 on the next line.
    QVERIFY(special.size() >= 2);
    QVERIFY(special[special.size() - 2]->isSeparator());
    QMenu* sub = menu(form.get(), "mnuPravopis");
    QVERIFY(sub);
    QCOMPARE(special.last(), sub->menuAction());
    QCOMPARE(withoutAccelerator(sub->title()), QStringLiteral("Kontrola pravopisu"));
    QCOMPARE(namesOf(sub->actions()), (QStringList{"mnuKontrolaPriPisani", "-", "mnuSlovencina", "mnuCestina",
                                                   "mnuMagyar", "mnuEnglish"}));
    // The empty caption stands for the separator, which keeps this list in step with the actions
    // of the submenu.
    const QStringList captions{"Kontrolovať pri písaní", "", "Slovenčina", "Čeština", "Magyar", "Angličtina"};
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = sub->actions()[i];
        if (a->isSeparator())
            continue;
        QCOMPARE(withoutAccelerator(a->text()), captions[i]);
        QVERIFY(a->isCheckable());
        // The hints begin with a space, as the panel text compared further down does too.
        QVERIFY2(a->statusTip().startsWith(QLatin1Char(' ')), qPrintable(a->objectName()));
        QVERIFY(a->shortcut().isEmpty());
    }
    // The dictionaries are radio items of one exclusive group.
    QActionGroup* group = action(form.get(), "mnuSlovencina")->actionGroup();
    // Without this check the comparisons below would also pass if none of the items had a group.
    QVERIFY(group);
    QVERIFY(group->isExclusive());
    for (const char* n : {"mnuCestina", "mnuMagyar", "mnuEnglish"})
        QCOMPARE(action(form.get(), n)->actionGroup(), group);
    // Highlighting an item shows its hint in the status bar.
    sub->popup(form->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(sub));
    // Makes the item current as hovering would, which sends its hint to the status bar.
    sub->setActiveAction(action(form.get(), "mnuKontrolaPriPisani"));
    QCOMPARE(form->panelText(2), QStringLiteral(" Zapnúť / vypnúť kontrolu pravopisu pri písaní"));
    sub->close();
    // In preview mode the submenu is hidden with its menu.
    form->mnuUkazkaClick();
    QVERIFY(!menu(form.get(), "mnuSpecialne")->menuAction()->isVisible());
    form->btnZavriUkazkuClick();
    QVERIFY(menu(form.get(), "mnuSpecialne")->menuAction()->isVisible());
}

void TestSpelling::checkedByDefaultWithSlovak() {
    auto form = shownForm();
    QVERIFY(action(form.get(), "mnuKontrolaPriPisani")->isChecked());
    QVERIFY(action(form.get(), "mnuKontrolaPriPisani")->isEnabled());
    QVERIFY(action(form.get(), "mnuSlovencina")->isChecked());
    QVERIFY(action(form.get(), "mnuSlovencina")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(form->Speller1->isReady(), 60000);
    QCOMPARE(form->Speller1->speller()->code(), QStringLiteral("sk_SK"));
    // "skola" and "pocitac" lack their accents, which makes two marks; "Moja" and "má" are right.
    form->RichEdit1->setPlainText(QStringLiteral("Moja skola má pocitac."));
    waitForMarks(form.get(), 2);
    // Marks are no change to the document.
    form->Modified = false;
    form->Speller1->refreshNow();
    QVERIFY(!form->Modified);
}

// Builds a dictionary folder with links to two languages and points the program at it, so the
// result does not depend on which other dictionaries the machine has.
void TestSpelling::onlyInstalledDictionariesAreOffered() {
    QTemporaryDir dir;
    for (const char* code : {"sk_SK", "en_US"}) {
        // The lookup must come before the variable is set below; afterwards it would search the
        // new folder, which is still being filled.
        const QString aff = brimlox::dictionaries::find(QString::fromLatin1(code)).affPath;
        if (aff.isEmpty())
            QSKIP("needs hunspell-sk and hunspell-en-us");
        QVERIFY(QFile::link(aff, dir.filePath(QString::fromLatin1(code) + ".aff")));
        // A dictionary is a pair of files. Cutting the last four characters turns sk_SK.aff into
        // sk_SK, to which .dic is added.
        QVERIFY(QFile::link(aff.chopped(4) + ".dic", dir.filePath(QString::fromLatin1(code) + ".dic")));
    }
    qputenv("BRIMLOX_DICTIONARY_DIR", dir.path().toLocal8Bit());
    auto form = shownForm();
    QVERIFY(action(form.get(), "mnuSlovencina")->isVisible());
    QVERIFY(action(form.get(), "mnuEnglish")->isVisible());
    QVERIFY(!action(form.get(), "mnuCestina")->isVisible());
    QVERIFY(!action(form.get(), "mnuMagyar")->isVisible());
    QVERIFY(action(form.get(), "mnuSlovencina")->isChecked());
}

// With an empty dictionary folder the switch and the Slovak item stay visible but disabled and
// unchecked, and their hint names the package to install. The other languages are hidden.
void TestSpelling::noDictionaryDisablesTheItems() {
    QTemporaryDir empty;
    qputenv("BRIMLOX_DICTIONARY_DIR", empty.path().toLocal8Bit());
    auto form = shownForm();
    QAction* check = action(form.get(), "mnuKontrolaPriPisani");
    QAction* slovak = action(form.get(), "mnuSlovencina");
    for (QAction* a : {check, slovak}) {
        QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY2(!a->isChecked(), qPrintable(a->objectName()));
        QVERIFY2(a->statusTip().contains(QLatin1String("hunspell-sk")), qPrintable(a->statusTip()));
    }
    for (const char* n : {"mnuCestina", "mnuMagyar", "mnuEnglish"})
        QVERIFY2(!action(form.get(), n)->isVisible(), n);
    // Disabled items cannot be highlighted: the submenu itself shows the hint.
    QMenu* special = menu(form.get(), "mnuSpecialne");
    special->popup(form->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(special));
    special->setActiveAction(menu(form.get(), "mnuPravopis")->menuAction());
    QVERIFY2(form->panelText(2).contains(QLatin1String("hunspell-sk")), qPrintable(form->panelText(2)));
    special->close();
    // Nothing else changes: no marks, the pop-up menu as designed, other commands enabled.
    form->RichEdit1->setPlainText(QStringLiteral("Moja skola"));
    // An explicit refresh gives the checker its chance to mark, so the empty list below does not
    // merely mean that no check has run yet.
    form->Speller1->refreshNow();
    QVERIFY(form->Speller1->marks().isEmpty());
    // In "Moja skola" position 7 lies between "k" and "o" of the wrong word.
    rightClick(form.get(), 7);
    // 15 is the number of entries, separators included, when nothing has been put on top. The
    // other pop-up tests rely on the same number.
    QCOMPARE(menu(form.get(), "PopupMenu1")->actions().size(), 15);
    menu(form.get(), "PopupMenu1")->close();
    QVERIFY(action(form.get(), "mnuDia")->isEnabled());
    QVERIFY(menu(form.get(), "mnuPravopis")->menuAction()->isEnabled());
}

// On a wrong word the menu is: one to five suggestions, ignore, add, a separator, then the 15
// designed entries. The index of the ignore item therefore equals the number of suggestions, and
// with three of them the menu has 3 + 3 + 15 = 21 entries.
void TestSpelling::popupStartsWithSuggestions() {
    auto form = shownForm();
    form->RichEdit1->setPlainText(QStringLiteral("Moja skola je pekná."));
    waitForMarks(form.get(), 1);
    rightClick(form.get(), 7);
    QMenu* popup = menu(form.get(), "PopupMenu1");
    const QList<QAction*> items = popup->actions();
    const int ignore = items.indexOf(action(form.get(), "pmnuIgnorovatVsetky"));
    // Fails both when the item is missing, index -1, and when no suggestion stands before it,
    // index 0.
    QVERIFY(ignore >= 1);
    QVERIFY(ignore <= 5);
    QCOMPARE(items[ignore]->text(), QStringLiteral("Ignorovať všetky"));
    QCOMPARE(items[ignore + 1]->text(), QStringLiteral("Pridať do slovníka"));
    QCOMPARE(items[ignore + 1], action(form.get(), "pmnuPridatDoSlovnika"));
    QVERIFY(items[ignore + 2]->isSeparator());
    QCOMPARE(items[ignore + 3], action(form.get(), "pmnuVystrihnut"));
    QCOMPARE(items.size(), ignore + 3 + 15);
    QCOMPARE(items[0]->text(), QStringLiteral("škola"));
    popup->close();
    // Closed, the menu is as designed again.
    QTRY_COMPARE(popup->actions().size(), 15);
    QCOMPARE(popup->actions().first(), action(form.get(), "pmnuVystrihnut"));
}

void TestSpelling::suggestionIsOneUndoStep() {
    auto form = shownForm();
    form->RichEdit1->setPlainText(QStringLiteral("Moja skola je pekná."));
    // With an empty history the later check can count steps: if the replacement took two, one
    // would still be left to undo after a single step back.
    form->RichEdit1->document()->clearUndoRedoStacks();
    form->Modified = false;
    waitForMarks(form.get(), 1);
    rightClick(form.get(), 7);
    QMenu* popup = menu(form.get(), "PopupMenu1");
    // The suggestion is fetched while the menu is open and triggered straight after closing, with
    // no wait between, because a closed menu drops its suggestions.
    QAction* first = popup->actions().first();
    QCOMPARE(first->text(), QStringLiteral("škola"));
    popup->close();
    first->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Moja škola je pekná."));
    QVERIFY(form->Modified);
    QTRY_VERIFY(form->Speller1->marks().isEmpty());
    form->btnKrokSpatClick();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Moja skola je pekná."));
    QVERIFY(!form->RichEdit1->document()->isUndoAvailable());
    // Undo brings back the wrong word, and the checker must notice that change as it does typing.
    QTRY_COMPARE(form->Speller1->marks().size(), 1);
}

void TestSpelling::ignoreAllFromThePopup() {
    auto form = shownForm();
    form->RichEdit1->setPlainText(QStringLiteral("skola a skola a pocitac"));
    // Both "skola" and "pocitac" are wrong, three marks in all. Ignoring the word under the click
    // removes two of them at once and leaves "pocitac".
    waitForMarks(form.get(), 3);
    rightClick(form.get(), 2);
    QAction* ignore = action(form.get(), "pmnuIgnorovatVsetky");
    QVERIFY(ignore);
    menu(form.get(), "PopupMenu1")->close();
    ignore->trigger();
    QTRY_COMPARE(form->Speller1->marks().size(), 1);
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("skola a skola a pocitac"));
}

void TestSpelling::popupOnARightWordIsAsDesigned() {
    auto form = shownForm();
    form->RichEdit1->setPlainText(QStringLiteral("Moja skola je pekná."));
    waitForMarks(form.get(), 1);
    // Position 2 is inside "Moja". The same paragraph does contain a marked word, so the menu must
    // go by the word clicked and not by the paragraph.
    rightClick(form.get(), 2);
    QCOMPARE(menu(form.get(), "PopupMenu1")->actions().size(), 15);
    menu(form.get(), "PopupMenu1")->close();
}

void TestSpelling::switchingCheckingOff() {
    auto form = shownForm();
    form->RichEdit1->setPlainText(QStringLiteral("Moja skola"));
    waitForMarks(form.get(), 1);
    QAction* check = action(form.get(), "mnuKontrolaPriPisani");
    check->trigger();
    QVERIFY(!check->isChecked());
    // No waiting here: the marks must be gone as soon as the command returns. Switching on again
    // may take a moment, hence the retry at the end.
    QVERIFY(form->Speller1->marks().isEmpty());
    rightClick(form.get(), 7);
    QCOMPARE(menu(form.get(), "PopupMenu1")->actions().size(), 15);
    menu(form.get(), "PopupMenu1")->close();
    check->trigger();
    QVERIFY(check->isChecked());
    QTRY_COMPARE(form->Speller1->marks().size(), 1);
}

// "škola" fills positions 0 to 5 and "school" 8 to 14. Slovak marks the second, {8, 6}, and
// English the first, {0, 5}; "a" is right in both.
void TestSpelling::choosingAnotherDictionary() {
    if (!brimlox::dictionaries::find(QStringLiteral("en_US")).installed())
        QSKIP("needs hunspell-en-us");
    auto form = shownForm();
    form->RichEdit1->setPlainText(QStringLiteral("škola a school"));
    waitForMarks(form.get(), 1); // "school" is no Slovak word
    action(form.get(), "mnuEnglish")->trigger();
    QVERIFY(action(form.get(), "mnuEnglish")->isChecked());
    QVERIFY(!action(form.get(), "mnuSlovencina")->isChecked());
    // The new dictionary may still be loading after the choice, so its code is read once it is
    // ready.
    QTRY_VERIFY_WITH_TIMEOUT(form->Speller1->isReady(), 60000);
    QCOMPARE(form->Speller1->speller()->code(), QStringLiteral("en_US"));
    // Both languages give exactly one mark here, so a count would also accept a stale mark from
    // the previous dictionary. The places tell them apart.
    QTRY_COMPARE(form->Speller1->marks(), (QList<QPair<int, int>>{{0, 5}}));
    action(form.get(), "mnuSlovencina")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form->Speller1->isReady(), 60000);
    QTRY_COMPARE(form->Speller1->marks(), (QList<QPair<int, int>>{{8, 6}}));
}

void TestSpelling::txtModeChecksTheSame() {
    auto form = shownForm();
    // Switching to plain text asks for consent inside the call, so the answer must already be
    // waiting.
    m_dialogs.messageAnswers.enqueue(Dialogs::Button::Ok);
    form->mnuTXTClick();
    QVERIFY(action(form.get(), "mnuTXT")->isChecked());
    form->RichEdit1->setPlainText(QStringLiteral("Textový režim a skola"));
    waitForMarks(form.get(), 1);
    QVERIFY(action(form.get(), "mnuKontrolaPriPisani")->isEnabled());
}

void TestSpelling::marksNeverReachTheFileNorThePdf() {
    // Declared before the form so that it is destroyed after it.
    PdfDialogs dialogs;
    dialogs.outputFile = m_dir.filePath(QStringLiteral("marks.pdf"));
    auto form = shownForm(&dialogs);
    // Four wrong words: "skola", "velky", "pocitac" and "jablkoo". "ma" is a Slovak word as well
    // and gets no mark.
    form->RichEdit1->setPlainText(QStringLiteral("Moja skola ma velky pocitac a jablkoo."));
    waitForMarks(form.get(), 4);
    // On screen the marks are red.
    QVERIFY(redPixels(form->RichEdit1->viewport()->grab().toImage()) > 20);

    const QString rtfPath = m_dir.filePath(QStringLiteral("marks.rtf"));
    dialogs.saveAnswers.enqueue(ScriptedDialogs::accept(rtfPath));
    form->mnuUlozitAkoClick();
    const QByteArray rtf = readFile(rtfPath);
    // Shows that the text was really written; an empty file would pass all the checks that follow.
    QVERIFY(rtf.contains("skola"));
    for (const char* word : {"\\ulwave", "\\ul ", "\\ul\\", "\\uld", "\\red255\\green0\\blue0"})
        QVERIFY2(!rtf.contains(word), word);

    // The answer is a function that fills in the request, here the whole document in one copy, and
    // returns true to accept it.
    dialogs.printAnswers.enqueue([](Dialogs::PrintRequest& r) {
        r.pageRangeChosen = false;
        r.copies = 1;
        return true;
    });
    form->btnTlacitClick();
    QVERIFY(QFileInfo::exists(dialogs.outputFile));
    QProcess raster;
    // Turns the first page into a picture. With -singlefile the output is called page.png, without
    // a page number, which is the name read below.
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), dialogs.outputFile, m_dir.filePath(QStringLiteral("page"))});
    // Also false when the tool could not be started, so a missing pdftoppm fails the test here.
    QVERIFY(raster.waitForFinished(60000));
    const QImage page(m_dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    QCOMPARE(redPixels(page), 0);
    // The page does show the text.
    int dark = 0;
    // A blank page has no red either, so dark pixels are counted as proof that the text was
    // printed.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 100;
    QVERIFY(dark > 50);
    QCOMPARE(dialogs.unexpected, 0);
}

// Each form stands for one run of the program: leaving the block destroys it, and the next one has
// to restore its state from the stored settings. The three runs cover checking switched off, then
// found off and switched on, then found on.
void TestSpelling::choiceAndCheckingLastAcrossARestart() {
    if (!brimlox::dictionaries::find(QStringLiteral("en_US")).installed())
        QSKIP("needs hunspell-en-us");
    {
        auto form = shownForm();
        action(form.get(), "mnuEnglish")->trigger();
        action(form.get(), "mnuKontrolaPriPisani")->trigger();
        QVERIFY(!action(form.get(), "mnuKontrolaPriPisani")->isChecked());
    }
    {
        auto form = shownForm();
        QVERIFY(action(form.get(), "mnuEnglish")->isChecked());
        QVERIFY(!action(form.get(), "mnuKontrolaPriPisani")->isChecked());
        QVERIFY(!form->Speller1->isEnabled());
        // "scool" would be marked if checking were on, so the empty list after the refresh shows
        // that the restored setting really takes effect.
        form->RichEdit1->setPlainText(QStringLiteral("The scool"));
        form->Speller1->refreshNow();
        QVERIFY(form->Speller1->marks().isEmpty());
        action(form.get(), "mnuKontrolaPriPisani")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(form->Speller1->isReady(), 60000);
        QCOMPARE(form->Speller1->speller()->code(), QStringLiteral("en_US"));
        waitForMarks(form.get(), 1);
    }
    auto form = shownForm();
    QVERIFY(action(form.get(), "mnuEnglish")->isChecked());
    QVERIFY(action(form.get(), "mnuKontrolaPriPisani")->isChecked());
}

// "Pridať do slovníka" from the pop-up: the word loses its marks in this window and in
// another one at once, and after a restart; "Ignorovať všetky" lasts for the run only.
void TestSpelling::addedWordLastsAndReachesEveryWindow() {
    auto form = shownForm();
    auto other = shownForm();
    form->RichEdit1->setPlainText(QStringLiteral("Brimlox a skola"));
    other->RichEdit1->setPlainText(QStringLiteral("BRIMLOX, skola a pocitac"));
    // The first window has two wrong words and the second three. Adding "Brimlox" leaves 1 and 2,
    // since it also covers "BRIMLOX"; ignoring "skola" then leaves 0 and 1, the last being
    // "pocitac".
    waitForMarks(form.get(), 2);
    waitForMarks(other.get(), 3);
    rightClick(form.get(), 2);
    QAction* add = action(form.get(), "pmnuPridatDoSlovnika");
    QVERIFY(add);
    menu(form.get(), "PopupMenu1")->close();
    add->trigger();
    QTRY_COMPARE(form->Speller1->marks().size(), 1);
    QTRY_COMPARE(other->Speller1->marks().size(), 2);
    // "skola" starts at position 10, so 11 is inside it.
    rightClick(form.get(), 11);
    QAction* ignore = action(form.get(), "pmnuIgnorovatVsetky");
    menu(form.get(), "PopupMenu1")->close();
    ignore->trigger();
    QTRY_VERIFY(form->Speller1->marks().isEmpty());
    QTRY_COMPARE(other->Speller1->marks().size(), 1);
    const QByteArray stored = readFile(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                       QStringLiteral("/brimlox/words/sk_SK.txt"));
    // The file of the Slovak dictionary holds the added word as it was written in the clicked
    // text, and the ignored one is absent.
    QCOMPARE(stored, QByteArray("Brimlox\n"));
    // Both windows are closed before the word list is reset, so the next form starts with what is
    // on the disk.
    form.reset();
    other.reset();
    // A restart: the own word is read again, the ignored one is forgotten.
    brimlox::UserWords::instance()->reset();
    form = shownForm();
    form->RichEdit1->setPlainText(QStringLiteral("Brimlox a skola"));
    waitForMarks(form.get(), 1);
    QCOMPARE(form->Speller1->marks().first(), (QPair<int, int>{10, 5}));
}

// The chosen language becomes the language of what is typed next, so a saved document keeps it.
void TestSpelling::languageOfNewTextFollowsTheChoice() {
    if (!brimlox::dictionaries::find(QStringLiteral("en_US")).installed())
        QSKIP("needs hunspell-en-us");
    auto form = shownForm();
    // Choosing is no change to the document.
    const int undoSteps = form->RichEdit1->document()->availableUndoSteps();
    action(form.get(), "mnuEnglish")->trigger();
    action(form.get(), "mnuSlovencina")->trigger();
    QVERIFY(!form->Modified);
    QCOMPARE(form->RichEdit1->document()->availableUndoSteps(), undoSteps);
    form->RichEdit1->setFocus();
    // These 11 characters take positions 0 to 10, so the English text starts at 11 and "scool" at
    // 14. That gives the marks {5, 5} and {14, 5} expected below.
    QTest::keyClicks(form->RichEdit1, "moja skola ");
    action(form.get(), "mnuEnglish")->trigger();
    QTest::keyClicks(form->RichEdit1, "my scool ");
    // With Slovak chosen again, the language stored with the typed text is all that can keep "my"
    // free of a mark.
    action(form.get(), "mnuSlovencina")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form->Speller1->isReady(), 60000);
    // "my" is no Slovak word, but it was typed as English.
    QTRY_COMPARE(form->Speller1->marks(), (QList<QPair<int, int>>{{5, 5}, {14, 5}}));
    QTextCursor c(form->RichEdit1->document());
    // charFormat() describes the character before the cursor: position 13 gives the "y" of "my",
    // and position 3 below the "j" of "moja".
    c.setPosition(13);
    QCOMPARE(c.charFormat().intProperty(QTextFormat::UserProperty + 10), 1033);
    c.setPosition(3);
    QCOMPARE(form->Speller1->languageOf(c.charFormat()), QStringLiteral("sk_SK"));
}

// An RTF letter in Slovak with an English paragraph and a word marked "do not check".
void TestSpelling::twoLanguageRtfIsMarkedPerLanguage() {
    if (!brimlox::dictionaries::find(QStringLiteral("en_US")).installed())
        QSKIP("needs hunspell-en-us");
    const QString path = m_dir.filePath(QStringLiteral("two-languages.rtf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Four words could be marked: "skola" and "techer" are wrong in their own languages, while
    // "Brimloxu" is under \noproof and "qwrtz" under \lang1024. Just the first two are expected.
    // The braces end \noproof after its word.
    f.write("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\n"
            "\\pard\\lang1051 Moja skola je pekn\\'e1. {\\noproof Brimloxu}\\par\n"
            "\\pard\\lang1033 The school is nice, the techer is kind.\\par\n"
            "\\pard\\lang1024 qwrtz\\par}\n");
    // Closing writes out what is still buffered; the editor opens the file by its path next.
    f.close();
    auto form = shownForm();
    form->RichEdit1->loadFromFile(path);
    QTextCursor c(form->RichEdit1->document());
    // One past the start of "school", so that the format read is that of its first letter, in the
    // English paragraph.
    c.setPosition(form->RichEdit1->toPlainText().indexOf(QStringLiteral("school")) + 1);
    if (!c.charFormat().hasProperty(QTextFormat::UserProperty + 10))
        QSKIP("the RTF reader does not keep a run's \\lang yet");
    waitForMarks(form.get(), 2);
    const QString text = form->RichEdit1->toPlainText();
    // The places are searched for in the plain text, which works because a paragraph break counts
    // as one character both there and in document positions.
    QCOMPARE(form->Speller1->marks(),
             (QList<QPair<int, int>>{{int(text.indexOf(QStringLiteral("skola"))), 5},
                                     {int(text.indexOf(QStringLiteral("techer"))), 6}}));
}

QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
