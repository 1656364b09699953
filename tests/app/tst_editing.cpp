// Clipboard, undo, select all, date and time, case change and diacritics removal, driven
// through the window's actions with scripted dialogs.
#include "formfixture.h"
#include "textcommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using Button = brimlox::Dialogs::Button;

namespace {

// For an unknown name fixture::action logs a warning with that name and returns null, which tells
// a mistyped command in a data row from a failing one.
QAction* act(TForm1* form, const char* name) {
    return fixture::action(form, name);
}

// A cursor's charFormat() describes the character before it, so the cursor is set one past pos:
// for pos 0 it stands at 1 and reports the first letter. The const_cast is there only because
// QTextCursor takes a non-const document; nothing is changed through it.
QTextCharFormat formatAt(const QTextDocument* doc, int pos) {
    QTextCursor c(const_cast<QTextDocument*>(doc));
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Each paragraph as its mark (bullet, number or none) and its alignment, one line each.
QString paragraphs(const QTextDocument* doc) {
    // The entries are joined with "|". A centred plain paragraph followed by two numbered ones
    // gives "- C|1. L|2. L". The number is the text the list itself shows, so a paragraph that
    // fell out of its list, or a list split in two, changes the result.
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QString mark = QStringLiteral("-");
        if (QTextList* list = b.textList())
            mark =
                list->format().style() == QTextListFormat::ListDisc ? QStringLiteral("*") : list->itemText(b);
        // Alignment is a set of flags, so it is tested bit by bit. Whatever is neither centred nor
        // right, justified text included, is reported as "L".
        const Qt::Alignment a = b.blockFormat().alignment();
        const char* align = a & Qt::AlignHCenter ? "C" : a & Qt::AlignRight ? "R" : "L";
        out << mark + QLatin1Char(' ') + QLatin1String(align);
    }
    return out.join(QLatin1Char('|'));
}

// Compared with the shown message character by character, so the leading spaces and the order
// "\n\r" matter. Only this question, asked in RTF mode, warns that formatting is lost; in TXT mode
// the shorter one below is expected.
const QString kDiaQuestionRtf = QStringLiteral("           Odstrániť diakritiku z textu?\n\r"
                                               "Formátovacie vlastnosti textu sa tiež stratia!");
const QString kDiaQuestionTxt = QStringLiteral("Odstrániť diakritiku z textu?");

} // namespace

// init() and cleanup() run around every test function and every data row, so each row starts with
// a new untitled window, no scripted answers and an empty clipboard.
class TstEditing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clipboardCommands_data();
    void clipboardCommands();
    void undoTakesBackTyping();
    void selectAll_data();
    void selectAll();

    void dateTime_data();
    void dateTime();
    void dateReplacesSelectionAndStaysOnClipboard();
    void dateTimeWithoutRegionalSettings_data();
    void dateTimeWithoutRegionalSettings();

    void changeCase_data();
    void changeCase();
    void changeCaseKeepsLineBreaks_data();
    void changeCaseKeepsLineBreaks();
    void changeCaseWithoutSelectionChangesNothing();
    void changeCaseFlattensFormatting();
    void changeCaseIsNotUndoable();
    void changeCaseKeepsParagraphs_data();
    void changeCaseKeepsParagraphs();

    void diacriticsEveryLetter();
    void diacriticsExamples_data();
    void diacriticsExamples();
    void diacriticsRtfCancelKeepsDocument();
    void diacriticsRtfOkTurnsDocumentIntoUntitledText();
    void diacriticsTxt_data();
    void diacriticsTxt();
    void diacriticsKeepsWholeTextFont();
    void undoEndsAtModeSwitchAndDiacritics_data();
    void undoEndsAtModeSwitchAndDiacritics();

private:
    // The window keeps the address of dialogs, so dialogs must outlive it. Members are destroyed
    // in reverse order of declaration, so form has to stay declared after it.
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    // The default locale belongs to the whole process. Tests that change it rely on cleanup() to
    // put this one back.
    QLocale savedLocale;
};

void TstEditing::init() {
    savedLocale = QLocale();
    // Drops answers and recorded messages of the previous row. Assigning in place keeps the
    // object's address, and doing it before the window is made gives the window an empty script
    // from its start.
    dialogs = ScriptedDialogs();
    form = fixture::makeForm(dialogs);
    QGuiApplication::clipboard()->clear();
}

