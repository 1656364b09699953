// The editor's document keeps its lists with its own bookkeeping: every edit here is made on
// it and on a plain QTextDocument side by side, and both must show the same members in the
// same order with the same numbers, after the edit, after its undo and after its redo.
#include "brimlox/keptcontent.h"
#include "brimlox/textdocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(QTextDocument*)>;

// Paragraphs "p0".."p<n-1>"; those whose number is in numbered form one decimal list, those
// in bulleted one disc list.
void build(QTextDocument* doc, int n, const QList<int>& numbered, const QList<int>& bulleted) {
    // An empty document already has one paragraph, so p0 goes into it and blocks are inserted from
    // p1 on.
    QTextCursor c(doc);
    QTextList* numbers = nullptr;
    QTextList* bullets = nullptr;
    for (int i = 0; i < n; ++i) {
        // The explicit empty format matters: a plain insertBlock copies the previous paragraph's
        // format and would pull the new one into its list.
        if (i > 0)
            c.insertBlock(QTextBlockFormat());
        c.insertText(QStringLiteral("p%1").arg(i));
        // Points at the list variable to use, so that the first member can create the list and the
        // later ones find it. A number in both sets would count as numbered.
        QTextList** list = numbered.contains(i) ? &numbers : bulleted.contains(i) ? &bullets : nullptr;
        if (!list)
            continue;
        if (*list) {
            (*list)->add(c.block());
        } else {
            QTextListFormat f;
            f.setStyle(list == &numbers ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            *list = c.createList(f);
        }
    }
}

// Every paragraph as its text and its mark; each list as its members in order.
QString describe(QTextDocument* doc) {
    QStringList out;
    // Lists are kept in the order they are first met, not by address, so the result can be
    // compared between two documents.
    QList<QTextList*> lists;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextList* list = b.textList();
        // Puts the visible label beside the zero-based index: the first item of a decimal list
        // gives "p0:1.0". The bracketed part below asks the list for its members instead, so both
        // directions of the bookkeeping are checked.
        out << b.text() + QLatin1Char(':') +
                   (list ? list->itemText(b) + QString::number(list->itemNumber(b)) : QString());
        if (list && !lists.contains(list))
            lists << list;
    }
    for (QTextList* list : lists) {
        QStringList members;
        for (int i = 0; i < list->count(); ++i)
            members << list->item(i).text();
        out << QStringLiteral("[") + members.join(QLatin1Char(',')) + QStringLiteral("]");
    }
    return out.join(QLatin1Char(' '));
}

QTextCursor at(QTextDocument* doc, int block) {
    return QTextCursor(doc->findBlockByNumber(block));
}

// Does nothing for a paragraph outside any list. The paragraph itself stays, so block numbers do
// not shift between calls.
void removeFromList(QTextDocument* doc, int block) {
    const QTextBlock b = doc->findBlockByNumber(block);
    if (QTextList* list = b.textList())
        list->remove(b);
}

} // namespace

class TstTextDocument : public QObject {
    Q_OBJECT
private slots:
    void listsMatchQtsOwn_data();
    void listsMatchQtsOwn();
    void copyKeepsListsAndItems();
};

