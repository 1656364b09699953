// The page model: pagination, text items, painting and printing through a page sink.
#include "brimlox/pageset.h"
#include "brimlox/printerpagesink.h"
#include "pdfwords.h"
#include "previewfixtures.h"

#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using brimlox::PageOrientation;
using brimlox::PageSet;

namespace {

// Used for nearly all layouts here. At this resolution an A4 sheet is about 9921 by 14031 dots, so
// page breaks are worked out on a fine grid. One pagination row lays out at 600 instead, to show
// that the breaks don't depend on it.
constexpr int kDpi = 1200;

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot with the `_data`
// slot of the same name, which supplies its rows. Each slot builds its own PageSet, so no state
// passes between them. Results are observed in three ways: through the page model's getters, by
// looking for ink in a painted image, and by reading back the sheets that `print` hands to a sink.
class TestPageSet : public QObject {
    Q_OBJECT
private slots:
    void emptySetHasOnePage();
    void pagination_data();
    void pagination();
    void layoutLeavesTheSourceAlone();
    void veryLongDocumentKeepsAllItsPages();
    void textStaysInsideTheTextArea_data();
    void textStaysInsideTheTextArea();
    void textItemsBelongToTheirPage();
    void textItemIsDrawnAtItsCorner();
    void clearRemovesTextAndPages();
    void placeholders_data();
    void placeholders();
    void printRanges_data();
    void printRanges();
    void printOrder_data();
    void printOrder();
    void printKeepsOrientation();
    void printFailureEndsTheJob();
    void printKeepsItsPagesWhenClearedMeanwhile();
    void pdfMatchesThePreview();
};

// A page set without content still counts one page, so callers need no special case for zero. The
// resolution tells the two empty states apart: 0 before any layout, the requested value once an
// empty document has been laid out.
void TestPageSet::emptySetHasOnePage() {
    PageSet set;
    QCOMPARE(set.pageCount(), 1);
    QCOMPARE(set.layoutDpi(), 0);
    QTextDocument empty;
    set.layout(empty, kDpi);
    QCOMPARE(set.pageCount(), 1);
    QCOMPARE(set.layoutDpi(), kDpi);
    QCOMPARE(set.pageSizeMm(), QSizeF(210, 297));
    // Changing the orientation takes effect on the paper size at once, without another call to
    // `layout`.
    set.setOrientation(PageOrientation::Landscape);
    QCOMPARE(set.pageSizeMm(), QSizeF(297, 210));
}

void TestPageSet::pagination_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("perPage");
    QTest::newRow("one line") << 1 << false << kDpi << kLinesPerPortraitPage;
    // This row and the next sit on either side of a page break. A full page must not bring an
    // empty second one, and one line more must.
    QTest::newRow("exactly one page") << kLinesPerPortraitPage << false << kDpi << kLinesPerPortraitPage;
    QTest::newRow("one line more") << kLinesPerPortraitPage + 1 << false << kDpi << kLinesPerPortraitPage;
    QTest::newRow("100 lines") << 100 << false << kDpi << kLinesPerPortraitPage;
    QTest::newRow("100 lines at 600 dpi") << 100 << false << 600 << kLinesPerPortraitPage;
    QTest::newRow("100 lines landscape") << 100 << true << kDpi << kLinesPerLandscapePage;
    QTest::newRow("2000 lines") << 2000 << false << kDpi << kLinesPerPortraitPage;
}

void TestPageSet::pagination() {
    QFETCH(int, lines);
    QFETCH(bool, landscape);
    QFETCH(int, dpi);
    QFETCH(int, perPage);
    auto doc = fixedLineDocument(lines);
    PageSet set;
    set.setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
    set.layout(*doc, dpi);
    // Division rounded up. With n lines to a page, n lines give (2n - 1) / n = 1 page and n + 1
    // lines give 2n / n = 2.
    const int expectedPages = (lines + perPage - 1) / perPage;
    QCOMPARE(set.pageCount(), expectedPages);
    for (int page = 1; page <= expectedPages; ++page) {
        // Pages count from 1 but text blocks from 0, so page 2 starts with block `perPage`.
        // Comparing character positions catches a line lost or repeated at a break, which the page
        // count alone would miss.
        const int firstLine = (page - 1) * perPage;
        QCOMPARE(set.firstPositionOfPage(page), doc->findBlockByNumber(firstLine).position());
    }
    // One page past the end gives -1. Position 0 could not serve as the "no such page" answer,
    // because it is where page 1 starts.
    QCOMPARE(set.firstPositionOfPage(expectedPages + 1), -1);
}

