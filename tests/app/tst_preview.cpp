// The preview face of the main window: entering and leaving, zoom, pages, orientation,
// page numbers, printing through the print dialog, and the headless PDF output.
#include "headless.h"
#include "notes.h"
#include "scripteddialogs.h"

#include "../preview/pdfwords.h"
#include "../preview/previewfixtures.h"
#include "brimlox/orientationpicker.h"
#include "brimlox/pageview.h"
#include "brimlox/thumbnailstrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

using brimlox::Dialogs;
using brimlox::PageOrientation;
using brimlox::PageView;

namespace {

// Drives the real main window through its preview and checks the results at two ends: the state of
// the widgets, and the words read back from the PDF files that printing leaves behind. Test text
// comes from numbered lines filling pages of a known line count, so the first line on a printed
// page tells which page it is. A fresh window, scripted dialogs and a temporary folder surround
// each test run. Dialog answers are queued before the action that opens the dialog, because the
// dialog is answered while that action is still running. The headless tests call the PDF function
// directly and read its returned text, empty on success, as the error.
constexpr int kLinesPerPage = kLinesPerPortraitPage;

// Replaces the text under test with numbered fixed lines. The line count decides the page count: 2
// * kLinesPerPage gives two full pages, one line more starts a third.
void fillEditor(TForm1& w, int lines) {
    fillFixedLines(w.RichEdit1->document(), lines);
}

// The scripted dialogs, with the print dialog also choosing a PDF file as Qt's own print
// dialog does when no printer is installed.
class PdfDialogs : public ScriptedDialogs {
public:
    // Read again at every print call, so a test may change it after the window is built, as
    // printFailureRestoresTheCursor does.
    QString outputFile;
    // Not owned. It stays null until the first print dialog, and printFromPreview reads the
    // document name through it once the job is done.
    QPrinter* lastPrinter = nullptr;
    bool print(QWidget* parent, QPrinter* printer, PrintRequest& request) override {
        lastPrinter = printer;
        printer->setOutputFileName(outputFile);
        return ScriptedDialogs::print(parent, printer, request);
    }
};

// Builds an answer that accepts the dialog for the whole document. The copy count is captured by
// value because the answer runs later, after this function has returned. Returning true stands for
// OK, false for Cancel; fromPage and toPage are left as the program preset them.
auto acceptAll(int copies = 1) {
    return [copies](Dialogs::PrintRequest& r) {
        r.pageRangeChosen = false;
        r.copies = copies;
        return true;
    };
}

// Like acceptAll, but with a chosen range. The numbers are passed on unchecked, so a test can hand
// over a reversed range such as 3 to 2 or one beyond the last page, such as 4 to 40.
auto acceptRange(int from, int to, int copies = 1) {
    return [=](Dialogs::PrintRequest& r) {
        r.pageRangeChosen = true;
        r.fromPage = from;
        r.toPage = to;
        r.copies = copies;
        return true;
    };
}

// The first line of every page of a PDF, as "Riadok N".
QStringList firstLines(const QString& pdf) {
    // A page with fewer than two words still adds an empty entry. The list therefore has one entry
    // per page, and tests use its size as the page count.
    QStringList lines;
    for (const auto& words : pdfWords(pdf))
        lines.append(words.size() >= 2 ? words[0].text + QLatin1Char(' ') + words[1].text : QString());
    return lines;
}

QStringList expectedFirstLines(const QList<int>& pages) {
    QStringList lines;
    for (int page : pages)
        lines.append(lineText((page - 1) * kLinesPerPage));
    return lines;
}

// Asks the external pdfinfo tool for the document title. If the tool is missing, takes longer than
// 30 seconds or prints no title line, the result is an empty string, which makes the caller's
// comparison fail rather than crash.
QString pdfTitle(const QString& pdf) {
    QProcess proc;
    proc.start(QStringLiteral("pdfinfo"), {pdf});
    proc.waitForFinished(30000);
    // The output is read as UTF-8 because the expected title contains a letter outside ASCII.
    for (const QString& line : QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    return {};
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per row, with init and cleanup around every row.
class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void enteringShowsThePreviewFace();
    void leavingRestoresTheEditFace();
    void escapeClosesOnlyThePreview();
    void emptyDocumentHasOneInertPage();
    void navigationAndMiniatures();
    void zoomComboBox_data();
    void zoomComboBox();
    void zoomButtons();
    void zoomSurvivesLeaving();
    void orientationClickOnCurrentDoesNothing();
    void orientationChangeRebuilds_data();
    void orientationChangeRebuilds();
    void pageNumbers_data();
    void pageNumbers();
    void uncheckingRemovesNumbers();
    void numbersSurviveZoomAndPaging();
    void leavingWithNumbersUnchecks();
    void printFromPreview_data();
    void printFromPreview();
    void printDialogPresetForOnePage();
    void printCancelledDoesNothing();
    void printWithNumbersPrintsThem();
    void printWithoutPreviewPrintsAllFreshPages();
    void printWithoutPreviewFollowsTheDocument();
    void printFailureRestoresTheCursor();
    void closingInPreviewRunsTheCloseQuery_data();
    void closingInPreviewRunsTheCloseQuery();
    void headlessPdf_data();
    void headlessPdf();
    void headlessPdfReportsBadInput();
    void headlessPdfLeavesInputAndOldOutput_data();
    void headlessPdfLeavesInputAndOldOutput();
    void headlessPdfOnFullDiskKeepsOldPdf();

private:
    // The window receives a plain pointer to this object, so it has to outlive the window. cleanup
    // resets them in that order by hand.
    std::unique_ptr<PdfDialogs> dialogs;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<QTemporaryDir> dir;
    // Looks a control up by its object name and its class together, so a control of the right name
    // but another type counts as missing. qFatal ends the whole program, which is why callers may
    // use the result without a null check. Renaming a control in the window breaks these tests at
    // run time, not when compiling.
    template <class T> T* child(const char* name) {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }
    PageView* preview() { return child<PageView>("GmPreview1"); }
    // Calls the menu handler directly. enteringShowsThePreviewFace covers the way in through the
    // action.
    void enter() { w->mnuUkazkaClick(); }
};

void TestPreview::init() {
    dir = std::make_unique<QTemporaryDir>();
    dialogs = std::make_unique<PdfDialogs>();
    // The output lies in the temporary folder, so every run starts without an old PDF and nothing
    // remains afterwards.
    dialogs->outputFile = dir->filePath(QStringLiteral("job.pdf"));
    w = std::make_unique<TForm1>(dialogs.get(), QStringList());
    w->show();
    // Focus, key presses and hit tests need a window that is really on screen. If it does not
    // appear in time, init fails and Qt Test skips the test body.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestPreview::cleanup() {
    // Every dialog a test opened was one it expected.
    QCOMPARE(dialogs->unexpected, 0);
    // closingInPreviewRunsTheCloseQuery sets this flag to provoke the question about unsaved text.
    // Clearing it keeps such a question out of the teardown.
    w->Modified = false;
    // The order matters: the window still holds the pointer to the dialogs, and the dialogs'
    // output path lies inside the folder.
    w.reset();
    dialogs.reset();
    dir.reset();
}

void TestPreview::enteringShowsThePreviewFace() {
    fillEditor(*w, 100);
    // Panels 3 and 4 get text first, so that finding them empty after entering proves that
    // entering cleared them.
    w->setPanelText(3, QStringLiteral("R:   1"));
    w->setPanelText(4, QStringLiteral("S:   1"));
    child<QAction>("btnUkazka")->trigger();
    QCOMPARE(w->panelText(3), QString());
    QCOMPARE(w->panelText(4), QString());
    QVERIFY(w->isPreviewShown());
    QVERIFY(!w->RichEdit1->isEnabled());
    // isHidden reports whether the widget itself was hidden, independent of its parents, so the
    // check is about the toolbar and not about the window around it.
    QVERIFY(child<QToolBar>("ToolBar1")->isHidden());
    for (QMenu* m : {child<QMenu>("mnuSubor"), child<QMenu>("mnuUpravy"), child<QMenu>("mnuFormat"),
                     child<QMenu>("mnuSpecialne"), child<QMenu>("mnuPomoc")})
        QVERIFY(!m->menuAction()->isVisible());
    QVERIFY(child<QMenu>("mnuUkazka2")->menuAction()->isVisible());
    // The panel is in front of the editor.
    const QPoint centre =
        child<brimlox::PageView>("GmPreview1")
            ->mapTo(w->centralWidget(), child<brimlox::PageView>("GmPreview1")->rect().center());
    // childAt returns the topmost visible widget at a point given in the central widget's own
    // coordinates, hence the mapTo above. A scroll area's viewport may be what is hit, so a
    // descendant of the preview counts as well.
    QWidget* hit = w->centralWidget()->childAt(centre);
    QVERIFY(hit && (hit == preview() || preview()->isAncestorOf(hit)));
    QCOMPARE(preview()->pageCount(), 3);
    QCOMPARE(preview()->currentPage(), 1);
    QCOMPARE(preview()->zoom(), 50);
    QCOMPARE(child<QComboBox>("ZoomComboBox")->currentIndex(), 1);
    // An A4 page at 96 dpi and 50 %: 210 mm / 25.4 * 96 * 0.5 = 396.9, rounded to 397, and 297 mm
    // gives 561.3, rounded to 561.
    QCOMPARE(preview()->pageSizePx(), QSize(397, 561));
    // The wait cursor must be gone once the pages are built; a leftover override would stay over
    // the whole application.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The document itself is untouched.
    QVERIFY(!w->RichEdit1->document()->isEmpty());
    QCOMPARE(w->RichEdit1->document()->blockCount(), 100);
}

void TestPreview::leavingRestoresTheEditFace() {
    // hasFocus is true only in the active window, so without this activation the focus check below
    // could not succeed.
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    fillEditor(*w, 100);
    enter();
    child<QPushButton>("btnZavriUkazku")->click();
    QVERIFY(!w->isPreviewShown());
    QVERIFY(w->RichEdit1->isEnabled());
    QVERIFY(!child<QToolBar>("ToolBar1")->isHidden());
    for (QMenu* m : {child<QMenu>("mnuSubor"), child<QMenu>("mnuUpravy"), child<QMenu>("mnuFormat"),
                     child<QMenu>("mnuSpecialne"), child<QMenu>("mnuPomoc")})
        QVERIFY(m->menuAction()->isVisible());
    QVERIFY(!child<QMenu>("mnuUkazka2")->menuAction()->isVisible());
    // Focus may arrive only after some events have been handled, so this check is repeated for a
    // while instead of made once.
    QTRY_VERIFY(w->RichEdit1->hasFocus());
    // The 100 lines made three pages. One page after leaving shows that the built pages were
    // dropped.
    QCOMPARE(preview()->pageCount(), 1);
    QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
    const QPoint centre = w->RichEdit1->mapTo(w->centralWidget(), w->RichEdit1->rect().center());
    QWidget* hit = w->centralWidget()->childAt(centre);
    QVERIFY(hit && (hit == w->RichEdit1 || w->RichEdit1->isAncestorOf(hit)));
    // The menu door closes it too.
    enter();
    child<QAction>("mnuZavrietUkazku")->trigger();
    QVERIFY(!w->isPreviewShown());
}

void TestPreview::escapeClosesOnlyThePreview() {
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    fillEditor(*w, 10);
    // With no preview open, Escape in the editor must neither open the preview nor disable the
    // editor.
    QTest::keyClick(w->RichEdit1, Qt::Key_Escape);
    QVERIFY(!w->isPreviewShown());
    QVERIFY(w->RichEdit1->isEnabled());
    enter();
    // The key goes to whichever widget holds the focus, as a real key press would. The window is
    // the fallback because keyClick needs a widget to send to.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
    QVERIFY(!w->isPreviewShown());
    QVERIFY(w->RichEdit1->isEnabled());
}

void TestPreview::emptyDocumentHasOneInertPage() {
    enter();
    QCOMPARE(preview()->pageCount(), 1);
    // The spy catches a signal sent without a real move, which comparing the page number alone
    // would miss.
    QSignalSpy moved(preview(), &PageView::currentPageChanged);
    for (QToolButton* b : {child<QToolButton>("btnPrvy"), child<QToolButton>("btnPred"),
                           child<QToolButton>("btnDalsi"), child<QToolButton>("btnPosledny")}) {
        b->click();
        QCOMPARE(preview()->currentPage(), 1);
    }
    QCOMPARE(moved.size(), 0);
}

void TestPreview::navigationAndMiniatures() {
    // Five lines short of three full pages: the last page is only partly filled and must still
    // count.
    fillEditor(*w, 3 * kLinesPerPage - 5);
    enter();
    QCOMPARE(preview()->pageCount(), 3);
    QCOMPARE(preview()->currentPage(), 1);
    child<QToolButton>("btnDalsi")->click();
    child<QToolButton>("btnDalsi")->click();
    QCOMPARE(preview()->currentPage(), 3);
    // On the last page one more step forward stays at 3 instead of wrapping round or running past
    // the end.
    child<QToolButton>("btnDalsi")->click();
    QCOMPARE(preview()->currentPage(), 3);
    child<QToolButton>("btnPred")->click();
    QCOMPARE(preview()->currentPage(), 2);
    child<QToolButton>("btnPrvy")->click();
    QCOMPARE(preview()->currentPage(), 1);
    child<QToolButton>("btnPosledny")->click();
    QCOMPARE(preview()->currentPage(), 3);
    child<QToolButton>("btnPrvy")->click();
    brimlox::ThumbnailStrip* strip = child<brimlox::ThumbnailStrip>("GmThumbnails1");
    QCOMPARE(strip->preview(), preview());
    // miniatureRect gives viewport coordinates, so the third miniature must be scrolled into view
    // first or the click would land outside the viewport.
    strip->verticalScrollBar()->setValue(strip->verticalScrollBar()->maximum());
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->miniatureRect(3).center());
    QCOMPARE(preview()->currentPage(), 3);
}

// The index is the position in the list and the zoom is the percentage it must apply.
void TestPreview::zoomComboBox_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("zoom");
    QTest::newRow(" %25") << 0 << 25;
    QTest::newRow(" %50") << 1 << 50;
    QTest::newRow(" %75") << 2 << 75;
    QTest::newRow(" %100") << 3 << 100;
    QTest::newRow(" %150") << 4 << 150;
    QTest::newRow(" %200") << 5 << 200;
}

