// Marks as the user types, in a shown editor, against the real Slovak dictionary: which words
// get them, that they cover only the view and its margin, follow typing and scrolling, stay
// out of the document, and that a suggestion replaces a word as one undo step; each run in its
// own language; the user's own words, kept in a temporary data folder.

#include "spellfixtures.h"

#include "brimlox/richedit.h"
#include "brimlox/spellcontextmenu.h"
#include "brimlox/spellhighlighter.h"
#include "brimlox/userwords.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QStandardPaths>

using brimlox::SpellHighlighter;
using brimlox::UserWords;

namespace {

// Where the RTF reader keeps a run's language and its "do not check" flag.
constexpr int LcidProperty = QTextFormat::UserProperty + 10;
constexpr int NoProofProperty = QTextFormat::UserProperty + 11;

struct Run {
    QString text;
    int lcid = -1; // -1: no language of its own
    bool noProof = false;
};

void fill(QTextDocument* doc, const QList<Run>& runs) {
    doc->clear();
    QTextCursor c(doc);
    for (const Run& r : runs) {
        QTextCharFormat f;
        if (r.lcid >= 0)
            f.setProperty(LcidProperty, r.lcid);
        if (r.noProof)
            f.setProperty(NoProofProperty, true);
        c.insertText(r.text, f);
    }
}

} // namespace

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
    void contextMenuShowsBeforeSlowSuggestions();
    void dictionaryLoadedInTheBackground();
    void ignoreAllCoversCapitalisedForms_data();
    void ignoreAllCoversCapitalisedForms();
    void ownWordsPersistAndReachEveryView();
    void ownWordsAreKeptPerLanguage();
    void eachRunInItsOwnLanguage();
    void runsWithoutADictionaryAreNotMarked_data();
    void runsWithoutADictionaryAreNotMarked();

private:
    QTemporaryDir m_home; // the user's data folder for this test program
    QStringList markedWords() const;
    std::unique_ptr<brimlox::RichEdit> edit;
    SpellHighlighter* h = nullptr;
};

void TestSpellHighlighter::initTestCase() {
    QVERIFY2(spellfixture::slovak(), "hunspell-sk is not installed (scripts/install-deps.sh)");
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
}

void TestSpellHighlighter::init() {
    // Nothing the user added or ignored in an earlier test counts.
    QDir(m_home.path()).removeRecursively();
    QDir().mkpath(m_home.path());
    UserWords::instance()->reset();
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
    // Hyphens: U+2010 and the non-breaking U+2011 count as the plain hyphen; an optional hyphen,
    // a zero-width space or a word joiner inside a word neither splits it nor counts.
    QTest::newRow("plain hyphen") << "Rakúsko-Uhorsko a e-mail" << QStringList{};
    QTest::newRow("U+2010 hyphen") << QString("Rakúsko\u2010Uhorsko a e\u2010mail") << QStringList{};
    QTest::newRow("non-breaking hyphen") << QString("Rakúsko\u2011Uhorsko a e\u2011mail") << QStringList{};
    QTest::newRow("misspelt part of a compound") << QString("Rakúsko\u2011Uhorskoo") << QStringList{QString("Rakúsko\u2011Uhorskoo")};
    QTest::newRow("optional hyphen") << QString("môj počí\u00ADtač a ško\u00ADla") << QStringList{};
    QTest::newRow("zero-width space") << QString("môj počí\u200Btač") << QStringList{};
    QTest::newRow("word joiner") << QString("môj počí\u2060tač") << QStringList{};
    QTest::newRow("optional hyphen in a misspelt word") << QString("moja sko\u00ADla") << QStringList{QString("sko\u00ADla")};
    // All-capital words: headings of four letters or more are checked, abbreviations pass.
    QTest::newRow("all-capital heading") << "NASTAVENIA POCITACA" << QStringList{"POCITACA"};
    QTest::newRow("all-capital right words") << "NASTAVENIA POČÍTAČA A ŠKOLY" << QStringList{};
    QTest::newRow("short abbreviations") << "SR, EÚ, OSN, XYZ" << QStringList{};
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
    QCOMPARE(markedWords(), (QStringList{"pocitac"}));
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
    // Given time, the suggestions are there when the menu shows.
    const int added = spellMenu.prepare(edit->cursorRect(c).center(), 60000);
    QVERIFY(added >= 4);
    QVERIFY(!spellMenu.isPending());
    const QList<QAction*> items = menu.actions();
    QCOMPARE(items.size(), added + 1);
    QVERIFY(items.size() - 4 <= brimlox::SpellContextMenu::MaxSuggestions + 1);
    QCOMPARE(items[added - 3]->text(), QStringLiteral("Ignorovať všetky"));
    QCOMPARE(items[added - 2]->text(), QStringLiteral("Pridať do slovníka"));
    QVERIFY(items[added - 1]->isSeparator());
    QCOMPARE(items[added], designed);
    QCOMPARE(items[0]->text(), QStringLiteral("škola"));
    items[0]->trigger();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Moja škola a pek&na"));
    // Preparing again (or closing the menu) removes the added items.
    QCOMPARE(spellMenu.prepare(edit->cursorRect(c).center()), 0);
    QCOMPARE(menu.actions(), QList<QAction*>{designed});
}