void TestPageSet::layoutLeavesTheSourceAlone() {
    auto doc = fixedLineDocument(50);
    QTextCursor c(doc.get());
    // The insertion leaves an undo step and sets the modified flag. The flag is then cleared, so
    // that after the layout a set flag can only come from `layout`, while the undo step has to
    // survive it.
    c.insertText(QStringLiteral("x"));
    doc->setModified(false);
    const QString before = doc->toPlainText();
    PageSet set;
    set.layout(*doc, kDpi);
    QCOMPARE(doc->toPlainText(), before);
    QVERIFY(!doc->isModified());
    QVERIFY(doc->isUndoAvailable());
    // Laying out for a given resolution could be done by putting a paint device on the document's
    // own layout. A null device here shows that the source was not prepared for printing in place.
    QVERIFY(doc->documentLayout()->paintDevice() == nullptr);
}

void TestPageSet::veryLongDocumentKeepsAllItsPages() {
    // 2500 pages at 1200 dpi are taller than a text layout can address; the page set falls
    // back to a coarser resolution instead of losing the pages.
    const int pages = 2500;
    // Counted in whole sheets, 2500 times about 14031 dots is some 35 million. Qt's 26.6
    // fixed-point numbers end near 33.5 million, so the full resolution does not fit.
    auto doc = fixedLineDocument(pages * kLinesPerPortraitPage);
    PageSet set;
    // The document is handed over, so `doc` must not be used after this line. The expected count
    // therefore comes from `pages`, not from the document.
    set.layoutTaking(std::move(doc), kDpi);
    QCOMPARE(set.pageCount(), pages);
    QVERIFY(set.layoutDpi() < kDpi);
    QVERIFY(set.firstPositionOfPage(pages) > 0);
    RecordingSink sink;
    // Printing just the last two pages keeps the run short and still reaches the far end of the
    // layout. The sink's last image is page 2500, and ink on it shows that the text there was
    // really drawn and not merely counted.
    QCOMPARE(set.print(sink, pages - 1, pages, 1), QString());
    QVERIFY(!inkBounds(sink.lastImage).isEmpty());
}

void TestPageSet::textStaysInsideTheTextArea_data() {
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait") << false;
    QTest::newRow("landscape") << true;
}

void TestPageSet::textStaysInsideTheTextArea() {
    QFETCH(bool, landscape);
    QTextDocument doc;
    QString words;
    // Short words separated by spaces let lines break close to the right margin, which the lower
    // bound on the right edge depends on.
    for (int i = 0; i < 2000; ++i)
        words += QStringLiteral("slovo ");
    doc.setPlainText(words);
    PageSet set;
    set.setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
    set.layout(doc, kDpi);
    // With a second page present, page 1 must be filled to the bottom. Without that, the lower
    // bound on the bottom edge below would mean nothing.
    QVERIFY(set.pageCount() > 1);
    const qreal k = RecordingSink::kPxPerMm;
    QImage image((set.pageSizeMm() * k).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read.
        QPainter p(&image);
        set.paintPage(&p, 1, k);
    }
    const QRect ink = inkBounds(image);
    QVERIFY(!ink.isEmpty());
    const QSizeF mm = set.pageSizeMm();
    // The left margin is 20 mm, with one pixel of slack for smoothed glyph edges. The right and
    // bottom edges get wider windows, because a line ends at a word and a page at a whole line. In
    // portrait the ink must end between 175 and 190 mm across and between 262 and 271.6 mm down.
    QVERIFY2(ink.left() >= 20 * k - 1 && ink.left() <= 21 * k, qPrintable(QString::number(ink.left() / k)));
    QVERIFY2(ink.right() <= (mm.width() - 20) * k && ink.right() >= (mm.width() - 35) * k,
             qPrintable(QString::number(ink.right() / k)));
    QVERIFY2(ink.top() >= 25.4 * k && ink.top() <= 30 * k, qPrintable(QString::number(ink.top() / k)));
    QVERIFY2(ink.bottom() <= (mm.height() - 25.4) * k && ink.bottom() >= (mm.height() - 35) * k,
             qPrintable(QString::number(ink.bottom() / k)));
}

