// The editing commands on text in table cells: case change, find and replace, diacritics
// removal, typing, the caret's row and column, and the switch to TXT mode, which turns
// tables into tab-separated rows.
#include "../editor/docstructure.h"
#include "brimlox/rtfreader.h"
#include "formfixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

using Button = brimlox::Dialogs::Button;

namespace {

// Two rows of two cells between two paragraphs.
const QByteArray kTable =
    "{\\rtf1\\ansi\\ansicpg1250 Pred\\par"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl \\'9ea\\'9ebo\\cell k\\'f4\\'f2\\cell\\row"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl ab\\par cd\\cell \\'8da\\'9ek\\'fd\\cell\\row"
    "\\pard Po\\par}";

// Position of text in the document (first occurrence).
int positionOf(TForm1* form, const QString& text) {
    return form->RichEdit1->findText(text, 0, form->RichEdit1->textLength(), false, true);
}

} // namespace

class TstTableCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void changeCaseAcrossCells_data();
    void changeCaseAcrossCells();
    void findAndReplaceInCells();
    void typingGoesIntoTheCell();
    void caretRowAndColumnInCells();
    void switchToTxtTurnsTablesIntoRows();
    void switchToTxtKeepsListNumbers();
    void diacriticsRemovalInCells();
    void toolbarReportsCellText();

private:
    void loadTable();

    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

void TstTableCommands::init() {
    dialogs = ScriptedDialogs();
    form = fixture::makeForm(dialogs);
}

void TstTableCommands::cleanup() {
    form->Modified = false;
    form.reset();
}

void TstTableCommands::loadTable() {
    QCOMPARE(brimlox::RtfReader::read(kTable, form->RichEdit1->document()), QString());
    QCOMPARE(docstructure::of(*form->RichEdit1->document()),
             QStringLiteral("Pred\n{žažbo\tkôň\nab|cd\tŤažký}\nPo"));
}

void TstTableCommands::changeCaseAcrossCells_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("from"); // the selection starts at this text ...
    QTest::addColumn<QString>("to");   // ... and ends after this one
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside one cell") << "mnuVelke" << QStringLiteral("bo") << QStringLiteral("bo")
                                     << QStringLiteral("Pred\n{žažBO\tkôň\nab|cd\tŤažký}\nPo");
    // Across cells the selection is the block of whole cells it shows, and from outside into a
    // table it is the whole table: the case changes in what is shown selected.
    QTest::newRow("two cells of a row") << "mnuVelke" << QStringLiteral("bo") << QStringLiteral("kô")
                                        << QStringLiteral("Pred\n{ŽAŽBO\tKÔŇ\nab|cd\tŤažký}\nPo");
    QTest::newRow("from text before into the table")
        << "mnuVelke" << QStringLiteral("ed") << QStringLiteral("ža")
        << QStringLiteral("PrED\n{ŽAŽBO\tKÔŇ\nAB|CD\tŤAŽKÝ}\nPo");
    QTest::newRow("lower, whole table and after") << "mnuMale" << QStringLiteral("ža") << QStringLiteral("Po")
                                                  << QStringLiteral("Pred\n{žažbo\tkôň\nab|cd\tťažký}\npo");
}

void TstTableCommands::changeCaseAcrossCells() {
    QFETCH(QString, command);
    QFETCH(QString, from);
    QFETCH(QString, to);
    loadTable();
    const int start = positionOf(form.get(), from);
    const int end = positionOf(form.get(), to) + int(to.size());
    QVERIFY(start >= 0 && end > start);
    form->RichEdit1->selectRange(start, end - start);
    fixture::action(form.get(), qPrintable(command))->trigger();
    QTEST(docstructure::of(*form->RichEdit1->document()), "expected");
    QCOMPARE(form->RichEdit1->selLength(), 0);
}

