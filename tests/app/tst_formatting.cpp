// Character and paragraph formatting commands of the main window and the toolbar's sync
// with the selection, driven through the window's actions with scripted dialogs.
#include "formfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using brimlox::ParaAlignment;
using brimlox::TextStyle;
using brimlox::TextStyles;

namespace {

// Remembers what the editor showed while the font dialog was open.
class RecordingDialogs : public ScriptedDialogs {
public:
    // Not owned. It is null until init() has built the window, so a font dialog opened earlier
    // records no selection; a test that replaces the window has to set it again.
    TForm1* form = nullptr;
    // One entry per font dialog, taken at the moment it opens. This catches a selection that
    // exists only while the dialog is up and is gone again when the command returns.
    QList<std::pair<int, int>> selectionAtFont; // start, length
    // OK on the dialog as it opened, touching nothing.
    bool okUntouched = false;

    // Notes the selection first, then either answers on its own or hands over to the scripted base
    // class. In the untouched case the request lists are filled here because the base class is not
    // called, so tests can read fontRequests and fontEffects either way.
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, bool effects,
                                    QColor* color = nullptr) override {
        if (form)
            selectionAtFont.append({form->RichEdit1->selStart(), form->RichEdit1->selLength()});
        if (okUntouched) {
            fontRequests.append(initial);
            fontEffects.append(effects);
            // Returns the very font the dialog was opened with and leaves *color unwritten, so the
            // caller sees an accepted dialog in which neither font nor colour differs.
            return initial;
        }
        return ScriptedDialogs::chooseFont(parent, initial, effects, color);
    }
};

// Reduces the character format at pos to the four style flags, so that a test can compare whole
// sets. The const_cast is there because QTextCursor takes a non-const document; the cursor only
// reads.
TextStyles styleAt(const QTextDocument* doc, int pos) {
    QTextCursor c(const_cast<QTextDocument*>(doc));
    // QTextCursor::charFormat() describes the character before the cursor, hence the + 1: for pos
    // 0 the cursor stands at 1. If pos were a paragraph break, the cursor would land at the start
    // of the next paragraph and report that one's first character, so pass positions of real
    // characters.
    c.setPosition(pos + 1); // the format of the character at pos
    const QTextCharFormat f = c.charFormat();
    TextStyles s;
    // Weights from Bold upwards count as bold; a demi-bold character is reported as not bold.
    if (f.fontWeight() >= QFont::Bold)
        s |= TextStyle::Bold;
    if (f.fontItalic())
        s |= TextStyle::Italic;
    if (f.fontUnderline())
        s |= TextStyle::Underline;
    if (f.fontStrikeOut())
        s |= TextStyle::StrikeOut;
    return s;
}

