// The editor's layout for rich text: it places lines exactly where Qt's own layout places
// them, keeps that true through edits that split, join and remove paragraphs, lays out only
// what is asked for until idle time catches up, and hands documents with tables to Qt.
#include "brimlox/richedit.h"
#include "brimlox/rtfreader.h"
#include "brimlox/textdocument.h"
#include "brimlox/heightindex.h"
#include "brimlox/richflowlayout.h"
#include "textrecorder.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <memory>

using namespace brimlox;

namespace {

// Wrap width for both layouts compared, and the width of the device the label test draws on. Line
// breaks depend on it, so our document and Qt's copy are both given it through lay().
constexpr qreal PageWidth = 420;

// Wraps a body in a minimal document with three fonts, \f0 to \f2, for the body to switch between.
// Text starts in \f0 at \fs24, which is 12 points, as RTF counts half points. The space after
// \fs24 ends that control word, so a body may begin with plain letters. Braces in the body must
// balance.
QByteArray rtf(const QByteArray& body) {
    return "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
           "{\\f2\\fnil\\fcharset2 Symbol;}}\\f0\\fs24 " +
           body + "}";
}

// Repeatable filler: the same n gives the same text. Every seventh word is longer, so lines break
// at uneven places; words(4) is "slovo0 slovo1 slovo2 dlhsieSlovo3". Trimming drops the space
// after the last word, and words(0) is empty.
QByteArray words(int n) {
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += (i % 7 == 3 ? "dlhsieSlovo" : "slovo") + QByteArray::number(i % 13) + ' ';
    return text.trimmed();
}

// A read error is only logged and the document is returned all the same, so the calling test goes
// on with whatever was read.
std::unique_ptr<TextDocument> readDoc(const QByteArray& bytes) {
    auto doc = std::make_unique<TextDocument>();
    const QString err = RtfReader::read(bytes, doc.get());
    if (!err.isEmpty())
        qWarning() << err;
    return doc;
}

void withFlowLayout(QTextDocument* doc) {
    // The document takes ownership of the layout and deletes the one it had, so pointers to the
    // earlier layout must not be kept.
    doc->setDocumentLayout(new RichFlowLayout(doc));
}

void lay(QTextDocument* doc) {
    // A height of -1 means no pages: the text runs on in one column and no page break shifts a
    // line.
    doc->setPageSize(QSizeF(PageWidth, -1));
    // The lines are read straight from each paragraph's QTextLayout afterwards, so either layout
    // has to be complete by then. Each kind needs its own call to get there.
    if (auto* flow = qobject_cast<RichFlowLayout*>(doc->documentLayout()))
        flow->layOutAll();
    else
        doc->documentLayout()->documentSize(); // Qt's layout finishes what it has begun
}

// Every line of the document: where it starts in the text, how long it is, where it stands.
struct Line {
    // Position in the whole document, not within its paragraph.
    int start;
    int length;
    // In document coordinates, so an error in the height of any paragraph above shows here too.
    QPointF at;
};

// Collects the lines in document order, so two documents with the same text can be compared index
// by index. A paragraph not laid out yet has no lines and adds nothing, which is why lay() is
// called first.
QList<Line> lines(QTextDocument* doc) {
    QList<Line> out;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QPointF origin = layout->blockBoundingRect(b).topLeft();
        const QTextLayout* tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine l = tl->lineAt(i);
            // Qt gives a line's start and position relative to its paragraph. In a paragraph at
            // position 100 with its origin at (0, 50), a line with text start 42 at (20, 16) is
            // stored as start 142 at (20, 66).
            out.append({b.position() + l.textStart(), l.textLength(), origin + l.position()});
        }
    }
    return out;
}

