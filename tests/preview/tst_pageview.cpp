// The page view, the miniature strip and the orientation picker.
#include "brimlox/orientationpicker.h"
#include "brimlox/pageview.h"
#include "brimlox/thumbnailstrip.h"
#include "previewfixtures.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using brimlox::OrientationPicker;
using brimlox::PageOrientation;
using brimlox::PageView;
using brimlox::ThumbnailStrip;

namespace {

constexpr int kDpi = 1200;

// Fills exactly `pages` pages, with no line left over to start another. The document is destroyed
// when the helper returns while the tests go on using the view, so the view must not depend on it
// afterwards. For the empty state callers skip this helper instead of passing 0.
void layoutPages(PageView& view, int pages) {
    auto doc = fixedLineDocument(pages * kLinesPerPortraitPage);
    view.layoutDocument(*doc, kDpi);
}

} // namespace

// The widgets are joined through signals: the view owns the page set and announces changes, and
// the strip and the picker are attached to it with `setPreview`. Each slot builds its own widgets.
// Slots that need real geometry, scroll ranges or painting first show the widget and wait until it
// is exposed, since before that sizes and scroll bars may not be settled.
class TestPageView : public QObject {
    Q_OBJECT
private slots:
    void navigation_data();
    void navigation();
    void navigationSignalsOnlyRealMoves();
    void clearReturnsToOneEmptyPage();
    void zoomSizes_data();
    void zoomSizes();
    void zoomSteps();
    void zoomKeepsScrollFractions();
    void pageIsCentredWhenItFits();
    void writeTextGoesOnTheCurrentPage();
    void orientationSwapsThePaper();
    void printIsRefusedWhileAJobRuns();
    void stripFollowsTheCurrentPage();
    void stripClickGoesToPage();
    void stripRendersOnlyWhatShows();
    void stripDropsMiniaturesOfChangedPages();
    void pickerTurnsThePreviewBeforeAnnouncing();
    void pickerIgnoresTheCurrentOrientation();
    void pickerFollowsThePreview();
};

void TestPageView::navigation_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("steps"); // f p n l
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("empty: nothing moves") << 0 << "fpnl" << QList<int>{1, 1, 1, 1};
    // One letter is one call, and the page is noted after each. Here n, n, n gives 2, 3, 3 because
    // the third step is stopped at the end, then f gives 1, l gives 3 and p gives 2.
    QTest::newRow("three pages") << 3 << "nnnflp" << QList<int>{2, 3, 3, 1, 3, 2};
    QTest::newRow("previous at the start") << 3 << "ppf" << QList<int>{1, 1, 1};
    QTest::newRow("next at the end") << 2 << "lnn" << QList<int>{2, 2, 2};
}

void TestPageView::navigation() {
    QFETCH(int, pages);
    QFETCH(QString, steps);
    QFETCH(QList<int>, expected);
    PageView view;
    if (pages > 0)
        layoutPages(view, pages);
    // A view that was never given a document still shows one page, hence the lower limit of 1 in
    // the row with 0 pages.
    QCOMPARE(view.pageCount(), qMax(1, pages));
    QCOMPARE(view.currentPage(), 1);
    QList<int> seen;
    for (QChar step : steps) {
        switch (step.toLatin1()) {
        case 'f':
            view.firstPage();
            break;
        case 'p':
            view.previousPage();
            break;
        case 'n':
            view.nextPage();
            break;
        case 'l':
            view.lastPage();
            break;
        }
        seen.append(view.currentPage());
    }
    QCOMPARE(seen, expected);
}

void TestPageView::navigationSignalsOnlyRealMoves() {
    PageView view;
    layoutPages(view, 3);
    QSignalSpy spy(&view, &PageView::currentPageChanged);
    // Already on page 1, so neither call moves and neither may emit. Later `lastPage` moves from 1
    // to 3 and emits, while the following `nextPage` is held at 3 and stays silent, which leaves
    // one signal in total.
    view.firstPage();
    view.previousPage();
    QCOMPARE(spy.size(), 0);
    view.lastPage();
    view.nextPage();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toInt(), 3);
    // A page number out of range is clamped to the nearest valid one, so 99 becomes 3.
    view.setCurrentPage(99);
    QCOMPARE(view.currentPage(), 3);
}

