// The editor's document keeps its lists with its own bookkeeping: every edit here is made on
// it and on a plain QTextDocument side by side, and both must show the same members in the
// same order with the same numbers, after the edit, after its undo and after its redo.
#include "docstructure.h"

#include "brimlox/keptcontent.h"
#include "brimlox/textdocument.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(QTextDocument*)>;

// Paragraphs "p0".."p<n-1>"; those whose number is in numbered form one decimal list, those
// in bulleted one disc list.
void build(QTextDocument* doc, int n, const QList<int>& numbered, const QList<int>& bulleted) {
    QTextCursor c(doc);
    QTextList* numbers = nullptr;
    QTextList* bullets = nullptr;
    for (int i = 0; i < n; ++i) {
        // The explicit empty format matters: insertBlock() without one would copy the format of
        // the paragraph before, and with it the membership in that paragraph's list. A new
        // document already has one paragraph, so p0 needs no insert.
        if (i > 0)
            c.insertBlock(QTextBlockFormat());
        c.insertText(QStringLiteral("p%1").arg(i));
        // Points at the variable of the list this paragraph belongs to, so that the code below can
        // both read it and fill it. A number in both sets would go to the numbered list.
        QTextList** list = numbered.contains(i) ? &numbers : bulleted.contains(i) ? &bullets : nullptr;
        if (!list)
            continue;
        if (*list) {
            (*list)->add(c.block());
        } else {
            // The first member creates the list, since createList puts the cursor's own paragraph
            // into it; later members are added to it.
            QTextListFormat f;
            f.setStyle(list == &numbers ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            *list = c.createList(f);
        }
    }
}

// Every paragraph as its text and its mark; each list as its members in order.
QString describe(QTextDocument* doc) {
    // Two numbered paragraphs give "p0:1.0 p1:2.1 [p0,p1]": the text, a colon, the visible mark
    // and the number counted from 0. A paragraph outside any list ends at its colon.
    QStringList out;
    QList<QTextList*> lists;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextList* list = b.textList();
        out << b.text() + QLatin1Char(':') +
                   (list ? list->itemText(b) + QString::number(list->itemNumber(b)) : QString());
        if (list && !lists.contains(list))
            lists << list;
    }
    // The list is asked for its members as well as each paragraph for its list, because the two
    // answers may come from different bookkeeping and both have to be right.
    for (QTextList* list : lists) {
        QStringList members;
        for (int i = 0; i < list->count(); ++i)
            members << list->item(i).text();
        out << QStringLiteral("[") + members.join(QLatin1Char(',')) + QStringLiteral("]");
    }
    return out.join(QLatin1Char(' '));
}

// Every paragraph's format, its first character's format and its pieces of text with their
// formats, without the numbers Qt gives lists and tables inside one document.
QList<QTextFormat> formatsOf(QTextDocument* doc) {
    QList<QTextFormat> out;
    // Takes the format by value, so clearing the index changes the copy put into the result and
    // not the document.
    const auto add = [&out](QTextFormat f) {
        f.clearProperty(QTextFormat::ObjectIndex);
        out << f;
    };
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        add(b.blockFormat());
        // An empty paragraph has no pieces of text, so its character format can be seen only here.
        add(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextCharFormat text;
            // The text travels as a property of an otherwise empty format. That keeps texts and
            // formats in one list in reading order, and text split into other pieces shows as a
            // difference.
            text.setProperty(QTextFormat::UserProperty, it.fragment().text());
            out << text;
            add(it.fragment().charFormat());
        }
    }
    return out;
}

// The pictures the text shows, each with the size of the image the document holds for it.
QStringList picturesOf(QTextDocument* doc) {
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QString name = it.fragment().charFormat().toImageFormat().name();
                // A name with no image behind it yields a null image and so "0x0", which tells a
                // lost picture from a copied one such as "pic1 12x7".
                const QImage image = doc->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
                out << QStringLiteral("%1 %2x%3").arg(name).arg(image.width()).arg(image.height());
            }
    return out;
}