// Runs after a failed test too. It uses form unchecked, so a test that replaces the window must
// leave another one in its place.
void TstEditing::cleanup() {
    QLocale::setDefault(savedLocale);
    form->Modified = false;
    form.reset();
}

// ---------------------------------------------------------------------------------------
// Clipboard, undo, select all

void TstEditing::clipboardCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");
    // "Hello world", "world" selected, "XY" on the clipboard beforehand.
    QTest::newRow("copy, toolbar") << "btnKopirovat"
                                   << "Hello world"
                                   << "world";
    QTest::newRow("copy, menu") << "mnuKopirovat"
                                << "Hello world"
                                << "world";
    QTest::newRow("copy, pop-up") << "pmnuKopirovat"
                                  << "Hello world"
                                  << "world";
    QTest::newRow("cut, toolbar") << "btnVystrihnut"
                                  << "Hello "
                                  << "world";
    QTest::newRow("cut, menu") << "mnuVystrihnut"
                               << "Hello "
                               << "world";
    QTest::newRow("cut, pop-up") << "pmnuVystrihnut"
                                 << "Hello "
                                 << "world";
    QTest::newRow("paste, toolbar") << "btnVlozit"
                                    << "Hello XY"
                                    << "XY";
    QTest::newRow("paste, menu") << "mnuPrilepit"
                                 << "Hello XY"
                                 << "XY";
    QTest::newRow("paste, pop-up") << "pmnuPrilepit"
                                   << "Hello XY"
                                   << "XY";
}

void TstEditing::clipboardCommands() {
    QFETCH(QString, command);
    fixture::type(form.get(), QStringLiteral("Hello world"));
    // Set after the typing and different from the selected word, so that copy and cut are seen to
    // replace it, and paste is seen to take its text from the clipboard and not from the
    // selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    // "Hello " is 6 characters long, so 6 and 5 select exactly "world".
    form->RichEdit1->selectRange(6, 5);
    act(form.get(), qPrintable(command))->trigger();
    QTEST(form->RichEdit1->toPlainText(), "textAfter");
    QTEST(QGuiApplication::clipboard()->text(), "clipboardAfter");
}

void TstEditing::undoTakesBackTyping() {
    fixture::type(form.get(), QStringLiteral("abc"));
    form->RichEdit1->selectAll();
    // The cut empties the document in one step, so a single Undo has to bring back all three
    // letters at once.
    act(form.get(), "btnVystrihnut")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QString());
    act(form.get(), "mnuKrokSpat")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("abc"));
    // Works the same in TXT mode.
    form->SetTxtMode();
    // A new cut is made after the mode switch, so the step taken back below was made in TXT mode
    // and does not depend on any history from before it.
    form->RichEdit1->selectAll();
    act(form.get(), "btnVystrihnut")->trigger();
    act(form.get(), "btnKrokSpat")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("abc"));
}

void TstEditing::selectAll_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("txt");
    QTest::newRow("menu") << "mnuVybratVsetko" << false;
    QTest::newRow("pop-up") << "pmnuVybratVsetko" << false;
    QTest::newRow("menu, TXT mode") << "mnuVybratVsetko" << true;
}

void TstEditing::selectAll() {
    QFETCH(QString, command);
    QFETCH(bool, txt);
    form->RichEdit1->setPlainText(QStringLiteral("one\ntwo"));
    if (txt)
        form->SetTxtMode();
    // The caret starts inside the first line with nothing selected, so a command that does nothing
    // cannot pass.
    form->RichEdit1->setCaret(2);
    act(form.get(), qPrintable(command))->trigger();
    QCOMPARE(form->RichEdit1->selStart(), 0);
    QCOMPARE(form->RichEdit1->selLength(), form->RichEdit1->textLength());
}

// ---------------------------------------------------------------------------------------
// Date and time