void TestPageView::clearReturnsToOneEmptyPage() {
    PageView view;
    layoutPages(view, 3);
    // Moving off page 1 matters: only then does the check on the current page show that `clear`
    // resets it. Zoom and orientation are likewise set to values other than the defaults, so that
    // keeping them can be told from resetting them.
    view.lastPage();
    view.writeText(QStringLiteral("x"), 10, 10);
    view.setZoom(75);
    view.setOrientation(PageOrientation::Landscape);
    view.clear();
    QCOMPARE(view.pageCount(), 1);
    QCOMPARE(view.currentPage(), 1);
    QVERIFY(view.pages()->textItems(1).isEmpty());
    // Zoom and paper survive a clear.
    QCOMPARE(view.zoom(), 75);
    QCOMPARE(view.orientation(), PageOrientation::Landscape);
}

void TestPageView::zoomSizes_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSize>("size");
    // Sizes are A4 at 96 pixels to the inch: 210 / 25.4 * 96 = 793.7, rounded to 794, and 297 mm
    // gives 1122.5, rounded to 1123.
    QTest::newRow("100") << 100 << false << QSize(794, 1123);
    QTest::newRow("50") << 50 << false << QSize(397, 561);
    QTest::newRow("50 landscape") << 50 << true << QSize(561, 397);
    // The size is worked out from millimetres at each zoom and rounded once. 210 mm at 200 % is
    // 1587.4, so 1587, whereas doubling the rounded 794 would give 1588.
    QTest::newRow("200") << 200 << false << QSize(1587, 2245);
}

void TestPageView::zoomSizes() {
    QFETCH(int, zoom);
    QFETCH(bool, landscape);
    QFETCH(QSize, size);
    PageView view;
    view.setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
    view.setZoom(zoom);
    QCOMPARE(view.pageSizePx(), size);
}

void TestPageView::zoomSteps() {
    PageView view;
    view.setZoom(50);
    QList<int> seen;
    for (int i = 0; i < 7; ++i) {
        view.zoomOut();
        seen.append(view.zoom());
    }
    // Steps are ten points wide and stop at the lower limit: from 10 the next step would be 0, so
    // it lands on 5 and stays there.
    QCOMPARE(seen, (QList<int>{40, 30, 20, 10, 5, 5, 5}));
    view.zoomIn();
    // A step adds to the present value and does not snap to a multiple of ten, so 5 goes to 15.
    QCOMPARE(view.zoom(), 15);
    view.setZoom(150);
    view.zoomIn();
    QCOMPARE(view.zoom(), 160);
    view.setZoom(2);
    QCOMPARE(view.zoom(), PageView::kMinZoom);
    view.setZoom(1000000);
    QCOMPARE(view.zoom(), PageView::kMaxZoom);
    // Created after the zoom has reached its maximum. A further `zoomIn` changes nothing and
    // therefore must not emit, or listeners would do work for no change.
    QSignalSpy spy(&view, &PageView::zoomChanged);
    view.zoomIn();
    QCOMPARE(spy.size(), 0);
}

void TestPageView::zoomKeepsScrollFractions() {
    PageView view;
    // Much smaller than the page at 100 % (794 by 1123), so both scroll bars get a range. With a
    // maximum of 0 the divisions below would have no meaning.
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setZoom(100);
    QScrollBar* v = view.verticalScrollBar();
    QScrollBar* h = view.horizontalScrollBar();
    QVERIFY(v->maximum() > 0 && h->maximum() > 0);
    // The two bars get different fractions, a half and a quarter, so that a mix-up of the axes
    // would show.
    v->setValue(v->maximum() / 2);
    h->setValue(h->maximum() / 4);
    // The fraction is read back from the bar because its value is a whole number. After zooming
    // the range is different and the value is rounded again, hence the tolerance of 0.01 instead
    // of an exact match.
    const qreal fy = qreal(v->value()) / v->maximum();
    const qreal fx = qreal(h->value()) / h->maximum();
    view.zoomIn();
    QCOMPARE(view.zoom(), 110);
    QVERIFY(qAbs(qreal(v->value()) / v->maximum() - fy) < 0.01);
    QVERIFY(qAbs(qreal(h->value()) / h->maximum() - fx) < 0.01);
}