void TestPreview::zoomComboBox() {
    QFETCH(int, index);
    QFETCH(int, zoom);
    enter();
    QComboBox* box = child<QComboBox>("ZoomComboBox");
    QCOMPARE(box->count(), 6);
    // 333 is not in the table, so a zoom of 333 later on proves that nothing has applied an entry
    // in the meantime.
    preview()->setZoom(333);
    // Walk there with the keyboard, as a user would.
    box->setFocus();
    box->setCurrentIndex(0);
    preview()->setZoom(333); // the program's own selection does not zoom
    // Each Down key moves one entry and applies it. For index 2 the zoom passes through 50 and
    // ends at 75; for index 0 no key is pressed and 333 remains.
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), index);
    QCOMPARE(preview()->zoom(), index == 0 ? 333 : zoom);
    // Choosing an entry always applies it, also the one already shown.
    emit box->activated(index);
    QCOMPARE(preview()->zoom(), zoom);
    // An index outside the table does nothing.
    w->ZoomComboBoxChange(-1);
    w->ZoomComboBoxChange(6);
    QCOMPARE(preview()->zoom(), zoom);
}

void TestPreview::zoomButtons() {
    enter();
    QComboBox* box = child<QComboBox>("ZoomComboBox");
    box->setCurrentIndex(4);
    emit box->activated(4);
    QCOMPARE(preview()->zoom(), 150);
    child<QToolButton>("btnLupaV")->click();
    QCOMPARE(preview()->zoom(), 160);
    // 160 is not among the entries, so the box shows no selection rather than a stale 150.
    QCOMPARE(box->currentIndex(), -1);
    box->setCurrentIndex(1);
    emit box->activated(1);
    QList<int> seen;
    for (int i = 0; i < 7; ++i) {
        child<QToolButton>("btnLupaM")->click();
        seen.append(preview()->zoom());
    }
    // From 50 the steps are 10 wide down to 10. The next step would reach 0 but stops at 5, and
    // further clicks stay there.
    QCOMPARE(seen, (QList<int>{40, 30, 20, 10, 5, 5, 5}));
    QCOMPARE(box->currentIndex(), -1);
}