void TstEditing::dateTime_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("pattern"); // the inserted text, %1 standing for the date text
    // The order of the alternatives does no harm: for "14:05:09" the first one takes "1", fails at
    // the missing colon, and the match goes on to 1\d. "09:05:00" fits none of them, which is what
    // sets this row apart from the de_DE one.
    QTest::newRow("24-hour time, no leading zero") << "sk_SK"
                                                   << "mnuCas"
                                                   << R"(^([1-9]|1\d|2[0-3]|0):\d\d:\d\d$)";
    QTest::newRow("24-hour time, leading zero") << "de_DE"
                                                << "mnuCas"
                                                << R"(^([01]\d|2[0-3]):\d\d:\d\d$)";
    QTest::newRow("12-hour time, marker after") << "en_US"
                                                << "mnuCas"
                                                << R"(^([1-9]|1[0-2]):\d\d:\d\d (AM|PM)$)";
    QTest::newRow("12-hour time, marker first") << "ko_KR"
                                                << "mnuCas"
                                                << R"(^(오전|오후) ([1-9]|1[0-2]):\d\d:\d\d$)";
    QTest::newRow("date, sk") << "sk_SK"
                              << "mnuDatum"
                              << R"(^%1$)";
    QTest::newRow("date, en_US") << "en_US"
                                 << "mnuDatum"
                                 << R"(^%1$)";
    // The hour may have one or two digits here, since the exact form of the time is checked by the
    // rows above. This row is about the date, one space and the time standing in that order.
    QTest::newRow("date and time, sk") << "sk_SK"
                                       << "mnuDatumCas"
                                       << R"(^%1 \d{1,2}:\d\d:\d\d$)";
    QTest::newRow("date and time, en_US") << "en_US"
                                          << "mnuDatumCas"
                                          << R"(^%1 \d{1,2}:\d\d:\d\d (AM|PM)$)";
}

void TstEditing::dateTime() {
    QFETCH(QString, locale);
    QFETCH(QString, command);
    QFETCH(QString, pattern);
    // Must come before both the expected text and the command, because QLocale() without arguments
    // gives the default locale of that moment.
    QLocale::setDefault(QLocale(locale));
    // The expected date comes from the program's own dateText, so these rows check what the
    // command inserts and not how a date is written. The literal format is checked in
    // dateTimeWithoutRegionalSettings.
    const QString date = brimlox::textcommands::dateText(QDate::currentDate(), QLocale());
    act(form.get(), qPrintable(command))->trigger();
    const QString inserted = form->RichEdit1->toPlainText();
    // The date is escaped because its dots would otherwise match any character. Time patterns have
    // no %1 and stay as they are.
    QVERIFY2(QRegularExpression(pattern.replace(QStringLiteral("%1"), QRegularExpression::escape(date)))
                 .match(inserted)
                 .hasMatch(),
             qPrintable(inserted));
    // The commands leave the inserted text on the clipboard too, and the caret ends after it, as
    // after a paste.
    QCOMPARE(QGuiApplication::clipboard()->text(), inserted);
    QCOMPARE(form->RichEdit1->selStart(), inserted.size()); // caret after the text
    QVERIFY(form->Modified);
}

void TstEditing::dateReplacesSelectionAndStaysOnClipboard() {
    QLocale::setDefault(QLocale(QStringLiteral("sk_SK")));
    const QString date = brimlox::textcommands::dateText(QDate::currentDate(), QLocale());
    form->SetTxtMode(); // works alike in TXT mode
    fixture::type(form.get(), QStringLiteral("before XXX after"));
    // "before " takes positions 0 to 6, so 7 and 3 select "XXX" without the spaces around it.
    form->RichEdit1->selectRange(7, 3);
    act(form.get(), "mnuDatum")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("before ") + date + QStringLiteral(" after"));
    // The clipboard holds the date alone, so Paste inserts it again.
    form->RichEdit1->setCaret(0);
    act(form.get(), "btnVlozit")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(),
             date + QStringLiteral("before ") + date + QStringLiteral(" after"));
}

void TstEditing::dateTimeWithoutRegionalSettings_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("pattern"); // %1: the date as Slovak writes it
    QTest::newRow("date") << "mnuDatum" << R"(^%1$)";
    QTest::newRow("time") << "mnuCas" << R"(^([1-9]|1\d|2[0-3]|0):\d\d:\d\d$)";
    QTest::newRow("date and time") << "mnuDatumCas" << R"(^%1 ([1-9]|1\d|2[0-3]|0):\d\d:\d\d$)";
}

