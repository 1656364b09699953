// Find and replace: the two modeless dialogs and the window's handlers behind them, driven
// through the dialogs' own controls with scripted message boxes.
#include "finddialog.h"
#include "formfixture.h"
#include "replacedialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Compared character for character with the message text, so the double space after the full stop
// counts. The Find dialog ends a search with this text, while the Replace dialog uses
// kReplaceEnded for its three search buttons, Find Next included.
const QString kFindEnded = QStringLiteral("Vyhľadávanie je ukončené.  Zadané slovo sa nenašlo.");
const QString kReplaceEnded =
    QStringLiteral("Vyhľadávanie/nahradzovanie je ukončené.  Ďalšie slovo sa nenašlo.");

// Looks a control up by its object name and its type together. If either does not match, the
// result is null and the warning names the control, which matters because callers use the pointer
// at once. Renaming a control in a dialog means changing the strings here too.
template <typename T> T* child(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning("no control named %s", name);
    return w;
}

QLineEdit* findBox(QWidget* d) {
    return child<QLineEdit>(d, "editFindText");
}

// Presses a button the way a user can. QAbstractButton::click() does nothing on a disabled button,
// so without the check a press that had no effect would look like a handler that did nothing. A
// failing QVERIFY returns from this helper, not from the test that called it.
void click(QWidget* dialog, const char* button) {
    QPushButton* b = child<QPushButton>(dialog, button);
    QVERIFY(b->isEnabled());
    b->click();
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one named the same plus _data,
// calling it once per row. init() and cleanup() surround each of these runs, so a row starts with
// a new form and an empty message list. Tests act through actions and dialog controls, then
// compare the editor's text and selection, the recorded messages and the ReplaceEnd and
// ReplaceCount state.
class TstFind : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialogsLookAndLimits_data();
    void dialogsLookAndLimits();
    void buttonsFollowSearchBox_data();
    void buttonsFollowSearchBox();

    void findStart_data();
    void findStart();
    void findWalksToTheEnd();
    void findOptions_data();
    void findOptions();
    void findGivesEditorFocus();
    void findDialogReopensEmpty();

    void replaceCommandResets();
    void replaceCommandWhileOpenKeepsBoxes();
    void replaceFirstPressSearchesFirst();
    void replaceFirstPressPassesOverFoundMatch();
    void replaceAllContainingSearchText();
    void replaceAllIsOneEditAndOneUndoStep();
    void replaceAllHonoursOptions_data();
    void replaceAllHonoursOptions();
    void notFound_data();
    void notFound();
    void endedDoesNothingUntilFindNext();
    void replaceWithEmptySelectionInsertsNothing();
    void replaceFindNextRestartsAtTop();
    void replaceWaitsWhilePreviewShows();

private:
    void openReplace(const QString& find, const QString& replace, bool wholeWord = false,
                     bool matchCase = false);

    // Records the message boxes the form asks for; tests read them from messages. Declared before
    // form, so it is destroyed after it.
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

void TstFind::init() {
    // The recorder is emptied by assignment while no form exists, and the new form is then built
    // on this same object. Messages from an earlier row would otherwise upset the exact counts the
    // tests compare.
    dialogs = ScriptedDialogs();
    form = fixture::makeForm(dialogs);
    // These two are not members of the form, so a new form does not bring new values. A Replace
    // All in one test leaves ReplaceEnd true, and the next test's Replace buttons would then do
    // nothing.
    ReplaceEnd = false;
    ReplaceCount = 0;
}

void TstFind::cleanup() {
    // Many tests leave the document changed. The flag is cleared before the form is destroyed, so
    // teardown starts from an unmodified document.
    form->Modified = false;
    form.reset();
}

// The Replace command, then the user fills the open dialog.
void TstFind::openReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase) {
    // The command has to come before the boxes are filled, because opening a closed dialog empties
    // them. It also puts the caret at 0 and clears ReplaceCount and ReplaceEnd, so a selection
    // made before calling this helper does not survive it.
    fixture::action(form.get(), "btnNahradit")->trigger();
    QVERIFY(form->ReplaceDialog1->isVisible());
    findBox(form->ReplaceDialog1)->setText(find);
    child<QLineEdit>(form->ReplaceDialog1, "editReplaceText")->setText(replace);
    child<QCheckBox>(form->ReplaceDialog1, "chkWholeWord")->setChecked(wholeWord);
    child<QCheckBox>(form->ReplaceDialog1, "chkMatchCase")->setChecked(matchCase);
}