void TestPreview::zoomSurvivesLeaving() {
    enter();
    child<QComboBox>("ZoomComboBox")->setCurrentIndex(5);
    emit child<QComboBox>("ZoomComboBox")->activated(5);
    child<QPushButton>("btnZavriUkazku")->click();
    enter();
    QCOMPARE(preview()->zoom(), 200);
    QCOMPARE(child<QComboBox>("ZoomComboBox")->currentIndex(), 5);
}

void TestPreview::orientationClickOnCurrentDoesNothing() {
    fillEditor(*w, 50);
    enter();
    // Created after entering, so the signals from building the pages are not counted and zero
    // means that the click rebuilt nothing.
    QSignalSpy pages(preview(), &PageView::pagesChanged);
    child<brimlox::OrientationPicker>("GmOrientationImage1")->portraitButton()->click();
    QCOMPARE(pages.size(), 0);
    QCOMPARE(preview()->orientation(), PageOrientation::Portrait);
}

void TestPreview::orientationChangeRebuilds_data() {
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<int>("rebuilds");
    QTest::newRow("numbers off") << false << 1;
    // Unchecking rebuilds once, the orientation handler once more.
    QTest::newRow("numbers on") << true << 2;
}

void TestPreview::orientationChangeRebuilds() {
    QFETCH(bool, numbers);
    QFETCH(int, rebuilds);
    fillEditor(*w, 60);
    enter();
    if (numbers)
        child<QCheckBox>("CheckBox1")->click();
    QCOMPARE(child<QCheckBox>("CheckBox1")->isChecked(), numbers);
    child<QToolButton>("btnDalsi")->click();
    // A layout resolution of 0 marks a page set that was just emptied. Counting those signals
    // gives the number of rebuilds, whatever other pagesChanged signals come with them.
    int clears = 0;
    connect(preview(), &PageView::pagesChanged, this, [&] {
        if (preview()->pages()->layoutDpi() == 0)
            ++clears;
    });
    child<brimlox::OrientationPicker>("GmOrientationImage1")->landscapeButton()->click();
    // Compared right after the click, before the later leaving and entering can add to the count.
    QCOMPARE(clears, rebuilds);
    QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
    QCOMPARE(preview()->pageWidthMm(), 297.0);
    QCOMPARE(preview()->pageHeightMm(), 210.0);
    // The test had moved to page 2; a rebuild starts again at the first page.
    QCOMPARE(preview()->currentPage(), 1);
    QCOMPARE(preview()->pageCount(), 3); // 60 lines at 25 a page
    for (int page = 1; page <= preview()->pageCount(); ++page)
        QVERIFY(preview()->pages()->textItems(page).isEmpty());
    // Leaving drops the pages but not the orientation: the next preview is built in landscape and
    // the picker shows it.
    child<QPushButton>("btnZavriUkazku")->click();
    enter();
    QCOMPARE(preview()->orientation(), PageOrientation::Landscape);
    QVERIFY(child<brimlox::OrientationPicker>("GmOrientationImage1")->landscapeButton()->isChecked());
    QCOMPARE(preview()->pageCount(), 3);
}