// Same lookup as styleAt(), but returns the raw format. Tests need it to tell a property that was
// never set (hasProperty() is false) from one set to its default value, and to read size, face and
// colour.
QTextCharFormat formatAt(const QTextDocument* doc, int pos) {
    QTextCursor c(const_cast<QTextDocument*>(doc));
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Fills the editor with runs of text, each with its own style set.
void setRuns(TForm1* form, const QList<std::pair<QString, TextStyles>>& runs) {
    form->RichEdit1->clear();
    // One cursor does all the inserting. It moves along with each insertion, so the runs follow
    // each other without a gap and the first character of a run is at the summed length of those
    // before it.
    QTextCursor c(form->RichEdit1->document());
    for (const auto& [text, styles] : runs) {
        QTextCharFormat f;
        // The four style properties are written even when they are off, so a run does not take
        // over the style of the one before it. Face, size and colour are left unset, and
        // fontOkAppliesOnlyWhatChanged() relies on that when it checks for missing properties.
        f.setFontWeight(styles.testFlag(TextStyle::Bold) ? QFont::Bold : QFont::Normal);
        f.setFontItalic(styles.testFlag(TextStyle::Italic));
        f.setFontUnderline(styles.testFlag(TextStyle::Underline));
        f.setFontStrikeOut(styles.testFlag(TextStyle::StrikeOut));
        c.insertText(text, f);
    }
}

// Three paragraphs "one", "two", "three" with the given alignments.
void setThreeParagraphs(TForm1* form, Qt::Alignment a1, Qt::Alignment a2, Qt::Alignment a3) {
    form->RichEdit1->clear();
    QTextCursor c(form->RichEdit1->document());
    const Qt::Alignment aligns[] = {a1, a2, a3};
    const char* texts[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        // After clear() the document still has one empty paragraph, which takes the first text;
        // only the second and third need a new block. The texts then start at positions 0, 4 and
        // 8, with the breaks at 3 and 7.
        if (i > 0)
            c.insertBlock();
        QTextBlockFormat bf;
        bf.setAlignment(aligns[i]);
        // insertBlock() carries the previous paragraph's format over, so the block format is
        // replaced for each paragraph.
        c.setBlockFormat(bf);
        c.insertText(QString::fromLatin1(texts[i]));
    }
}

QAction* act(TForm1* form, const char* name) {
    return fixture::action(form, name);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls init() and cleanup()
// around every data row, so each row starts with a new window and empty dialog scripts. A slot
// ending in _data supplies the rows for the slot of the same name without the suffix.
class TstFormatting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void toggles_data();
    void toggles();
    void toggleWithoutSelectionSetsTypingStyle_data();
    void toggleWithoutSelectionSetsTypingStyle();
    void toggleShortcuts_data();
    void toggleShortcuts();

    void fontRtfCancelKeepsText();
    void fontRtfOkAppliesChoice();
    void fontColourChoice_data();
    void fontColourChoice();
    void fontTxtWholeTextBlackCaretAtStart_data();
    void fontTxtWholeTextBlackCaretAtStart();
    void colorAutomaticOpensOnWindowText();
    void colorWindowTextChosenIsAutomatic();
    void fontOkUntouchedChangesNothing_data();
    void fontOkUntouchedChangesNothing();
    void fontOkAppliesOnlyWhatChanged();
    void colorOkAndCancel_data();
    void colorOkAndCancel();

    void syncFollowsSelection_data();
    void syncFollowsSelection();
    void syncFlagSetOnlyWhileSyncing();

    void alignment_data();
    void alignment();
    void alignmentAcrossThreeParagraphs();
    void guardBlocksAlignmentAndBullets_data();
    void guardBlocksAlignmentAndBullets();

    void bulletsToggleAndOffset_data();
    void bulletsToggleAndOffset();

    void firstLineIndent_data();
    void firstLineIndent();

    // Last: an exception thrown through Qt's signal delivery.
    void syncFlagClearedAfterException();

private:
    // Declared before the window because the window keeps using this object after makeForm()
    // returns: answers queued later still reach it. Members are destroyed in reverse order, so the
    // window goes first.
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

void TstFormatting::init() {
    // Drops the answers, recorded requests and okUntouched left by the previous row, and also sets
    // the form pointer back to null while the new window is being built.
    dialogs = RecordingDialogs();
    form = fixture::makeForm(dialogs);
    dialogs.form = form.get();
}

void TstFormatting::cleanup() {
    form->Modified = false; // no save question on close
    form.reset();
}

// ---------------------------------------------------------------------------------------
// Style toggles

void TstFormatting::toggles_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("firstStyle");  // style of "aaaa"
    QTest::addColumn<int>("secondStyle"); // style of "bbbb"
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");

    const int B = int(TextStyle::Bold), I = int(TextStyle::Italic), U = int(TextStyle::Underline),
              S = int(TextStyle::StrikeOut);
    QTest::newRow("bold on plain") << "mnuTucne"
                                   << "btnTucne" << B << 0 << 0 << 0 << 8;
    QTest::newRow("bold off bold") << "mnuTucne"
                                   << "btnTucne" << B << B << B << 0 << 8;
    QTest::newRow("bold on partly italic") << "mnuTucne"
                                           << "btnTucne" << B << I << 0 << 0 << 8;
    QTest::newRow("bold on partly italic, reversed") << "mnuTucne"
                                                     << "btnTucne" << B << 0 << I << 0 << 8;
    // The selection takes in the last two bold and the first two plain letters. Whether bold goes
    // on or off here depends on what the editor reports for such a mix, so the row fixes no result
    // and the test works it out.
    QTest::newRow("bold on mixed bold") << "btnTucne"
                                        << "btnTucne" << B << B << 0 << 2 << 6;
    QTest::newRow("italic with underline and strike-out") << "mnuKurziva"
                                                          << "btnKurziva" << I << (U | S) << 0 << 0 << 8;
    QTest::newRow("italic off") << "pmnuKurziva"
                                << "btnKurziva" << I << I << I << 1 << 7;
    QTest::newRow("underline on partly bold") << "btnPodciarknute"
                                              << "btnPodciarknute" << U << 0 << B << 0 << 8;
    QTest::newRow("underline off") << "mnuPodciarknute"
                                   << "btnPodciarknute" << U << (U | B) << U << 0 << 8;
}

// The toggle reads the selection's style set as the editor reports it and writes the whole
// set back with the flag flipped: every character of the selection ends with that set.
void TstFormatting::toggles() {
    QFETCH(QString, command);
    QFETCH(QString, button);
    QFETCH(int, flag);
    QFETCH(int, firstStyle);
    QFETCH(int, secondStyle);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);

    setRuns(form.get(), {{QStringLiteral("aaaa"), TextStyles::fromInt(firstStyle)},
                         {QStringLiteral("bbbb"), TextStyles::fromInt(secondStyle)}});
    // The rows give an exclusive end while selectRange() takes a length: 2 and 6 become start 2,
    // length 4, which covers positions 2 to 5.
    form->RichEdit1->selectRange(selStart, selEnd - selStart);
    // Has to be read before the command runs, since the expected set is built from what the editor
    // reported at that moment.
    const TextStyles reported = form->RichEdit1->selStyle();
    const bool wasOn = reported.testFlag(TextStyle(flag));
    // Only the one flag flips and the rest of the reported set stays. If italic is reported and
    // the flag is bold, all eight letters are expected to be bold and italic, even the four that
    // were plain before.
    const TextStyles expected = wasOn ? reported & ~TextStyles::fromInt(flag) : reported | TextStyle(flag);

    act(form.get(), qPrintable(command))->trigger();

    for (int i = selStart; i < selEnd; ++i)
        QCOMPARE(styleAt(form->RichEdit1->document(), i), expected);
    // Characters outside the selection keep their own style.
    for (int i = 0; i < selStart; ++i)
        QCOMPARE(styleAt(form->RichEdit1->document(), i).toInt(), i < 4 ? firstStyle : secondStyle);
    for (int i = selEnd; i < 8; ++i)
        QCOMPARE(styleAt(form->RichEdit1->document(), i).toInt(), i < 4 ? firstStyle : secondStyle);
    // The command may be a menu or pop-up action, so the toolbar button is looked up separately:
    // it has to follow whichever action was triggered.
    QCOMPARE(act(form.get(), qPrintable(button))->isChecked(), !wasOn);
    QCOMPARE(form->RichEdit1->selStyle(), expected);
}