void TestPageView::pageIsCentredWhenItFits() {
    PageView view;
    view.resize(800, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setZoom(50);
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
    QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    const QSize vp = view.viewport()->size();
    const QPoint origin = view.pageOrigin();
    // The page is 397 by 561 pixels at 50 %. Half of the space left over goes on each side, and
    // one pixel of difference is allowed for rounding an odd remainder.
    QVERIFY(qAbs(origin.x() - (vp.width() - 397) / 2) <= 1);
    QVERIFY(qAbs(origin.y() - (vp.height() - 561) / 2) <= 1);
    const QImage shot = view.viewport()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(2, 2)), QColor(192, 192, 192));
    // The page covers offsets 0 to 396 across and 0 to 560 down from its origin, so (50, 50) is
    // inside it. The next probe, at (399, 563), lies just past the bottom right corner, where the
    // shadow is.
    QCOMPARE(QColor(shot.pixel(origin + QPoint(50, 50))), QColor(Qt::white));
    // The shadow to the right of and below the page.
    QCOMPARE(QColor(shot.pixel(origin + QPoint(397 + 2, 561 + 2))), QColor(Qt::black));
    // A page bigger than the view brings scroll bars.
    view.setZoom(200);
    QVERIFY(view.verticalScrollBar()->maximum() > 0);
    // At 200 % the page is 1587 pixels wide, and centring it in a view of about 800 would give a
    // negative offset that scrolling could not reach. The origin is then held at the gutter
    // instead.
    QCOMPARE(view.pageOrigin(), QPoint(PageView::kGutter, PageView::kGutter));
}

void TestPageView::writeTextGoesOnTheCurrentPage() {
    PageView view;
    layoutPages(view, 3);
    view.nextPage();
    QSignalSpy spy(&view, &PageView::pageContentChanged);
    // No page number is passed: the item goes on the current page, here 2, and the coordinates are
    // millimetres from the top left corner. One call gives one content signal.
    view.writeText(QStringLiteral("- 2 -"), 100, 277);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(view.pages()->textItems(2).size(), 1);
    QCOMPARE(view.pages()->textItems(2).first().posMm, QPointF(100, 277));
    QVERIFY(view.pages()->textItems(1).isEmpty());
}

void TestPageView::orientationSwapsThePaper() {
    PageView view;
    QSignalSpy spy(&view, &PageView::orientationChanged);
    QCOMPARE(view.pageWidthMm(), 210.0);
    QCOMPARE(view.pageHeightMm(), 297.0);
    view.setOrientation(PageOrientation::Landscape);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(view.pageWidthMm(), 297.0);
    QCOMPARE(view.pageHeightMm(), 210.0);
    // Setting the orientation it already has is no change, so the signal count stays at one.
    view.setOrientation(PageOrientation::Landscape);
    QCOMPARE(spy.size(), 1);
}

void TestPageView::printIsRefusedWhileAJobRuns() {
    PageView view;
    layoutPages(view, 2);
    RecordingSink outer;
    RecordingSink inner;
    QString innerError;
    // A second job started from the window while the first one processes events.
    QTimer::singleShot(0, &view, [&] { innerError = view.print(inner, 1, 2, 1); });
    QCOMPARE(view.print(outer, 1, 2, 1), QString());
    QVERIFY(!innerError.isEmpty());
    // The refusal comes before anything reaches the second sink, and the first job carries on to
    // its end. Afterwards the printing flag is down again, so a later job is possible.
    QVERIFY(inner.sheets.isEmpty());
    QCOMPARE(outer.pages(), (QList<int>{1, 2}));
    QVERIFY(!view.isPrinting());
}