void TestPageSet::textItemsBelongToTheirPage() {
    auto doc = fixedLineDocument(100);
    PageSet set;
    set.layout(*doc, kDpi);
    // The spy is created after the layout, so it counts only what `addText` emits.
    QSignalSpy changed(&set, &PageSet::pageContentChanged);
    set.addText(2, QStringLiteral("- 2 -"), QPointF(100, 277));
    // The 100 lines fill fewer than four pages, so 0 and 4 lie just outside the valid range on
    // both sides. Such items are dropped without a signal, which is why the spy ends at one.
    set.addText(0, QStringLiteral("nowhere"), QPointF(1, 1));
    set.addText(4, QStringLiteral("nowhere"), QPointF(1, 1));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), 2);
    QVERIFY(set.textItems(1).isEmpty());
    const auto items = set.textItems(2);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].text, QStringLiteral("- 2 -"));
    QCOMPARE(items[0].posMm, QPointF(100, 277));
    // No font or colour was passed, so these are the defaults an item gets: 12 pt and black, with
    // a family that resolves to an actual font.
    QCOMPARE(items[0].font.pointSize(), 12);
    QCOMPARE(QFontInfo(items[0].font).family().isEmpty(), false);
    QCOMPARE(items[0].color, QColor(Qt::black));
}

void TestPageSet::textItemIsDrawnAtItsCorner() {
    PageSet set;
    // Nothing has been laid out, so the single empty page has no body text and all ink found below
    // belongs to this item.
    set.addText(1, QStringLiteral("HHH"), QPointF(100, 200));
    const qreal k = RecordingSink::kPxPerMm;
    QImage image((set.pageSizeMm() * k).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        set.paintPage(&p, 1, k);
    }
    const QRect ink = inkBounds(image);
    QVERIFY(!ink.isEmpty());
    // The glyphs start just right of and a little below the corner (side bearing, ascent
    // above the capitals), and 12 pt capitals are about 3 mm tall.
    QVERIFY2(qAbs(ink.left() / k - 100) < 1.0, qPrintable(QString::number(ink.left() / k)));
    QVERIFY2(ink.top() / k > 200 && ink.top() / k < 201.5, qPrintable(QString::number(ink.top() / k)));
    // 12 pt is 12 * 25.4 / 72 = 4.23 mm, and capitals take roughly 0.7 of that, about 3 mm. A font
    // sized in pixels of the target instead of points would fall outside this range.
    QVERIFY2(qAbs(ink.height() / k - 3.0) < 0.8, qPrintable(QString::number(ink.height() / k)));
}

void TestPageSet::clearRemovesTextAndPages() {
    auto doc = fixedLineDocument(100);
    PageSet set;
    set.layout(*doc, kDpi);
    set.addText(1, QStringLiteral("x"), QPointF(10, 10));
    QSignalSpy changed(&set, &PageSet::pagesChanged);
    set.clear();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(set.pageCount(), 1);
    QVERIFY(set.textItems(1).isEmpty());
    // The page that remains after a clear has no document behind it, so it has no first position,
    // although `pageCount` says 1.
    QCOMPARE(set.firstPositionOfPage(1), -1);
}

void TestPageSet::placeholders_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("expected");
    QTest::newRow("template") << "- {PAGE} -" << 3 << "- 3 -";
    QTest::newRow("two digits") << "- {PAGE} -" << 12 << "- 12 -";
    QTest::newRow("twice") << "{PAGE}/{PAGE}" << 7 << "7/7";
    QTest::newRow("none") << "strana" << 7 << "strana";
}

void TestPageSet::placeholders() {
    QFETCH(QString, text);
    QFETCH(int, page);
    QFETCH(QString, expected);
    // Substitution is a static step on plain text. The caller does it before `addText`, as the PDF
    // case below does, and the item then stores the finished text.
    QCOMPARE(PageSet::substitutePlaceholders(text, page), expected);
}