void TstFormatting::toggleWithoutSelectionSetsTypingStyle_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("flag");
    QTest::newRow("bold") << "mnuTucne"
                          << "btnTucne" << int(TextStyle::Bold);
    QTest::newRow("italic") << "btnKurziva"
                            << "btnKurziva" << int(TextStyle::Italic);
    QTest::newRow("underline") << "pmnuPodciarknute"
                               << "btnPodciarknute" << int(TextStyle::Underline);
}

// With no selection there is nothing to restyle, so the command has to change the format of the
// next typed character. "ab" is typed first and sits at positions 0 and 1; "c", typed after the
// command, lands at 2 and must carry the flag.
void TstFormatting::toggleWithoutSelectionSetsTypingStyle() {
    QFETCH(QString, command);
    QFETCH(QString, button);
    QFETCH(int, flag);
    fixture::type(form.get(), QStringLiteral("ab"));
    act(form.get(), qPrintable(command))->trigger();
    QVERIFY(act(form.get(), qPrintable(button))->isChecked());
    QCOMPARE(styleAt(form->RichEdit1->document(), 0).toInt(), 0); // typed text untouched
    fixture::type(form.get(), QStringLiteral("c"));
    QVERIFY(styleAt(form->RichEdit1->document(), 2).testFlag(TextStyle(flag)));
    // Typing moves the caret, which may run the toolbar sync again; the button has to stay pressed
    // because the caret now follows a character with the style.
    QVERIFY(act(form.get(), qPrintable(button))->isChecked());
}

void TstFormatting::toggleShortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("flag");
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "btnTucne" << int(TextStyle::Bold);
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "btnKurziva" << int(TextStyle::Italic);
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "btnPodciarknute" << int(TextStyle::Underline);
}

void TstFormatting::toggleShortcuts() {
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(int, flag);
    // Qt delivers action shortcuts only to the active window, so the window is shown and activated
    // and the test waits for that before it sends a key.
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->RichEdit1->setFocus();
    fixture::type(form.get(), QStringLiteral("abc"));
    form->RichEdit1->selectAll();
    QTest::keyClick(form->RichEdit1, Qt::Key(key), Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QVERIFY(styleAt(form->RichEdit1->document(), i).testFlag(TextStyle(flag)));
    QVERIFY(act(form.get(), qPrintable(button))->isChecked());
    // The text is still selected, so the second press acts on the same three characters and has to
    // take the style off again.
    QTest::keyClick(form->RichEdit1, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!styleAt(form->RichEdit1->document(), 1).testFlag(TextStyle(flag)));
    QVERIFY(!act(form.get(), qPrintable(button))->isChecked());
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("abc")); // the key did not reach the text
}

// ---------------------------------------------------------------------------------------
// Font and colour

void TstFormatting::fontRtfCancelKeepsText() {
    setRuns(form.get(), {{QStringLiteral("plain "), {}}, {QStringLiteral("bold"), TextStyle::Bold}});
    // "plain " takes positions 0 to 5, so start 6 and length 4 select exactly the bold word.
    form->RichEdit1->selectRange(6, 4);
    const QString html = form->RichEdit1->document()->toHtml();
    // Nothing was queued in fontAnswers, and the scripted dialog treats that as Cancel.
    act(form.get(), "btnFont")->trigger();
    QCOMPARE(dialogs.fontRequests.size(), 1);
    QVERIFY(dialogs.fontRequests.first().bold()); // opened on the selection's font
    QCOMPARE(dialogs.fontEffects.first(), true);
    // The HTML carries the formatting as well as the text, so comparing it shows a change to a
    // run's style that plain text would hide.
    QCOMPARE(form->RichEdit1->document()->toHtml(), html);
    QCOMPARE(form->RichEdit1->selStart(), 6);
    QCOMPARE(form->RichEdit1->selLength(), 4);
}

void TstFormatting::fontRtfOkAppliesChoice() {
    setRuns(form.get(), {{QStringLiteral("plain "), {}}, {QStringLiteral("text"), {}}});
    form->RichEdit1->selectRange(6, 4);
    form->RichEdit1->setSelColor(QColor(Qt::blue));
    QFont chosen(QStringLiteral("Courier New"));
    chosen.setPointSize(20);
    chosen.setItalic(true);
    dialogs.fontAnswers.enqueue(chosen);
    act(form.get(), "mnuFont")->trigger();
    // Position 7 is the "e" of "text", inside the selection, while position 2, checked below, is
    // in the untouched "plain ".
    const QTextCharFormat f = formatAt(form->RichEdit1->document(), 7);
    QCOMPARE(f.fontPointSize(), 20.0);
    QVERIFY(f.fontItalic());
    QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    QCOMPARE(f.foreground().color(), QColor(Qt::blue)); // the selection's colour went along
    // Outside the selection nothing changed.
    QVERIFY(formatAt(form->RichEdit1->document(), 2).fontPointSize() != 20.0);
    // The accepted font is also kept in the window's own field, not only written to the text.
    QCOMPARE(form->FontDialog1Font.pointSize(), 20);
}