void TestPageView::stripFollowsTheCurrentPage() {
    PageView view;
    ThumbnailStrip strip;
    // Attached before the document is laid out, so the strip learns about the 20 pages from the
    // view's signals and not from its state at this moment.
    strip.setPreview(&view);
    strip.resize(113, 300);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    layoutPages(view, 20);
    QCOMPARE(strip.miniatureSize(), QSize(82, 116));
    view.lastPage();
    const QRect r = strip.miniatureRect(20);
    // At 300 pixels tall the strip has room for at most two whole miniatures of 116 pixels, so
    // page 20 can only be fully visible if the strip has scrolled to it.
    QVERIFY(strip.viewport()->rect().contains(r));
    view.firstPage();
    QVERIFY(strip.viewport()->rect().contains(strip.miniatureRect(1)));
    // The current page's miniature, and only it, is framed in blue.
    view.nextPage();
    const QImage shot = strip.viewport()->grab().toImage();
    // Looks for pure blue in the six pixels left of the miniature, at half its height. The check
    // on `x` keeps the probe inside the image when the miniature is close to the edge of the
    // strip.
    auto framedInBlue = [&](int page) {
        const QRect m = strip.miniatureRect(page);
        for (int x = m.left() - 6; x < m.left(); ++x)
            if (x >= 0 && QColor(shot.pixel(x, m.center().y())) == QColor(Qt::blue))
                return true;
        return false;
    };
    QVERIFY(framedInBlue(2));
    QVERIFY(!framedInBlue(1));
    // A landscape miniature (116 x 82 by the scale) is narrowed to fit the strip, keeping its shape.
    view.setOrientation(PageOrientation::Landscape);
    const QSize landscape = strip.miniatureSize();
    QVERIFY(landscape.width() < strip.viewport()->width());
    // The sides are whole pixels, so the ratio can only be near 297 / 210 = 1.414. At 200 pixels
    // wide there is room again and the miniature returns to its full 116 by 82.
    QVERIFY(qAbs(qreal(landscape.width()) / landscape.height() - 297.0 / 210.0) < 0.03);
    strip.resize(200, 300);
    QCOMPARE(strip.miniatureSize(), QSize(116, 82));
}

void TestPageView::stripClickGoesToPage() {
    PageView view;
    ThumbnailStrip strip;
    strip.setPreview(&view);
    strip.resize(113, 500);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    layoutPages(view, 3);
    const QRect third = strip.miniatureRect(3);
    // Three miniatures of 116 pixels and the gaps between them may not all fit in 500. The third
    // must be in view for the mouse events to hit it, and its rectangle is asked for again below
    // because scrolling moves it.
    if (!strip.viewport()->rect().contains(third.center()))
        view.lastPage();
    QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, strip.miniatureRect(3).center());
    QCOMPARE(view.currentPage(), 3);
    // The pointer over a miniature is a hand, elsewhere the ordinary arrow.
    QTest::mouseMove(strip.viewport(), strip.miniatureRect(3).center());
    QTRY_COMPARE(strip.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Four pixels above the third miniature is the gap under the second. The cursor check retries,
    // because the move is handled through the event loop.
    QTest::mouseMove(strip.viewport(), QPoint(1, strip.miniatureRect(3).top() - 4));
    QTRY_COMPARE(strip.viewport()->cursor().shape(), Qt::ArrowCursor);
    // Between the miniatures nothing happens.
    QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, QPoint(2, strip.miniatureRect(3).top() - 2));
    QCOMPARE(view.currentPage(), 3);
    QVERIFY(strip.toolTip().isEmpty());
}