// A machine without a Slovak locale runs the program in the C locale ("16 Dec 2026", "4:05:09 PM"
// there): the program writes dates and times the Slovak way instead. Also run with LC_ALL=C.
void TstEditing::dateTimeWithoutRegionalSettings() {
    QFETCH(QString, command);
    QFETCH(QString, pattern);
    // When the system's locale already is C, as with LC_ALL=C, the default is left alone, so the
    // locale the program really starts with is tested. Elsewhere the C locale is set by hand. The
    // check below makes sure that either way led to it.
    if (QLocale::system().language() != QLocale::C)
        QLocale::setDefault(QLocale::c());
    QCOMPARE(QLocale().language(), QLocale::C);
    const QDate today = QDate::currentDate();
    // Written out as a fixed format and not taken from dateText, so that the Slovak form itself is
    // tested: 16 December 2026 must give "16. 12. 2026".
    const QString date = today.toString(QStringLiteral("d. M. yyyy"));
    act(form.get(), qPrintable(command))->trigger();
    const QString inserted = form->RichEdit1->toPlainText();
    // today was read before the command ran. If the day has changed since, the inserted date may
    // rightly be the next one, so the row is skipped before the comparison.
    if (QDate::currentDate() != today)
        QSKIP("midnight passed during the test");
    QVERIFY2(QRegularExpression(pattern.replace(QStringLiteral("%1"), QRegularExpression::escape(date)))
                 .match(inserted)
                 .hasMatch(),
             qPrintable(inserted));
}

// ---------------------------------------------------------------------------------------
// Case change

void TstEditing::changeCase_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper, slovak") << "mnuVelke" << QStringLiteral("ťažký kôň ľúbi") << 0 << 14
                                   << QStringLiteral("ŤAŽKÝ KÔŇ ĽÚBI");
    // Position 6 is the "k" after "ťažký ", so only the second word may change.
    QTest::newRow("upper, pop-up, part")
        << "pmnuVelke" << QStringLiteral("ťažký kôň") << 6 << 3 << QStringLiteral("ťažký KÔŇ");
    QTest::newRow("upper, hungarian and digits")
        << "mnuVelke" << QStringLiteral("őrült 12, űr!") << 0 << 13 << QStringLiteral("ŐRÜLT 12, ŰR!");
    // The full upper case of "ß" is "SS", which would make the text 7 characters long. The command
    // changes letters one for one, so "ß" stays and the length remains 6.
    QTest::newRow("upper keeps sharp s")
        << "mnuVelke" << QStringLiteral("straße") << 0 << 6 << QStringLiteral("STRAßE");
    QTest::newRow("lower, czech") << "mnuMale" << QStringLiteral("ŘEŠENÍ ŮLOH") << 0 << 11
                                  << QStringLiteral("řešení ůloh");
    QTest::newRow("lower, pop-up") << "pmnuMale" << QStringLiteral("ĽAĎ Ô") << 0 << 5
                                   << QStringLiteral("ľaď ô");
    // The selection covers "B", the paragraph break and "Č": the break counts as one position, and
    // "A" and "D" outside it keep their case.
    QTest::newRow("lower across paragraphs")
        << "mnuMale" << QStringLiteral("AB\nČD") << 1 << 3 << QStringLiteral("Ab\nčD");
}

void TstEditing::changeCaseKeepsLineBreaks_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // U+2028 is a line break within one paragraph, while "\n" in inserted text starts a new
    // paragraph. The rows mix the two so that confusing them changes the result.
    const QChar ls(QChar::LineSeparator);
    QTest::newRow("upper, one line break") << "mnuVelke" << QStringLiteral("ab") + ls + QStringLiteral("čd")
                                           << QStringLiteral("AB") + ls + QStringLiteral("ČD");
    QTest::newRow("lower, line break and paragraph")
        << "mnuMale" << QStringLiteral("A") + ls + QStringLiteral("B\nC") + ls + ls + QStringLiteral("D")
        << QStringLiteral("a") + ls + QStringLiteral("b\nc") + ls + ls + QStringLiteral("d");
}

