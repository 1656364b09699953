// Pages show paragraphs and pictures where the editor shows them, in the same millimetres:
// documents read from RTF, laid out for a 1200-dpi PDF printer and read back with pdftotext.

#include "pdfwords.h"
#include "previewfixtures.h"
#include "textrecorder.h"

#include "brimlox/documentio.h"
#include "brimlox/pageset.h"
#include "brimlox/paraformat.h"
#include "brimlox/pageview.h"
#include "brimlox/printerpagesink.h"
#include "brimlox/richedit.h"
#include "brimlox/rtfreader.h"
#include "brimlox/textdocument.h"

#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace brimlox;

namespace {

constexpr double PtPerMm = 72.0 / 25.4;

QByteArray pngPict(int widthTwips, int heightTwips) {
    QImage image(QSize(20, 10), QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip\\picw20\\pich10\\picwgoal" + QByteArray::number(widthTwips) + "\\pichgoal" +
           QByteArray::number(heightTwips) + " " + png.toHex() + "}";
}

enum class Pages { LaidOutDirectly, OfThePreviewsCopy };

// The words of every page of the document printed to PDF: laid out as it was read, or as the
// preview does it, from a copy of the document the editor holds.
QList<QList<PdfWord>> printed(const QByteArray& rtf, const QString& pdf, Pages how = Pages::LaidOutDirectly) {
    // Read as the program reads a file.
    const QString path = pdf + QStringLiteral(".rtf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        return {};
    file.close();
    std::unique_ptr<QTextDocument> doc;
    if (how == Pages::OfThePreviewsCopy)
        doc = std::make_unique<TextDocument>();
    else
        doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    if (!documentio::loadFile(path, false, doc.get()).isEmpty())
        return {};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PageSet pages;
    if (how == Pages::OfThePreviewsCopy)
        pages.layout(*doc, printer.resolution());
    else
        pages.layoutTaking(std::move(doc), printer.resolution());
    PrinterPageSink sink(&printer, QStringLiteral("Job"));
    if (!pages.print(sink, 1, pages.pageCount(), 1).isEmpty())
        return {};
    return pdfWords(pdf);
}

// The words of every page of a document made here, laid out directly and printed to PDF.
QList<QList<PdfWord>> printedDocument(std::unique_ptr<QTextDocument> doc, const QString& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PageSet pages;
    pages.layoutTaking(std::move(doc), printer.resolution());
    PrinterPageSink sink(&printer, QStringLiteral("Job"));
    if (!pages.print(sink, 1, pages.pageCount(), 1).isEmpty())
        return {};
    return pdfWords(pdf);
}

const PdfWord* find(const QList<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

} // namespace

class TestPageLayout : public QObject {
    Q_OBJECT
private slots:
    void indentsOnPages_data();
    void indentsOnPages();
    void bulletedParagraphInTheEditor();
    void picturesOnPages();
    void tablesSpacingAndTabsOnPages();
    void longTableGoesOnToTheNextPage();
    void listNumbersRunOnAcrossPages();
    void footnoteMarkBesideACentredCell();
    void headersAndFootersWithPageNumbers();
    void footnotesAtTheFootOfTheirPage();
    void endnotesAfterTheTextInTheFilesNumbering();
    void sectionBreakStartsANewPage();
    void tablesFitTheTextWidth_data();
    void tablesFitTheTextWidth();
    void emptyParagraphBetweenTablesKeepsItsLine();
    void listLabelsAsTheDocumentWritesThem();
    void tabLeadersDrawn();
    void previewDrawsWordsWhereThePdfHasThem();
    void cellPaddingFromTheFile();
    void paragraphBordersDrawn();
    void hiddenTextLeftOffThePages();
    void endnotesAtTheEndOfTheirSection();
    void pageNumbersInTheSectionsStyle();
    void breaksAndHiddenTextFromTheFile();
    void footnoteMarksInTheFilesStyle_data();
    void footnoteMarksInTheFilesStyle();
    void longWordBreaksAtTheTextWidth_data();
    void longWordBreaksAtTheTextWidth();
    void deeplyNestedTablesKeepTheirText();
    void tabsMeasuredFromTheMargin();
    void capitalsAsTheFileAsks();
    void metafileTextOnThePage();
    void textBoxTextOnThePage();
    void bulletsAsTheDocumentWritesThem();
    void quickDrawTextOnThePage();
    void lettersOfLigaturesKeptApart();
    void columnsFromTheRowWithMostEdges();
    void rowsStandOnTheirOwnEdges();
    void fittedColumnsKeepTheirWordsWhole();
    void noteTextRightAfterItsControlWord();
    void wideListLabelsStayInTheTextArea();
    void emptyParagraphBeforeATableKeepsTheResolution();
    void damagedPicturesDrawnWithoutHarm();
};

void TestPageLayout::indentsOnPages_data() {
    QTest::addColumn<QByteArray>("paragraph");
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("leftPt");  // from the left edge of "Plain", NaN: not checked
    QTest::addColumn<double>("rightPt"); // from the right edge of "Edge", NaN: not checked
    const double no = qQNaN();
    QTest::newRow("first line 10 mm") << QByteArray("\\pard\\fi567 First\\par") << "First" << 28.35 << no;
    QTest::newRow("left 1 inch") << QByteArray("\\pard\\li1440 Left\\par") << "Left" << 72.0 << no;
    QTest::newRow("right 1 inch") << QByteArray("\\pard\\qr\\ri1440 Right\\par") << "Right" << no << -72.0;
    QTest::newRow("hanging bullet")
        << QByteArray("{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\li720\\fi-720\\ls1 "
                      "Bulleted\\par")
        << "Bulleted" << 36.0 << no;
    QTest::newRow("hanging, second line")
        << QByteArray("\\pard\\li2880\\fi-1440 Hang\\line Second\\par") << "Second" << 144.0 << no;
}

void TestPageLayout::indentsOnPages() {
    QFETCH(QByteArray, paragraph);
    QFETCH(QString, word);
    QFETCH(double, leftPt);
    QFETCH(double, rightPt);
    QTemporaryDir dir;
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Plain\\par\\pard\\qr Edge\\par" +
        paragraph + "}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* plain = find(pages[0], QStringLiteral("Plain"));
    const PdfWord* edge = find(pages[0], QStringLiteral("Edge"));
    const PdfWord* w = find(pages[0], word);
    QVERIFY(plain && edge && w);
    if (!qIsNaN(leftPt)) {
        const double got = (w->boxMm.left() - plain->boxMm.left()) * PtPerMm;
        QVERIFY2(qAbs(got - leftPt) < 1.0, qPrintable(QStringLiteral("left %1 pt").arg(got)));
    }
    if (!qIsNaN(rightPt)) {
        const double got = (w->boxMm.right() - edge->boxMm.right()) * PtPerMm;
        QVERIFY2(qAbs(got - rightPt) < 1.0, qPrintable(QStringLiteral("right %1 pt").arg(got)));
    }
}

void TestPageLayout::bulletedParagraphInTheEditor() {
    // The text of a bulleted \li720\fi-720 paragraph starts 720 twips (48 px) in, as on pages.
    RichEdit edit;
    edit.resize(600, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Plain\\par"
        "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\pard\\li720\\fi-720 Bulleted\\par}";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("b.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(rtf) == rtf.size());
    file.close();
    QVERIFY(edit.loadFromFile(file.fileName()).isEmpty());
    QTextCursor plain(edit.document()), bulleted(edit.document());
    bulleted.setPosition(edit.document()->findBlockByNumber(1).position());
    QVERIFY(edit.document()->findBlockByNumber(1).textList());
    const int got = edit.cursorRect(bulleted).left() - edit.cursorRect(plain).left();
    QVERIFY2(qAbs(got - 48) <= 2, qPrintable(QString::number(got)));
}

void TestPageLayout::picturesOnPages() {
    QTemporaryDir dir;
    // A 2 x 1 inch picture in a line of text; then four 6-inch-tall pictures, one to a page.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Above\\par Before" +
                     pngPict(2880, 1440) + "After\\par Below\\par";
    for (int i = 0; i < 4; ++i)
        rtf += pngPict(1440, 8640) + "Tall" + QByteArray::number(i) + "\\par ";
    rtf += "}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 4);
    const PdfWord* before = find(pages[0], QStringLiteral("Before"));
    const PdfWord* after = find(pages[0], QStringLiteral("After"));
    const PdfWord* above = find(pages[0], QStringLiteral("Above"));
    const PdfWord* below = find(pages[0], QStringLiteral("Below"));
    QVERIFY(before && after && above && below);
    const double gap = (after->boxMm.left() - before->boxMm.right()) * PtPerMm;
    QVERIFY2(qAbs(gap - 144) < 1.0, qPrintable(QString::number(gap)));
    // The picture's line is an inch tall: it stands on the text's baseline.
    const double lineDrop = (below->boxMm.top() - above->boxMm.top()) * PtPerMm;
    QVERIFY2(lineDrop > 72 + 12 && lineDrop < 72 + 3 * 14, qPrintable(QString::number(lineDrop)));
    QVERIFY(find(pages[0], QStringLiteral("Tall0")) && find(pages[1], QStringLiteral("Tall1")) &&
            find(pages[3], QStringLiteral("Tall3")));
}

void TestPageLayout::tablesSpacingAndTabsOnPages() {
    QTemporaryDir dir;
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Plain\\par"
        // Two columns of 2 inches each.
        "\\trowd\\trgaph108\\cellx2880\\cellx5760\\pard\\intbl CellA\\cell CellB\\cell\\row"
        // Three lines, the third with 36 pt of space before it.
        "\\pard One\\par Two\\par\\pard\\sb720 Three\\par"
        // A left tab stop at 2 inches and a right one at 4 inches.
        "\\pard\\tx2880 A\\tab Tabbed\\par\\pard\\tqr\\tx5760 B\\tab Right\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    QStringList missing;
    QHash<QString, const PdfWord*> w;
    for (const char* name : {"Plain", "CellA", "CellB", "One", "Two", "Three", "A", "Tabbed", "B", "Right"}) {
        w[QLatin1String(name)] = find(pages[0], QLatin1String(name));
        if (!w[QLatin1String(name)])
            missing << QLatin1String(name);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    auto pt = [](double mm) { return mm * PtPerMm; };
    auto near = [](double got, double want) { return qAbs(got - want) < 1.5; };
    // The second cell starts one column width after the first, both below the paragraph above.
    const double column = pt(w["CellB"]->boxMm.left() - w["CellA"]->boxMm.left());
    QVERIFY2(near(column, 144), qPrintable(QString::number(column)));
    QVERIFY(w["CellA"]->boxMm.top() > w["Plain"]->boxMm.bottom());
    QVERIFY(w["One"]->boxMm.top() > w["CellA"]->boxMm.bottom());
    // The space before the third line adds to the usual line step.
    const double step = pt(w["Two"]->boxMm.top() - w["One"]->boxMm.top());
    const double spaced = pt(w["Three"]->boxMm.top() - w["Two"]->boxMm.top());
    QVERIFY2(near(spaced - step, 36), qPrintable(QStringLiteral("%1 - %2").arg(spaced).arg(step)));
    // Tab stops, measured from the paragraph's start.
    const double left = pt(w["Tabbed"]->boxMm.left() - w["A"]->boxMm.left());
    QVERIFY2(near(left, 144), qPrintable(QString::number(left)));
    const double right = pt(w["Right"]->boxMm.right() - w["B"]->boxMm.left());
    QVERIFY2(near(right, 288), qPrintable(QString::number(right)));
}

void TestPageLayout::longTableGoesOnToTheNextPage() {
    QTemporaryDir dir;
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Top\\par";
    constexpr int Rows = 120;
    for (int i = 0; i < Rows; ++i)
        rtf +=
            "\\trowd\\cellx2880\\cellx5760\\pard\\intbl Row" + QByteArray::number(i) + "\\cell x\\cell\\row";
    rtf += "\\pard End\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QVERIFY(pages.size() >= 2);
    // Every row is printed once, in order, and none is cut across a page's bottom edge.
    int next = 0;
    for (const auto& page : pages) {
        double lastTop = -1;
        for (const PdfWord& word : page) {
            if (!word.text.startsWith(QLatin1String("Row")))
                continue;
            QCOMPARE(word.text, QStringLiteral("Row%1").arg(next));
            QVERIFY(word.boxMm.top() > lastTop);
            lastTop = word.boxMm.top();
            ++next;
        }
    }
    QCOMPARE(next, Rows);
    QVERIFY(find(pages.last(), QStringLiteral("End")));
}

void TestPageLayout::listNumbersRunOnAcrossPages() {
    // One numbered list of 150 items over several pages, its first item empty; the preview
    // prints from its copy of the editor's document.
    QTemporaryDir dir;
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                     "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
                     "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
                     "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                     "\\pard\\ls1\\fi-360\\li720\\f0\\fs24\\par";
    constexpr int Items = 150;
    for (int i = 2; i <= Items; ++i)
        rtf += "\\pard\\ls1\\fi-360\\li720 Item" + QByteArray::number(i) + "\\par";
    rtf += "}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")), Pages::OfThePreviewsCopy);
    QVERIFY(pages.size() >= 3);
    static const QRegularExpression number(QStringLiteral("^([0-9]+)\\.$"));
    int expected = 1;
    for (const auto& page : pages) {
        for (int i = 0; i < page.size(); ++i) {
            const auto m = number.match(page[i].text);
            if (!m.hasMatch())
                continue;
            QCOMPARE(m.captured(1).toInt(), expected);
            if (expected > 1) // the item's own text follows its number
                QCOMPARE(i + 1 < page.size() ? page[i + 1].text : QString(),
                         QStringLiteral("Item%1").arg(expected));
            ++expected;
        }
    }
    QCOMPARE(expected, Items + 1);
}

void TestPageLayout::footnoteMarkBesideACentredCell() {
    // A vertically centred cell whose text wraps starts lower than the cell after it; the
    // pages must still be laid out at the printer's resolution and the mark drawn small.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1 Text{\\super\\chftn}{\\footnote\\chftn Note.}\\par \\trowd\\cellx1051"
                           "\\clvertalc\\cellx2147\\cellx2853\\intbl x\\cell\\intbl y\\cell\\intbl Poet\\cell\\row"
                           "\\pard tail\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QVERIFY(!pages.isEmpty());
    const PdfWord* text = find(pages[0], QStringLiteral("Text"));
    const PdfWord* mark = find(pages[0], QStringLiteral("1"));
    QVERIFY(text && mark);
    QVERIFY2(mark->boxMm.height() < text->boxMm.height(),
             qPrintable(QStringLiteral("%1 %2").arg(mark->boxMm.height()).arg(text->boxMm.height())));
    // It stands just after the word, raised.
    QVERIFY(qAbs(mark->boxMm.left() - text->boxMm.right()) < 1.0);
    QVERIFY(mark->boxMm.top() <= text->boxMm.top() + 0.5);
}

namespace {

QByteArray bodyLines(int count, const char* word = "Body") {
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += QByteArray(word) + QByteArray::number(i) + " text\\par ";
    return body;
}

QString pageText(const QList<PdfWord>& words) {
    QStringList list;
    for (const PdfWord& w : words)
        list << w.text;
    return list.join(u' ');
}

} // namespace

void TestPageLayout::headersAndFootersWithPageNumbers() {
    // Three pages; the first has a header of its own (\titlepg), the others count pages.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\titlepg"
                           "{\\headerf\\pard Letterhead\\par}"
                           "{\\header\\pard Seite {\\field{\\*\\fldinst { PAGE }}{\\fldrslt 9}} von "
                           "{\\field{\\*\\fldinst NUMPAGES \\\\* MERGEFORMAT}{\\fldrslt 9}}\\par}"
                           "{\\footer\\pard Footline\\par}{\\footerf\\pard Footline\\par}"
                           "\\pard\\f0\\fs24 " +
                           bodyLines(130) + "}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 3);
    const double textTop = 25.4, textBottom = 297 - 25.4;
    for (int i = 0; i < 3; ++i) {
        const QString text = pageText(pages[i]);
        const PdfWord* head = find(pages[i], i == 0 ? QStringLiteral("Letterhead") : QStringLiteral("Seite"));
        const PdfWord* foot = find(pages[i], QStringLiteral("Footline"));
        QVERIFY2(head && foot, qPrintable(text));
        // In the margins: the header above the text, the footer below it.
        QVERIFY2(head->boxMm.bottom() <= textTop + 0.5 && head->boxMm.top() > 5, qPrintable(text));
        QVERIFY2(foot->boxMm.top() >= textBottom - 0.5 && foot->boxMm.bottom() < 292, qPrintable(text));
        if (i == 0)
            QVERIFY2(!text.contains(QLatin1String("Seite")), qPrintable(text));
        else
            QVERIFY2(text.contains(QStringLiteral("Seite %1 von 3").arg(i + 1)), qPrintable(text));
        // The body's words stay between the margins.
        for (const PdfWord& w : pages[i])
            if (w.text.startsWith(QLatin1String("Body")))
                QVERIFY(w.boxMm.top() >= textTop - 0.5 && w.boxMm.bottom() <= textBottom + 0.5);
    }
}

void TestPageLayout::footnotesAtTheFootOfTheirPage() {
    // A footnote whose mark is on the second page; the first page is full of text.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 " + bodyLines(60) +
                           "Marked{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Notetext here.}\\par " +
                           bodyLines(30, "After") + "}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QVERIFY(pages.size() >= 2);
    int page = -1;
    for (int i = 0; i < pages.size(); ++i)
        if (find(pages[i], QStringLiteral("Marked")))
            page = i;
    QVERIFY(page >= 0);
    const PdfWord* note = find(pages[page], QStringLiteral("Notetext"));
    QVERIFY2(note, qPrintable(pageText(pages[page])));
    QVERIFY(note->boxMm.bottom() <= 297 - 25.4 + 0.5);
    // Below every line of the body on its page, and the mark in it is small.
    for (const PdfWord& w : pages[page])
        if (w.text.startsWith(QLatin1String("Body")) || w.text.startsWith(QLatin1String("After")))
            QVERIFY2(w.boxMm.bottom() < note->boxMm.top() - 2, qPrintable(w.text));
    for (const PdfWord& w : pages[page])
        if (w.text == QLatin1String("1"))
            QVERIFY(w.boxMm.height() < note->boxMm.height());
    // Nowhere else.
    for (int i = 0; i < pages.size(); ++i)
        if (i != page)
            QVERIFY(!find(pages[i], QStringLiteral("Notetext")));
}

void TestPageLayout::endnotesAfterTheTextInTheFilesNumbering() {
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fet2\\aftnnauc\\pard\\f0\\fs24 "
                           "First{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} Endone.}\\par "
                           "Second{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} Endtwo.}\\par "
                           "Last line\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QVERIFY(!pages.isEmpty());
    const QString text = pageText(pages.last());
    // Each note begins with its mark in the file's numbering (capital letters).
    for (const auto& [label, first] : {std::pair(QStringLiteral("A"), QStringLiteral("Endone.")),
                                       std::pair(QStringLiteral("B"), QStringLiteral("Endtwo."))}) {
        const PdfWord* note = find(pages.last(), first);
        QVERIFY2(note, qPrintable(text));
        bool labelled = false;
        for (const PdfWord& w : pages.last())
            labelled = labelled || (w.text == label && qAbs(w.boxMm.top() - note->boxMm.top()) < 3 &&
                                    w.boxMm.right() <= note->boxMm.left() + 0.5 &&
                                    w.boxMm.right() > note->boxMm.left() - 5);
        QVERIFY2(labelled, qPrintable(label + u' ' + text));
    }
    const PdfWord* last = find(pages.last(), QStringLiteral("Last"));
    const PdfWord* one = find(pages.last(), QStringLiteral("Endone."));
    QVERIFY(last && one && one->boxMm.top() > last->boxMm.bottom());
}

void TestPageLayout::sectionBreakStartsANewPage() {
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 One\\par\\sect"
                           "\\sectd\\pard Two\\par\\sect\\sectd\\sbknone\\pard Three\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 2);
    QVERIFY(find(pages[0], QStringLiteral("One")) && !find(pages[0], QStringLiteral("Two")));
    QVERIFY(find(pages[1], QStringLiteral("Two")) && find(pages[1], QStringLiteral("Three")));
}

void TestPageLayout::tablesFitTheTextWidth_data() {
    QTest::addColumn<QByteArray>("table");
    // Written for wider paper: 8 inches of columns where 170 mm of text width remain.
    QTest::newRow("wide table") << QByteArray("\\trowd\\cellx2880\\cellx5760\\cellx8640\\cellx11520"
                                              "\\pard\\intbl Alpha\\cell Beta\\cell Gamma\\cell Lastcol\\cell\\row");
    // A nested table of 6 inches in a cell of 3 inches, beside another 3-inch cell.
    QTest::newRow("nested table") << QByteArray(
        "\\trowd\\cellx4320\\cellx8640\\pard\\intbl Alpha\\par"
        "\\pard\\intbl\\itap2 Beta\\nestcell Gamma\\nestcell Inner\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx2880\\cellx5760\\cellx8640\\nestrow}{\\nonesttables\\par}"
        "\\pard\\intbl\\itap1\\cell Lastcol\\cell\\row");
}

void TestPageLayout::tablesFitTheTextWidth() {
    QFETCH(QByteArray, table);
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Before\\par " + table +
                           "\\pard After\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const double right = 210 - 20 + 0.5;
    for (const PdfWord& w : pages[0])
        QVERIFY2(w.boxMm.right() <= right, qPrintable(w.text + u' ' + QString::number(w.boxMm.right())));
    for (const char* word : {"Alpha", "Beta", "Gamma", "Lastcol"})
        QVERIFY2(find(pages[0], QLatin1String(word)), word);
}

void TestPageLayout::emptyParagraphBetweenTablesKeepsItsLine() {
    QTemporaryDir dir;
    auto row = [](const char* a, const char* b) {
        return QByteArray("\\trowd\\cellx2000\\cellx4000\\pard\\intbl ") + a + "\\cell " + b + "\\cell\\row";
    };
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Top\\par\\pard\\par " +
                           row("Rowone", "x") + row("Rowtwo", "y") + "\\pard\\par " + row("Rowthree", "z") +
                           "\\pard End\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* top = find(pages[0], QStringLiteral("Top"));
    const PdfWord* one = find(pages[0], QStringLiteral("Rowone"));
    const PdfWord* two = find(pages[0], QStringLiteral("Rowtwo"));
    const PdfWord* three = find(pages[0], QStringLiteral("Rowthree"));
    QVERIFY(top && one && two && three);
    // Rows of one table follow each other; the empty paragraph adds its line (about 13.8 pt).
    const double step = (two->boxMm.top() - one->boxMm.top()) * PtPerMm;
    const double across = (three->boxMm.top() - two->boxMm.top()) * PtPerMm;
    QVERIFY2(across - step > 11 && across - step < 17, qPrintable(QStringLiteral("%1 %2").arg(step).arg(across)));
    // An empty paragraph before the first table keeps its line too.
    const double above = (one->boxMm.top() - top->boxMm.top()) * PtPerMm;
    QVERIFY2(above - step > 11 && above - step < 17, qPrintable(QStringLiteral("%1 %2").arg(step).arg(above)));
}

void TestPageLayout::listLabelsAsTheDocumentWritesThem() {
    // A two-level list whose second level shows both numbers, and a list that starts at 5;
    // the preview prints from its copy of the editor's document.
    QTemporaryDir dir;
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}"
        "{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}\\listid1}"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
        "\\fi-360\\li720}\\listid2}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720\\f0\\fs24{\\listtext 1.\\tab}Firstitem\\par"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext 2.\\tab}Seconditem\\par"
        "\\pard\\ls1\\ilvl1\\fi-360\\li1440{\\listtext 2.1.\\tab}Subitem\\par"
        "\\pard\\ls2\\fi-360\\li720{\\listtext 5.\\tab}Fiveitem\\par"
        "\\pard\\ls2\\fi-360\\li720{\\listtext 6.\\tab}Sixitem\\par"
        // Old-style numbering from 3.
        "\\pard{\\pntext 3.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart3\\pnindent360{\\pntxta .}}\\fi-360\\li720 "
        "Threeitem\\par{\\pntext 4.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart3\\pnindent360{\\pntxta .}}"
        "Fouritem\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")), Pages::OfThePreviewsCopy);
    QCOMPARE(pages.size(), 1);
    const struct {
        const char* label;
        const char* text;
        double textLeftMm; // where the text stands: the hanging indent
    } expected[] = {{"1.", "Firstitem", 20 + 12.7},
                    {"2.", "Seconditem", 20 + 12.7},
                    {"2.1.", "Subitem", 20 + 25.4},
                    {"5.", "Fiveitem", 20 + 12.7},
                    {"6.", "Sixitem", 20 + 12.7},
                    {"3.", "Threeitem", 20 + 12.7},
                    {"4.", "Fouritem", 20 + 12.7}};
    for (const auto& e : expected) {
        const PdfWord* text = find(pages[0], QLatin1String(e.text));
        QVERIFY2(text, e.text);
        QVERIFY2(qAbs(text->boxMm.left() - e.textLeftMm) < 1.0, e.text);
        bool labelled = false;
        for (const PdfWord& w : pages[0])
            labelled = labelled || (w.text == QLatin1String(e.label) && qAbs(w.boxMm.top() - text->boxMm.top()) < 1 &&
                                    w.boxMm.right() < text->boxMm.left());
        QVERIFY2(labelled, qPrintable(QLatin1String(e.label) + u' ' + pageText(pages[0])));
    }
}