// ---------------------------------------------------------------------------------------
// The dialogs themselves

void TstFind::dialogsLookAndLimits_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("find") << false;
    QTest::newRow("replace") << true;
}

void TstFind::dialogsLookAndLimits() {
    QFETCH(bool, replace);
    // The two dialogs have different pointer types, so one branch is cast to QDialog* to give the
    // conditional expression a common type.
    QDialog* d = replace ? static_cast<QDialog*>(form->ReplaceDialog1) : form->FindDialog1;
    // Opens through the mnu actions, while buttonsFollowSearchBox uses the btn ones, so both ways
    // into each dialog are exercised.
    fixture::action(form.get(), replace ? "mnuNahradit" : "mnuHladat")->trigger();
    QVERIFY(d->isVisible());
    QVERIFY(!d->isModal());
    QCOMPARE(child<QLabel>(d, "lblFindText")->text(), QStringLiteral("&Hľadať:"));
    QCOMPARE(child<QCheckBox>(d, "chkWholeWord")->text(), QStringLiteral("Iba &celé slová"));
    QCOMPARE(child<QCheckBox>(d, "chkMatchCase")->text(), QStringLiteral("&Rozlišovať veľké a malé písmená"));
    QCOMPARE(child<QPushButton>(d, "btnFindNext")->text(), QStringLiteral("Hľadať ď&alej"));
    QCOMPARE(child<QPushButton>(d, "btnClose")->text(), QStringLiteral("Zavrieť"));
    QCOMPARE(findBox(d)->maxLength(), 255);
    // QLineEdit cuts text set by the program to maxLength as well, so 300 letters become 255.
    findBox(d)->setText(QString(300, QLatin1Char('a')));
    QCOMPARE(findBox(d)->text().size(), 255);
    if (replace) {
        QCOMPARE(child<QLabel>(d, "lblReplaceText")->text(), QStringLiteral("Nahradiť či&m:"));
        QCOMPARE(child<QPushButton>(d, "btnReplace")->text(), QStringLiteral("&Nahradiť"));
        QCOMPARE(child<QPushButton>(d, "btnReplaceAll")->text(), QStringLiteral("Nahradiť &všetko"));
        QCOMPARE(child<QLineEdit>(d, "editReplaceText")->maxLength(), 255);
    } else {
        // Uses findChild directly, since null is the expected answer here and child() would print
        // a warning.
        QVERIFY(!d->findChild<QPushButton*>(QStringLiteral("btnReplace")));
    }
    // Every box and button but Close (Esc) has an Alt+letter of its own, and the labels lead
    // to their text boxes.
    QSet<QKeySequence> mnemonics;
    // QAbstractButton covers check boxes and push buttons in one pass. The set is shared with the
    // label loop below, so a label that takes a button's letter is caught too.
    const auto controls = d->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : controls) {
        if (b->objectName() == QLatin1String("btnClose"))
            continue;
        // The letter after & gives the key: "Hľadať ď&alej" yields Alt+A. A text without & yields
        // an empty sequence and fails the next check.
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        QVERIFY2(!key.isEmpty(), qPrintable(b->text()));
        QVERIFY2(!mnemonics.contains(key), qPrintable(b->text()));
        mnemonics.insert(key);
    }
    for (QLabel* label : d->findChildren<QLabel*>()) {
        const QKeySequence key = QKeySequence::mnemonic(label->text());
        // Applies to each label found in the dialog, so adding a purely explanatory label with no
        // & or no buddy would fail here. The buddy is the widget that receives the focus when the
        // label's key is pressed.
        QVERIFY2(!key.isEmpty() && label->buddy(), qPrintable(label->text()));
        QVERIFY2(!mnemonics.contains(key), qPrintable(label->text()));
        mnemonics.insert(key);
    }
    child<QPushButton>(d, "btnClose")->click();
    QVERIFY(!d->isVisible());
}

void TstFind::buttonsFollowSearchBox_data() {
    // Shares the two rows, so a column renamed there must be renamed in both tests' QFETCH.
    dialogsLookAndLimits_data();
}