// The same lines as Qt's layout gives a copy of the document, to within a pixel.
QString differenceFromQt(QTextDocument* doc) {
    // The comparison runs on a copy, so the document under test keeps its own layout, with
    // whatever state earlier edits left in it.
    std::unique_ptr<QTextDocument> reference(TextDocument::copyOf(doc));
    // With no layout set, QTextDocument creates its standard one on the next request. That makes
    // lay() take its other branch for this copy.
    reference->setDocumentLayout(nullptr);
    lay(reference.get());
    lay(doc);
    // Read only after both lay() calls, when every paragraph has its lines.
    const QList<Line> ours = lines(doc), theirs = lines(reference.get());
    // Checked before the loop below, which uses one index for both lists.
    if (ours.size() != theirs.size()) {
        // Name the first paragraph whose lines differ.
        QTextBlock r = reference->begin();
        // Walks both documents in step and stops at the first pair whose line counts differ, since
        // later differences usually follow from it.
        for (QTextBlock b = doc->begin(); b.isValid() && r.isValid(); b = b.next(), r = r.next())
            if (b.layout()->lineCount() != r.layout()->lineCount())
                return QStringLiteral("%1 lines, Qt %2; paragraph %3: %4 lines, Qt %5 (list %6/%7, indent "
                                      "%8/%9) width %10/%11 x %12/%13 len %14")
                    .arg(ours.size())
                    .arg(theirs.size())
                    .arg(b.blockNumber())
                    .arg(b.layout()->lineCount())
                    .arg(r.layout()->lineCount())
                    .arg(b.textList() != nullptr)
                    .arg(r.textList() != nullptr)
                    .arg(b.textList() ? b.textList()->format().indent() : -1)
                    .arg(r.textList() ? r.textList()->format().indent() : -1)
                    .arg(b.layout()->lineAt(0).width())
                    .arg(r.layout()->lineAt(0).width())
                    .arg(b.layout()->lineAt(0).x())
                    .arg(r.layout()->lineAt(0).x())
                    .arg(b.length());
        // Reached when every pair agreed, so the extra lines belong to paragraphs that only one of
        // the documents has.
        return QStringLiteral("%1 lines, Qt %2").arg(ours.size()).arg(theirs.size());
    }
    // Line breaks must match exactly, while x and y may each be off by one pixel. The allowance is
    // on the absolute position, so small errors that add up from paragraph to paragraph are still
    // caught further down.
    for (int i = 0; i < ours.size(); ++i) {
        const Line& a = ours[i];
        const Line& b = theirs[i];
        if (a.start != b.start || a.length != b.length || std::abs(a.at.x() - b.at.x()) > 1 ||
            std::abs(a.at.y() - b.at.y()) > 1)
            return QStringLiteral("line %1: at %2+%3 (%4, %5), Qt at %6+%7 (%8, %9)")
                .arg(i)
                .arg(a.start)
                .arg(a.length)
                .arg(a.at.x())
                .arg(a.at.y())
                .arg(b.start)
                .arg(b.length)
                .arg(b.at.x())
                .arg(b.at.y());
    }
    // The total height covers what no line position shows, such as the space after the last
    // paragraph.
    const qreal h = doc->documentLayout()->documentSize().height();
    const qreal qtH = reference->documentLayout()->documentSize().height();
    if (std::abs(h - qtH) > 2)
        return QStringLiteral("height %1, Qt %2").arg(h).arg(qtH);
    // An empty string means the layouts agree; callers test for that and otherwise print the text.
    return {};
}

// Builds n paragraphs of 5 to 44 words: paragraph 0 has 5, paragraph 1 has 12, paragraph 6 has 5 +
// 42 % 40 = 7. Every fifth has 6 points of space before and 3 after, and \pard in the next one
// resets that, so spaced and unspaced paragraphs meet.
QByteArray manyParagraphs(int n) {
    QByteArray body;
    for (int i = 0; i < n; ++i)
        body += (i % 5 == 0 ? "\\pard\\sb120\\sa60 " : "\\pard ") + words(5 + (i * 7) % 40) + "\\par\n";
    return rtf(body);
}