// A menu that may not wait shows at once with a placeholder; the suggestions take its place
// when they are ready, and a menu closed before that is left as designed.
void TestSpellHighlighter::contextMenuShowsBeforeSlowSuggestions() {
    QMenu menu;
    QAction* designed = menu.addAction(QStringLiteral("Kopírovať"));
    brimlox::SpellContextMenu spellMenu(h, &menu);
    edit->setPlainText(QStringLiteral("Moja skola je tu"));
    h->refreshNow();
    QTextCursor c(edit->document());
    c.setPosition(7);
    const QPoint at = edit->cursorRect(c).center();
    spellMenu.prepare(at, 0);
    QSignalSpy arrived(&spellMenu, &brimlox::SpellContextMenu::suggestionsArrived);
    if (spellMenu.isPending()) {
        QCOMPARE(menu.actions().first()->objectName(), QStringLiteral("pmnuNavrhyHladaju"));
        QVERIFY(!menu.actions().first()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 30000);
    }
    QVERIFY(!spellMenu.isPending());
    QCOMPARE(menu.actions().first()->text(), QStringLiteral("škola"));
    for (QAction* a : menu.actions())
        QVERIFY(a->objectName() != QStringLiteral("pmnuNavrhyHladaju"));
    // Closed before the suggestions came: they are not put into the designed menu.
    spellMenu.prepare(at, 0);
    const bool pending = spellMenu.isPending();
    QMetaObject::invokeMethod(&menu, "aboutToHide");
    QTRY_COMPARE(menu.actions(), QList<QAction*>{designed});
    if (pending)
        QTest::qWait(200);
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

void TestSpellHighlighter::ignoreAllCoversCapitalisedForms_data() {
    QTest::addColumn<QString>("ignored");
    QTest::addColumn<QStringList>("marked");
    const QString text = QStringLiteral("skola Skola SKOLA");
    QTest::newRow("lower case covers every form") << "skola" << QStringList{};
    QTest::newRow("capitalised covers all capitals") << "Skola" << QStringList{"skola"};
    QTest::newRow("all capitals covers itself only") << "SKOLA" << QStringList{"skola", "Skola"};
}

void TestSpellHighlighter::ignoreAllCoversCapitalisedForms() {
    QFETCH(QString, ignored);
    QFETCH(QStringList, marked);
    edit->setPlainText(QStringLiteral("skola Skola SKOLA"));
    h->refreshNow();
    QCOMPARE(markedWords().size(), 3);
    h->ignoreAll(ignored);
    QTRY_COMPARE(markedWords(), marked);
}

// "Pridať do slovníka": the word is stored in the user's data folder, one word a line, counts
// at once in every open view, and after a restart (the file read anew).
void TestSpellHighlighter::ownWordsPersistAndReachEveryView() {
    brimlox::RichEdit other;
    other.resize(300, 200);
    other.show();
    auto* second = new SpellHighlighter(&other);
    second->setSpeller(spellfixture::slovak());
    other.setPlainText(QStringLiteral("Brimloxu patrí Brimlox"));
    second->refreshNow();
    QCOMPARE(second->marks().size(), 2);
    edit->setPlainText(QStringLiteral("Náš brimlox a skola"));
    h->refreshNow();
    QCOMPARE(markedWords(), (QStringList{"brimlox", "skola"}));

    const SpellHighlighter::Word word = h->misspeltWordAt(6);
    QCOMPARE(word.text, QStringLiteral("brimlox"));
    QCOMPARE(word.language, QStringLiteral("sk_SK"));
    QString error;
    QVERIFY2(h->addToDictionary(word, &error), qPrintable(error));
    QTRY_COMPARE(markedWords(), QStringList{"skola"});
    // The other view: the capitalised form goes, another word stays.
    QTRY_COMPARE(second->marks(), (QList<QPair<int, int>>{{0, 8}}));

    QFile file(m_home.filePath(QStringLiteral("brimlox/words/sk_SK.txt")));
    QCOMPARE(UserWords::fileFor(QStringLiteral("sk_SK")), file.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("brimlox\n"));
    file.close();

    // A restart: what was ignored is gone, the own word is read from the file.
    h->ignoreAll(QStringLiteral("skola"));
    QTRY_VERIFY(markedWords().isEmpty());
    UserWords::instance()->reset();
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList{"skola"});
    // A second word is appended to the file; a line a hunspell-style tool added counts too.
    QVERIFY(file.open(QIODevice::Append));
    file.write("skola");
    file.close();
    UserWords::instance()->reset();
    h->refreshNow();
    QVERIFY(markedWords().isEmpty());
    // A word another window of the program (another process) adds counts here at once.
    edit->setPlainText(QStringLiteral("skola a pocitac"));
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList{"pocitac"});
    QVERIFY(file.open(QIODevice::Append));
    file.write("\npocitac\n");
    file.close();
    QTRY_VERIFY(markedWords().isEmpty());
    QVERIFY(UserWords::instance()->add(QStringLiteral("sk_SK"), QStringLiteral("Brimloxu")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("brimlox\nskola\npocitac\nBrimloxu\n"));
    QTRY_VERIFY(second->marks().isEmpty());
}