void TestPageSet::printRanges_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("all") << 1 << 5 << 1 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("all twice as sets") << 1 << 5 << 2 << QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
    QTest::newRow("range") << 2 << 3 << 1 << QList<int>{2, 3};
    QTest::newRow("range three times") << 2 << 3 << 3 << QList<int>{2, 3, 2, 3, 2, 3};
    QTest::newRow("one page") << 4 << 4 << 1 << QList<int>{4};
    // Both ends are clamped to 1..5, so 4..99 becomes 4..5. In the row "wholly outside" 7 and 9
    // both become 5, and the last page is printed rather than nothing.
    QTest::newRow("beyond the end") << 4 << 99 << 1 << QList<int>{4, 5};
    QTest::newRow("before the start") << -3 << 2 << 1 << QList<int>{1, 2};
    QTest::newRow("wholly outside") << 7 << 9 << 1 << QList<int>{5};
    // Ends given the wrong way round are swapped, not taken as a wish for descending order. That
    // is what the reverse flag of `PrintOrder` is for.
    QTest::newRow("reversed") << 3 << 2 << 1 << QList<int>{2, 3};
    QTest::newRow("no copies still one") << 1 << 2 << 0 << QList<int>{1, 2};
}

void TestPageSet::printOrder_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("reverse") << 1 << 3 << 1 << true << true << QList<int>{3, 2, 1};
    QTest::newRow("reverse, two sets") << 2 << 4 << 2 << true << true << QList<int>{4, 3, 2, 4, 3, 2};
    QTest::newRow("uncollated") << 1 << 3 << 2 << false << false << QList<int>{1, 1, 2, 2, 3, 3};
    QTest::newRow("uncollated, reverse") << 2 << 3 << 3 << true << false << QList<int>{3, 3, 3, 2, 2, 2};
    QTest::newRow("uncollated, one copy") << 1 << 2 << 1 << false << false << QList<int>{1, 2};
    // The range is put in order before reversal is applied. If 3..1 were walked as given and then
    // reversed, the pages would come out as 1, 2, 3.
    QTest::newRow("reverse, range turned round") << 3 << 1 << 1 << true << true << QList<int>{3, 2, 1};
    QTest::newRow("reverse, clamped") << 4 << 99 << 1 << true << true << QList<int>{5, 4};
}

void TestPageSet::printOrder() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, reverse);
    QFETCH(bool, collate);
    QFETCH(QList<int>, expected);
    auto doc = fixedLineDocument(5 * kLinesPerPortraitPage);
    PageSet set;
    set.layout(*doc, kDpi);
    RecordingSink sink;
    // Counts calls of the callback, which must come once for each sheet, copies included. Two
    // copies of pages 1 to 3 make six calls, while the sink is finished just once for the whole
    // job.
    int afterPage = 0;
    QCOMPARE(set.print(
                 sink, from, to, copies, [&] { ++afterPage; }, brimlox::PrintOrder{reverse, collate}),
             QString());
    QCOMPARE(sink.pages(), expected);
    QCOMPARE(afterPage, int(expected.size()));
    QCOMPARE(sink.finished, 1);
}

void TestPageSet::printRanges() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(QList<int>, expected);
    auto doc = fixedLineDocument(5 * kLinesPerPortraitPage);
    PageSet set;
    set.layout(*doc, kDpi);
    QCOMPARE(set.pageCount(), 5);
    RecordingSink sink;
    int afterPage = 0;
    // Called without a `PrintOrder`, so these rows also fix the default: ascending pages and whole
    // sets, 1 to 5 and then 1 to 5 again for two copies.
    QCOMPARE(set.print(sink, from, to, copies, [&] { ++afterPage; }), QString());
    QCOMPARE(sink.pages(), expected);
    QCOMPARE(afterPage, int(expected.size()));
    QCOMPARE(sink.finished, 1);
}

void TestPageSet::printKeepsOrientation() {
    auto doc = fixedLineDocument(60);
    PageSet set;
    set.setOrientation(PageOrientation::Landscape);
    set.layout(*doc, kDpi);
    RecordingSink sink;
    QCOMPARE(set.print(sink, 1, set.pageCount(), 1), QString());
    // 60 lines on three sheets means that a landscape page takes between 20 and 29 lines.
    QCOMPARE(sink.sheets.size(), 3);
    for (const auto& sheet : sink.sheets) {
        QCOMPARE(sheet.orientation, QPageLayout::Landscape);
        QVERIFY(qAbs(sheet.sizeMm.width() - 297) < 1 && qAbs(sheet.sizeMm.height() - 210) < 1);
    }
}