void TestPageLayout::tabLeadersDrawn() {
    // A table of contents line: dots lead to a right tab at 6.25 inches; a plain tab has none.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\tldot\\tqr\\tx9000\\f0\\fs24 "
                           "Chapter\\tab 12\\par\\pard\\tx2880 Plain\\tab Tabbed\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* chapter = find(pages[0], QStringLiteral("Chapter"));
    const PdfWord* number = find(pages[0], QStringLiteral("12"));
    QVERIFY(chapter && number);
    const PdfWord* dots = nullptr;
    int dotWords = 0;
    for (const PdfWord& w : pages[0]) {
        if (!w.text.isEmpty() && w.text.count(u'.') == w.text.size()) {
            dots = &w;
            ++dotWords;
        }
    }
    QCOMPARE(dotWords, 1);
    // Between the two, on their line, filling most of the room.
    QVERIFY(dots->boxMm.left() >= chapter->boxMm.right() && dots->boxMm.right() <= number->boxMm.left());
    QVERIFY(qAbs(dots->boxMm.top() - chapter->boxMm.top()) < 1);
    QVERIFY(dots->boxMm.width() > 0.9 * (number->boxMm.left() - chapter->boxMm.right()) - 3);
}

void TestPageLayout::previewDrawsWordsWhereThePdfHasThem() {
    // A page with a header, a footer, a footnote, a table and tab leaders: the page view's
    // own drawing and the PDF put every run of text at the same place on the page.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                           "{\\header\\pard\\qc\\f1 Headword {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"
                           "{\\footer\\pard\\qr Footword\\par}\\pard\\f0\\fs24 Opening words{\\super\\chftn}"
                           "{\\footnote\\pard{\\super\\chftn}Noteword here.}\\par"
                           "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Cellone\\cell\\b Celltwo\\b0\\cell\\row"
                           "\\pard\\tldot\\tqr\\tx9000 Contents\\tab 7\\par\\pard\\fs32 Bigword\\fs24  small\\par}";
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const auto pages = printed(rtf, pdf, Pages::OfThePreviewsCopy);
    QCOMPARE(pages.size(), 1);

    // The preview, as the program shows it: the editor's document laid out for the printer.
    auto doc = std::make_unique<TextDocument>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    QVERIFY(documentio::loadFile(pdf + QStringLiteral(".rtf"), false, doc.get()).isEmpty());
    PageView view;
    view.resize(1000, 1300);
    view.setZoom(100);
    QPrinter printer(QPrinter::HighResolution);
    view.layoutDocument(*doc, printer.resolution());
    RecordingDevice device(view.viewport()->size());
    view.viewport()->render(&device);
    const QPoint origin = view.pageOrigin();
    const qreal pxPerMm = view.pageSizePx().width() / view.pageWidthMm();

    int matched = 0;
    QStringList seen;
    for (const TextRecorder::Run& run : device.runs()) {
        // A run that starts with a blank starts before its first word: only runs that start
        // with their word are compared.
        const QString first = run.text.section(u' ', 0, 0);
        if (first.trimmed().isEmpty() || first != first.trimmed())
            continue;
        const QPointF atMm = (run.at - QPointF(origin)) / pxPerMm;
        // The PDF's word of that text nearest to it: its left edge and its baseline (a box's
        // bottom lies a descent below the baseline, under 1.5 mm for these sizes).
        const PdfWord* best = nullptr;
        qreal bestDistance = 1e9;
        for (const PdfWord& w : pages[0]) {
            if (!w.text.startsWith(first) && !first.startsWith(w.text))
                continue;
            const qreal d = QLineF(atMm, QPointF(w.boxMm.left(), w.boxMm.bottom())).length();
            if (d < bestDistance) {
                bestDistance = d;
                best = &w;
            }
        }
        QVERIFY2(best, qPrintable(first));
        QVERIFY2(qAbs(best->boxMm.left() - atMm.x()) < 0.5, qPrintable(first));
        QVERIFY2(best->boxMm.bottom() - atMm.y() > -0.3 && best->boxMm.bottom() - atMm.y() < 1.5, qPrintable(first));
        seen << first;
        ++matched;
    }
    for (const char* word : {"Headword", "Footword", "Noteword", "Cellone", "Celltwo", "Contents", "Bigword"})
        QVERIFY2(seen.contains(QLatin1String(word)), qPrintable(seen.join(u' ')));
}