void TstEditing::changeCaseKeepsLineBreaks() {
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    form->RichEdit1->clear();
    QTextCursor c(form->RichEdit1->document());
    c.insertText(text);
    // A line break turned into a paragraph would raise this count, even where the letters come out
    // right.
    const int blocks = form->RichEdit1->document()->blockCount();
    form->RichEdit1->selectAll();
    act(form.get(), qPrintable(command))->trigger();
    QCOMPARE(form->RichEdit1->document()->blockCount(), blocks);
    // toPlainText() would turn both kinds of break into "\n" and hide the difference. The raw text
    // keeps them apart; only the paragraph separator is then replaced, to match the way the rows
    // are written.
    QString shown = form->RichEdit1->document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QCOMPARE(shown, expected);
    // Saved as RTF the break is still a line break, not a new paragraph.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.rtf"));
    // saveToFile reports its outcome as a text, which is empty on success.
    QCOMPARE(form->RichEdit1->saveToFile(path), QString());
    const QByteArray rtf = fixture::readFile(path);
    // The second row has one break after "A" and two after "C", so its file must contain "\line"
    // three times.
    QCOMPARE(int(rtf.count("\\line")), int(text.count(QChar::LineSeparator)));
}

void TstEditing::changeCase() {
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    form->RichEdit1->setPlainText(text);
    form->RichEdit1->selectRange(selStart, selLength);
    act(form.get(), qPrintable(command))->trigger();
    QTEST(form->RichEdit1->toPlainText(), "expected");
    // Equal length before and after is what lets positions in the text stay valid through a case
    // change.
    QCOMPARE(form->RichEdit1->textLength(), text.size());
    // The selection is gone afterwards and the caret stands where it ended: selecting 3 characters
    // from 6 leaves the caret at 9.
    QCOMPARE(form->RichEdit1->selLength(), 0);
    QCOMPARE(form->RichEdit1->selStart(), selStart + selLength);
}

void TstEditing::changeCaseWithoutSelectionChangesNothing() {
    form->RichEdit1->setPlainText(QStringLiteral("abc"));
    form->RichEdit1->setCaret(1);
    // Cleared after the text and caret are set up, so that the check at the end sees only what the
    // two commands did.
    form->Modified = false;
    act(form.get(), "mnuVelke")->trigger();
    act(form.get(), "mnuMale")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("abc"));
    QVERIFY(!form->Modified);
}

void TstEditing::changeCaseFlattensFormatting() {
    form->RichEdit1->clear();
    QTextCursor c(form->RichEdit1->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    c.insertText(QStringLiteral("aa"), bold);
    c.insertText(QStringLiteral("bb"), red);
    form->RichEdit1->selectAll();
    act(form.get(), "mnuVelke")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("AABB"));
    // The first letter serves as the reference: bold "aa" and red "bb" must have become one
    // uniform format. Which format that is, the test leaves open.
    const QTextCharFormat first = formatAt(form->RichEdit1->document(), 0);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(formatAt(form->RichEdit1->document(), i), first);
}

void TstEditing::changeCaseIsNotUndoable() {
    fixture::type(form.get(), QStringLiteral("abc"));
    form->RichEdit1->selectAll();
    act(form.get(), "mnuVelke")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("ABC"));
    // Undo must reach neither the change of case nor the typing before it: "abc" would mean that
    // the change was undone, an empty text that the typing was.
    act(form.get(), "btnKrokSpat")->trigger();
    QVERIFY(form->RichEdit1->toPlainText() != QStringLiteral("abc"));
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("ABC"));
}

void TstEditing::changeCaseKeepsParagraphs_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("marks");
    // Stands before each bulleted paragraph because its \pard resets the paragraph's settings, the
    // bullet included. The last paragraph of the row has a bare \pard and so gets no mark.
    const QByteArray bullet = "{\\pntext\\'B7\\tab}\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}\\fi-200\\li200 ";
    QTest::newRow("bullets, then a plain paragraph")
        << "{\\rtf1 " + bullet + "ab\\par " + bullet + "cd\\par\\pard ef\\par}" << 0
        << QStringLiteral("AB\nCD\nEF") << QStringLiteral("* L|* L|- L");
    // The list is defined once, in the tables, and a paragraph joins it through \ls1. The third
    // item names the same list again after a \pard that sets it to the right, so it must go on as
    // "3." and not start over.
    const QByteArray numbered =
        "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid1}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
        "\\pard\\qc plain\\par\\pard\\ls1 one\\par two\\par\\pard\\qr\\ls1 three\\par}";
    QTest::newRow("numbered list after a centred paragraph")
        << numbered << 0 << QStringLiteral("PLAIN\nONE\nTWO\nTHREE") << QStringLiteral("- C|1. L|2. L|3. R");
    // "plain" and its break take positions 0 to 5, so 7 is the "n" of "one". The selection starts
    // inside a list item, and the letters before it and the paragraph's number must stay.
    QTest::newRow("from the middle of a numbered list")
        << numbered << 7 << QStringLiteral("plain\noNE\nTWO\nTHREE") << QStringLiteral("- C|1. L|2. L|3. R");
    // Wrapped in QByteArray to match the column's type: a bare literal would be added to the row
    // as a QString.
    QTest::newRow("alignments") << QByteArray(
                                       "{\\rtf1\\pard\\qr right\\par\\pard\\qc centre\\par\\pard left\\par}")
                                << 0 << QStringLiteral("RIGHT\nCENTRE\nLEFT")
                                << QStringLiteral("- R|- C|- L");
}