// Positions are in millimetres. In both orientations the number sits 20 mm above the lower edge:
// 297 - 277 in portrait and 210 - 190 in landscape. Twelve pages bring in numbers of two digits,
// which start at the same position as the others.
void TestPreview::pageNumbers_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QPointF>("position");
    QTest::newRow("one page") << 3 << false << 1 << QPointF(100, 277);
    QTest::newRow("twelve pages") << 12 * kLinesPerPage << false << 12 << QPointF(100, 277);
    QTest::newRow("landscape") << 60 << true << 3 << QPointF(143, 190);
}

void TestPreview::pageNumbers() {
    QFETCH(int, lines);
    QFETCH(bool, landscape);
    QFETCH(int, pages);
    QFETCH(QPointF, position);
    fillEditor(*w, lines);
    enter();
    if (landscape)
        child<brimlox::OrientationPicker>("GmOrientationImage1")->landscapeButton()->click();
    QCOMPARE(preview()->pageCount(), pages);
    // Moves off page 1 where there is a second page, so that the check below shows that numbering
    // returns to the first page. With one page the click changes nothing.
    child<QToolButton>("btnDalsi")->click();
    child<QCheckBox>("CheckBox1")->click();
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    QCOMPARE(preview()->currentPage(), 1);
    QCOMPARE(preview()->pageCount(), pages);
    for (int page = 1; page <= pages; ++page) {
        const auto items = preview()->pages()->textItems(page);
        // Exactly one item per page: numbering must not stack a second number on top of the first.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].text, QStringLiteral("- %1 -").arg(page));
        QCOMPARE(items[0].posMm, position);
        QCOMPARE(items[0].font.pointSize(), 12);
        QCOMPARE(QFontInfo(items[0].font).family().isEmpty(), false);
        QCOMPARE(items[0].color, QColor(Qt::black));
    }
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestPreview::uncheckingRemovesNumbers() {
    fillEditor(*w, 3);
    enter();
    child<QCheckBox>("CheckBox1")->click();
    // Proves that the number was there, so that the empty list after the second click means it was
    // removed.
    QCOMPARE(preview()->pages()->textItems(1).size(), 1);
    child<QCheckBox>("CheckBox1")->click();
    QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
    QCOMPARE(preview()->pageCount(), 1);
    QVERIFY(preview()->pages()->textItems(1).isEmpty());
    QCOMPARE(preview()->currentPage(), 1);
}

void TestPreview::numbersSurviveZoomAndPaging() {
    fillEditor(*w, 3 * kLinesPerPage);
    enter();
    child<QCheckBox>("CheckBox1")->click();
    child<QComboBox>("ZoomComboBox")->setCurrentIndex(5);
    emit child<QComboBox>("ZoomComboBox")->activated(5);
    child<QToolButton>("btnPosledny")->click();
    QCOMPARE(preview()->currentPage(), 3);
    const auto items = preview()->pages()->textItems(3);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].text, QStringLiteral("- 3 -"));
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    // The number is drawn on the page: scroll to the page's foot and look for ink there.
    preview()->resize(600, 600);
    preview()->verticalScrollBar()->setValue(preview()->verticalScrollBar()->maximum());
    // At 200 % the page is about 1587 pixels wide, far more than the view. The middle of the
    // scroll range brings the number, which starts near the middle of the page, into sight.
    preview()->horizontalScrollBar()->setValue(preview()->horizontalScrollBar()->maximum() / 2);
    const QImage shot = preview()->viewport()->grab().toImage();
    // Pixels per millimetre at 96 dpi and 200 %, about 7.56. The number at 100 and 277 mm
    // therefore starts 756 pixels right of and 2094 pixels below the page's corner.
    const qreal pxPerMm = 96 / 25.4 * 2;
    const QPoint at = preview()->pageOrigin() + QPoint(qRound(100 * pxPerMm), qRound(277 * pxPerMm));
    int dark = 0;
    // The scan covers 80 by 30 pixels from the number's position and stays inside the picture,
    // because reading a pixel outside a QImage is not valid.
    for (int y = at.y(); y < at.y() + 30 && y < shot.height(); ++y)
        for (int x = at.x(); x < at.x() + 80 && x < shot.width(); ++x)
            if (x >= 0 && y >= 0 && qGray(shot.pixel(x, y)) < 128)
                ++dark;
    // Asks only for some dark pixels, not an exact picture, since fonts are drawn differently from
    // one machine to the next.
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
}