void TstFind::buttonsFollowSearchBox() {
    QFETCH(bool, replace);
    QDialog* d = replace ? static_cast<QDialog*>(form->ReplaceDialog1) : form->FindDialog1;
    fixture::action(form.get(), replace ? "btnNahradit" : "btnHladat")->trigger();
    QList<QPushButton*> buttons = {child<QPushButton>(d, "btnFindNext")};
    if (replace)
        buttons << child<QPushButton>(d, "btnReplace") << child<QPushButton>(d, "btnReplaceAll");
    // The state is checked with the box empty after opening, then with text, then cleared again.
    // The last round shows that the buttons follow the text in both directions and are not just
    // switched on once.
    for (QPushButton* b : buttons)
        QVERIFY(!b->isEnabled());
    findBox(d)->setText(QStringLiteral("x"));
    for (QPushButton* b : buttons)
        QVERIFY(b->isEnabled());
    findBox(d)->clear();
    for (QPushButton* b : buttons)
        QVERIFY(!b->isEnabled());
    QVERIFY(child<QPushButton>(d, "btnClose")->isEnabled());
}

// ---------------------------------------------------------------------------------------
// Find

void TstFind::findStart_data() {
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("found"); // -1: the end message
    // "abc abc abc": matches at 0, 4, 8.
    QTest::newRow("caret in the middle searches from the top") << 6 << 0 << 0;
    // The text is 11 characters long, so a search from the caret would find nothing. A hit at 0
    // shows that without a selection the Find dialog ignores the caret.
    QTest::newRow("caret at the end searches from the top") << 11 << 0 << 0;
    // The selection covers 1 to 3, so the search starts at 3 and the next match is at 4.
    QTest::newRow("from the end of a selection") << 1 << 2 << 4;
    // The selection ends at 5, just after the start of the match at 4. Searching from 5 misses it
    // and finds 8.
    QTest::newRow("a match starting inside the selection is passed over") << 3 << 2 << 8;
    // The selection ends at 9, inside the match at 8, so nothing is left. The search does not wrap
    // round to the match at 0.
    QTest::newRow("selection reaching into the last match") << 7 << 2 << -1;
}

void TstFind::findStart() {
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, found);
    form->RichEdit1->setPlainText(QStringLiteral("abc abc abc"));
    form->RichEdit1->selectRange(selStart, selLength);
    fixture::action(form.get(), "btnHladat")->trigger();
    findBox(form->FindDialog1)->setText(QStringLiteral("abc"));
    click(form->FindDialog1, "btnFindNext");
    if (found < 0) {
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(form->RichEdit1->selStart(), selStart); // selection unchanged
        QCOMPARE(form->RichEdit1->selLength(), selLength);
    } else {
        QCOMPARE(dialogs.messages.size(), 0);
        QCOMPARE(form->RichEdit1->selStart(), found);
        QCOMPARE(form->RichEdit1->selLength(), 3);
    }
}

void TstFind::findWalksToTheEnd() {
    form->RichEdit1->setPlainText(QStringLiteral("Pes a pes a PES."));
    // Baseline for the last check of this test: searching must not mark the document as modified.
    form->Modified = false;
    fixture::action(form.get(), "mnuHladat")->trigger();
    findBox(form->FindDialog1)->setText(QStringLiteral("pes"));
    // Each found match is selected, and the next search starts at its end: from 3 it reaches 6,
    // from 9 it reaches 12. The three spellings all match because case is ignored by default.
    for (int expected : {0, 6, 12}) {
        click(form->FindDialog1, "btnFindNext");
        QCOMPARE(form->RichEdit1->selStart(), expected);
        QCOMPARE(form->RichEdit1->selLength(), 3);
        QCOMPARE(findBox(form->FindDialog1)->text(), QStringLiteral("pes")); // the open box keeps its text
    }
    // The failed search leaves the last match selected, so a second press starts from the same
    // place, fails again and adds another message. That is why the message count equals the press
    // number.
    for (int press = 1; press <= 2; ++press) {
        click(form->FindDialog1, "btnFindNext");
        QCOMPARE(dialogs.messages.size(), press);
        QCOMPARE(dialogs.messages.last().text, kFindEnded);
        QCOMPARE(dialogs.messages.last().caption, QStringLiteral(" Brimlox"));
        QCOMPARE(dialogs.messages.last().icon, brimlox::Dialogs::Icon::Information);
        QCOMPARE(dialogs.messages.last().buttons,
                 QList<brimlox::Dialogs::Button>{brimlox::Dialogs::Button::Ok});
        QCOMPARE(form->RichEdit1->selStart(), 12); // the last match stays selected
        QCOMPARE(form->RichEdit1->selLength(), 3);
    }
    // Removing the selection starts again at the top.
    form->RichEdit1->setCaret(8);
    // From the caret at 8 the next match would be 12; finding 0 shows the restart at the top.
    click(form->FindDialog1, "btnFindNext");
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QVERIFY(!form->Modified);
}