void TstFormatting::fontColourChoice_data() {
    QTest::addColumn<QColor>("before");   // the selection's colour; invalid: automatic
    QTest::addColumn<QColor>("answer");   // what the dialog's colour list gives back
    QTest::addColumn<bool>("answered");   // false: the colour left as it opened
    QTest::addColumn<QColor>("expected"); // the selection's colour afterwards
    QTest::newRow("blue to red") << QColor(Qt::blue) << QColor(Qt::red) << true << QColor(Qt::red);
    QTest::newRow("automatic to green") << QColor() << QColor(0, 128, 0) << true << QColor(0, 128, 0);
    // An invalid colour given as an answer means that automatic was chosen. That differs from the
    // next row, where no answer is queued at all and the answer column goes unused.
    QTest::newRow("blue to automatic") << QColor(Qt::blue) << QColor() << true << QColor();
    QTest::newRow("untouched") << QColor(0x12, 0x34, 0x56) << QColor() << false << QColor(0x12, 0x34, 0x56);
}

// The font dialog of rich text offers the colour too: it opens on the selection's colour, and
// a colour chosen there goes to the selection along with the font.
void TstFormatting::fontColourChoice() {
    QFETCH(QColor, before);
    QFETCH(QColor, answer);
    QFETCH(bool, answered);
    QFETCH(QColor, expected);
    setRuns(form.get(), {{QStringLiteral("plain "), {}}, {QStringLiteral("text"), {}}});
    form->RichEdit1->selectRange(6, 4);
    form->RichEdit1->setSelColor(before);
    QFont bigger = form->RichEdit1->selFont();
    // The size is raised so that the accepted font really differs from the opening one; each row
    // can then show that font and colour are applied together, or that the font goes through while
    // the colour stays.
    bigger.setPointSize(bigger.pointSize() + 4);
    dialogs.fontAnswers.enqueue(bigger);
    if (answered)
        dialogs.fontColorAnswers.enqueue(answer);
    act(form.get(), "mnuFont")->trigger();
    // The dialog must open on the colour as the selection has it. For automatic text that is an
    // invalid colour, not the window's text colour that the separate colour dialog is given.
    QCOMPARE(dialogs.fontColorRequests, QList<QColor>{before});
    // The same range is selected again before reading back, so the checks do not depend on where
    // the command left the selection.
    form->RichEdit1->selectRange(6, 4);
    QCOMPARE(form->RichEdit1->selColor(), expected);
    QCOMPARE(form->RichEdit1->selFont().pointSize(), bigger.pointSize());
    // Outside the selection nothing changed.
    form->RichEdit1->selectRange(0, 5);
    QCOMPARE(form->RichEdit1->selColor(), QColor());
}

void TstFormatting::fontTxtWholeTextBlackCaretAtStart_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// In text mode the font belongs to the whole text. The command selects everything before it opens
// the dialog, and afterwards, on OK and Cancel alike, leaves the caret at the start with nothing
// selected.
void TstFormatting::fontTxtWholeTextBlackCaretAtStart() {
    QFETCH(bool, ok);
    form->RichEdit1->setPlainText(QStringLiteral("first line\nsecond line"));
    form->SetTxtMode();
    // The caret starts away from 0 and without a selection, so both the full selection seen by the
    // dialog and the final position 0 must come from the command.
    form->RichEdit1->setCaret(5);
    QFont chosen(QStringLiteral("Times New Roman"));
    chosen.setPointSize(18);
    chosen.setBold(true);
    if (ok)
        dialogs.fontAnswers.enqueue(chosen);
    act(form.get(), "btnFont")->trigger();

    QCOMPARE(dialogs.fontEffects, QList<bool>{false});
    QVERIFY(dialogs.fontColorRequests.isEmpty()); // plain text has no colour to choose
    const int length = form->RichEdit1->textLength();
    QCOMPARE(dialogs.selectionAtFont, (QList<std::pair<int, int>>{{0, length}}));
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QCOMPARE(form->RichEdit1->selLength(), 0);
    QCOMPARE(form->FontDialog1Color, QColor(Qt::black));
    // Samples both lines: the first character, the space at 5 in "first line" and the last
    // character of "second line". On Cancel the comparisons with ok turn round, so none of them
    // may be 18 points or bold.
    for (int pos : {0, 5, length - 1}) {
        const QTextCharFormat f = formatAt(form->RichEdit1->document(), pos);
        QCOMPARE(f.fontPointSize() == 18.0, ok);
        QCOMPARE(f.fontWeight() >= QFont::Bold, ok);
        if (ok)
            QCOMPARE(f.foreground().color(), QColor(Qt::black));
    }
}

void TstFormatting::colorAutomaticOpensOnWindowText() {
    fixture::type(form.get(), QStringLiteral("abc"));
    form->RichEdit1->selectAll();
    QVERIFY(!form->RichEdit1->selColor().isValid()); // automatic colour
    act(form.get(), "btnFarba")->trigger();
    QCOMPARE(dialogs.colorRequests.size(), 1);
    // An invalid colour cannot be shown as a choice, so the colour dialog opens on the editor
    // palette's text colour instead.
    QCOMPARE(dialogs.colorRequests.first(), form->RichEdit1->palette().color(QPalette::Text));
}