void TstTextDocument::listsMatchQtsOwn_data() {
    QTest::addColumn<QList<int>>("numbered");
    QTest::addColumn<QList<int>>("bulleted");
    QTest::addColumn<Edit>("edit");
    const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    const QList<int> odd = {1, 3, 5, 7};
    const QList<int> even = {0, 2, 4, 6};
    // The members after p3 must move up: p4 goes from 5. to 4.
    QTest::newRow("a paragraph in the middle leaves the list")
        << all << QList<int>{} << Edit([](QTextDocument* d) { removeFromList(d, 3); });
    QTest::newRow("first and last leave the list") << all << QList<int>{} << Edit([](QTextDocument* d) {
        removeFromList(d, 0);
        removeFromList(d, 7);
    });
    // The last step leaves the list without members, and undo has to bring it back with all eight.
    QTest::newRow("every paragraph leaves, back to front")
        << all << QList<int>{} << Edit([](QTextDocument* d) {
               for (int i = 7; i >= 0; --i)
                   removeFromList(d, i);
           });
    // Setting the whole format, rather than merging into it, also drops the link to the list, here
    // for eight paragraphs in a single call.
    QTest::newRow("every paragraph leaves in one format change")
        << all << QList<int>{} << Edit([](QTextDocument* d) {
               QTextCursor c(d);
               c.select(QTextCursor::Document);
               c.setBlockFormat(QTextBlockFormat());
           });
    // Members must stand in document order whatever the order of joining: p4 goes between p0 and
    // p7, then p2 before p4.
    QTest::newRow("paragraphs join in the middle, out of order")
        << QList<int>{0, 7} << QList<int>{} << Edit([](QTextDocument* d) {
               QTextList* list = d->begin().textList();
               for (int i : {4, 2, 6, 1, 5, 3})
                   list->add(d->findBlockByNumber(i));
           });
    // insertBlock without a format copies the current one, so the new paragraph is an item too and
    // p3 goes from 4. to 5.
    QTest::newRow("a new paragraph inside a numbered item")
        << all << QList<int>{} << Edit([](QTextDocument* d) {
               QTextCursor c = at(d, 2);
               c.movePosition(QTextCursor::EndOfBlock);
               c.insertBlock();
               c.insertText(QStringLiteral("new"));
           });
    // The selection runs from the start of p2 to after the first letter of p5. Members of both
    // lists vanish and the rest of p5, "5", closes up into one paragraph.
    QTest::newRow("paragraph ends deleted across two lists") << odd << even << Edit([](QTextDocument* d) {
        QTextCursor c = at(d, 2);
        c.setPosition(d->findBlockByNumber(5).position() + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
    // The three line ends make three new paragraphs, x, y and z, in front of p4, whose own text
    // stays last.
    QTest::newRow("text with paragraphs pasted into a list")
        << all << QList<int>{} << Edit([](QTextDocument* d) {
               QTextCursor c = at(d, 4);
               c.insertText(QStringLiteral("x\ny\nz\n"));
           });
    QTest::newRow("the whole text replaced") << odd << even << Edit([](QTextDocument* d) {
        QTextCursor c(d);
        c.select(QTextCursor::Document);
        c.insertText(QStringLiteral("one\ntwo"));
    });
    // The row outlives this function, so even is captured by copy. The pointer to the numbered
    // list stays valid because its odd members never leave, while the bulleted list is emptied
    // completely.
    QTest::newRow("two lists made one") << odd << even << Edit([even](QTextDocument* d) {
        QTextList* numbers = d->findBlockByNumber(1).textList();
        for (int i : even)
            removeFromList(d, i);
        for (int i : even)
            numbers->add(d->findBlockByNumber(i));
    });
}

void TstTextDocument::listsMatchQtsOwn() {
    QFETCH(QList<int>, numbered);
    QFETCH(QList<int>, bulleted);
    QFETCH(Edit, edit);
    QTextDocument reference;
    brimlox::TextDocument doc;
    build(&reference, 8, numbered, bulleted);
    build(&doc, 8, numbered, bulleted);
    const QString before = describe(&reference);
    QCOMPARE(describe(&doc), before);
    // Without this the undo loops below would go on past the edit and take the building of the
    // lists back as well.
    reference.clearUndoRedoStacks();
    doc.clearUndoRedoStacks();
    // The nesting count belongs to the document, so one temporary cursor can open the block and
    // another close it. Everything the edit does in between is one undo step.
    QTextCursor(&reference).beginEditBlock();
    edit(&reference);
    QTextCursor(&reference).endEditBlock();
    QTextCursor(&doc).beginEditBlock();
    edit(&doc);
    QTextCursor(&doc).endEditBlock();
    const QString after = describe(&reference);
    QCOMPARE(describe(&doc), after);
    while (reference.isUndoAvailable())
        reference.undo();
    while (doc.isUndoAvailable())
        doc.undo();
    QCOMPARE(describe(&reference), before);
    QCOMPARE(describe(&doc), before);
    while (reference.isRedoAvailable())
        reference.redo();
    while (doc.isRedoAvailable())
        doc.redo();
    QCOMPARE(describe(&doc), after);
}

// A copy (as the preview takes one) has the same lists and the kept items' bytes.
void TstTextDocument::copyKeepsListsAndItems() {
    QTextDocument source;
    build(&source, 6, {1, 2, 3}, {4, 5});
    brimlox::kept::Item item;
    item.kind = brimlox::kept::Kind::Box;
    item.rtf = "{\\object\\objemb{\\*\\objdata 0102}}";
    item.sizePt = QSizeF(20, 10);
    QTextCursor c(&source);
    c.movePosition(QTextCursor::End);
    brimlox::kept::insert(c, item, QTextCharFormat());
    // A font other than the default, so that a copy which forgets it fails the comparison.
    source.setDefaultFont(QFont(QStringLiteral("Courier New"), 17));
    // The copy is a new object that the caller owns.
    std::unique_ptr<QTextDocument> copy(brimlox::TextDocument::copyOf(&source));
    QCOMPARE(describe(copy.get()), describe(&source));
    QCOMPARE(copy->defaultFont(), source.defaultFont());
    QTextCursor last(copy.get());
    last.movePosition(QTextCursor::End);
    // A cursor reports the format of the character before it, which at the very end is the item
    // just inserted.
    const QTextCharFormat f = last.charFormat();
    QVERIFY(brimlox::kept::isKept(f));
    // The bytes are asked of the copy, not of the source: the format alone is not enough if the
    // copy lacks what it refers to.
    QCOMPARE(brimlox::kept::rtfOf(copy.get(), f), item.rtf);
}

QTEST_MAIN(TstTextDocument)
#include "tst_textdocument.moc"
