// Marks as the user types, in a shown editor, against the real Slovak dictionary: which words
// get them, that they cover only the view and its margin, follow typing and scrolling, stay
// out of the document, and that a suggestion replaces a word as one undo step.

#include "spellfixtures.h"

#include "brimlox/richedit.h"
#include "brimlox/spellcontextmenu.h"
#include "brimlox/spellhighlighter.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using brimlox::SpellHighlighter;

class TestSpellHighlighter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void marks_data();
    void marks();
    void wordBeingTypedWaitsUntilLeft();
    void onlyTheViewAndItsMarginAreMarked();
    void idlePassReadsTheWholeDocument();
    void suggestionReplacesAsOneUndoStep();
    void replacementRefusedWhenTheTextChanged();
    void ignoreAllLastsForEveryOccurrence();
    void switchingOffRemovesMarks();
    void marksStayOutOfTheDocument();
    void otherExtraSelectionsAreKept();
    void newDocumentIsFollowed();
    void contextMenuItems();
    void dictionaryLoadedInTheBackground();

private:
    QStringList markedWords() const;
    std::unique_ptr<brimlox::RichEdit> edit;
    SpellHighlighter* h = nullptr;
};

void TestSpellHighlighter::initTestCase() {
    QVERIFY2(spellfixture::slovak(), "hunspell-sk is not installed (scripts/install-deps.sh)");
}

void TestSpellHighlighter::init() {
    edit = std::make_unique<brimlox::RichEdit>();
    edit->resize(500, 300);
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
    h = new SpellHighlighter(edit.get());
    h->setSpeller(spellfixture::slovak());
}

void TestSpellHighlighter::cleanup() {
    edit.reset();
}

QStringList TestSpellHighlighter::markedWords() const {
    QStringList out;
    QTextCursor c(edit->document());
    for (const auto& m : h->marks()) {
        c.setPosition(m.first);
        c.setPosition(m.first + m.second, QTextCursor::KeepAnchor);
        out << c.selectedText();
    }
    return out;
}

void TestSpellHighlighter::marks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("correct Slovak") << "Dobrý deň, ďakujem za ťažkú úlohu. Kôň žerie žĺtok." << QStringList{};
    QTest::newRow("without diacritics")
        << "Moja skola ma velky pocitac." << QStringList{"skola", "velky", "pocitac"};
    QTest::newRow("typos") << "Jablkoo padlo zo stromuu." << QStringList{"Jablkoo", "stromuu"};
    QTest::newRow("capital at sentence start") << "Škola. Počítač! Ďakujem?" << QStringList{};
    QTest::newRow("abbreviations") << "NATO, OSN a EÚ sa stretli v USA." << QStringList{};
    QTest::newRow("abbreviation with its stop") << "Ovocie, napr. jablko, atď." << QStringList{};
    QTest::newRow("numbers") << "V roku 1933 o 12:30 kúpil 2x mp3 a A4." << QStringList{};
    QTest::newRow("addresses")
        << "Píšte na jan.novak@firma.sk alebo https://www.skola.sk/pocitac a www.jablkoo.sk."
        << QStringList{};
    QTest::newRow("misspelt among addresses") << "www.skola.sk skola" << QStringList{"skola"};
    QTest::newRow("several paragraphs") << "prvy riadok\nDruhý riadok\ntreti" << QStringList{"prvy", "treti"};
}

void TestSpellHighlighter::marks() {
    QFETCH(QString, text);
    QFETCH(QStringList, marked);
    edit->setPlainText(text);
    h->refreshNow();
    QCOMPARE(markedWords(), marked);
}

void TestSpellHighlighter::wordBeingTypedWaitsUntilLeft() {
    edit->setFocus();
    QTest::keyClicks(edit.get(), "moja skola");
    h->refreshNow();
    // "skola" ends at the caret and is still being typed.
    QCOMPARE(markedWords(), QStringList());
    QTest::keyClicks(edit.get(), " a");
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList{"skola"});
    // Going back into a misspelt word does not hide its mark.
    edit->setCaret(7);
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList{"skola"});
    // The usual delay marks by itself, too.
    QTest::keyClick(edit.get(), Qt::Key_End);
    QTest::keyClicks(edit.get(), "j velky ");
    QTRY_COMPARE(markedWords(), (QStringList{"skola", "velky"}));
}