// The reverse of the mapping in colorAutomaticOpensOnWindowText(): choosing exactly the palette's
// text colour removes the explicit colour. The text is made red first, so that the return to
// automatic is a visible change.
void TstFormatting::colorWindowTextChosenIsAutomatic() {
    fixture::type(form.get(), QStringLiteral("abc"));
    form->RichEdit1->selectAll();
    form->RichEdit1->setSelColor(Qt::red);
    dialogs.colorAnswers.enqueue(form->RichEdit1->palette().color(QPalette::Text));
    act(form.get(), "btnFarba")->trigger();
    form->RichEdit1->selectRange(1, 1);
    QVERIFY(!form->RichEdit1->selColor().isValid());
}

void TstFormatting::fontOkUntouchedChangesNothing_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("txtMode");
    QTest::addColumn<QString>("face"); // the face the dialog is opened on
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // Shared start of the RTF rows: faces 0 to 3 are the ones picked by \\f0 to \\f3, and \\cf1 is
    // red. RTF gives sizes in half-points, so \\fs24 is 12 points.
    const QByteArray head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Sans;}{\\f2 Liberation Serif;}"
                            "{\\f3 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}";
    QTest::newRow("bold Arial") << head + "\\f0\\fs24\\b Bold Arial\\par}" << false << "Arial" << true
                                << false;
    QTest::newRow("DejaVu Sans bold italic")
        << head + "\\f1\\fs22\\b\\i Bold italic\\par}" << false << "DejaVu Sans" << true << true;
    QTest::newRow("Liberation Serif bold")
        << head + "\\f2\\fs28\\b Bold serif\\par}" << false << "Liberation Serif" << true << false;
    // \\fs21 is 10.5 points, which a whole-number point size cannot hold; writing the size back
    // from such a value would change the saved file.
    QTest::newRow("half-point size, underline")
        << head + "\\f3\\fs21\\ul Small\\par}" << false << "Times New Roman" << false << false;
    // With everything selected the dialog is expected to open on the first run's font, plain
    // Arial, although the text ends in bold Liberation Serif. Accepting it must not spread that
    // font over the other runs.
    QTest::newRow("mixed faces, sizes and colours")
        << head + "\\f0\\fs24 plain \\cf1 red\\cf0  \\f3\\fs32\\i italic\\par \\f2\\b serif\\par}" << false
        << "Arial" << false << false;
    // The rtf column holds plain text here and the file names no font, so the face expected is the
    // one the window gives plain text.
    QTest::newRow("text mode") << QByteArray("Plain text\nsecond line\n") << true << "Arial" << false
                               << false;
}

void TstFormatting::fontOkUntouchedChangesNothing() {
    QFETCH(QByteArray, rtf);
    QFETCH(bool, txtMode);
    QFETCH(QString, face);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QTemporaryDir dir;
    const QString in = dir.filePath(txtMode ? QStringLiteral("in.txt") : QStringLiteral("in.rtf"));
    QVERIFY(fixture::writeFile(in, rtf));
    // Builds a second window that opens the file just written; it takes the place of the empty one
    // made by init().
    auto loaded = fixture::makeForm(dialogs, {in});
    form = std::move(loaded);
    // The assignment above destroyed the window that init() had recorded. The pointer must be
    // renewed before a font dialog opens, because chooseFont() reads the selection through it.
    dialogs.form = form.get();
    QCOMPARE(form->isRtfMode(), !txtMode);
    // The baseline is what the editor writes after loading, not the input file. The writer need
    // not reproduce the input byte for byte, and this way the comparison shows only what the
    // command changed.
    const QString before = dir.filePath(QStringLiteral("before"));
    QCOMPARE(form->RichEdit1->saveToFile(before), QString());
    form->RichEdit1->selectAll();
    // Cleared right before the command, so that the flag checked further down can only have been
    // set by it.
    form->Modified = false;
    dialogs.okUntouched = true;
    act(form.get(), "mnuFont")->trigger();
    QCOMPARE(dialogs.fontRequests.size(), 1);
    // Opened on the text's own font, the face under the name the document gives it.
    const QFont asked = dialogs.fontRequests.first();
    QCOMPARE(asked.family(), face);
    QCOMPARE(asked.weight() >= QFont::DemiBold, bold);
    QCOMPARE(asked.italic(), italic);
    QCOMPARE(dialogs.fontEffects.first(), !txtMode);
    QVERIFY(!form->Modified);
    const QString after = dir.filePath(QStringLiteral("after"));
    QCOMPARE(form->RichEdit1->saveToFile(after), QString());
    QCOMPARE(fixture::readFile(after), fixture::readFile(before));
}