// Upper case over several paragraphs changes letters only: every paragraph keeps its own
// alignment, bullet or number, and the lists keep their members.
void TstEditing::changeCaseKeepsParagraphs() {
    QFETCH(QByteArray, rtf);
    QFETCH(int, selStart);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paragraphs.rtf"));
    QVERIFY(fixture::writeFile(path, rtf));
    // The new window is built before the assignment destroys the old one, so for a moment both
    // exist and share dialogs.
    form = fixture::makeForm(dialogs, {path});
    const QString before = paragraphs(form->RichEdit1->document());
    QFETCH(QString, marks);
    // Makes sure the file was read as the row describes it. Without this, a fault in loading would
    // look like damage done by the change of case.
    QCOMPARE(before, marks);
    // Taken before the command and still used after it, which works because the change of case
    // keeps the length.
    const int end = form->RichEdit1->textLength();
    form->RichEdit1->selectRange(selStart, end - selStart);
    act(form.get(), "mnuVelke")->trigger();
    QTEST(form->RichEdit1->toPlainText(), "expected");
    QCOMPARE(paragraphs(form->RichEdit1->document()), marks);
    QCOMPARE(form->RichEdit1->selStart(), end);
    QCOMPARE(form->RichEdit1->selLength(), 0);
    // Saved and read again, the lists are still there.
    QCOMPARE(form->RichEdit1->saveToFile(path), QString());
    // Reads the file just written over the original, so numbers, bullets and alignments must
    // survive saving as well as the change in memory.
    form = fixture::makeForm(dialogs, {path});
    QCOMPARE(paragraphs(form->RichEdit1->document()), marks);
}

// ---------------------------------------------------------------------------------------
// Diacritics removal

void TstEditing::diacriticsEveryLetter() {
    // The table in both cases, written out independently of the program's own table.
    const QString letters = QStringLiteral("ľĺščťžýáäíéěůďôňřĽĹŠČŤŽÝÁÄÍÉĚŮĎÔŇŘúÚóÓŕŔÜüŰűöÖőŐ");
    // Pairs with letters position by position: the first 17 are lower case, the next 17 the same
    // letters in upper case, and the rest pairs of both cases.
    const QString plain = QStringLiteral("llsctzyaaieeudonrLLSCTZYAAIEEUDONRuUoOrRUuUuoOoO");
    // Only the letters above are replaced. These stay as they are, also those that carry a mark,
    // such as "ą" or "à".
    const QString others = QStringLiteral(" ßłąŁĄàèñçåđ€ 0123 xyz");
    form->SetTxtMode();
    // The letters stand at the very start, at the very end and in a second paragraph, so a
    // replacement that stops at a break or misses the last letter is noticed.
    form->RichEdit1->setPlainText(letters + others + QStringLiteral("\n") + letters);
    // The answer is queued first because the question is asked and answered inside trigger().
    dialogs.messageAnswers.enqueue(Button::Ok);
    act(form.get(), "mnuDia")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), plain + others + QStringLiteral("\n") + plain);
    // The command must not leave the editor with a waiting pointer once it has finished.
    QVERIFY(form->RichEdit1->viewport()->cursor().shape() != Qt::WaitCursor);
}

void TstEditing::diacriticsExamples_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slovak") << QStringLiteral("Ťažký kôň") << QStringLiteral("Tazky kon");
    QTest::newRow("hungarian capitals") << QStringLiteral("ŐRÜLT Ű") << QStringLiteral("ORULT U");
    QTest::newRow("ä ô ĺ ľ Ĺ Ľ") << QStringLiteral("ä ô ĺ ľ Ĺ Ľ") << QStringLiteral("a o l l L L");
    QTest::newRow("others stay") << QStringLiteral("ß ł ą") << QStringLiteral("ß ł ą");
}