// A shown editor, and RTF files of its own to open in it.
struct ShownEditor {
    // Declared before the editor, so it is destroyed after it and the opened file outlives the
    // editor.
    QTemporaryDir dir;
    RichEdit edit;
    ShownEditor() {
        edit.resize(500, 400);
        edit.show();
    }
    // False if the window is not exposed in time, the file cannot be written in full, or the
    // editor reports a load error. Each call overwrites the same file, so one editor can open
    // several documents in turn.
    bool open(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("dokument.rtf"));
        QFile file(path);
        if (!QTest::qWaitForWindowExposed(&edit) || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size())
            return false;
        // Closing flushes the buffered bytes; without it the editor could read a file that is cut
        // short.
        file.close();
        return edit.loadFromFile(path).isEmpty();
    }
    // Null while the document has some other layout. It asks the document on each call, so it
    // stays right after the editor has swapped layouts.
    RichFlowLayout* flow() const { return qobject_cast<RichFlowLayout*>(edit.document()->documentLayout()); }
};

} // namespace

// QTest runs each private slot as a test. The class has no fields: every test builds its own
// document or editor, so they can run alone or in any order.
class TestRichFlowLayout : public QObject {
    Q_OBJECT
private slots:
    void heightIndexAgreesWithSums();
    // The _data name ties this to the slot below; QTest runs that slot once for each row added
    // here.
    void linesAsQtLaysThemOut_data();
    void linesAsQtLaysThemOut();
    void editsKeepEveryLineInPlace();
    void randomEditsKeepEveryLineInPlace();
    void laysOutOnlyWhatIsAskedFor();
    void tablesGoToQtsLayout();
    void viewKeepsItsTextWhileIdleLayoutRuns();
    void lineNumbersCountDisplayLines();
    void listLabelsAsTheDocumentWritesThem();
};

// The plain vector is the model: each round changes both in the same way, then compares size,
// every prefix sum, the total and one search. The fixed seed makes a failure repeatable.
void TestRichFlowLayout::heightIndexAgreesWithSums() {
    // Random sets, splices and searches against plain sums.
    QRandomGenerator rng(7);
    HeightIndex index;
    std::vector<qint64> plain;
    for (int round = 0; round < 2000; ++round) {
        const int op = rng.bounded(4);
        if (op == 0 || plain.empty()) {
            // The start may equal the size, which appends; the number removed is then bounded(1),
            // which is 0. Otherwise at most the items from the start to the end are removed, so
            // the splice stays in range.
            const int first = plain.empty() ? 0 : rng.bounded(int(plain.size()) + 1);
            const int removed = plain.empty() ? 0 : rng.bounded(int(plain.size()) - first + 1);
            const int inserted = rng.bounded(5);
            const qint64 h = rng.bounded(100);
            // All inserted items get the same height h. Inserting none makes this a pure removal,
            // which may empty the index.
            index.splice(first, removed, inserted, h);
            plain.erase(plain.begin() + first, plain.begin() + first + removed);
            plain.insert(plain.begin() + first, size_t(inserted), h);
        } else {
            const int i = rng.bounded(int(plain.size()));
            // About a third of the heights are forced to zero, because items without height are
            // the hard case for the search below.
            const qint64 h = rng.bounded(3) == 0 ? 0 : rng.bounded(1000);
            index.set(i, h);
            plain[size_t(i)] = h;
        }
        QCOMPARE(index.size(), int(plain.size()));
        qint64 sum = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            // prefix(i) is the sum of the items before i, without i itself, so it is compared
            // before plain[i] is added.
            QCOMPARE(index.prefix(int(i)), sum);
            sum += plain[i];
        }
        QCOMPARE(index.total(), sum);
        if (plain.empty()) {
            // An empty index has no item to name, so the answer is -1 and not 0.
            QCOMPARE(index.find(0), -1);
            continue;
        }
        // Ranges from -10 to sum + 9, so searches above the top and past the end come up as well,
        // even when the sum is zero.
        const qint64 y = rng.bounded(int(sum + 20)) - 10;
        const int found = index.find(y);
        // The item holding y: the first whose bottom is below y (items of no height before it
        // hold nothing); the first item above the top, the last past the end.
        int expected = int(plain.size()) - 1;
        // With heights 10, 0 and 5 the bottoms are 10, 10 and 15. A y of 9 finds item 0, a y of 10
        // passes the item of no height and finds item 2, and a y of 15 is past the end and keeps
        // the last item, 2.
        qint64 bottom = 0;
        for (size_t i = 0; y >= 0 && i < plain.size(); ++i) {
            bottom += plain[i];
            if (bottom > y) {
                expected = int(i);
                break;
            }
        }
        if (y < 0)
            expected = 0;
        QCOMPARE(found, expected);
    }
}