void TestPreview::leavingWithNumbersUnchecks() {
    fillEditor(*w, 50);
    enter();
    child<QCheckBox>("CheckBox1")->click();
    child<QPushButton>("btnZavriUkazku")->click();
    QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    enter();
    QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
    for (int page = 1; page <= preview()->pageCount(); ++page)
        QVERIFY(preview()->pages()->textItems(page).isEmpty());
}

void TestPreview::closingInPreviewRunsTheCloseQuery_data() {
    QTest::addColumn<bool>("byKey"); // Alt+F4 reaching the program, or the Exit command
    // Stored as int so that the table needs no registered type for the enum; the test casts it
    // back.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Alt+F4, Cancel") << true << int(Dialogs::Button::Cancel) << false;
    QTest::newRow("Alt+F4, No") << true << int(Dialogs::Button::No) << true;
    QTest::newRow("Exit, Cancel") << false << int(Dialogs::Button::Cancel) << false;
    QTest::newRow("Exit, No") << false << int(Dialogs::Button::No) << true;
}

void TestPreview::closingInPreviewRunsTheCloseQuery() {
    QFETCH(bool, byKey);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    fillEditor(*w, 10);
    w->Modified = true;
    enter();
    QVERIFY(w->isPreviewShown());
    // Queued before the key or command, because the question is asked and answered while that
    // event is being handled.
    dialogs->messageAnswers.enqueue(Dialogs::Button(answer));
    if (byKey)
        QTest::keyClick(preview(), Qt::Key_F4, Qt::AltModifier);
    else
        child<QAction>("mnuKoniec")->trigger();
    // Exactly one question: closing from the preview must not ask a second time on the way out.
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages[0].caption, QStringLiteral(" Overenie"));
    QCOMPARE(w->isVisible(), !closed);
    if (!closed)
        QVERIFY(w->isPreviewShown());
}

void TestPreview::printFromPreview_data() {
    QTest::addColumn<bool>("range");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all") << false << 0 << 0 << 1 << false << true << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("all, two copies") << false << 0 << 0 << 2 << false << true
                                     << QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
    QTest::newRow("2 to 3") << true << 2 << 3 << 1 << false << true << QList<int>{2, 3};
    QTest::newRow("2 to 3, two copies") << true << 2 << 3 << 2 << false << true << QList<int>{2, 3, 2, 3};
    // The upper end is cut to the last page: 4 to 40 of five pages prints 4 and 5.
    QTest::newRow("beyond the last page") << true << 4 << 40 << 1 << false << true << QList<int>{4, 5};
    // A range entered backwards is put in order, so 3 to 2 prints 2 and 3. Printing backwards
    // happens only through the reverse option.
    QTest::newRow("reversed") << true << 3 << 2 << 1 << false << true << QList<int>{2, 3};
    // The order chosen in the print dialog is the order of the job.
    QTest::newRow("last page first") << false << 0 << 0 << 1 << true << true << QList<int>{5, 4, 3, 2, 1};
    QTest::newRow("2 to 4, last first, two sets")
        << true << 2 << 4 << 2 << true << true << QList<int>{4, 3, 2, 4, 3, 2};
    // Without collating, the copies of one page follow each other: 2, 2, 3, 3 instead of 2, 3, 2,
    // 3.
    QTest::newRow("2 to 3, uncollated") << true << 2 << 3 << 2 << false << false << QList<int>{2, 2, 3, 3};
}