void TestPageLayout::cellPaddingFromTheFile() {
    // Three rows of one column: the row's gap (5.4 pt at the sides), the cell's own left
    // padding of 1.4 pt (Word writes it as \clpadt), and the row's of 1.4 pt (\trpaddl).
    // Rows have no padding above and below unless the file gives it.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Top\\par"
                           "\\trowd\\trgaph108\\cellx2000\\pard\\intbl Gapped\\cell\\row"
                           "\\trowd\\trgaph108\\clpadt28\\clpadft3\\cellx2000\\pard\\intbl Padded\\cell\\row"
                           "\\trowd\\trgaph108\\trpaddl28\\trpaddfl3\\cellx2000\\pard\\intbl Rowpadded\\cell\\row"
                           // Without unit words (as some writers leave them out): twips.
                           "\\trowd\\trgaph108\\clpadt28\\cellx2000\\pard\\intbl Nounit\\cell\\row"
                           // A unit word of 0 says the padding is not given: the gap stands.
                           "\\trowd\\trgaph108\\clpadt28\\clpadft0\\cellx2000\\pard\\intbl Nullunit\\cell\\row"
                           "\\pard End\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* gapped = find(pages[0], QStringLiteral("Gapped"));
    const PdfWord* padded = find(pages[0], QStringLiteral("Padded"));
    const PdfWord* rowPadded = find(pages[0], QStringLiteral("Rowpadded"));
    QVERIFY(gapped && padded && rowPadded);
    const double less = (gapped->boxMm.left() - padded->boxMm.left()) * PtPerMm;
    QVERIFY2(qAbs(less - 4.0) < 0.6, qPrintable(QString::number(less)));
    QVERIFY(qAbs(padded->boxMm.left() - rowPadded->boxMm.left()) < 0.2);
    const PdfWord* noUnit = find(pages[0], QStringLiteral("Nounit"));
    const PdfWord* nullUnit = find(pages[0], QStringLiteral("Nullunit"));
    QVERIFY(noUnit && nullUnit);
    QVERIFY(qAbs(padded->boxMm.left() - noUnit->boxMm.left()) < 0.2);
    QVERIFY(qAbs(gapped->boxMm.left() - nullUnit->boxMm.left()) < 0.2);
    const double step = (padded->boxMm.top() - gapped->boxMm.top()) * PtPerMm;
    QVERIFY2(step > 12 && step < 15.5, qPrintable(QString::number(step)));
}