void TstTableCommands::findAndReplaceInCells() {
    loadTable();
    QVERIFY(positionOf(form.get(), QStringLiteral("kôň")) > positionOf(form.get(), QStringLiteral("žaž")));
    form->RichEdit1->setCaret(0);
    form->RichEdit1->replaceAllFromSelection(QStringLiteral("a"), QStringLiteral("xy"), false, false);
    QCOMPARE(docstructure::of(*form->RichEdit1->document()),
             QStringLiteral("Pred\n{žxyžbo\tkôň\nxyb|cd\tŤxyžký}\nPo"));
    // One undo step takes every replacement back.
    form->RichEdit1->undo();
    QCOMPARE(docstructure::of(*form->RichEdit1->document()),
             QStringLiteral("Pred\n{žažbo\tkôň\nab|cd\tŤažký}\nPo"));
}

void TstTableCommands::typingGoesIntoTheCell() {
    loadTable();
    form->RichEdit1->setCaret(positionOf(form.get(), QStringLiteral("cd")) + 2);
    fixture::type(form.get(), QStringLiteral("ef"));
    QTest::keyClick(form->RichEdit1, Qt::Key_Return);
    fixture::type(form.get(), QStringLiteral("g"));
    // Delete at the end of a cell does not pull the next cell into it.
    QTest::keyClick(form->RichEdit1, Qt::Key_Delete);
    QCOMPARE(docstructure::of(*form->RichEdit1->document()),
             QStringLiteral("Pred\n{žažbo\tkôň\nab|cdef|g\tŤažký}\nPo"));
    QVERIFY(form->Modified);
}

void TstTableCommands::caretRowAndColumnInCells() {
    loadTable();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Every paragraph of a cell is a display line of its own here; the rows count on.
    int previous = -1;
    for (const QString& text :
         {QStringLiteral("Pred"), QStringLiteral("žaž"), QStringLiteral("kôň"), QStringLiteral("ab"),
          QStringLiteral("cd"), QStringLiteral("Ťažký"), QStringLiteral("Po")}) {
        const int pos = positionOf(form.get(), text) + 1;
        const int line = form->RichEdit1->lineFromChar(pos);
        QVERIFY2(line > previous, qPrintable(text));
        QCOMPARE(pos - form->RichEdit1->lineIndex(line), 1); // the column
        previous = line;
    }
}

void TstTableCommands::switchToTxtTurnsTablesIntoRows() {
    loadTable();
    dialogs.messageAnswers.enqueue(Button::Ok);
    form->mnuTXTClick();
    QVERIFY(!form->isRtfMode());
    QCOMPARE(docstructure::of(*form->RichEdit1->document()),
             QStringLiteral("Pred\nžažbo\tkôň\nab cd\tŤažký\nPo"));
    QVERIFY(form->RichEdit1->document()->rootFrame()->childFrames().isEmpty());
}

void TstTableCommands::switchToTxtKeepsListNumbers() {
    QCOMPARE(brimlox::RtfReader::read("{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}a\\par"
                                      "\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}b\\par}",
                                      form->RichEdit1->document()),
             QString());
    dialogs.messageAnswers.enqueue(Button::Ok);
    form->mnuTXTClick();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("1. a\n2. b"));
    QVERIFY(!form->RichEdit1->document()->begin().textList());
}

void TstTableCommands::diacriticsRemovalInCells() {
    loadTable();
    // In RTF mode the removal asks, then turns the document into plain text first.
    dialogs.messageAnswers.enqueue(Button::Ok);
    fixture::action(form.get(), "mnuDia")->trigger();
    QCOMPARE(form->RichEdit1->toPlainText(), QStringLiteral("Pred\nzazbo\tkon\nab cd\tTazky\nPo"));
}

void TstTableCommands::toolbarReportsCellText() {
    loadTable();
    QTextCursor c(form->RichEdit1->document());
    c.setPosition(positionOf(form.get(), QStringLiteral("Ťažký")));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    form->RichEdit1->selectRange(positionOf(form.get(), QStringLiteral("Ťažký")) + 1, 2);
    QVERIFY(fixture::action(form.get(), "btnTucne")->isChecked());
    form->RichEdit1->setCaret(positionOf(form.get(), QStringLiteral("kôň")) + 1);
    QVERIFY(!fixture::action(form.get(), "btnTucne")->isChecked());
}

QTEST_MAIN(TstTableCommands)
#include "tst_tablecommands.moc"