// Each row isolates one group of formats, so a failing row tells where to look. Most paragraphs
// are long enough to wrap, which tests the later lines as well as the first. RTF distances are in
// twips, 20 to a point.
void TestRichFlowLayout::linesAsQtLaysThemOut_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("picture");
    // The doubled \par leaves an empty paragraph, which has no letters but still takes up a line.
    QTest::newRow("wrapped paragraphs")
        << "\\pard " + words(60) + "\\par \\pard " + words(3) + "\\par\\par " + words(90) + "\\par" << false;
    QTest::newRow("margins and indents")
        << "\\pard\\li720\\ri360\\fi-360 " + words(50) + "\\par \\pard\\fi720 " + words(40) +
               "\\par \\pard\\li1440 " + words(30) + "\\par"
        << false;
    // Unequal spaces meet in both orders: 120 after against 60 before, then 480 after against 600
    // before. A layout that combined neighbouring spaces differently from Qt would shift the next
    // paragraph.
    QTest::newRow("space before and after")
        << "\\pard\\sb240\\sa120 " + words(20) + "\\par \\pard\\sb60\\sa480 " + words(25) +
               "\\par \\pard\\sb600 " + words(10) + "\\par \\pard " + words(10) + "\\par"
        << false;
    // Three kinds of spacing: a multiple (480 is double, as 240 is single), an exact height
    // (negative, 15 points) and a minimum height (20 points).
    QTest::newRow("line spacing") << "\\pard\\sl480\\slmult1 " + words(40) +
                                         "\\par \\pard\\sl-300\\slmult0 " + words(40) +
                                         "\\par \\pard\\sl400\\slmult0 " + words(40) + "\\par"
                                  << false;
    // The tab paragraph has a left stop at 1440 and a right-aligned one at 4320, where the text
    // after the tab ends at the stop instead of starting there.
    QTest::newRow("alignment and tabs")
        << "\\pard\\qc " + words(30) + "\\par \\pard\\qr " + words(12) + "\\par \\pard\\qj " + words(50) +
               "\\par \\pard\\tx1440\\tqr\\tx4320 a\\tab b\\tab c\\par"
        << false;
    // Both lists use a negative first-line indent, so the first line and the wrapped ones start at
    // different x positions. The two \li values place the bullets and the numbers at different
    // depths.
    QTest::newRow("bullets and numbers")
        << "{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent360{\\pntxtb\\'B7}}\\fi-360\\li360 " +
               words(30) + "\\par {\\pntext\\f2\\'B7\\tab}" + words(4) +
               "\\par\\pard {\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta "
               ".}}\\fi-360\\li720 " +
               words(35) + "\\par {\\pntext 2.\\tab}" + words(8) + "\\par"
        << false;
    // Sizes from 8 to 24 points share a paragraph, so line heights vary with the letters they
    // hold. \line starts a new line without a new paragraph.
    QTest::newRow("fonts, sizes, raised text")
        << "\\pard \\fs48 " + words(6) + " \\fs16 " + words(20) + " {\\super 2} {\\sub x} \\f1\\fs28 " +
               words(25) + "\\par \\pard\\fs24 " + words(3) + "\\line " + words(4) + "\\par"
        << false;
    // The body holds only text; the flag makes the test insert the pictures.
    QTest::newRow("picture") << "\\pard " + words(20) + "\\par \\pard " + words(5) + "\\par" << true;
}