void TstFind::findOptions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("found");
    QTest::newRow("case ignored") << "Kôň a KÔŇ"
                                  << "kôň" << false << false << 0;
    QTest::newRow("match case") << "Kôň a KÔŇ"
                                << "KÔŇ" << false << true << 6;
    QTest::newRow("match case, only other case") << "Kôň a KÔŇ"
                                                 << "kôň" << false << true << -1;
    // "kov" lies inside "podkova" at 3. The whole word row below skips it and reaches the separate
    // word at 8.
    QTest::newRow("part of a word") << "podkova kov"
                                    << "kov" << false << false << 3;
    QTest::newRow("whole word skips part of a word") << "podkova kov"
                                                     << "kov" << true << false << 8;
    QTest::newRow("whole word, only inside words") << "podkova okovy"
                                                   << "kov" << true << false << -1;
    // Each option rules out one candidate: match case drops "Kov" at 0, whole word drops "kovy" at
    // 4, which leaves 9.
    QTest::newRow("whole word and match case") << "Kov kovy kov"
                                               << "kov" << true << true << 9;
    // The line break counts as a word boundary, so the "ab" before it is a whole word.
    QTest::newRow("across the line end") << "ab\nab"
                                         << "ab" << true << false << 0;
}

void TstFind::findOptions() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    QFETCH(int, found);
    form->RichEdit1->setPlainText(text);
    fixture::action(form.get(), "btnHladat")->trigger();
    findBox(form->FindDialog1)->setText(search);
    child<QCheckBox>(form->FindDialog1, "chkWholeWord")->setChecked(wholeWord);
    child<QCheckBox>(form->FindDialog1, "chkMatchCase")->setChecked(matchCase);
    click(form->FindDialog1, "btnFindNext");
    if (found < 0) {
        QCOMPARE(dialogs.messages.size(), 1);
    } else {
        QCOMPARE(dialogs.messages.size(), 0);
        QCOMPARE(form->RichEdit1->selStart(), found);
        // Compares the length alone, because with case ignored the selected text may differ from
        // the search text, as "Kôň" does from "kôň".
        QCOMPARE(form->RichEdit1->selectedPlainText().size(), search.size());
    }
}

void TstFind::findGivesEditorFocus() {
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->RichEdit1->setPlainText(QStringLiteral("one two"));
    fixture::action(form.get(), "btnHladat")->trigger();
    findBox(form->FindDialog1)->setText(QStringLiteral("two"));
    click(form->FindDialog1, "btnFindNext");
    // focusWidget() gives the child that holds the focus within the form's own window, even when
    // another window is active. The check therefore does not depend on which window the desktop
    // has activated.
    QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->RichEdit1));
    QVERIFY(form->FindDialog1->isVisible()); // the dialog stays open
}

void TstFind::findDialogReopensEmpty() {
    form->RichEdit1->setPlainText(QStringLiteral("one two"));
    fixture::action(form.get(), "btnHladat")->trigger();
    findBox(form->FindDialog1)->setText(QStringLiteral("two"));
    click(form->FindDialog1, "btnFindNext");
    fixture::action(form.get(), "btnHladat")->trigger(); // already open: only brought to the front
    QCOMPARE(findBox(form->FindDialog1)->text(), QStringLiteral("two"));
    // The same command now gives an empty box. What decides is whether the dialog was closed in
    // between, not the command itself.
    child<QPushButton>(form->FindDialog1, "btnClose")->click();
    fixture::action(form.get(), "btnHladat")->trigger();
    QCOMPARE(findBox(form->FindDialog1)->text(), QString());
}

// ---------------------------------------------------------------------------------------
// Replace