void TestPreview::printFromPreview() {
    QFETCH(bool, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, reverse);
    QFETCH(bool, collate);
    QFETCH(QList<int>, printed);
    fillEditor(*w, 5 * kLinesPerPage);
    enter();
    QCOMPARE(preview()->pageCount(), 5);
    // The two lambdas have different types, so both are wrapped in std::function to give the
    // conditional expression one common type.
    std::function<bool(Dialogs::PrintRequest&)> answer =
        range ? std::function<bool(Dialogs::PrintRequest&)>(acceptRange(from, to, copies))
              : std::function<bool(Dialogs::PrintRequest&)>(acceptAll(copies));
    dialogs->printAnswers.enqueue([=](Dialogs::PrintRequest& r) {
        r.reverse = reverse;
        r.collate = collate;
        return answer(r);
    });
    child<QPushButton>("btnTlacit2")->click();
    QCOMPARE(dialogs->printRequests.size(), 1);
    // Holds the values the program offered, before the answer changed them. That is why no range
    // is chosen here even in the rows where the answer chooses one.
    const auto& asked = dialogs->printRequests.first();
    QCOMPARE(asked.minPage, 1);
    QCOMPARE(asked.maxPage, 5);
    QCOMPARE(asked.fromPage, 1);
    QCOMPARE(asked.toPage, 5);
    QVERIFY(!asked.pageRangeChosen);
    QCOMPARE(firstLines(dialogs->outputFile), expectedFirstLines(printed));
    QCOMPARE(pdfTitle(dialogs->outputFile), QStringLiteral("Brimlox - Tlač dokumentu"));
    QCOMPARE(dialogs->lastPrinter->docName(), QStringLiteral("Brimlox - Tlač dokumentu"));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(dialogs->messages.isEmpty());
    // Nothing was rebuilt: still the preview's pages.
    QCOMPARE(preview()->pageCount(), 5);
}

void TestPreview::printDialogPresetForOnePage() {
    fillEditor(*w, 3);
    enter();
    dialogs->printAnswers.enqueue(acceptAll());
    w->btnTlacit2Click();
    const auto& asked = dialogs->printRequests.first();
    QCOMPARE(asked.minPage, 1);
    QCOMPARE(asked.maxPage, 1);
    QCOMPARE(asked.fromPage, 1);
    QCOMPARE(asked.toPage, 1);
    QCOMPARE(firstLines(dialogs->outputFile).size(), 1);
}