void TestSpellHighlighter::ownWordsAreKeptPerLanguage() {
    QVERIFY(UserWords::instance()->add(QStringLiteral("cs_CZ"), QStringLiteral("skola")));
    QVERIFY(UserWords::instance()->accepts(QStringLiteral("cs_CZ"), QStringLiteral("Skola")));
    QVERIFY(!UserWords::instance()->accepts(QStringLiteral("sk_SK"), QStringLiteral("skola")));
    edit->setPlainText(QStringLiteral("moja skola"));
    h->refreshNow();
    QCOMPARE(markedWords(), QStringList{"skola"});
    // A folder that cannot be written: the word counts for this run, the failure is told.
    QFile blocker(m_home.filePath(QStringLiteral("brimlox")));
    QDir(blocker.fileName()).removeRecursively();
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    QVERIFY(!UserWords::instance()->add(QStringLiteral("sk_SK"), QStringLiteral("skola"), &error));
    QVERIFY(!error.isEmpty());
    QTRY_VERIFY(markedWords().isEmpty());
}

// A Slovak letter with an English paragraph: each run is checked with its own dictionary;
// text without a language with the chosen one.
void TestSpellHighlighter::eachRunInItsOwnLanguage() {
    if (!brimlox::dictionaries::find(QStringLiteral("en_US")).installed())
        QSKIP("needs hunspell-en-us");
    h->setRunLanguage(LcidProperty, NoProofProperty);
    fill(edit->document(), {{QStringLiteral("Moja skola a počítač.\n"), 1051},
                            {QStringLiteral("The school and the computr.\n"), 1033},
                            {QStringLiteral("The garden is lovley.\n"), 2057},
                            {QStringLiteral("Bez jazyka pocitac.")}});
    QTRY_VERIFY_WITH_TIMEOUT(h->isReady(), 60000);
    QTRY_COMPARE(markedWords(), (QStringList{"skola", "computr", "lovley", "pocitac"}));
    // The chosen dictionary checks text without a language only.
    h->setSpeller(brimlox::Speller::load(brimlox::dictionaries::find(QStringLiteral("en_US")).affPath));
    h->refreshNow();
    QCOMPARE(markedWords(), (QStringList{"skola", "computr", "lovley", "Bez", "jazyka", "pocitac"}));
    QCOMPARE(h->misspeltWordAt(edit->toPlainText().indexOf(QStringLiteral("computr"))).language,
             QStringLiteral("en_US"));
    QCOMPARE(h->misspeltWordAt(5).language, QStringLiteral("sk_SK"));
}

void TestSpellHighlighter::runsWithoutADictionaryAreNotMarked_data() {
    QTest::addColumn<int>("lcid");
    QTest::addColumn<bool>("noProof");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("Slovak") << 1051 << false << QStringList{"skola"};
    QTest::newRow("Slovak, do not check") << 1051 << true << QStringList{};
    QTest::newRow("no language (1024)") << 1024 << false << QStringList{};
    QTest::newRow("German: no dictionary") << 1031 << false << QStringList{};
    QTest::newRow("no language property") << -1 << false << QStringList{"skola"};
}

void TestSpellHighlighter::runsWithoutADictionaryAreNotMarked() {
    QFETCH(int, lcid);
    QFETCH(bool, noProof);
    QFETCH(QStringList, marked);
    h->setRunLanguage(LcidProperty, NoProofProperty);
    fill(edit->document(), {{QStringLiteral("moja skola"), lcid, noProof}});
    h->refreshNow();
    QCOMPARE(markedWords(), marked);
}

QTEST_MAIN(TestSpellHighlighter)
#include "tst_spellhighlighter.moc"