void TstFind::replaceCommandResets() {
    form->RichEdit1->setPlainText(QStringLiteral("one two one"));
    // Selection, ReplaceEnd and ReplaceCount are all set to values other than their reset ones, so
    // that each reset can be seen.
    form->RichEdit1->selectRange(4, 3);
    ReplaceEnd = true;
    ReplaceCount = 1;
    fixture::action(form.get(), "mnuNahradit")->trigger();
    QVERIFY(form->ReplaceDialog1->isVisible());
    QCOMPARE(findBox(form->ReplaceDialog1)->text(), QString());
    QCOMPARE(child<QLineEdit>(form->ReplaceDialog1, "editReplaceText")->text(), QString());
    QVERIFY(!child<QCheckBox>(form->ReplaceDialog1, "chkWholeWord")->isChecked());
    QVERIFY(!child<QCheckBox>(form->ReplaceDialog1, "chkMatchCase")->isChecked());
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QCOMPARE(form->RichEdit1->selLength(), 0);
    QVERIFY(!ReplaceEnd);
    QCOMPARE(ReplaceCount, 0);
}

void TstFind::replaceCommandWhileOpenKeepsBoxes() {
    form->RichEdit1->setPlainText(QStringLiteral("one two one"));
    openReplace(QStringLiteral("one"), QStringLiteral("1"), true, true);
    // Gives the next command something to reset: the text becomes "1 two one", the match at 6 is
    // selected and ReplaceCount is 1. Issued while the dialog is open, the command resets position
    // and count but leaves boxes and options alone.
    click(form->ReplaceDialog1, "btnReplace");
    QCOMPARE(ReplaceCount, 1);
    fixture::action(form.get(), "btnNahradit")->trigger();
    QCOMPARE(findBox(form->ReplaceDialog1)->text(), QStringLiteral("one"));
    QCOMPARE(child<QLineEdit>(form->ReplaceDialog1, "editReplaceText")->text(), QStringLiteral("1"));
    QVERIFY(child<QCheckBox>(form->ReplaceDialog1, "chkWholeWord")->isChecked());
    QVERIFY(child<QCheckBox>(form->ReplaceDialog1, "chkMatchCase")->isChecked());
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QCOMPARE(ReplaceCount, 0);
    // Closed and opened by the command, the dialog starts empty.
    child<QPushButton>(form->ReplaceDialog1, "btnClose")->click();
    fixture::action(form.get(), "btnNahradit")->trigger();
    QCOMPARE(findBox(form->ReplaceDialog1)->text(), QString());
}

void TstFind::replaceFirstPressSearchesFirst() {
    form->RichEdit1->setPlainText(QStringLiteral("cat dog cat dog cat"));
    // Has no influence on the result, because the command moves the caret to 0 before the search.
    form->RichEdit1->setCaret(10);
    openReplace(QStringLiteral("cat"), QStringLiteral("cow"));
    // With ReplaceCount at 0, one press finds the match at 0, replaces it and selects the next one
    // at 8.
    click(form->ReplaceDialog1, "btnReplace");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("cow dog cat dog cat"));
    QCOMPARE(form->RichEdit1->selStart(), 8); // the next match is selected
    QCOMPARE(form->RichEdit1->selLength(), 3);
    QCOMPARE(ReplaceCount, 1);
    QVERIFY(!ReplaceEnd);
    click(form->ReplaceDialog1, "btnReplace");
    // This third press replaces the match at 16 and finds no other, so the end message, ReplaceEnd
    // and the return to the top come with the last replacement, without a further press.
    click(form->ReplaceDialog1, "btnReplace");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("cow dog cow dog cow"));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().text, kReplaceEnded);
    QCOMPARE(dialogs.messages.first().caption, QStringLiteral(" Brimlox"));
    QVERIFY(ReplaceEnd);
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QCOMPARE(form->RichEdit1->selLength(), 0);
    QVERIFY(form->Modified);
    QCOMPARE(form->panelText(0), QStringLiteral(" Zmenený"));
}

// Find Next already selected the first match; the first Replace press still searches once
// more from the end of the selection, so the second match is the first one replaced.
void TstFind::replaceFirstPressPassesOverFoundMatch() {
    form->RichEdit1->setPlainText(QStringLiteral("a1 a2 a3"));
    openReplace(QStringLiteral("a"), QStringLiteral("b"));
    click(form->ReplaceDialog1, "btnFindNext");
    QCOMPARE(form->RichEdit1->selStart(), 0);
    // Find Next does not count as a replacement. The count still being 0 is what makes the
    // following Replace search first: from 1 it finds and replaces the match at 3, then selects
    // the one at 6.
    QCOMPARE(ReplaceCount, 0);
    click(form->ReplaceDialog1, "btnReplace");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("a1 b2 a3"));
    QCOMPARE(form->RichEdit1->selStart(), 6);
}