void TestPageLayout::paragraphBordersDrawn() {
    // A boxed paragraph, a paragraph with a line below it, and a plain one, as the reader
    // keeps their border words.
    using paraformat::ParaKeptWords;
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    QTextCursor c(doc.get());
    QTextBlockFormat boxed;
    boxed.setProperty(ParaKeptWords, QByteArray("\\box\\brdrs\\brdrw10\\brsp40"));
    QTextBlockFormat underlined;
    underlined.setTopMargin(40);
    underlined.setProperty(ParaKeptWords, QByteArray("\\qc\\brdrb\\brdrdb\\brdrw15"));
    QTextBlockFormat plain;
    plain.setTopMargin(40);
    c.setBlockFormat(boxed);
    c.insertText(QStringLiteral("Boxed"));
    c.insertBlock(underlined);
    c.insertText(QStringLiteral("Underlined"));
    c.insertBlock(plain);
    c.insertText(QStringLiteral("Plain"));
    PageSet pages;
    pages.layoutTaking(std::move(doc), 600);
    RecordingSink sink;
    QVERIFY(pages.print(sink, 1, 1, 1).isEmpty());
    const QImage& page = sink.lastImage;
    const qreal k = RecordingSink::kPxPerMm;
    // Dark pixels in a row across the text width (20 mm to 190 mm), counted per row.
    auto darkRows = [&](qreal fromMm, qreal toMm) {
        int rows = 0;
        for (int y = int(fromMm * k); y <= int(toMm * k); ++y) {
            int dark = 0;
            for (int x = int(25 * k); x < int(185 * k); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
            rows += dark > 150 * k;
        }
        return rows;
    };
    auto darkColumn = [&](qreal xMm, qreal fromMm, qreal toMm) {
        int dark = 0;
        for (int x = int((xMm - 1.5) * k); x <= int((xMm + 1.5) * k); ++x)
            for (int y = int(fromMm * k); y <= int(toMm * k); ++y)
                dark += qGray(page.pixel(x, y)) < 128;
        return dark;
    };
    // The box: lines above and below the first line, at both sides of the text.
    QVERIFY2(darkRows(23, 26) >= 1, "top of the box");
    QVERIFY2(darkRows(29, 33) >= 1, "bottom of the box");
    QVERIFY(darkColumn(20 - 0.7, 26, 29) > 0);
    QVERIFY(darkColumn(190 + 0.7, 26, 29) > 0);
    // The double line below the second paragraph (its text is about 36 mm to 41 mm down).
    QVERIFY2(darkRows(38, 48) >= 2, "double line");
    // Nothing across the page near the plain paragraph.
    QCOMPARE(darkRows(52, 70), 0);
}

void TestPageLayout::hiddenTextLeftOffThePages() {
    // Hidden runs as the reader marks them (\v): in the middle of a line, a whole paragraph,
    // and the last run of the document.
    using paraformat::CharHidden;
    QTemporaryDir dir;
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    QTextCharFormat shown;
    QTextCharFormat hidden;
    hidden.setProperty(CharHidden, true);
    c.insertText(QStringLiteral("Visible "), shown);
    c.insertText(QStringLiteral("Secretword "), hidden);
    c.insertText(QStringLiteral("again"), shown);
    c.insertBlock();
    c.insertText(QStringLiteral("Hiddenline"), hidden);
    c.insertBlock();
    c.insertText(QStringLiteral("Last "), shown);
    c.insertText(QStringLiteral("Tailsecret"), hidden);
    const auto pages = printedDocument(std::move(doc), dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const QString text = pageText(pages[0]);
    QCOMPARE(text, QStringLiteral("Visible again Last"));
}

void TestPageLayout::endnotesAtTheEndOfTheirSection() {
    // \aendnotes: each section's endnotes close that section, before the break to the next.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\aendnotes\\pard\\f0\\fs24 "
                           "Alpha{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} Noteone.}\\par\\sect"
                           "\\sectd\\pard Beta{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} Notetwo.}\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 2);
    const PdfWord* alpha = find(pages[0], QStringLiteral("Alpha"));
    const PdfWord* one = find(pages[0], QStringLiteral("Noteone."));
    QVERIFY2(alpha && one && one->boxMm.top() > alpha->boxMm.bottom(), qPrintable(pageText(pages[0])));
    QVERIFY2(find(pages[1], QStringLiteral("Beta")) && find(pages[1], QStringLiteral("Notetwo.")),
             qPrintable(pageText(pages[1])));
    QVERIFY(!find(pages[0], QStringLiteral("Notetwo.")));
}

void TestPageLayout::pageNumbersInTheSectionsStyle() {
    // Numbers restart at 3 in capital roman; a field's own switch wins over the section's style.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pgnrestart\\pgnstarts3\\pgnucrm"
                           "{\\header\\pard Sheet {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
                           "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}} "
                           "{\\field{\\*\\fldinst PAGE \\\\* alphabetic}{\\fldrslt a}}\\par}"
                           "\\pard\\f0\\fs24 " +
                           bodyLines(60) + "}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pageText(pages[0]).startsWith(QLatin1String("Sheet III of 2 c")), qPrintable(pageText(pages[0])));
    QVERIFY2(pageText(pages[1]).startsWith(QLatin1String("Sheet IV of 2 d")), qPrintable(pageText(pages[1])));
}

void TestPageLayout::breaksAndHiddenTextFromTheFile() {
    // A letter's second page after \page, a paragraph that starts its own page (\pagebb), and
    // hidden text (\v) that stays in the file but not on paper.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Dear reader,"
                           "{\\v Secretnote} first page.\\par\\page Second page.\\par"
                           "\\pard\\pagebb Third page.\\par\\pard {\\v Hiddenparagraph}\\par Visible end.\\par}";
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const auto pages = printed(rtf, pdf);
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pageText(pages[0]), QStringLiteral("Dear reader, first page."));
    QCOMPARE(pageText(pages[1]), QStringLiteral("Second page."));
    QCOMPARE(pageText(pages[2]), QStringLiteral("Third page. Visible end."));
    // What pdftotext reads of the whole file.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QByteArray all = text.readAllStandardOutput();
    QVERIFY(!all.contains("Secretnote") && !all.contains("Hiddenparagraph"));
}

void TestPageLayout::footnoteMarksInTheFilesStyle_data() {
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("arabic") << QByteArray("\\ftnnar") << QStringList{"1", "2", "3"};
    QTest::newRow("from 4") << QByteArray("\\ftnstart4") << QStringList{"4", "5", "6"};
    QTest::newRow("letters") << QByteArray("\\ftnnalc") << QStringList{"a", "b", "c"};
    QTest::newRow("roman") << QByteArray("\\ftnnruc") << QStringList{"I", "II", "III"};
    QTest::newRow("symbols") << QByteArray("\\ftnnchi") << QStringList{"*", "\u2020", "\u2021"};
}

void TestPageLayout::footnoteMarksInTheFilesStyle() {
    // Three automatic footnotes; the mark in the text and the one before the note agree.
    QFETCH(QByteArray, words);
    QFETCH(QStringList, marks);
    QTemporaryDir dir;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}" + words + "\\pard\\f0\\fs24 ";
    for (int i = 1; i <= 3; ++i)
        rtf += "Word" + QByteArray::number(i) + "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn}Note" +
               QByteArray::number(i) + "}\\par ";
    rtf += "}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    // A word whose text is mark, on the line of w, just after it (or just before it).
    auto marked = [&](const PdfWord* w, const QString& mark, bool after) {
        for (const PdfWord& m : pages[0]) {
            if (m.text != mark || qAbs(m.boxMm.top() - w->boxMm.top()) > 3)
                continue;
            const double gap = after ? m.boxMm.left() - w->boxMm.right() : w->boxMm.left() - m.boxMm.right();
            if (gap > -0.5 && gap < 3)
                return true;
        }
        return false;
    };
    for (int i = 1; i <= 3; ++i) {
        const QString mark = marks[i - 1];
        const PdfWord* word = find(pages[0], QStringLiteral("Word%1").arg(i));
        const PdfWord* note = find(pages[0], QStringLiteral("Note%1").arg(i));
        QVERIFY(word && note);
        QVERIFY2(marked(word, mark, true) && marked(note, mark, false), qPrintable(mark + u' ' + pageText(pages[0])));
    }
}