void TstEditing::diacriticsExamples() {
    QFETCH(QString, text);
    form->SetTxtMode();
    form->RichEdit1->setPlainText(text);
    dialogs.messageAnswers.enqueue(Button::Ok);
    act(form.get(), "mnuDia")->trigger();
    QTEST(form->RichEdit1->toPlainText(), "expected");
}

void TstEditing::diacriticsRtfCancelKeepsDocument() {
    form->RichEdit1->clear();
    QTextCursor c(form->RichEdit1->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Ťažký kôň"), bold);
    form->Modified = false;
    // The HTML holds text and formatting together, so comparing it shows that Cancel left both
    // untouched. It is taken after the document is complete and compared after the command.
    const QString html = form->RichEdit1->document()->toHtml();
    const QString name = form->FileName;
    dialogs.messageAnswers.enqueue(Button::Cancel);
    act(form.get(), "mnuDia")->trigger();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().text, kDiaQuestionRtf);
    QCOMPARE(dialogs.messages.first().caption, QStringLiteral(" Overenie"));
    QCOMPARE(dialogs.messages.first().icon, brimlox::Dialogs::Icon::Question);
    // Lists are equal only with the same order, so Ok has to come first.
    QCOMPARE(dialogs.messages.first().buttons, (QList<Button>{Button::Ok, Button::Cancel}));
    QCOMPARE(form->RichEdit1->document()->toHtml(), html);
    QCOMPARE(form->FileName, name);
    QVERIFY(form->isRtfMode());
    QVERIFY(!form->Modified);
}

void TstEditing::diacriticsRtfOkTurnsDocumentIntoUntitledText() {
    form->RichEdit1->clear();
    QTextCursor c(form->RichEdit1->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The text has no accented letter on purpose. All that is checked below therefore comes from
    // the change to plain text: in RTF mode, agreeing makes the document modified and untitled
    // even when no letter is replaced.
    c.insertText(QStringLiteral("plain words"), bold);
    // Only the name is set; no such file is created. It has to give way to the untitled name, so
    // that the plain text is not taken for the formatted document.
    form->FileName = QStringLiteral("/tmp/letter.rtf");
    form->Modified = false;
    dialogs.messageAnswers.enqueue(Button::Ok);
    act(form.get(), "mnuDia")->trigger();
    QVERIFY(!form->isRtfMode());
    QCOMPARE(form->FileName, QStringLiteral("Bez názvu.txt"));
    QVERIFY(form->Modified);
    QCOMPARE(form->panelText(1), QStringLiteral(" TXT"));
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("plain words"));
    // Position 3 is a letter inside the text that was inserted as bold, so a lower weight shows
    // that the formatting was really dropped.
    QVERIFY(formatAt(form->RichEdit1->document(), 3).fontWeight() < QFont::Bold);
}

void TstEditing::diacriticsTxt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("modified");
    QTest::newRow("OK, accented") << QStringLiteral("čaj") << true << QStringLiteral("caj") << true;
    // Agreeing is not enough to mark the document: in TXT mode it counts as modified only if at
    // least one letter was replaced.
    QTest::newRow("OK, nothing to replace")
        << QStringLiteral("tea ß") << true << QStringLiteral("tea ß") << false;
    QTest::newRow("OK, empty") << QString() << true << QString() << false;
    QTest::newRow("Cancel") << QStringLiteral("čaj") << false << QStringLiteral("čaj") << false;
}

void TstEditing::diacriticsTxt() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    form->SetTxtMode();
    // Name, text and Modified are set after the mode switch, and Modified last, so that the
    // preparation leaves no trace in what is checked below. Unlike in RTF mode, the document must
    // keep its name.
    form->FileName = QStringLiteral("/tmp/notes.txt");
    form->RichEdit1->setPlainText(text);
    form->Modified = false;
    dialogs.messageAnswers.enqueue(ok ? Button::Ok : Button::Cancel);
    act(form.get(), "mnuDia")->trigger();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().text, kDiaQuestionTxt);
    QCOMPARE(dialogs.messages.first().caption, QStringLiteral(" Overenie"));
    QTEST(form->RichEdit1->toPlainText(), "expected");
    QTEST(form->Modified, "modified");
    QCOMPARE(form->FileName, QStringLiteral("/tmp/notes.txt"));
    QVERIFY(!form->isRtfMode());
}