void TstFind::replaceAllContainingSearchText() {
    form->RichEdit1->setPlainText(QStringLiteral("x y x\nxx"));
    openReplace(QStringLiteral("x"), QStringLiteral("xx"));
    click(form->ReplaceDialog1, "btnReplaceAll");
    // Inserted text is not searched again. The four x become eight; if the search resumed inside a
    // replacement, it would keep finding the x it had just written.
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("xx y xx\nxxxx"));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().text, kReplaceEnded);
    QVERIFY(ReplaceEnd);
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QCOMPARE(form->RichEdit1->selLength(), 0);
    // Both panels must agree with the caret being back at position 0.
    QCOMPARE(form->panelText(3), QStringLiteral("R:   1"));
    QCOMPARE(form->panelText(4), QStringLiteral("S:   1"));
}

void TstFind::replaceAllIsOneEditAndOneUndoStep() {
    const QString text = QStringLiteral("ab ab ab ab ab ab ab ab ab ab");
    form->RichEdit1->setPlainText(text);
    form->Modified = false;
    openReplace(QStringLiteral("ab"), QStringLiteral("c"));
    // Created after openReplace(), so it counts just the signals that Replace All causes.
    QSignalSpy changes(form->RichEdit1, &brimlox::RichEdit::changed);
    click(form->ReplaceDialog1, "btnReplaceAll");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("c c c c c c c c c c"));
    // Ten replacements must arrive as one change signal, and a single undo below must bring all
    // ten back. Replacing them as separate edits would break both checks.
    QCOMPARE(changes.size(), 1);
    QVERIFY(form->Modified);
    fixture::action(form.get(), "btnKrokSpat")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), text);
}

void TstFind::replaceAllHonoursOptions_data() {
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("expected");
    // "Kov kovy kov KOV" with "kov" -> "X"
    QTest::newRow("none") << false << false << "X Xy X X";
    // Whole word leaves "kovy" alone. Match case in the next row does the opposite: "kovy" becomes
    // "Xy", while "Kov" and "KOV" stay.
    QTest::newRow("whole word") << true << false << "X kovy X X";
    QTest::newRow("match case") << false << true << "Kov Xy X KOV";
    QTest::newRow("both") << true << true << "Kov kovy X KOV";
}

void TstFind::replaceAllHonoursOptions() {
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    form->RichEdit1->setPlainText(QStringLiteral("Kov kovy kov KOV"));
    openReplace(QStringLiteral("kov"), QStringLiteral("X"), wholeWord, matchCase);
    click(form->ReplaceDialog1, "btnReplaceAll");
    // QTEST reads the "expected" column itself, so that column needs no QFETCH.
    QTEST(form->RichEdit1->toPlainText(), "expected");
    QCOMPARE(dialogs.messages.size(), 1);
}

void TstFind::notFound_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("Replace") << "btnReplace";
    QTest::newRow("Replace All") << "btnReplaceAll";
    QTest::newRow("Find Next") << "btnFindNext";
}

void TstFind::notFound() {
    QFETCH(QString, button);
    form->RichEdit1->setPlainText(QStringLiteral("nothing here"));
    // Would leave the search starting at 7, but openReplace() drops the selection, so the whole
    // text is searched.
    form->RichEdit1->selectRange(0, 7);
    form->Modified = false;
    openReplace(QStringLiteral("zzz"), QStringLiteral("y"));
    click(form->ReplaceDialog1, qPrintable(button));
    QCOMPARE(dialogs.messages.size(), 1);
    // The three buttons share one outcome: the Replace dialog's own end message, an untouched
    // document and ReplaceEnd set.
    QCOMPARE(dialogs.messages.first().text, kReplaceEnded);
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("nothing here"));
    QVERIFY(!form->Modified);
    QVERIFY(ReplaceEnd);
}