namespace {

// Letters without a break opportunity, not a repetition of a short period.
QString lettersWithoutSpaces(int n) {
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QString text;
    quint32 state = 777;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        text += letters.at(int((state >> 16) % quint32(letters.size())));
    }
    return text;
}

} // namespace

void TestPageLayout::longWordBreaksAtTheTextWidth_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("inTable");
    QTest::addColumn<bool>("boldMiddle");
    QTest::newRow("laid out directly") << int(Pages::LaidOutDirectly) << false << false;
    QTest::newRow("the preview's copy") << int(Pages::OfThePreviewsCopy) << false << false;
    QTest::newRow("in a table cell") << int(Pages::LaidOutDirectly) << true << false;
    QTest::newRow("its middle third bold") << int(Pages::LaidOutDirectly) << false << true;
}

void TestPageLayout::longWordBreaksAtTheTextWidth() {
    QFETCH(int, how);
    QFETCH(bool, inTable);
    QFETCH(bool, boldMiddle);
    // A word longer than any line (30 000 letters, a line of base64 say) is broken at the
    // width of the text or its cell, line after line: every letter is printed once, in order,
    // and none beyond the right margin (A4, 20 mm margins).
    const QString word = lettersWithoutSpaces(30000);
    const QByteArray wordRtf = boldMiddle
                                   ? word.left(10000).toLatin1() + "{\\b " +
                                         word.mid(10000, 10000).toLatin1() + "}" + word.mid(20000).toLatin1()
                                   : word.toLatin1();
    const QByteArray body = inTable ? "\\trowd\\cellx4000\\pard\\intbl " + wordRtf + "\\cell\\row\\pard "
                                    : "\\pard Pred " + wordRtf + " po\\par ";
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + body + "koniec\\par}";
    QTemporaryDir dir;
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("word.pdf")), Pages(how));
    QVERIFY(pages.size() > 1);
    QString letters;
    for (const auto& page : pages) {
        for (const PdfWord& w : page) {
            QVERIFY2(w.boxMm.right() < 190.5, qPrintable(w.text.left(20) + QString::number(w.boxMm.right())));
            if (inTable)
                QVERIFY2(w.boxMm.right() < 20 + 4000 / 56.7 + 1,
                         qPrintable(QString::number(w.boxMm.right())));
            if (w.text != QLatin1String("Pred") && w.text != QLatin1String("po") &&
                w.text != QLatin1String("koniec"))
                letters += w.text;
        }
    }
    QCOMPARE(letters.size(), word.size());
    QVERIFY(letters == word);
}