void TestRichFlowLayout::linesAsQtLaysThemOut() {
    QFETCH(QByteArray, body);
    QFETCH(bool, picture);
    // The text is read before our layout is attached, so this test covers laying out a finished
    // document. Edits under a live layout are tested separately.
    auto doc = readDoc(rtf(body));
    if (picture) {
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The image format refers to the picture by name only, so the resource must be registered
        // under the same name before the layout asks for its size.
        doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("obr1")), image);
        QTextCursor c(doc.get());
        // Position 12 falls inside the second word, so the picture stands in the middle of text
        // and makes its line taller.
        c.setPosition(doc->begin().position() + 12);
        QTextImageFormat f;
        f.setName(QStringLiteral("obr1"));
        c.insertImage(f);
        // One centred on the middle of the letters, as kept objects are.
        c.setPosition(doc->lastBlock().position() + 4);
        f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        c.insertImage(f);
    }
    withFlowLayout(doc.get());
    const QString diff = differenceFromQt(doc.get());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestRichFlowLayout::editsKeepEveryLineInPlace() {
    // Each edit changes the paragraph table differently: text within a paragraph, a split,
    // a join, a removal across paragraphs, a paste of several, new formats, undo and redo.
    auto doc = readDoc(manyParagraphs(120));
    // The same layout object stays in place through all the edits, so anything stale it keeps
    // after one of them shows in a later comparison.
    withFlowLayout(doc.get());
    lay(doc.get());
    QTextCursor c(doc.get());
    // Looks the paragraph up when the edit runs, not when the list is built, because earlier edits
    // renumber the paragraphs.
    const auto at = [&](int block, int offset) {
        c.setPosition(doc->findBlockByNumber(block).position() + offset);
    };
    // The order matters: each edit works on what the previous ones left. The Backspace at
    // paragraph 41 removes the break that Enter has just made in paragraph 40.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typing at the top",
         [&] {
             at(0, 3);
             c.insertText(QString::fromLatin1(words(30)));
         }},
        {"Enter in the middle",
         [&] {
             at(40, 10);
             c.insertBlock();
         }},
        {"Backspace joining two",
         [&] {
             at(41, 0);
             c.deletePreviousChar();
         }},
        {"removal across paragraphs",
         [&] {
             at(10, 5);
             // From inside paragraph 10 to inside paragraph 25: the two remainders join into one,
             // leaving 15 paragraphs fewer.
             c.setPosition(doc->findBlockByNumber(25).position() + 7, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"several paragraphs pasted",
         [&] {
             at(60, 0);
             // No edit block groups this loop, so it makes many undo steps. For i of 0, 30 and 60
             // the text is empty and only a paragraph break goes in.
             for (int i = 0; i < 80; ++i) {
                 c.insertText(QString::fromLatin1(words(i % 30)));
                 c.insertBlock();
             }
         }},
        {"space and indent of a range",
         [&] {
             at(5, 0);
             c.setPosition(doc->findBlockByNumber(90).position(), QTextCursor::KeepAnchor);
             QTextBlockFormat f;
             f.setTopMargin(9);
             f.setBottomMargin(4);
             f.setLeftMargin(30);
             c.mergeBlockFormat(f);
         }},
        {"undo", [&] { doc->undo(); }},
        {"undo again", [&] { doc->undo(); }},
        {"redo", [&] { doc->redo(); }},
        {"everything removed",
         [&] {
             // Leaves one empty paragraph, the smallest document there is; the undo after it
             // brings all the paragraphs back at once.
             c.select(QTextCursor::Document);
             c.removeSelectedText();
         }},
        {"undo of that", [&] { doc->undo(); }},
    };
    for (const auto& [name, edit] : edits) {
        edit();
        // The comparison also lays out the whole document, so each edit here starts from a
        // finished layout. The random test below covers edits to a partly finished one.
        const QString diff = differenceFromQt(doc.get());
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), diff)));
    }
}