void TestSpellHighlighter::onlyTheViewAndItsMarginAreMarked() {
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("skola %1 je pekná").arg(i);
    edit->setPlainText(lines.join(QLatin1Char('\n')));
    h->refreshNow();
    const int length = edit->document()->characterCount();
    auto marks = h->marks();
    QVERIFY(!marks.isEmpty());
    QVERIFY2(marks.size() < 1000, qPrintable(QString::number(marks.size())));
    QVERIFY(marks.last().first < length / 2);
    // Scrolled to the end, the marks are there and none at the top.
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
    QTRY_VERIFY(!h->marks().isEmpty() && h->marks().first().first > length / 2);
    marks = h->marks();
    QCOMPARE(markedWords().last(), QStringLiteral("skola"));
    QVERIFY(marks.last().first > edit->document()->lastBlock().position() - 30);
}

void TestSpellHighlighter::idlePassReadsTheWholeDocument() {
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("riadok %1 má slová").arg(i);
    edit->setPlainText(lines.join(QLatin1Char('\n')));
    QVERIFY(!h->idlePassDone());
    QTRY_VERIFY_WITH_TIMEOUT(h->idlePassDone(), 60000);
    // Editing does not start it over; loading a new text does.
    edit->textCursor().insertText(QStringLiteral("x"));
    QVERIFY(h->idlePassDone());
    edit->setPlainText(lines.join(QLatin1Char('\n')));
    QVERIFY(!h->idlePassDone());
}

void TestSpellHighlighter::suggestionReplacesAsOneUndoStep() {
    edit->setPlainText(QStringLiteral("Moja skola je pekná."));
    edit->document()->clearUndoRedoStacks();
    edit->setCaret(0);
    const SpellHighlighter::Word w = h->misspeltWordAt(7);
    QVERIFY(w.isValid());
    QCOMPARE(w.text, QStringLiteral("skola"));
    QCOMPARE(w.start, 5);
    QVERIFY(!h->misspeltWordAt(1).isValid()); // "Moja" is right
    const QStringList s = h->suggestions(w);
    QVERIFY2(s.contains(QStringLiteral("škola")), qPrintable(s.join(',')));
    QVERIFY(h->replaceWord(w, QStringLiteral("škola")));
    QCOMPARE(edit->toPlainText(), QStringLiteral("Moja škola je pekná."));
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList());
    edit->undo();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Moja skola je pekná."));
    QVERIFY(!edit->document()->isUndoAvailable());
}

void TestSpellHighlighter::replacementRefusedWhenTheTextChanged() {
    edit->setPlainText(QStringLiteral("Moja skola je pekná."));
    const SpellHighlighter::Word w = h->misspeltWordAt(6);
    QVERIFY(w.isValid());
    edit->setPlainText(QStringLiteral("Celkom iný text tu."));
    QVERIFY(!h->replaceWord(w, QStringLiteral("škola")));
    QCOMPARE(edit->toPlainText(), QStringLiteral("Celkom iný text tu."));
    edit->setPlainText(QStringLiteral("ab"));
    QVERIFY(!h->replaceWord(w, QStringLiteral("škola")));
}

void TestSpellHighlighter::ignoreAllLastsForEveryOccurrence() {
    edit->setPlainText(QStringLiteral("skola a skola a Skola a pocitac"));
    h->refreshNow();
    QCOMPARE(markedWords(), (QStringList{"skola", "skola", "Skola", "pocitac"}));
    h->ignoreAll(QStringLiteral("skola"));
    h->refreshNow();
    QCOMPARE(markedWords(), (QStringList{"Skola", "pocitac"}));
    QVERIFY(!h->misspeltWordAt(2).isValid());
    // Also in text typed later and after the dictionary was chosen again.
    h->setSpeller(spellfixture::slovak());
    edit->setPlainText(QStringLiteral("nová skola"));
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList());
}

void TestSpellHighlighter::switchingOffRemovesMarks() {
    edit->setPlainText(QStringLiteral("skola a pocitac"));
    h->refreshNow();
    QCOMPARE(h->marks().size(), 2);
    h->setEnabled(false);
    QVERIFY(h->marks().isEmpty());
    QVERIFY(!h->misspeltWordAt(2).isValid());
    h->refreshNow();
    QVERIFY(h->marks().isEmpty());
    h->setEnabled(true);
    QTRY_COMPARE(h->marks().size(), 2);
    // No dictionary: nothing is marked either.
    h->setSpeller(nullptr);
    QVERIFY(h->marks().isEmpty());
    h->refreshNow();
    QVERIFY(h->marks().isEmpty());
}