void TestPageLayout::deeplyNestedTablesKeepTheirText() {
    // Tables nested eight deep (as deep as the reader keeps them) with a hundred rows at the
    // deepest: every cell's text is printed once, in the order of the file.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    const int rows = 100;
    for (int i = 0; i < rows; ++i)
        rtf += "\\pard\\intbl\\itap8 c" + QByteArray::number(i) +
               "\\nestcell{\\*\\nesttableprops\\trowd\\cellx8000\\nestrow}{\\nonesttables\\par}";
    for (int level = 7; level >= 2; --level)
        rtf += "\\pard\\intbl\\itap" + QByteArray::number(level) + " L" + QByteArray::number(level) +
               "\\nestcell{\\*\\nesttableprops\\trowd\\cellx9000\\nestrow}{\\nonesttables\\par}";
    rtf += "\\pard\\intbl\\itap1 L1\\cell\\trowd\\cellx9500\\row\\pard koniec\\par}";
    QTemporaryDir dir;
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("nested.pdf")));
    QStringList words;
    for (const auto& page : pages)
        for (const PdfWord& w : page)
            words << w.text;
    QStringList expected;
    for (int i = 0; i < rows; ++i)
        expected << QStringLiteral("c%1").arg(i);
    for (int level = 7; level >= 1; --level)
        expected << QStringLiteral("L%1").arg(level);
    expected << QStringLiteral("koniec");
    QCOMPARE(words, expected);
}

void TestPageLayout::tabsMeasuredFromTheMargin() {
    // A table of contents whose second entry is indented: both numbers end at the same right
    // tab, measured from the margin, and both lines have their leader.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24"
                           "\\pard\\tqr\\tldot\\tx9000 Chapter\\tab 12\\par"
                           "\\pard\\li720\\tqr\\tldot\\tx9000 Section\\tab 34\\par"
                           "\\pard\\li1440\\fi-720\\tx2880 Hanging\\tab Tabbed\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* first = find(pages[0], QStringLiteral("12"));
    const PdfWord* second = find(pages[0], QStringLiteral("34"));
    QVERIFY(first && second);
    // 20 mm margin + 9000 twips = 178.75 mm
    QVERIFY2(qAbs(first->boxMm.right() - 178.75) < 1, qPrintable(QString::number(first->boxMm.right())));
    QVERIFY2(qAbs(second->boxMm.right() - 178.75) < 1, qPrintable(QString::number(second->boxMm.right())));
    int dotWords = 0;
    for (const PdfWord& w : pages[0])
        dotWords += !w.text.isEmpty() && w.text.count(u'.') == w.text.size();
    QCOMPARE(dotWords, 2);
    // A stop of the file after a hanging indent: at 2880 twips from the margin (70.8 mm).
    const PdfWord* tabbed = find(pages[0], QStringLiteral("Tabbed"));
    QVERIFY(tabbed);
    QVERIFY2(qAbs(tabbed->boxMm.left() - 70.8) < 1, qPrintable(QString::number(tabbed->boxMm.left())));
}

void TestPageLayout::capitalsAsTheFileAsks() {
    // \caps and \scaps show capitals; the words of the file stay as written in the editor.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 "
                           "{\\caps Summary} {\\scaps Reviews} {\\caps\\caps0 Plain}\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const QString text = pageText(pages[0]);
    QVERIFY2(find(pages[0], QStringLiteral("SUMMARY")) && find(pages[0], QStringLiteral("Plain")), qPrintable(text));
    // Small capitals are capitals in two sizes, which the PDF holds as two runs.
    QVERIFY2(text.contains(QLatin1String("EVIEWS")) && !text.contains(QLatin1String("eviews")), qPrintable(text));
}

namespace {

// A small Windows metafile: a window of 1000 x 500 units, a font 100 units tall, a rectangle
// and two words at (100, 100).
QByteArray smallMetafile() {
    QByteArray records;
    auto word = [](QByteArray& b, int v) {
        b.append(char(v & 0xff));
        b.append(char((v >> 8) & 0xff));
    };
    auto record = [&](int function, const QList<int>& params, const QByteArray& extra = {}) {
        const int words = 3 + int(params.size()) + int(extra.size() + 1) / 2;
        word(records, words & 0xffff);
        word(records, words >> 16);
        word(records, function);
        for (int p : params)
            word(records, p);
        QByteArray padded = extra;
        if (padded.size() % 2)
            padded.append('\0');
        records.append(padded);
    };
    record(0x020B, {0, 0});     // window origin
    record(0x020C, {500, 1000}); // window extent: y, x
    QByteArray face("Arial");
    face.resize(32, '\0');
    QByteArray font;
    for (int v : {-100, 0, 0, 0, 400})
        word(font, v);
    font.append(QByteArray(8, '\0'));
    font.append(face);
    record(0x02FB, {}, font);       // font, object 0
    record(0x012D, {0});            // select it
    record(0x012E, {24});           // baseline
    record(0x041B, {450, 950, 50, 50}); // rectangle: bottom, right, top, left
    QByteArray text("Metaword");
    record(0x0521, {int(text.size())}, text + QByteArray("\x2c\x01\x64\x00", 4)); // y 300, x 100
    record(0x0A32, {400, 100, 5, 0}, QByteArray("Other"));
    record(0, {});
    QByteArray header;
    for (int v : {1, 9, 0x0300})
        word(header, v);
    const int total = (18 + int(records.size())) / 2;
    word(header, total & 0xffff);
    word(header, total >> 16);
    for (int v : {1, 0, 0, 0})
        word(header, v);
    return header + records;
}

} // namespace

void TestPageLayout::metafileTextOnThePage() {
    // A chart kept as a metafile: its words are drawn as text inside the picture's box.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Before "
                           "{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal2835\\pichgoal1417 " +
                           smallMetafile().toHex() + "} After\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* before = find(pages[0], QStringLiteral("Before"));
    const PdfWord* meta = find(pages[0], QStringLiteral("Metaword"));
    const PdfWord* other = find(pages[0], QStringLiteral("Other"));
    QVERIFY2(before && meta && other, qPrintable(pageText(pages[0])));
    // The box is 50 x 25 mm; the words stand a tenth of its width in, 100 units (5 mm) tall.
    QVERIFY2(meta->boxMm.left() > before->boxMm.right() + 4 && meta->boxMm.left() < before->boxMm.right() + 7,
             qPrintable(QString::number(meta->boxMm.left() - before->boxMm.right())));
    QVERIFY2(meta->boxMm.height() > 3 && meta->boxMm.height() < 8, qPrintable(QString::number(meta->boxMm.height())));
    QVERIFY(other->boxMm.top() > meta->boxMm.top());
}