void TestPageView::stripRendersOnlyWhatShows() {
    PageView view;
    ThumbnailStrip strip;
    strip.setPreview(&view);
    strip.resize(113, 400);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    layoutPages(view, 200);
    QCOMPARE(view.pageCount(), 200);
    // `repaint` paints at once, whereas `update` would wait for the event loop, so the counter can
    // be read on the next line.
    strip.viewport()->repaint();
    const int first = strip.renderedCount();
    // 400 / 116 is about 3.4, so with partly visible ones at the edges no more than five
    // miniatures can be needed out of 200.
    QVERIFY2(first > 0 && first <= 5, qPrintable(QString::number(first)));
    view.lastPage();
    strip.viewport()->repaint();
    const int afterJump = strip.renderedCount();
    // The counter is a running total, so the difference is the cost of the jump. A limit of five
    // shows that the pages scrolled past were not rendered.
    QVERIFY2(afterJump - first <= 5, qPrintable(QString::number(afterJump)));
    // Coming back uses the cache.
    view.firstPage();
    strip.viewport()->repaint();
    QCOMPARE(strip.renderedCount(), afterJump);
}

void TestPageView::stripDropsMiniaturesOfChangedPages() {
    PageView view;
    ThumbnailStrip strip;
    strip.setPreview(&view);
    strip.resize(113, 400);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    layoutPages(view, 1);
    strip.viewport()->repaint();
    // Read before the grab below. The total may then grow by just one, so the grab, which paints
    // the strip again, has to use the cached miniature, and only the text written afterwards
    // causes a new rendering.
    const int before = strip.renderedCount();
    const QImage blank = strip.viewport()->grab().toImage();
    view.writeText(QStringLiteral("HHHHHHHHHHHHHHHHHHHH"), 60, 150);
    strip.viewport()->repaint();
    QCOMPARE(strip.renderedCount(), before + 1);
    QVERIFY(strip.viewport()->grab().toImage() != blank);
}

void TestPageView::pickerTurnsThePreviewBeforeAnnouncing() {
    PageView view;
    OrientationPicker picker;
    picker.setPreview(&view);
    QList<PageOrientation> seenAtSignal;
    // The lambda runs directly inside the emission, so it records the orientation the view has at
    // that instant. Had the picker announced first and turned the view later, the old orientation
    // would be in the list.
    connect(&picker, &OrientationPicker::landscapeClicked, &picker,
            [&] { seenAtSignal.append(view.orientation()); });
    connect(&picker, &OrientationPicker::portraitClicked, &picker,
            [&] { seenAtSignal.append(view.orientation()); });
    QVERIFY(picker.portraitButton()->isChecked());
    picker.landscapeButton()->click();
    QCOMPARE(seenAtSignal, QList<PageOrientation>{PageOrientation::Landscape});
    QVERIFY(picker.landscapeButton()->isChecked());
    QVERIFY(!picker.portraitButton()->isChecked());
    picker.portraitButton()->click();
    QCOMPARE(seenAtSignal, (QList<PageOrientation>{PageOrientation::Landscape, PageOrientation::Portrait}));
    QCOMPARE(view.orientation(), PageOrientation::Portrait);
}

void TestPageView::pickerIgnoresTheCurrentOrientation() {
    PageView view;
    OrientationPicker picker;
    picker.setPreview(&view);
    QSignalSpy portrait(&picker, &OrientationPicker::portraitClicked);
    QSignalSpy landscape(&picker, &OrientationPicker::landscapeClicked);
    QSignalSpy pages(&view, &PageView::pagesChanged);
    // Portrait is already the current choice. The click must leave the button checked, and the
    // absence of `pagesChanged` shows that the pages were not laid out again for nothing.
    picker.portraitButton()->click();
    QCOMPARE(portrait.size(), 0);
    QCOMPARE(landscape.size(), 0);
    QCOMPARE(pages.size(), 0);
    QVERIFY(picker.portraitButton()->isChecked());
}

void TestPageView::pickerFollowsThePreview() {
    PageView view;
    OrientationPicker picker;
    picker.setPreview(&view);
    picker.resize(105, 89);
    // The change is made on the view alone, so the buttons can only be right if the picker listens
    // to the view as well as driving it.
    view.setOrientation(PageOrientation::Landscape);
    QVERIFY(picker.landscapeButton()->isChecked());
    QCOMPARE(picker.orientation(), PageOrientation::Landscape);
}

QTEST_MAIN(TestPageView)
#include "tst_pageview.moc"