void TstFormatting::fontOkAppliesOnlyWhatChanged() {
    // A bold Arial run and an italic Times run; only the size is changed in the dialog.
    setRuns(form.get(),
            {{QStringLiteral("one "), TextStyle::Bold}, {QStringLiteral("two"), TextStyle::Italic}});
    QTextCursor c(form->RichEdit1->document());
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat times;
    times.setFontFamilies({QStringLiteral("Times New Roman")});
    times.setForeground(QColor(Qt::red));
    // Merging adds the face and the colour to the second run, positions 4 to 6, and keeps its
    // italic; setting the format would have dropped it.
    c.mergeCharFormat(times);
    form->RichEdit1->selectAll();
    // Starting from the font the editor reports for the selection, which is what the dialog opens
    // on, makes the size the only difference. Face, weight and slant in the answer equal the
    // opening font and must not be written to the runs.
    QFont bigger = form->RichEdit1->selFont();
    bigger.setPointSize(20);
    dialogs.fontAnswers.enqueue(bigger);
    act(form.get(), "btnFont")->trigger();
    const QTextCharFormat first = formatAt(form->RichEdit1->document(), 0);
    const QTextCharFormat second = formatAt(form->RichEdit1->document(), 5);
    QCOMPARE(first.fontPointSize(), 20.0);
    QCOMPARE(second.fontPointSize(), 20.0);
    QVERIFY(!first.hasProperty(QTextFormat::FontFamilies)); // still the document's default face
    QCOMPARE(second.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
    QCOMPARE(styleAt(form->RichEdit1->document(), 0), TextStyles(TextStyle::Bold));
    QCOMPARE(styleAt(form->RichEdit1->document(), 5), TextStyles(TextStyle::Italic));
    QCOMPARE(second.foreground().color(), QColor(Qt::red));
    // No colour was answered, so the red run stays red and the first run must not receive an
    // explicit colour.
    QVERIFY(!first.hasProperty(QTextFormat::ForegroundBrush));
}

void TstFormatting::colorOkAndCancel_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("command");
    QTest::newRow("OK from the menu") << true << "mnuFarba";
    QTest::newRow("OK from the pop-up") << true << "pmnuFarba";
    QTest::newRow("Cancel") << false << "btnFarba";
}

void TstFormatting::colorOkAndCancel() {
    QFETCH(bool, ok);
    QFETCH(QString, command);
    fixture::type(form.get(), QStringLiteral("abcdef"));
    // Colours positions 0 to 2 green; the narrower selection that follows covers 1 and 2. Position
    // 0 then shows that green outside the selection survives, and position 3 that uncoloured text
    // gets no colour.
    form->RichEdit1->selectRange(0, 3);
    form->RichEdit1->setSelColor(QColor(Qt::darkGreen));
    form->RichEdit1->selectRange(1, 2); // reported by its last character, which is green
    if (ok)
        dialogs.colorAnswers.enqueue(QColor(Qt::red));
    act(form.get(), qPrintable(command))->trigger();
    // value(0) gives an invalid colour when no dialog was opened, so the comparison fails in the
    // normal way instead of reading past the end of the list.
    QCOMPARE(dialogs.colorRequests.value(0), QColor(Qt::darkGreen));
    const QColor expected = ok ? QColor(Qt::red) : QColor(Qt::darkGreen);
    const QTextDocument* doc = form->RichEdit1->document();
    QCOMPARE(formatAt(doc, 1).foreground().color(), expected);
    QCOMPARE(formatAt(doc, 2).foreground().color(), expected);
    QCOMPARE(formatAt(doc, 0).foreground().color(), QColor(Qt::darkGreen));
    QVERIFY(!formatAt(doc, 3).hasProperty(QTextFormat::ForegroundBrush));
    // After Cancel the field holds the colour the dialog was opened on, after OK the chosen one.
    QCOMPARE(form->ColorDialog1Color, expected);
}

// ---------------------------------------------------------------------------------------
// Selection sync

void TstFormatting::syncFollowsSelection_data() {
    // Caret positions count the paragraph breaks: "plain bold" is 0 to 9, "italic under" 11 to 22
    // and "centre" 24 to 29. So 2, 8, 15 and 26 each lie inside a run and not at its edge.
    QTest::addColumn<int>("caret");
    QTest::addColumn<QStringList>("pressed");
    // Paragraph 0 "plain bold" left; 1 "italic under" right-aligned; 2 "centre" centred with bullets.
    QTest::newRow("plain, left") << 2 << QStringList{"btnVlavo"};
    QTest::newRow("bold, left") << 8 << QStringList{"btnTucne", "btnVlavo"};
    QTest::newRow("italic underline, right")
        << 15 << QStringList{"btnKurziva", "btnPodciarknute", "btnVpravo"};
    QTest::newRow("bullet, centre") << 26 << QStringList{"btnZoznam", "btnCentrovat"};
}

void TstFormatting::syncFollowsSelection() {
    QFETCH(int, caret);
    QFETCH(QStringList, pressed);
    form->RichEdit1->clear();
    QTextCursor c(form->RichEdit1->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat iu;
    iu.setFontItalic(true);
    iu.setFontUnderline(true);
    c.insertText(QStringLiteral("plain "), QTextCharFormat());
    c.insertText(QStringLiteral("bold"), bold);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right, QTextCharFormat());
    c.insertText(QStringLiteral("italic under"), iu);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centre, QTextCharFormat());
    c.insertText(QStringLiteral("centre"), QTextCharFormat());
    // The bullet applies to the paragraph holding the caret, so the caret goes into "centre"
    // first.
    form->RichEdit1->setCaret(26);
    form->RichEdit1->setParaBullet(true);

    form->RichEdit1->setCaret(caret);
    const QStringList all = {"btnTucne", "btnKurziva",   "btnPodciarknute", "btnZoznam",
                             "btnVlavo", "btnCentrovat", "btnVpravo"};
    // Goes through all seven buttons, so one left pressed from an earlier position fails as surely
    // as one that is not pressed.
    for (const QString& name : all)
        QCOMPARE(act(form.get(), qPrintable(name))->isChecked(), pressed.contains(name));
    QVERIFY(!form->SyncingSelection);
    // The panel shows the line number counted from 1 and padded to three places; on the first line
    // it reads "R:   1".
    QCOMPARE(form->panelText(3), QStringLiteral("R: %1").arg(form->RichEdit1->lineFromChar(caret) + 1, 3));
}