void TestPageLayout::textBoxTextOnThePage() {
    // A text box (a shape with text): its words are on the page, inside its box.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Anchor "
                           "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright4000\\shpbottom1500"
                           "{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard\\plain\\f0\\fs20 Boxed words\\par}}}"
                           " after\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* anchor = find(pages[0], QStringLiteral("Anchor"));
    const PdfWord* boxed = find(pages[0], QStringLiteral("Boxed"));
    const PdfWord* after = find(pages[0], QStringLiteral("after"));
    QVERIFY2(anchor && boxed && after, qPrintable(pageText(pages[0])));
    QVERIFY(boxed->boxMm.left() > anchor->boxMm.right() && boxed->boxMm.right() < after->boxMm.left());
    QCOMPARE(pageText(pages[0]).count(QStringLiteral("Boxed")), 1);
}

void TestPageLayout::bulletsAsTheDocumentWritesThem() {
    // Bullets are on the page as the characters the file gives.
    QTemporaryDir dir;
    // A list of the list table shows its level's bullet, whatever its \listtext says.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\ftech\\fcharset2 Symbol;}}"
                           "{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}}}"
                           "{\\list\\listid8{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}}}"
                           "{\\*\\listoverridetable{\\listoverride\\listid7\\ls3}{\\listoverride\\listid8\\ls4}}"
                           "\\f0\\fs24\\pard\\li720\\fi-360{\\listtext\\'b7\\tab}Dotted item\\par"
                           "\\pard\\li720\\fi-360{\\listtext\\u8226 ?\\tab}Round item\\par"
                           "\\pard\\ls3\\li720\\fi-360{\\listtext\\u8226 ?\\tab}Listed item\\par"
                           "\\pard\\ls4\\li720\\fi-360{\\listtext\\'b7\\tab}Symbol item\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    for (const auto& [bullet, first] : {std::pair(QStringLiteral("\u00b7"), QStringLiteral("Dotted")),
                                        std::pair(QStringLiteral("\u2022"), QStringLiteral("Round")),
                                        std::pair(QStringLiteral("\u00b7"), QStringLiteral("Listed"))}) {
        const PdfWord* item = find(pages[0], first);
        QVERIFY2(item, qPrintable(pageText(pages[0])));
        bool found = false;
        for (const PdfWord& w : pages[0])
            found = found || (w.text == bullet && w.boxMm.right() < item->boxMm.left() &&
                              qAbs(w.boxMm.bottom() - item->boxMm.bottom()) < 2);
        QVERIFY2(found, qPrintable(bullet + u' ' + first + u' ' + pageText(pages[0])));
    }
    // A symbol font's private-use bullet is no character to write: it stays drawn.
    const PdfWord* symbol = find(pages[0], QStringLiteral("Symbol"));
    QVERIFY(symbol);
    for (const PdfWord& w : pages[0])
        QVERIFY2(qAbs(w.boxMm.bottom() - symbol->boxMm.bottom()) > 2 || w.boxMm.left() >= symbol->boxMm.left(),
                 qPrintable(w.text));
}

void TestPageLayout::quickDrawTextOnThePage() {
    // An old formula kept as a QuickDraw picture (version 2): its text is on the page, in it.
    QByteArray pict;
    auto word = [&](int v) {
        pict.append(char((v >> 8) & 0xff));
        pict.append(char(v & 0xff));
    };
    word(0); // size, unused
    for (int v : {0, 0, 100, 200}) // frame: top, left, bottom, right
        word(v);
    word(0x0011);
    word(0x02FF);
    word(0x0C00);
    pict.append(QByteArray(24, '\0'));
    word(0x000D); // text size
    word(20);
    word(0x0028); // text at (v 50, h 10)
    word(50);
    word(10);
    pict.append(char(7));
    pict.append("Formula");
    word(0x0020); // a line below it
    for (int v : {60, 10, 60, 150})
        word(v);
    word(0x00FF);
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Before "
                           "{\\pict\\macpict\\picw200\\pich100 " + pict.toHex() + "} After\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* before = find(pages[0], QStringLiteral("Before"));
    const PdfWord* formula = find(pages[0], QStringLiteral("Formula"));
    const PdfWord* after = find(pages[0], QStringLiteral("After"));
    QVERIFY2(before && formula && after, qPrintable(pageText(pages[0])));
    // 200 x 100 points; the text 10 points in and 20 points tall.
    QVERIFY(formula->boxMm.left() > before->boxMm.right() && formula->boxMm.right() < after->boxMm.left());
    QVERIFY2(formula->boxMm.height() > 5 && formula->boxMm.height() < 10, qPrintable(QString::number(formula->boxMm.height())));
}

void TestPageLayout::lettersOfLigaturesKeptApart() {
    // A PDF's text has "fi" and "ffi" as letters, not as ligature characters.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\pard\\f0\\fs24 "
                           "The office file flows\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pageText(pages[0]), QStringLiteral("The office file flows"));
}

void TestPageLayout::columnsFromTheRowWithMostEdges() {
    // The first row merges its three cells into one (the merged ones have no width of their
    // own); the columns take the widths of the row below, which has all three.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24"
                           "\\trowd\\trgaph0\\clmgf\\cellx9000\\clmrg\\cellx9000\\clmrg\\cellx9000"
                           "\\pard\\intbl Title\\cell\\cell\\cell\\row"
                           "\\trowd\\trgaph0\\cellx3000\\cellx6000\\cellx9000"
                           "\\pard\\intbl Aone\\cell Btwo\\cell Cthree\\cell\\row\\pard\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const PdfWord* b = find(pages[0], QStringLiteral("Btwo"));
    const PdfWord* c = find(pages[0], QStringLiteral("Cthree"));
    QVERIFY2(b && c, qPrintable(pageText(pages[0])));
    // 3000 twips = 52.9 mm, 6000 twips = 105.8 mm from the margin at 20 mm.
    QVERIFY2(qAbs(b->boxMm.left() - 72.9) < 2, qPrintable(QString::number(b->boxMm.left())));
    QVERIFY2(qAbs(c->boxMm.left() - 125.8) < 2, qPrintable(QString::number(c->boxMm.left())));
}