void TestPageSet::printFailureEndsTheJob() {
    auto doc = fixedLineDocument(5 * kLinesPerPortraitPage);
    PageSet set;
    set.layout(*doc, kDpi);
    RecordingSink sink;
    sink.failAtSheet = 2;
    QCOMPARE(set.print(sink, 1, 5, 1), QStringLiteral("failed"));
    // The sheet that fails is recorded too, so the list ends with 2 and pages 3 to 5 are not
    // attempted. The sink is still finished once, so that a broken job gets closed, and its error
    // text comes back unchanged from `print`.
    QCOMPARE(sink.pages(), (QList<int>{1, 2}));
    QCOMPARE(sink.finished, 1);
}

void TestPageSet::printKeepsItsPagesWhenClearedMeanwhile() {
    auto doc = fixedLineDocument(3 * kLinesPerPortraitPage);
    PageSet set;
    set.layout(*doc, kDpi);
    set.addText(3, QStringLiteral("HHHHHHHHHH"), QPointF(100, 277));
    RecordingSink sink;
    bool cleared = false;
    // The callback first runs after page 1, when two pages are still to come. `print` has to work
    // from pages it holds itself, since the set is emptied under it.
    const QString error = set.print(sink, 1, 3, 1, [&] {
        // The flag limits this to the first call. The new text must end up in the emptied set and
        // not on the sheets still being printed.
        if (!cleared) {
            cleared = true;
            set.clear(); // what leaving the preview during a job would do
            set.addText(1, QStringLiteral("new"), QPointF(10, 10));
        }
    });
    QCOMPARE(error, QString());
    QCOMPARE(sink.pages(), (QList<int>{1, 2, 3}));
    QCOMPARE(set.pageCount(), 1);
    // Page 3 still carried its text item when it was printed.
    const qreal k = RecordingSink::kPxPerMm;
    // The body text ends at 297 - 25.4 = 271.6 mm, so ink in a box starting at 277 mm can only
    // come from the text item.
    QVERIFY(!inkBounds(sink.lastImage, QRect(int(100 * k), int(277 * k), int(60 * k), int(8 * k))).isEmpty());
}

void TestPageSet::pdfMatchesThePreview() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    auto doc = fixedLineDocument(2 * kLinesPerPortraitPage + 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PageSet set;
    // Laying out at the printer's own resolution gives preview and print the same grid, so no
    // rescaling can move a line to another page.
    set.layout(*doc, printer.resolution());
    QCOMPARE(set.pageCount(), 3);
    for (int page = 1; page <= 3; ++page)
        set.addText(page, PageSet::substitutePlaceholders(QStringLiteral("- {PAGE} -"), page),
                    QPointF(100, 277));
    brimlox::PrinterPageSink sink(&printer, QStringLiteral("Job"));
    QCOMPARE(set.print(sink, 1, 3, 1), QString());
    // Sink and printer are still in scope here, so the file must already be complete when `print`
    // returns, not only once they are destroyed.
    const auto pages = pdfWords(pdf);
    QCOMPARE(pages.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        const auto& words = pages[page - 1];
        // The checks below use the first two words and the last three, so fewer than three would
        // index outside the list. Words are taken in the order they were drawn, with the page
        // number after the body text.
        QVERIFY(words.size() >= 3);
        // The printed page starts with the line the preview puts first on it.
        QCOMPARE(words[0].text + QLatin1Char(' ') + words[1].text,
                 lineText((page - 1) * kLinesPerPortraitPage));
        QVERIFY2(qAbs(words[0].boxMm.left() - 20) < 1.0, qPrintable(QString::number(words[0].boxMm.left())));
        // The page number: "-", the number, "-", its corner at (100, 277) mm.
        const PdfWord& dash = words[words.size() - 3];
        QCOMPARE(dash.text, QStringLiteral("-"));
        QCOMPARE(words[words.size() - 2].text, QString::number(page));
        QVERIFY2(qAbs(dash.boxMm.left() - 100) < 1.0, qPrintable(QString::number(dash.boxMm.left())));
        QVERIFY2(qAbs(dash.boxMm.top() - 277) < 1.5, qPrintable(QString::number(dash.boxMm.top())));
    }
}

// The tests need a GUI application object, because fonts, painting and the printer depend on it.
// The moc output is included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestPageSet)
#include "tst_pageset.moc"