void TstEditing::diacriticsKeepsWholeTextFont() {
    form->SetTxtMode();
    form->RichEdit1->setPlainText(QStringLiteral("Ťažký kôň\nžltý"));
    QFont chosen(QStringLiteral("Courier New"));
    chosen.setPointSize(22);
    // Each command takes its answer from its own queue: the font dialog of mnuFont gets this font,
    // and the question of mnuDia the button queued further down.
    dialogs.fontAnswers.enqueue(chosen);
    act(form.get(), "mnuFont")->trigger();
    dialogs.messageAnswers.enqueue(Button::Ok);
    act(form.get(), "mnuDia")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Tazky kon\nzlty"));
    // Checks every position and not just the replaced letters. "Tazky kon" is 9 characters long,
    // so i = 9 is the paragraph break and the second paragraph is covered as well.
    for (int i = 0; i < form->RichEdit1->textLength(); ++i)
        QCOMPARE(formatAt(form->RichEdit1->document(), i).fontPointSize(), 22.0);
}

// Both commands that can end the history are tried from both modes. Only mnuDia changes the
// letters; after a mere switch the accented text must still be there.
void TstEditing::undoEndsAtModeSwitchAndDiacritics_data() {
    QTest::addColumn<bool>("startInTxt");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    QTest::newRow("diacritics in RTF mode") << false << "mnuDia" << QStringLiteral("Tazky kon");
    QTest::newRow("diacritics in TXT mode") << true << "mnuDia" << QStringLiteral("Tazky kon");
    QTest::newRow("switch to TXT") << false << "mnuTXT" << QStringLiteral("Ťažký kôň");
    QTest::newRow("switch to RTF") << true << "mnuRTF" << QStringLiteral("Ťažký kôň");
}

void TstEditing::undoEndsAtModeSwitchAndDiacritics() {
    QFETCH(bool, startInTxt);
    QFETCH(QString, command);
    QFETCH(QString, expected);
    if (startInTxt)
        form->SetTxtMode();
    // Formatted text, built by edits that are all in the undo history.
    QTextCursor c(form->RichEdit1->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(Qt::red));
    c.insertText(QStringLiteral("Ťažký"), bold);
    // Inserted without a format of its own, so it takes the cursor's current one and the whole
    // text is bold and red.
    c.insertText(QStringLiteral(" kôň"));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.mergeBlockFormat(centred);
    // Makes sure there is a history to lose. Without it the checks after Undo would pass even if
    // the command kept the history.
    QVERIFY(form->RichEdit1->document()->isUndoAvailable());
    const QTextCharFormat before = formatAt(form->RichEdit1->document(), 0);
    dialogs.messageAnswers.enqueue(Button::Ok);
    act(form.get(), qPrintable(command))->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), expected);
    // Format and alignment are taken after the command and before any Undo. They are what the
    // document must keep, whatever the command itself has done to them.
    const QTextCharFormat after = formatAt(form->RichEdit1->document(), 0);
    const Qt::Alignment alignment = form->RichEdit1->document()->begin().blockFormat().alignment();
    // Neither the letters nor the formatting come back, however often Undo is used.
    for (int i = 0; i < 3; ++i)
        act(form.get(), "btnKrokSpat")->trigger();
    // Three uses of Undo, as many as the edits made above, so a history that survived even in part
    // would show in the text, the letter format or the alignment.
    QCOMPARE(form->RichEdit1->toPlainText(), expected);
    QCOMPARE(formatAt(form->RichEdit1->document(), 0), after);
    QCOMPARE(form->RichEdit1->document()->begin().blockFormat().alignment(), alignment);
    // Starting from RTF mode, the command must have dropped the bold and red. Without this check,
    // a command that did nothing to the format would also pass the comparison with after.
    if (!startInTxt)
        QVERIFY(after != before);
    // What is typed afterwards is undoable again.
    form->RichEdit1->setCaret(form->RichEdit1->textLength());
    fixture::type(form.get(), QStringLiteral("x"));
    act(form.get(), "btnKrokSpat")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), expected);
}

QTEST_MAIN(TstEditing)
#include "tst_editing.moc"