void TestPageLayout::rowsStandOnTheirOwnEdges() {
    // A heading row of three cells over a row of five: its middle cell stands over the three
    // columns below it, its first and last cells are merged down, as a form's heading is.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20"
                           "\\trowd\\trgaph0\\clvmgf\\cellx1000\\cellx4000\\clvmgf\\cellx5000"
                           "\\pard\\intbl Code\\cell Numbered resource wide\\cell Last\\cell\\row"
                           "\\trowd\\trgaph0\\clvmrg\\cellx1000\\cellx2000\\cellx3000\\cellx4000\\clvmrg\\cellx5000"
                           "\\pard\\intbl\\cell Bee\\cell Cee\\cell Dee\\cell\\cell\\row"
                           "\\trowd\\trgaph0\\cellx1000\\cellx2000\\cellx3000\\cellx4000\\cellx5000"
                           "\\pard\\intbl One\\cell Two\\cell Three\\cell Four\\cell Five\\cell\\row\\pard After\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    auto left = [&](const char* word) {
        const PdfWord* w = find(pages[0], QLatin1String(word));
        return w ? w->boxMm.left() - 20 : -100.0;
    };
    const double mmPerTwip = 25.4 / 1440;
    const QString text = pageText(pages[0]);
    // The heading's words on one line, beginning at the second column's edge.
    QVERIFY2(qAbs(left("Numbered") - 1000 * mmPerTwip) < 1, qPrintable(text));
    const PdfWord* numbered = find(pages[0], QStringLiteral("Numbered"));
    const PdfWord* wide = find(pages[0], QStringLiteral("wide"));
    QVERIFY2(numbered && wide && qAbs(numbered->boxMm.top() - wide->boxMm.top()) < 0.5, qPrintable(text));
    // Its last cell over the fifth column, the cells below in their own columns.
    QVERIFY2(qAbs(left("Last") - 4000 * mmPerTwip) < 1, qPrintable(text));
    QVERIFY2(qAbs(left("Five") - 4000 * mmPerTwip) < 1, qPrintable(text));
    QVERIFY2(qAbs(left("Dee") - 3000 * mmPerTwip) < 1, qPrintable(text));
    QVERIFY2(qAbs(left("Bee") - 1000 * mmPerTwip) < 1, qPrintable(text));
    QVERIFY2(find(pages[0], QStringLiteral("Code")) && find(pages[0], QStringLiteral("After")), qPrintable(text));

    // Two rows of two cells, the first merged down, over a row of three: the second row's
    // own edges are known though its first cell belongs to the row above.
    const QByteArray merged = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20"
                              "\\trowd\\trgaph0\\clvmgf\\cellx4000\\cellx6000"
                              "\\pard\\intbl Merged\\cell Right\\cell\\row"
                              "\\trowd\\trgaph0\\clvmrg\\cellx4000\\cellx6000"
                              "\\pard\\intbl\\cell Below\\cell\\row"
                              "\\trowd\\trgaph0\\cellx2000\\cellx4000\\cellx6000"
                              "\\pard\\intbl Aone\\cell Btwo\\cell Cthree\\cell\\row\\pard\\par}";
    const auto mergedPages = printed(merged, dir.filePath(QStringLiteral("merged.pdf")));
    QCOMPARE(mergedPages.size(), 1);
    const PdfWord* right = find(mergedPages[0], QStringLiteral("Right"));
    const PdfWord* below = find(mergedPages[0], QStringLiteral("Below"));
    const PdfWord* cthree = find(mergedPages[0], QStringLiteral("Cthree"));
    QVERIFY2(right && below && cthree, qPrintable(pageText(mergedPages[0])));
    QVERIFY2(qAbs(right->boxMm.left() - 20 - 4000 * mmPerTwip) < 1, qPrintable(QString::number(right->boxMm.left())));
    QVERIFY2(qAbs(below->boxMm.left() - 20 - 4000 * mmPerTwip) < 1, qPrintable(QString::number(below->boxMm.left())));
}

void TestPageLayout::fittedColumnsKeepTheirWordsWhole() {
    // A table written for wider paper: a narrow column of long words beside a wide one of
    // short words. Narrowed to the text width, the wide column gives up the room.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24"
                           "\\trowd\\trgaph60\\cellx2200\\cellx15000"
                           "\\pard\\intbl Transportation\\cell and so on and so forth\\cell\\row"
                           "\\trowd\\trgaph60\\cellx2200\\cellx15000"
                           "\\pard\\intbl Administration\\cell a b c\\cell\\row\\pard After\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const QString text = pageText(pages[0]);
    QVERIFY2(find(pages[0], QStringLiteral("Transportation")), qPrintable(text));
    QVERIFY2(find(pages[0], QStringLiteral("Administration")), qPrintable(text));
    for (const PdfWord& w : pages[0])
        QVERIFY2(w.boxMm.right() <= 210 - 20 + 0.5, qPrintable(w.text));
}

void TestPageLayout::noteTextRightAfterItsControlWord() {
    // A file without font or colour table whose note's text follows the note's control word.
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\pard Before\\par\\pard Marked{\\chftn{\\footnote Footnote}}\\par"
                           "\\trowd\\cellx4000\\cellx8000\\pard\\intbl A1\\cell B1{\\chftn{\\footnote Cellnote}}\\cell\\row"
                           "\\pard After\\par}";
    const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")));
    QCOMPARE(pages.size(), 1);
    const QString text = pageText(pages[0]);
    QVERIFY2(find(pages[0], QStringLiteral("Footnote")), qPrintable(text));
    QVERIFY2(find(pages[0], QStringLiteral("Cellnote")), qPrintable(text));
    QVERIFY2(find(pages[0], QStringLiteral("After")), qPrintable(text));
}

void TestPageLayout::wideListLabelsStayInTheTextArea() {
    // Headings numbered "Chapter 1.", "Chapter 2." without a hanging indent: the label is
    // wider than the room left of the text and starts at the paragraph's own edge, the text
    // after it; none of it left of the margin.
    QTemporaryDir dir;
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
        "{\\*\\listtable{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc0\\levelstartat1\\levelfollow0"
        "{\\leveltext\\'0aChapter \\'00.;}{\\levelnumbers\\'09;}}\\listid1}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
        "\\pard\\ls1\\ilvl0\\f0\\fs34\\b{\\listtext Chapter 1.\\tab}Firstchapter\\par"
        "\\pard\\ls1\\ilvl0{\\listtext Chapter 2.\\tab}Secondchapter\\par}";
    for (Pages how : {Pages::LaidOutDirectly, Pages::OfThePreviewsCopy}) {
        const auto pages = printed(rtf, dir.filePath(QStringLiteral("out.pdf")), how);
        QCOMPARE(pages.size(), 1);
        const QString text = pageText(pages[0]);
        QCOMPARE(text.count(QStringLiteral("Chapter")), 2);
        for (const PdfWord& w : pages[0])
            QVERIFY2(w.boxMm.left() >= 20 - 2.5, qPrintable(w.text + u' ' + QString::number(w.boxMm.left())));
        const PdfWord* label = find(pages[0], QStringLiteral("Chapter"));
        const PdfWord* heading = find(pages[0], QStringLiteral("Firstchapter"));
        QVERIFY2(label && heading && label->boxMm.right() < heading->boxMm.left(), qPrintable(text));
    }
}

void TestPageLayout::emptyParagraphBeforeATableKeepsTheResolution() {
    // An empty paragraph between text and a table: the pages are laid out once, for the
    // printer's resolution, not again and again more coarsely (where, at the coarsest, the
    // letters of "fi" joined into one ligature character in the PDF).
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0 The office file\\par"
                           "\\pard\\par\\trowd\\cellx3000\\pard\\intbl Cell\\cell\\row\\pard After the table\\par}";
    const QString path = dir.filePath(QStringLiteral("in.rtf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rtf);
    file.close();
    auto doc = std::make_unique<QTextDocument>();
    QVERIFY(documentio::loadFile(path, false, doc.get()).isEmpty());
    PageSet pages;
    pages.layoutTaking(std::move(doc), 1200);
    QCOMPARE(pages.layoutDpi(), 1200);
    QCOMPARE(pages.pageCount(), 1);
}

void TestPageLayout::damagedPicturesDrawnWithoutHarm() {
    // Cut, inflated and nonsense metafiles and QuickDraw pictures: the page is printed with the
    // text around them.
    const QByteArray good = smallMetafile();
    QByteArray huge = good;
    huge[18] = char(0xff), huge[19] = char(0xff), huge[20] = char(0xff), huge[21] = char(0x7f); // first record's size
    QByteArray bigFont = good;
    const qsizetype font = bigFont.indexOf(QByteArray::fromHex("fb02"));
    bigFont[font + 2] = char(0x01), bigFont[font + 3] = char(0x80); // -32767 units tall
    const QList<QByteArray> metafiles = {good.left(30), huge, bigFont, QByteArray(64, '\xff'), QByteArray(18, '\0')};
    const QList<QByteArray> pictures = {QByteArray::fromHex("00000000000000640064001102ff0028"),
                                        QByteArray::fromHex("00000000000000640064001102ff00a1ffff7fff"),
                                        QByteArray::fromHex("000000000000006400c8001102ff000dffff002800320010ff41")};
    QTemporaryDir dir;
    int n = 0;
    for (const QByteArray& m : metafiles) {
        for (const char* kind : {"\\wmetafile8\\picwgoal2835\\pichgoal1417 ", "\\macpict\\picw200\\pich100 "}) {
            const QByteArray data = QByteArray(kind).startsWith("\\mac") ? pictures[n % pictures.size()] : m;
            const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 Before {\\pict" +
                                   QByteArray(kind) + data.toHex() + "} After\\par}";
            const auto pages = printed(rtf, dir.filePath(QStringLiteral("out%1.pdf").arg(n++)));
            QVERIFY2(!pages.isEmpty() && find(pages[0], QStringLiteral("After")), kind);
        }
    }
}

QTEST_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"