void TestPreview::printCancelledDoesNothing() {
    fillEditor(*w, 50);
    enter();
    dialogs->printAnswers.enqueue([](Dialogs::PrintRequest&) { return false; });
    child<QAction>("mnuTlacit2")->trigger();
    QCOMPARE(dialogs->printRequests.size(), 1);
    // The file name was set before the refusal, so a missing file shows that cancelling stopped
    // the job before it began.
    QVERIFY(!QFile::exists(dialogs->outputFile));
    QVERIFY(dialogs->messages.isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    dialogs->printAnswers.enqueue([](Dialogs::PrintRequest&) { return false; });
    child<QAction>("btnTlacit")->trigger(); // in preview mode the hidden command does not act
    // Calls the handler directly as well, so the command must hold back even when its action is
    // bypassed.
    w->btnTlacitClick();
    QVERIFY(!QFile::exists(dialogs->outputFile));
    QCOMPARE(preview()->pageCount(), 2);
}

void TestPreview::printWithNumbersPrintsThem() {
    fillEditor(*w, 2 * kLinesPerPage);
    enter();
    child<QCheckBox>("CheckBox1")->click();
    dialogs->printAnswers.enqueue(acceptAll());
    child<QPushButton>("btnTlacit2")->click();
    const auto pages = pdfWords(dialogs->outputFile);
    QCOMPARE(pages.size(), 2);
    for (int page = 1; page <= 2; ++page) {
        const auto& words = pages[page - 1];
        QVERIFY(words.size() >= 3);
        // The number is the last text on the page and reads as three words, for example "-", "2"
        // and "-", so its first dash is third from the end.
        const PdfWord& dash = words[words.size() - 3];
        QCOMPARE(dash.text, QStringLiteral("-"));
        QCOMPARE(words[words.size() - 2].text, QString::number(page));
        // The word's box is measured from the PDF and need not match the drawing position exactly,
        // hence the tolerance of 1 mm across and 1.5 mm down.
        QVERIFY2(qAbs(dash.boxMm.left() - 100) < 1.0, qPrintable(QString::number(dash.boxMm.left())));
        QVERIFY2(qAbs(dash.boxMm.top() - 277) < 1.5, qPrintable(QString::number(dash.boxMm.top())));
    }
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
}

void TestPreview::printWithoutPreviewPrintsAllFreshPages() {
    fillEditor(*w, 4 * kLinesPerPage);
    enter();
    child<QCheckBox>("CheckBox1")->click();
    dialogs->printAnswers.enqueue(acceptRange(2, 3));
    child<QPushButton>("btnTlacit2")->click();
    QCOMPARE(firstLines(dialogs->outputFile), expectedFirstLines({2, 3}));
    child<QPushButton>("btnZavriUkazku")->click();
    // The next check must read the new job, not a file left by this one.
    QFile::remove(dialogs->outputFile);
    // The dialog keeps the old range, yet every page goes out, without numbers.
    dialogs->printAnswers.enqueue([](Dialogs::PrintRequest& r) {
        // Only the copies are set, so the range from the first job is still in the request when
        // the dialog is accepted.
        r.copies = 2;
        return true;
    });
    child<QAction>("btnTlacit")->trigger();
    QCOMPARE(dialogs->printRequests.size(), 2);
    const auto& asked = dialogs->printRequests[1];
    QVERIFY(asked.pageRangeChosen);
    QCOMPARE(asked.fromPage, 2);
    QCOMPARE(asked.toPage, 3);
    QCOMPARE(firstLines(dialogs->outputFile), expectedFirstLines({1, 2, 3, 4, 1, 2, 3, 4}));
    // Numbers were switched on for the first job. No lone dash in this one shows that they did not
    // carry over.
    for (const auto& words : pdfWords(dialogs->outputFile))
        for (const auto& word : words)
            QVERIFY(word.text != QLatin1String("-"));
    // The preview face was not shown for it.
    QVERIFY(!w->isPreviewShown());
    // Printing without the preview still builds a page set in the hidden preview, and it stays
    // there afterwards.
    QCOMPARE(preview()->pageCount(), 4);
}

void TestPreview::printWithoutPreviewFollowsTheDocument() {
    fillEditor(*w, 4 * kLinesPerPage);
    dialogs->printAnswers.enqueue(acceptAll());
    w->btnTlacitClick();
    QCOMPARE(firstLines(dialogs->outputFile).size(), 4);
    // One line more than a full page gives two pages. Reusing the earlier layout would print four.
    fillEditor(*w, kLinesPerPage + 1);
    dialogs->printAnswers.enqueue(acceptAll());
    w->btnTlacitClick();
    QCOMPARE(firstLines(dialogs->outputFile), expectedFirstLines({1, 2}));
}

void TestPreview::printFailureRestoresTheCursor() {
    fillEditor(*w, 50);
    enter();
    // The folder does not exist, so the printer cannot create its file and the job fails after the
    // dialog was accepted.
    dialogs->outputFile = dir->filePath(QStringLiteral("missing/folder/job.pdf"));
    dialogs->printAnswers.enqueue(acceptAll());
    child<QPushButton>("btnTlacit2")->click();
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages.first().icon, Dialogs::Icon::Error);
    QVERIFY(!preview()->isPrinting());
    QVERIFY(w->isPreviewShown());
}

void TestPreview::headlessPdf_data() {
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QPointF>("position");
    // Without numbers the position is not looked at, so an empty point will do.
    QTest::newRow("portrait") << false << false << 3 << QPointF();
    QTest::newRow("portrait numbered") << false << true << 3 << QPointF(100, 277);
    QTest::newRow("landscape numbered") << true << true << 4 << QPointF(143, 190);
}

void TestPreview::headlessPdf() {
    QFETCH(bool, landscape);
    QFETCH(bool, numbers);
    QFETCH(int, pages);
    QFETCH(QPointF, position);
    // Plain-text lines of Arial 12 pt fill a page with as many lines as the window's preview.
    const QString txt = dir->filePath(QStringLiteral("doc.txt"));
    fillEditor(*w, 0);
    QString text;
    for (int i = 0; i < 120; ++i)
        text += lineText(i) + QLatin1Char('\n');
    QFile f(txt);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toLatin1());
    f.close();
    const QString pdf = dir->filePath(QStringLiteral("out.pdf"));
    // An empty string means success; on failure the text of the error would appear in the test
    // output.
    QCOMPARE(brimlox::printToPdf(txt, pdf, landscape, numbers), QString());
    const auto words = pdfWords(pdf);
    QCOMPARE(words.size(), pages);
    // The window lays the same text out into the same pages.
    w->RichEdit1->setPlainText(text);
    enter();
    if (landscape)
        child<brimlox::OrientationPicker>("GmOrientationImage1")->landscapeButton()->click();
    QCOMPARE(preview()->pageCount(), pages);
    for (int page = 1; page <= pages; ++page) {
        const auto& list = words[page - 1];
        QVERIFY(list.size() >= 2);
        QCOMPARE(list[0].text, QStringLiteral("Riadok"));
        // Lines are numbered from 0 like the document's blocks, so the number printed at the top
        // of a PDF page is also the block that must start the same page in the window.
        const int firstLine = list[1].text.toInt();
        QCOMPARE(preview()->pages()->firstPositionOfPage(page),
                 w->RichEdit1->document()->findBlockByNumber(firstLine).position());
        if (numbers) {
            const PdfWord& dash = list[list.size() - 3];
            QCOMPARE(dash.text, QStringLiteral("-"));
            QCOMPARE(list[list.size() - 2].text, QString::number(page));
            QVERIFY2(qAbs(dash.boxMm.left() - position.x()) < 1.0,
                     qPrintable(QString::number(dash.boxMm.left())));
            QVERIFY2(qAbs(dash.boxMm.top() - position.y()) < 1.5,
                     qPrintable(QString::number(dash.boxMm.top())));
        }
    }
}