QTextList* numberedList(QTextCursor& c) {
    QTextListFormat f;
    f.setStyle(QTextListFormat::ListDecimal);
    return c.createList(f);
}

QTextCursor at(QTextDocument* doc, int block) {
    return QTextCursor(doc->findBlockByNumber(block));
}

// A paragraph that is in no list is left alone, so callers need not check first.
void removeFromList(QTextDocument* doc, int block) {
    const QTextBlock b = doc->findBlockByNumber(block);
    if (QTextList* list = b.textList())
        list->remove(b);
}

} // namespace

// The first test takes Qt's own document as the measure, so its rows hold only edits and no
// expected texts. The copy tests compare a source with its copy instead. An Edit may be run on two
// documents, so it must reach everything through the document it is given and do the same each
// time.
class TstTextDocument : public QObject {
    Q_OBJECT
private slots:
    void listsMatchQtsOwn_data();
    void listsMatchQtsOwn();
    void copyKeepsListsAndItems();
    void copyIsTheSameDocument_data();
    void copyIsTheSameDocument();
};

void TstTextDocument::listsMatchQtsOwn_data() {
    QTest::addColumn<QList<int>>("numbered");
    QTest::addColumn<QList<int>>("bulleted");
    QTest::addColumn<Edit>("edit");
    const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
    // Odd and even paragraphs in two lists interleave them: each paragraph's neighbours belong to
    // the other list.
    const QList<int> odd = {1, 3, 5, 7};
    const QList<int> even = {0, 2, 4, 6};
    QTest::newRow("a paragraph in the middle leaves the list")
        << all << QList<int>{} << Edit([](QTextDocument* d) { removeFromList(d, 3); });
    // With p0 gone all the others move up by one, p1 from "2." to "1."; taking out p7 changes no
    // other number.
    QTest::newRow("first and last leave the list") << all << QList<int>{} << Edit([](QTextDocument* d) {
        removeFromList(d, 0);
        removeFromList(d, 7);
    });
    QTest::newRow("every paragraph leaves, back to front")
        << all << QList<int>{} << Edit([](QTextDocument* d) {
               for (int i = 7; i >= 0; --i)
                   removeFromList(d, i);
           });
    QTest::newRow("every paragraph leaves in one format change")
        << all << QList<int>{} << Edit([](QTextDocument* d) {
               QTextCursor c(d);
               c.select(QTextCursor::Document);
               // Sets the format instead of merging it, so the empty format also wipes the list
               // membership of all eight paragraphs in one call.
               c.setBlockFormat(QTextBlockFormat());
           });
    QTest::newRow("paragraphs join in the middle, out of order")
        << QList<int>{0, 7} << QList<int>{} << Edit([](QTextDocument* d) {
               // The list starts as p0 and p7, and the others join as 4, 2, 6, 1, 5, 3. A list
               // that simply appended them would give a different order from the reference.
               QTextList* list = d->begin().textList();
               for (int i : {4, 2, 6, 1, 5, 3})
                   list->add(d->findBlockByNumber(i));
           });
    QTest::newRow("a new paragraph inside a numbered item")
        << all << QList<int>{} << Edit([](QTextDocument* d) {
               QTextCursor c = at(d, 2);
               c.movePosition(QTextCursor::EndOfBlock);
               // Without a format of its own the new paragraph takes over that of p2 and joins the
               // list: p2 is "3.", the new one becomes "4." and p3 moves to "5.".
               c.insertBlock();
               c.insertText(QStringLiteral("new"));
           });
    QTest::newRow("paragraph ends deleted across two lists") << odd << even << Edit([](QTextDocument* d) {
        QTextCursor c = at(d, 2);
        // The selection runs from the start of p2 to behind the "p" of p5. What remains of the
        // four paragraphs is one holding "5", so both lists lose members in the same deletion.
        c.setPosition(d->findBlockByNumber(5).position() + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
    QTest::newRow("text with paragraphs pasted into a list")
        << all << QList<int>{} << Edit([](QTextDocument* d) {
               QTextCursor c = at(d, 4);
               // Each newline ends a paragraph, so x, y and z come before p4 and the document
               // grows from 8 to 11 paragraphs.
               c.insertText(QStringLiteral("x\ny\nz\n"));
           });
    QTest::newRow("the whole text replaced") << odd << even << Edit([](QTextDocument* d) {
        QTextCursor c(d);
        c.select(QTextCursor::Document);
        c.insertText(QStringLiteral("one\ntwo"));
    });
    // The set is captured by value because the edit runs after this function has returned and its
    // locals are gone.
    QTest::newRow("two lists made one") << odd << even << Edit([even](QTextDocument* d) {
        // This pointer stays good through the removals below, since the odd paragraphs never leave
        // their list.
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
    // Building the lists is undoable too. Without clearing it the undo loops below would run past
    // the edit, back to an empty document.
    reference.clearUndoRedoStacks();
    doc.clearUndoRedoStacks();
    // The edit block belongs to the document and not to the cursor, so these temporary cursors can
    // open and close it, and the cursors inside the edit fall within it.
    QTextCursor(&reference).beginEditBlock();
    edit(&reference);
    QTextCursor(&reference).endEditBlock();
    QTextCursor(&doc).beginEditBlock();
    edit(&doc);
    QTextCursor(&doc).endEditBlock();
    const QString after = describe(&reference);
    QCOMPARE(describe(&doc), after);
    // Undoing until nothing is left makes the check independent of how many steps an edit takes.
    while (reference.isUndoAvailable())
        reference.undo();
    while (doc.isUndoAvailable())
        doc.undo();
    // The reference is checked as well: the starting text is a fair goal only if Qt's own undo
    // gets back to it.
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
    // A plain QTextDocument is the source here, while copyIsTheSameDocument copies a
    // brimlox::TextDocument; copyOf has to manage both.
    QTextDocument source;
    build(&source, 6, {1, 2, 3}, {4, 5});
    brimlox::kept::Item item;
    item.kind = brimlox::kept::Kind::Box;
    item.rtf = "{\\object\\objemb{\\*\\objdata 0102}}";
    item.sizePt = QSizeF(20, 10);
    QTextCursor c(&source);
    c.movePosition(QTextCursor::End);
    brimlox::kept::insert(c, item, QTextCharFormat());
    source.setDefaultFont(QFont(QStringLiteral("Courier New"), 17));
    std::unique_ptr<QTextDocument> copy(brimlox::TextDocument::copyOf(&source));
    QCOMPARE(describe(copy.get()), describe(&source));
    // describe says nothing about the default font, so it is compared on its own.
    QCOMPARE(copy->defaultFont(), source.defaultFont());
    QTextCursor last(copy.get());
    last.movePosition(QTextCursor::End);
    // At the end of the document charFormat gives the format of the character before the cursor,
    // which is the item inserted last.
    const QTextCharFormat f = last.charFormat();
    QVERIFY(brimlox::kept::isKept(f));
    // The bytes are asked of the copy, not of the source, so they have to be found through the new
    // document.
    QCOMPARE(brimlox::kept::rtfOf(copy.get(), f), item.rtf);
}

void TstTextDocument::copyIsTheSameDocument_data() {
    QTest::addColumn<Edit>("make");
    // There is no text here, so the comparisons of text, lists and tables have nothing to find;
    // the alignment and weight show up in the formats.
    QTest::newRow("empty, with a centred bold paragraph") << Edit([](QTextDocument* d) {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextCursor c(d);
        c.setBlockFormat(centred);
        c.setBlockCharFormat(bold);
    });
    QTest::newRow("a numbered list of 3000 paragraphs") << Edit([](QTextDocument* d) {
        QList<int> all;
        for (int i = 0; i < 3000; ++i)
            all << i;
        build(d, 3000, all, {});
    });
    QTest::newRow("the first paragraph empty and numbered") << Edit([](QTextDocument* d) {
        QTextCursor c(d);
        QTextList* list = numberedList(c);
        // insertBlock() hands the list on to the new paragraph, and add is called only for one
        // that did not get it. The empty first paragraph stays a member, and so does the empty
        // third.
        for (const char* text : {"second", "", "fourth"}) {
            c.insertBlock();
            c.insertText(QString::fromLatin1(text));
            if (!c.block().textList())
                list->add(c.block());
        }
    });
    QTest::newRow("two lists interleaved, a table and a picture") << Edit([](QTextDocument* d) {
        build(d, 8, {1, 3, 5, 7}, {0, 2, 4, 6});
        QImage image(QSize(12, 7), QImage::Format_RGB32);
        image.fill(Qt::red);
        d->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic1")), image);
        // The picture goes in before the table: the cells are paragraphs too and would shift the
        // block numbers after p3, so at(d, 5) would then land elsewhere.
        QTextCursor c = at(d, 5);
        c.movePosition(QTextCursor::EndOfBlock);
        QTextImageFormat picture;
        picture.setName(QStringLiteral("pic1"));
        c.insertImage(picture);
        c = at(d, 3);
        c.movePosition(QTextCursor::EndOfBlock);
        QTextTableFormat tf;
        tf.setBorder(2);
        QTextTable* table = c.insertTable(3, 3, tf);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                table->cellAt(r, col).firstCursorPosition().insertText(
                    QStringLiteral("c%1%2").arg(r).arg(col));
        // Joins the four cells at the lower right, so docstructure writes a cell that starts with
        // <2x2>. The cells are filled first, while each can still be reached by its own row and
        // column.
        table->mergeCells(1, 1, 2, 2);
    });
    QTest::newRow("a table first, a numbered picture last") << Edit([](QTextDocument* d) {
        QTextCursor c(d);
        c.insertTable(2, 1)->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("cell"));
        c.movePosition(QTextCursor::End);
        QImage image(QSize(3, 4), QImage::Format_RGB32);
        image.fill(Qt::green);
        d->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic2")), image);
        // The paragraph behind the table becomes a list item while still empty, and the picture is
        // then its only content.
        numberedList(c);
        QTextImageFormat picture;
        picture.setName(QStringLiteral("pic2"));
        c.insertImage(picture);
    });
    QTest::newRow("one list on both sides of a table and inside it") << Edit([](QTextDocument* d) {
        QTextCursor c(d);
        c.insertText(QStringLiteral("one"));
        QTextList* list = numberedList(c);
        c.insertBlock();
        c.insertText(QStringLiteral("two"));
        QTextTable* table = c.insertTable(2, 2);
        QTextCursor cell = table->cellAt(1, 0).firstCursorPosition();
        cell.insertText(QStringLiteral("three"));
        // The list is joined from inside a cell, so its members lie in different frames, and a
        // copy made frame by frame must still end up with one list.
        list->add(cell.block());
        // A table in a cell of the table.
        QTextTable* inner = table->cellAt(1, 1).firstCursorPosition().insertTable(1, 2);
        inner->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("inner"));
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("four"));
        list->add(c.block());
    });
}

// The preview lays out a copy: it must show the same text, with every list as one list whose
// numbers run on as in the editor, tables whole, and the pictures with their images.
void TstTextDocument::copyIsTheSameDocument() {
    QFETCH(Edit, make);
    brimlox::TextDocument source;
    make(&source);
    std::unique_ptr<QTextDocument> copy(brimlox::TextDocument::copyOf(&source));
    // The checks go from coarse to fine, and the first that fails ends the row, so lost text is
    // reported as such before formats are compared.
    QCOMPARE(copy->toPlainText(), source.toPlainText());
    QCOMPARE(copy->blockCount(), source.blockCount());
    QCOMPARE(describe(copy.get()), describe(&source));
    QCOMPARE(docstructure::of(*copy), docstructure::of(source));
    QCOMPARE(formatsOf(copy.get()), formatsOf(&source));
    QCOMPARE(picturesOf(copy.get()), picturesOf(&source));
    // The HTML covers what the checks above leave out, such as the table's border of 2.
    QCOMPARE(copy->toHtml(), source.toHtml());
}

// Documents need fonts and so a GUI application, which the guiless main would not create.
QTEST_MAIN(TstTextDocument)
#include "tst_textdocument.moc"