void TestRichFlowLayout::randomEditsKeepEveryLineInPlace() {
    // Seeded random edits of every kind, small and large, each checked against Qt's layout.
    const int rounds = qEnvironmentVariableIntValue("BRIMLOX_LAYOUT_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("BRIMLOX_LAYOUT_ROUNDS")
                           : 200;
    // The seed fixes the whole run, so one value replays the same edits for the same number of
    // rounds. It is tested for being set, not for being positive, so 0 is a usable seed.
    QRandomGenerator rng(qEnvironmentVariableIsSet("BRIMLOX_LAYOUT_SEED")
                             ? quint32(qEnvironmentVariableIntValue("BRIMLOX_LAYOUT_SEED"))
                             : 20261216u);
    auto doc = readDoc(manyParagraphs(150));
    withFlowLayout(doc.get());
    lay(doc.get());
    QTextCursor c(doc.get());
    // The character count includes the final paragraph mark, so this gives 0 up to two less than
    // the count. In an empty document the count is 1, and max() keeps the bound at 1, which gives
    // position 0.
    const auto anywhere = [&] { return rng.bounded(std::max(1, doc->characterCount() - 1)); };
    for (int round = 0; round < rounds; ++round) {
        const int kind = rng.bounded(9);
        c.setPosition(anywhere());
        // Kinds 3 to 6 work on a selection, of fewer than 600 characters or, for lists, fewer than
        // 20000. The end is held to the last valid position. The other kinds keep the bare cursor
        // set just above, without the previous round's selection.
        if (kind >= 3 && kind <= 6)
            c.setPosition(
                std::min(doc->characterCount() - 1, c.position() + rng.bounded(kind == 6 ? 20000 : 600)),
                QTextCursor::KeepAnchor);
        QString what;
        switch (kind) {
        case 0:
            what = QStringLiteral("text");
            c.insertText(QString::fromLatin1(words(rng.bounded(40))));
            break;
        case 1:
            what = QStringLiteral("paragraph break");
            c.insertBlock();
            break;
        case 2:
            what = QStringLiteral("backspace");
            // At the start of a paragraph this joins it to the one above; at the start of the
            // document it does nothing.
            c.deletePreviousChar();
            break;
        case 3:
            what = QStringLiteral("removal");
            c.removeSelectedText();
            break;
        case 4: {
            what = QStringLiteral("paragraph format");
            QTextBlockFormat f;
            f.setTopMargin(rng.bounded(20));
            f.setBottomMargin(rng.bounded(20));
            f.setLeftMargin(rng.bounded(80));
            f.setTextIndent(rng.bounded(40));
            f.setAlignment(rng.bounded(2) ? Qt::AlignJustify : Qt::AlignRight);
            c.mergeBlockFormat(f);
            break;
        }
        case 5: {
            what = QStringLiteral("letters");
            QTextCharFormat f;
            f.setFontPointSize(8 + rng.bounded(20));
            f.setFontWeight(rng.bounded(2) ? QFont::Bold : QFont::Normal);
            c.mergeCharFormat(f);
            break;
        }
        case 6:
            what = QStringLiteral("list");
            if (c.currentList()) {
                // Taken out of its list, a paragraph keeps the list's indent; bullets off in the
                // editor take it back, so the margins do not grow past the page round by round.
                c.currentList()->remove(c.block());
                // Read after the removal: a format taken before it would still belong to the list
                // and put the paragraph back into it.
                QTextBlockFormat f = c.blockFormat();
                f.setIndent(0);
                c.setBlockFormat(f);
            } else
                c.createList(rng.bounded(2) ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
            break;
        case 7:
            what = QStringLiteral("undo");
            // Undo and redo do nothing when their stack is empty, which makes such a round a
            // harmless repeat.
            doc->undo();
            break;
        default:
            what = QStringLiteral("redo");
            doc->redo();
            break;
        }
        // Now and then the layout is asked only for part of the document before the next edit.
        if (rng.bounded(3) == 0) {
            // Only about one round in three is compared in full, so the round named in a failure
            // is where the difference was seen; the edit behind it may be one of the unchecked
            // rounds before.
            const QString diff = differenceFromQt(doc.get());
            QVERIFY2(diff.isEmpty(),
                     qPrintable(QStringLiteral("round %1 (%2): %3").arg(round).arg(what, diff)));
        } else {
            doc->documentLayout()->blockBoundingRect(doc->findBlock(anywhere()));
        }
    }
    // The last round may have skipped the full comparison, so the final state is checked here.
    const QString diff = differenceFromQt(doc.get());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestRichFlowLayout::laysOutOnlyWhatIsAskedFor() {
    // A long document shows its end without laying out its middle; idle time does the rest.
    ShownEditor shown;
    // Enough paragraphs that laying out all of them at once would be noticed; number 10000,
    // checked below, lies far from both the top and the end.
    QVERIFY(shown.open(manyParagraphs(20000)));
    RichEdit& edit = shown.edit;
    RichFlowLayout* flow = shown.flow();
    QVERIFY(flow);
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, QStringLiteral("koniec"));
    QVERIFY(edit.document()->lastBlock().text().endsWith(QLatin1String("koniec")));
    // No lines means the paragraph has not been laid out. This has to be checked before the wait
    // below, which lets the event loop run and idle layout finish.
    QCOMPARE(edit.document()->findBlockByNumber(10000).layout()->lineCount(), 0);
    // The caret must be in view even though the heights above it are still estimates.
    QVERIFY(edit.viewport()->rect().contains(edit.cursorRect().center()));
    QVERIFY(flow->hasPendingLayout());
    // Keeps the event loop turning, which gives the idle layout its time, for at most 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!flow->hasPendingLayout(), 60000);
    QVERIFY(edit.document()->findBlockByNumber(10000).layout()->lineCount() > 0);
    // Exact heights have now replaced the estimates above, and the caret must not have been pushed
    // out of view.
    QVERIFY(edit.viewport()->rect().contains(edit.cursorRect().center()));
}

void TestRichFlowLayout::tablesGoToQtsLayout() {
    ShownEditor shown;
    RichEdit& edit = shown.edit;
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // Asks the document afresh each time, since this test is about the layout object being
    // replaced.
    const auto flowShown = [&] { return shown.flow() != nullptr; };
    QVERIFY(flowShown());
    QTextCursor c = edit.textCursor();
    c.insertText(QStringLiteral("pred tabuľkou"));
    c.insertTable(2, 2);
    // Polled, because the change of layout need not happen within the insertion itself.
    QTRY_VERIFY(!flowShown());
    // The table was the last step, so one undo removes it and leaves the typed text.
    edit.undo();
    QTRY_VERIFY(flowShown());
    // A file with a table opens in Qt's layout at once; the plain-text mode has its own.
    QVERIFY(
        shown.open(rtf("\\pard pred\\par\\trowd\\cellx2000\\cellx4000 a\\cell b\\cell\\row\\pard po\\par")));
    // No waiting here: right after loading, the layout must already be Qt's.
    QVERIFY(!flowShown());
    edit.setPlainTextMode(true);
    QVERIFY(!flowShown());
    // Emptied before leaving plain-text mode, so no table is left that would need Qt's layout, and
    // ours must be back at once.
    edit.clearContent();
    edit.setPlainTextMode(false);
    QVERIFY(flowShown());
}

void TestRichFlowLayout::viewKeepsItsTextWhileIdleLayoutRuns() {
    // Scrolled far down before the paragraphs above are laid out: as idle time lays them
    // out and their heights change from the estimate, the same text stays at the top.
    ShownEditor shown;
    QVERIFY(shown.open(manyParagraphs(6000)));
    RichEdit& edit = shown.edit;
    RichFlowLayout* flow = shown.flow();
    QVERIFY(flow);
    QScrollBar* bar = edit.verticalScrollBar();
    // The maximum still rests partly on estimated heights, so this lands in paragraphs with
    // unmeasured text above them.
    bar->setValue(bar->maximum() / 2);
    // A point just inside the top left corner of the view. The text position is kept rather than
    // the scroll value, because the scroll value has to change for the same text to stay put.
    const int atTop = edit.cursorForPosition(QPoint(5, 5)).position();
    QTRY_VERIFY_WITH_TIMEOUT(!flow->hasPendingLayout(), 60000);
    const QTextBlock before = edit.document()->findBlock(atTop);
    const QTextBlock now = edit.document()->findBlock(edit.cursorForPosition(QPoint(5, 5)).position());
    // One paragraph of difference is allowed, as the point may fall close to a boundary between
    // two.
    QVERIFY2(std::abs(now.blockNumber() - before.blockNumber()) <= 1,
             qPrintable(QStringLiteral("%1 -> %2").arg(before.blockNumber()).arg(now.blockNumber())));

    // A bulk edit of all of it, with the layout paused meanwhile as the editor does: bold
    // letters are wider and wrap into more lines above, and the view still shows that text.
    QTextDocument* doc = edit.document();
    // Kept so that the same width can be put back: another width would wrap the text anew and blur
    // what the bold letters did.
    const QSizeF page = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    all.mergeCharFormat(bold);
    doc->setPageSize(page);
    const auto topBlock = [&] {
        return doc->findBlock(edit.cursorForPosition(QPoint(5, 5)).position()).blockNumber();
    };
    // Checked twice: here as soon as the page size is back, and again once idle layout is done.
    // Both compare with the paragraph seen just before the bulk edit, so a shift of one from the
    // first half does not count against them.
    QVERIFY2(std::abs(topBlock() - now.blockNumber()) <= 1,
             qPrintable(QStringLiteral("%1 -> %2").arg(now.blockNumber()).arg(topBlock())));
    QTRY_VERIFY_WITH_TIMEOUT(!flow->hasPendingLayout(), 60000);
    QVERIFY2(std::abs(topBlock() - now.blockNumber()) <= 1,
             qPrintable(QStringLiteral("%1 -> %2").arg(now.blockNumber()).arg(topBlock())));
}

void TestRichFlowLayout::lineNumbersCountDisplayLines() {
    // The status bar's line numbers: display lines of every paragraph above, exact.
    ShownEditor shown;
    QVERIFY(shown.open(manyParagraphs(200)));
    RichEdit& edit = shown.edit;
    QTextDocument* doc = edit.document();
    const QTextBlock target = doc->findBlockByNumber(150);
    // Three characters in is still on the paragraph's first display line, so the line number
    // equals the number of lines above it, counted from zero.
    const int pos = target.position() + 3;
    // Must come before the loop below, which reads line counts directly and would add 0 for any
    // paragraph not laid out yet.
    const int line = edit.lineFromChar(pos);
    int expected = 0;
    for (QTextBlock b = doc->begin(); b != target; b = b.next())
        expected += b.layout()->lineCount();
    QCOMPARE(line, expected);
    // The way back gives the first character of that line, which is the start of the paragraph and
    // not pos.
    QCOMPARE(edit.lineIndex(line), target.position());
}

// In the level text, \'04\'00.\'01. stands for four characters: the number of level 0, a dot, the
// number of level 1, a dot. After two items on the first level, the first item below them
// therefore reads "2.1.".
void TestRichFlowLayout::listLabelsAsTheDocumentWritesThem() {
    // The second level shows both numbers ("2.1."), the second list starts at 5: Qt's list
    // cannot say either, the editor's layout draws the labels the file wrote.
    auto doc = readDoc(rtf(
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}"
        "{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}\\listid1}"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
        "\\fi-360\\li720}\\listid2}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext 1.\\tab}One\\par"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext 2.\\tab}Two\\par"
        "\\pard\\ls1\\ilvl1\\fi-360\\li1440{\\listtext 2.1.\\tab}Sub\\par"
        "\\pard\\ls2\\fi-360\\li720{\\listtext 5.\\tab}Five\\par"));
    withFlowLayout(doc.get());
    lay(doc.get());
    // Records the text drawn on it, so the labels are checked as painted and not as stored in the
    // document.
    RecordingDevice device(QSize(int(PageWidth), 400));
    {
        // The inner block ends the painter before the recorded runs are read.
        QPainter p(&device);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // High enough for all four short paragraphs, so none is left out as lying outside the
        // clip.
        ctx.clip = QRectF(0, 0, PageWidth, 400);
        doc->documentLayout()->draw(&p, ctx);
    }
    // None of the paragraph texts ends with a full stop, so that ending picks out the labels
    // alone, in the order they were drawn.
    QStringList labels;
    for (const TextRecorder::Run& run : device.runs())
        if (run.text.endsWith(u'.'))
            labels << run.text;
    QCOMPARE(labels, QStringList({QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("2.1."),
                                  QStringLiteral("5.")}));
}

// Creates the QApplication that the widgets and fonts need, then runs the slots. The .moc include
// follows because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestRichFlowLayout)
#include "tst_richflowlayout.moc"