void TestPreview::headlessPdfReportsBadInput() {
    const QString pdf = dir->filePath(QStringLiteral("out.pdf"));
    QVERIFY(!brimlox::printToPdf(dir->filePath(QStringLiteral("missing.txt")), pdf, false, false).isEmpty());
    // A failed run must not leave an empty or half-written PDF behind.
    QVERIFY(!QFile::exists(pdf));
    const QString txt = dir->filePath(QStringLiteral("a.txt"));
    QFile f(txt);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();
    QVERIFY(!brimlox::printToPdf(txt, dir->filePath(QStringLiteral("no/such/dir/out.pdf")), false, false)
                 .isEmpty());
}

// A hard link has a path of its own that leads to no other, so comparing resolved paths cannot
// detect it; only the identity of the file on disk can. A symbolic link and the dot path do
// resolve to the input's path.
void TestPreview::headlessPdfLeavesInputAndOldOutput_data() {
    QTest::addColumn<QString>("output"); // how the output names a file
    QTest::addColumn<QString>("reason");
    QTest::newRow("the input itself") << "same"
                                      << "je to vstupný súbor";
    QTest::newRow("a second hard link of the input") << "hard link"
                                                     << "je to vstupný súbor";
    QTest::newRow("a symbolic link to the input") << "symlink"
                                                  << "je to vstupný súbor";
    QTest::newRow("the input by another spelling") << "dot path"
                                                   << "je to vstupný súbor";
    QTest::newRow("a named pipe") << "fifo"
                                  << "It is a named pipe.";
}

void TestPreview::headlessPdfLeavesInputAndOldOutput() {
    QFETCH(QString, output);
    QFETCH(QString, reason);
    const QString rtf = dir->filePath(QStringLiteral("d.rtf"));
    const QByteArray content = "{\\rtf1\\ansi Dokument\\par}";
    QFile f(rtf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QString out = rtf;
    if (output == QLatin1String("hard link")) {
        out = dir->filePath(QStringLiteral("d.pdf"));
        // The system calls take bytes, so encodeName turns the name into the file system's
        // encoding.
        QVERIFY(::link(QFile::encodeName(rtf).constData(), QFile::encodeName(out).constData()) == 0);
    } else if (output == QLatin1String("symlink")) {
        out = dir->filePath(QStringLiteral("d.pdf"));
        QVERIFY(QFile::link(rtf, out));
    } else if (output == QLatin1String("dot path")) {
        out = dir->path() + QStringLiteral("/./d.rtf");
    } else if (output == QLatin1String("fifo")) {
        out = dir->filePath(QStringLiteral("d.pdf"));
        // Opening a pipe for writing normally blocks until someone reads from it, so the output
        // has to be refused before it is opened or the program would hang.
        QVERIFY(::mkfifo(QFile::encodeName(out).constData(), 0600) == 0);
    }
    const QString err = brimlox::printToPdf(rtf, out, false, false);
    QVERIFY2(err.contains(reason), qPrintable(err));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The input must be byte for byte as it was, whichever name the output used for it.
    QCOMPARE(f.readAll(), content);
    f.close();
    if (output == QLatin1String("fifo")) {
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(out).constData(), &st) == 0);
        // The pipe must still be a pipe, not replaced by an ordinary file of the same name.
        QVERIFY(S_ISFIFO(st.st_mode));
    }
}

void TestPreview::headlessPdfOnFullDiskKeepsOldPdf() {
    const QString mountPoint = dir->filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    // A tiny file system of 64 KB can be filled at once without touching the real disk. Mounting
    // needs root, so elsewhere the test is skipped.
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        QSKIP("cannot mount a small tmpfs here (needs root)");
    // Runs on every way out, including a failed check, since those return early. It is declared
    // before the files below, so they are destroyed and closed first; an open file would keep the
    // file system busy and block the unmount.
    auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });
    const QString pdf = mountPoint + QStringLiteral("/out.pdf");
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("%PDF-1.4 the old output");
    old.close();
    // Fill what is left of the disk.
    QFile filler(mountPoint + QStringLiteral("/filler"));
    // Unbuffered, so a full disk shows in the result of write itself and not only at a later
    // flush.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1024, 'f');
    // Ends at the first short or failed write, which is the point where no further full block
    // fits.
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    const QString txt = dir->filePath(QStringLiteral("doc.txt"));
    QFile in(txt);
    QVERIFY(in.open(QIODevice::WriteOnly));
    for (int i = 0; i < 200; ++i)
        in.write("Riadok textu, ktorý sa do plného disku nezmestí.\n");
    in.close();
    const QString err = brimlox::printToPdf(txt, pdf, false, false);
    QVERIFY2(err.contains(QStringLiteral("No space left on device")), qPrintable(err));
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old PDF must survive whole, so the new output may not empty or overwrite it before it is
    // known to be complete.
    QCOMPARE(old.readAll(), QByteArray("%PDF-1.4 the old output"));
    // Hidden files are listed too, so a temporary file left by the failed attempt would show up
    // here.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("filler"), QStringLiteral("out.pdf")}));
}

// Creates the QApplication that widgets need, then runs the slots. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