void TstFind::endedDoesNothingUntilFindNext() {
    form->RichEdit1->setPlainText(QStringLiteral("a b a"));
    openReplace(QStringLiteral("a"), QStringLiteral("c"));
    click(form->ReplaceDialog1, "btnReplaceAll");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("c b c"));
    QVERIFY(ReplaceEnd);
    // New matches appear, but Ended ignores Replace and Replace All.
    form->RichEdit1->setPlainText(QStringLiteral("a a"));
    // Selects a real match, so Replace has something to work on and still must not touch it.
    form->RichEdit1->selectRange(0, 1);
    click(form->ReplaceDialog1, "btnReplace");
    click(form->ReplaceDialog1, "btnReplaceAll");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("a a"));
    // The ignored presses are silent too: the one message is from the first Replace All.
    QCOMPARE(dialogs.messages.size(), 1);
    // Find Next finds again and makes Replace work.
    form->RichEdit1->setCaret(0);
    click(form->ReplaceDialog1, "btnFindNext");
    QVERIFY(!ReplaceEnd);
    QCOMPARE(form->RichEdit1->selStart(), 0);
    // Here the selected match itself is replaced, unlike in replaceFirstPressPassesOverFoundMatch.
    // Searching first would have started at 1 and produced "a c".
    click(form->ReplaceDialog1, "btnReplace");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("c a"));
    QCOMPARE(form->RichEdit1->selStart(), 2);
}

// Replace after the user clicked into the text: nothing is selected, so nothing is
// inserted; the search moves on to the next match.
void TstFind::replaceWithEmptySelectionInsertsNothing() {
    form->RichEdit1->setPlainText(QStringLiteral("one two one two"));
    openReplace(QStringLiteral("two"), QStringLiteral("2"));
    click(form->ReplaceDialog1, "btnFindNext");
    QCOMPARE(form->RichEdit1->selStart(), 4);
    form->RichEdit1->setCaret(1);
    // Keeps this press from counting as the first one, which would search before replacing. The
    // press goes straight to the replacing step and meets the empty selection there.
    ReplaceCount = 1;
    click(form->ReplaceDialog1, "btnReplace");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("one two one two"));
    QCOMPARE(form->RichEdit1->selStart(), 4);
    // In the Replace dialog the caret position counts: from 8, Replace All changes the match at 12
    // and leaves the one at 4. The Find dialog would start at the top instead.
    form->RichEdit1->setCaret(8);
    click(form->ReplaceDialog1, "btnReplaceAll");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("one two one 2"));
}

void TstFind::replaceFindNextRestartsAtTop() {
    form->RichEdit1->setPlainText(QStringLiteral("ab ab"));
    openReplace(QStringLiteral("ab"), QStringLiteral("x"));
    click(form->ReplaceDialog1, "btnFindNext");
    click(form->ReplaceDialog1, "btnFindNext");
    QCOMPARE(form->RichEdit1->selStart(), 3);
    // The search from 5 fails, and the caret goes back to 0 with nothing selected. The Find dialog
    // keeps its last match selected in the same situation. Thanks to the move, the next press
    // finds the match at 0 and clears ReplaceEnd.
    click(form->ReplaceDialog1, "btnFindNext");
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().text, kReplaceEnded);
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QCOMPARE(form->RichEdit1->selLength(), 0);
    QVERIFY(ReplaceEnd);
    click(form->ReplaceDialog1, "btnFindNext");
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QCOMPARE(form->RichEdit1->selLength(), 2);
    QVERIFY(!ReplaceEnd);
    QCOMPARE(findBox(form->ReplaceDialog1)->text(), QStringLiteral("ab")); // not cleared
    QCOMPARE(form->ReplaceDialog1->findText(), QStringLiteral("ab"));
}

void TstFind::replaceWaitsWhilePreviewShows() {
    form->RichEdit1->setPlainText(QStringLiteral("a b a"));
    openReplace(QStringLiteral("a"), QStringLiteral("c"));
    fixture::action(form.get(), "mnuUkazka")->trigger();
    QVERIFY(form->isPreviewShown());
    // The buttons stay enabled during the preview, as click() checks, so it is the handlers that
    // must hold back.
    click(form->ReplaceDialog1, "btnReplaceAll");
    click(form->ReplaceDialog1, "btnReplace");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("a b a"));
    fixture::action(form.get(), "mnuZavrietUkazku")->trigger();
    QVERIFY(!form->isPreviewShown());
    // Works at once after the preview closes, which shows that the ignored presses did not set
    // ReplaceEnd; otherwise this one would be ignored as well.
    click(form->ReplaceDialog1, "btnReplaceAll");
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("c b c"));
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstFind)
#include "tst_find.moc"