void TstFormatting::syncFlagSetOnlyWhileSyncing() {
    QList<bool> seen;
    // toggled is emitted only when the checked state changes, so each entry is the flag's value at
    // the moment the sync altered the button.
    connect(act(form.get(), "btnTucne"), &QAction::toggled, this,
            [&] { seen.append(form->SyncingSelection); });
    setRuns(form.get(), {{QStringLiteral("aa"), {}}, {QStringLiteral("bb"), TextStyle::Bold}});
    form->RichEdit1->setCaret(0);
    // In "aabb" position 4 follows the last bold letter and position 1 a plain one, so the caret
    // moves press the button and release it again.
    form->RichEdit1->setCaret(4);
    form->RichEdit1->setCaret(1);
    // Without at least one entry the next check would pass without having tested anything.
    QVERIFY(!seen.isEmpty());
    QVERIFY(!seen.contains(false));
    QVERIFY(!form->SyncingSelection);
}

// ---------------------------------------------------------------------------------------
// Paragraph formatting

void TstFormatting::alignment_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("centre from button") << "btnCentrovat" << int(ParaAlignment::Center) << "btnCentrovat";
    QTest::newRow("centre from menu") << "mnuCentrovat" << int(ParaAlignment::Center) << "btnCentrovat";
    QTest::newRow("right") << "btnVpravo" << int(ParaAlignment::Right) << "btnVpravo";
    QTest::newRow("right from menu") << "mnuVpravo" << int(ParaAlignment::Right) << "btnVpravo";
    // Triggering a checkable action flips it, so choosing the alignment the paragraph already has
    // could leave the button released; it must end up pressed.
    QTest::newRow("left again") << "btnVlavo" << int(ParaAlignment::Left) << "btnVlavo";
    QTest::newRow("left from menu") << "mnuVlavo" << int(ParaAlignment::Left) << "btnVlavo";
}

void TstFormatting::alignment() {
    QFETCH(QString, command);
    QFETCH(int, alignment);
    QFETCH(QString, pressed);
    fixture::type(form.get(), QStringLiteral("text"));
    act(form.get(), qPrintable(command))->trigger();
    QCOMPARE(int(form->RichEdit1->paraAlignment()), alignment);
    for (const char* name : {"btnVlavo", "btnCentrovat", "btnVpravo"})
        QCOMPARE(act(form.get(), name)->isChecked(), pressed == QLatin1String(name));
}

void TstFormatting::alignmentAcrossThreeParagraphs() {
    setThreeParagraphs(form.get(), Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter);
    // The text has 13 characters with its two breaks, so this is start 1, length 11: it begins
    // inside "one" and ends inside "three". Paragraphs that are only partly selected must be
    // aligned too.
    form->RichEdit1->selectRange(1, form->RichEdit1->textLength() - 2);
    act(form.get(), "btnVpravo")->trigger();
    // Qt's alignment is a set of flags, so the wanted bit is tested and not the whole value.
    for (QTextBlock b = form->RichEdit1->document()->begin(); b.isValid(); b = b.next())
        QVERIFY2(b.blockFormat().alignment() & Qt::AlignRight, qPrintable(b.text()));
    act(form.get(), "btnCentrovat")->trigger();
    for (QTextBlock b = form->RichEdit1->document()->begin(); b.isValid(); b = b.next())
        QVERIFY2(b.blockFormat().alignment() & Qt::AlignHCenter, qPrintable(b.text()));
    QVERIFY(act(form.get(), "btnCentrovat")->isChecked());
    QVERIFY(!act(form.get(), "btnVpravo")->isChecked());
}