void TestSpellHighlighter::marksStayOutOfTheDocument() {
    edit->setPlainText(QStringLiteral("Moja skola ma pocitac."));
    h->refreshNow();
    QCOMPARE(h->marks().size(), 2);
    // The document's own formats carry no underline anywhere.
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
    QVERIFY(!edit->document()->toHtml().contains(QLatin1String("wave")));
    // Saved RTF.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marks.rtf"));
    QCOMPARE(edit->saveToFile(path), QString());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    QVERIFY(rtf.contains("skola"));
    for (const char* word : {"\\ulwave", "\\ul ", "\\ul\\", "\\red255\\green0\\blue0"})
        QVERIFY2(!rtf.contains(word), word);
    // The clipboard.
    edit->selectAll();
    edit->copy();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(mime->text(), QStringLiteral("Moja skola ma pocitac."));
    QVERIFY(!mime->html().contains(QLatin1String("wave")));
    QVERIFY(!mime->html().contains(QLatin1String("underline")));
}

void TestSpellHighlighter::otherExtraSelectionsAreKept() {
    edit->setPlainText(QStringLiteral("Hľadané slovo a skola"));
    QTextEdit::ExtraSelection found;
    found.cursor = QTextCursor(edit->document());
    found.cursor.setPosition(0);
    found.cursor.setPosition(7, QTextCursor::KeepAnchor);
    found.format.setBackground(Qt::yellow);
    edit->setExtraSelections({found});
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList{"skola"});
    QCOMPARE(edit->extraSelections().size(), 2);
    h->setEnabled(false);
    QCOMPARE(edit->extraSelections().size(), 1);
    QCOMPARE(edit->extraSelections().first().format.background().color(), QColor(Qt::yellow));
}

void TestSpellHighlighter::newDocumentIsFollowed() {
    edit->setPlainText(QStringLiteral("skola"));
    h->refreshNow();
    QCOMPARE(h->marks().size(), 1);
    auto* doc = new QTextDocument(edit.get());
    doc->setPlainText(QStringLiteral("pekná pocitac"));
    edit->setDocument(doc);
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList{"pocitac"});
    doc->setPlainText(QStringLiteral("nový pocitac a skola"));
    QTRY_COMPARE(markedWords(), (QStringList{"pocitac", "skola"}));
}

void TestSpellHighlighter::contextMenuItems() {
    QMenu menu;
    QAction* designed = menu.addAction(QStringLiteral("Kopírovať"));
    brimlox::SpellContextMenu spellMenu(h, &menu);
    edit->setPlainText(QStringLiteral("Moja skola a pek&na"));
    h->refreshNow();
    // On a right word: nothing is added.
    QCOMPARE(spellMenu.prepare(edit->cursorRect().center()), 0);
    QTextCursor c(edit->document());
    c.setPosition(7);
    const int added = spellMenu.prepare(edit->cursorRect(c).center());
    QVERIFY(added >= 3);
    const QList<QAction*> items = menu.actions();
    QCOMPARE(items.size(), added + 1);
    QVERIFY(items.size() - 3 <= brimlox::SpellContextMenu::MaxSuggestions + 1);
    QCOMPARE(items[added - 2]->text(), QStringLiteral("Ignorovať všetky"));
    QVERIFY(items[added - 1]->isSeparator());
    QCOMPARE(items[added], designed);
    QCOMPARE(items[0]->text(), QStringLiteral("škola"));
    items[0]->trigger();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Moja škola a pek&na"));
    // Preparing again (or closing the menu) removes the added items.
    QCOMPARE(spellMenu.prepare(edit->cursorRect(c).center()), 0);
    QCOMPARE(menu.actions(), QList<QAction*>{designed});
}

void TestSpellHighlighter::dictionaryLoadedInTheBackground() {
    auto* second = new SpellHighlighter(edit.get());
    edit->setPlainText(QStringLiteral("skola"));
    second->setDictionary(spellfixture::slovakAff());
    QTRY_VERIFY_WITH_TIMEOUT(second->isReady(), 60000);
    QVERIFY(second->speller());
    QCOMPARE(second->speller()->code(), QStringLiteral("sk_SK"));
    QSignalSpy failed(second, &SpellHighlighter::dictionaryFailed);
    second->setDictionary(QStringLiteral("/nonexistent/xx_XX.aff"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QVERIFY(second->isReady());
    QVERIFY(!second->speller());
    delete second;
}

QTEST_MAIN(TestSpellHighlighter)
#include "tst_spellhighlighter.moc"