void TstFormatting::guardBlocksAlignmentAndBullets_data() {
    QTest::addColumn<QString>("command");
    for (const char* name : {"btnVlavo", "mnuVlavo", "btnCentrovat", "mnuCentrovat", "btnVpravo", "mnuVpravo",
                             "btnZoznam", "mnuOdrazky"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstFormatting::guardBlocksAlignmentAndBullets() {
    QFETCH(QString, command);
    // A justified paragraph: every alignment command and the bullets command would change it.
    setThreeParagraphs(form.get(), Qt::AlignJustify, Qt::AlignRight, Qt::AlignHCenter);
    // Puts the caret into the justified paragraph. Left, centre and right would each change it, so
    // unchanged HTML means that the command was blocked and not that it had nothing to do.
    form->RichEdit1->setCaret(1);
    const QString html = form->RichEdit1->document()->toHtml();
    QMap<QString, bool> before;
    for (const char* name : {"btnVlavo", "btnCentrovat", "btnVpravo", "btnZoznam"})
        before[QLatin1String(name)] = act(form.get(), name)->isChecked();

    // Imitates a command arriving while the toolbar is being updated from the selection. The flag
    // is cleared right after the trigger, because the last step of the test needs the commands
    // working.
    form->SyncingSelection = true;
    act(form.get(), qPrintable(command))->trigger();
    form->SyncingSelection = false;

    QCOMPARE(form->RichEdit1->document()->toHtml(), html);
    QVERIFY(!form->RichEdit1->paraBullet());
    // Triggering flips a checkable button before its command runs, so a blocked command also has
    // to leave the buttons as they were.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(act(form.get(), qPrintable(it.key()))->isChecked(), it.value());
    // Without the flag the same command acts.
    act(form.get(), qPrintable(command))->trigger();
    QVERIFY(form->RichEdit1->document()->toHtml() != html);
}

void TstFormatting::bulletsToggleAndOffset_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("offsetWithBullet");
    QTest::addColumn<QString>("command");
    QTest::newRow("no offset, button") << 0 << 10 << "btnZoznam";
    QTest::newRow("no offset, menu") << 0 << 10 << "mnuOdrazky";
    // Turning bullets on raises the offset to at least 10 and keeps a larger one: 0 and 4 become
    // 10, 15 stays 15.
    QTest::newRow("small offset raised") << 4 << 10 << "btnZoznam";
    QTest::newRow("15 points kept") << 15 << 15 << "btnZoznam";
}

void TstFormatting::bulletsToggleAndOffset() {
    QFETCH(int, offset);
    QFETCH(int, offsetWithBullet);
    QFETCH(QString, command);
    fixture::type(form.get(), QStringLiteral("item"));
    form->RichEdit1->setParaOffset(offset);
    QCOMPARE(form->RichEdit1->paraOffset(), offset);

    act(form.get(), qPrintable(command))->trigger();
    QVERIFY(form->RichEdit1->paraBullet());
    QCOMPARE(form->RichEdit1->paraOffset(), offsetWithBullet);
    QVERIFY(act(form.get(), "btnZoznam")->isChecked());

    act(form.get(), qPrintable(command))->trigger();
    QVERIFY(!form->RichEdit1->paraBullet());
    // Turning bullets off sets the offset to 0 and does not bring back the earlier value; even the
    // row that started at 15 ends at 0.
    QCOMPARE(form->RichEdit1->paraOffset(), 0);
    QVERIFY(!act(form.get(), "btnZoznam")->isChecked());
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("item"));
}

void TstFormatting::firstLineIndent_data() {
    // Each command moves the indent by 20. An increase acts only below 300 and a decrease only
    // above 0; fifteen increases from 0 reach exactly 300, and a sixteenth changes nothing.
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("expected");
    QTest::newRow("decrease at 0 does nothing") << 0 << "btnZmensit" << 1 << 0;
    QTest::newRow("increase at 300 does nothing") << 300 << "btnZvacsit" << 1 << 300;
    QTest::newRow("fifteen increases from 0") << 0 << "btnZvacsit" << 15 << 300;
    QTest::newRow("sixteenth increase does nothing") << 0 << "mnuZvacsit" << 16 << 300;
    QTest::newRow("280 + 20") << 280 << "btnZvacsit" << 1 << 300;
    QTest::newRow("20 - 20") << 20 << "mnuZmensit" << 1 << 0;
    QTest::newRow("remainder kept upward") << 30 << "btnZvacsit" << 2 << 70;
    // 290 is below 300, so the first increase goes to 310; the other two find the limit passed and
    // do nothing.
    QTest::newRow("tested before the step, not clamped") << 290 << "btnZvacsit" << 3 << 310;
    QTest::newRow("remainder kept downward") << 50 << "btnZmensit" << 2 << 10;
}

void TstFormatting::firstLineIndent() {
    QFETCH(int, start);
    QFETCH(QString, command);
    QFETCH(int, times);
    QFETCH(int, expected);
    fixture::type(form.get(), QStringLiteral("paragraph"));
    form->RichEdit1->setParaFirstIndent(start);
    QCOMPARE(form->RichEdit1->paraFirstIndent(), start);
    QMap<QString, bool> before;
    // An indent command must not disturb the alignment and bullet buttons, nor leave its own two
    // buttons pressed.
    for (const char* name :
         {"btnVlavo", "btnCentrovat", "btnVpravo", "btnZoznam", "btnZmensit", "btnZvacsit"})
        before[QLatin1String(name)] = act(form.get(), name)->isChecked();
    for (int i = 0; i < times; ++i)
        act(form.get(), qPrintable(command))->trigger();
    QCOMPARE(form->RichEdit1->paraFirstIndent(), expected);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(act(form.get(), qPrintable(it.key()))->isChecked(), it.value());
}

// A failure while the buttons are set (here a listener of a button that throws) leaves the
// flag cleared, so the paragraph commands do not stay blocked.
void TstFormatting::syncFlagClearedAfterException() {
    setRuns(form.get(), {{QStringLiteral("aa"), {}}, {QStringLiteral("bb"), TextStyle::Bold}});
    // Starts on plain text so that the bold button is released. The later move to 4 calls for it
    // to be pressed, and that change is what makes the listener throw.
    form->RichEdit1->setCaret(1);
    bool thrown = false;
    const auto connection = connect(act(form.get(), "btnTucne"), &QAction::toggled, this, [&thrown] {
        // Throws only the first time, so a later change of the button does not raise the exception
        // again outside the check.
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("listener failed");
        }
    });
    // With the editor's signals blocked, setCaret(4) moves the caret without running the sync.
    // Otherwise the exception would escape from that line, before the macro that expects it.
    const QSignalBlocker quiet(form->RichEdit1); // only the direct call below runs the sync
    form->RichEdit1->setCaret(4);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, form->ZmenaVyberu());
    // The listener refers to a local variable, so it is removed before the function returns; the
    // window lives on until cleanup().
    disconnect(connection);
    // Confirms that the exception came from the listener, so the sync really was interrupted
    // partway through setting the buttons.
    QVERIFY(thrown);
    QVERIFY(!form->SyncingSelection);
}

// Supplies main() with an application object for the widgets. The class with Q_OBJECT is defined
// in this source file and not in a header, so the generated moc code has to be included after it.
QTEST_MAIN(TstFormatting)
#include "tst_formatting.moc"
