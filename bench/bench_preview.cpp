// The preview pack on big documents: entering the preview (copy + layout for a 1200 dpi
// printer), painting a page on screen, scrolling, zooming, miniatures, numbering every page,
// and the whole job printed to PDF. Memory is the process's peak RSS after each step.
//
//   bench_preview FILE...   (.rtf read as RTF, anything else as plain text)

#include "brimlox/documentio.h"
#include "brimlox/pageview.h"
#include "brimlox/printerpagesink.h"
#include "brimlox/textdocument.h"
#include "brimlox/thumbnailstrip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// Returns the kernel's high-water mark of resident memory in kB, or -1 when the status file can't
// be opened or has no such line. The mark doesn't fall when memory is freed.
long peakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // For "VmHWM:   123456 kB", mid(6) drops the label, trimmed() the padding, and the first field
    // left is "123456".
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Wall time and the process's CPU time: on a loaded shared machine the CPU time is the
// steadier figure.
class Timer {
public:
    // Must run before either reading is taken; calling it again restarts both clocks, so one Timer
    // serves all the steps.
    void start() {
        m_wall.start();
        m_cpu = cpuMs();
    }
    qint64 wallMs() const { return m_wall.elapsed(); }
    qint64 cpuMsElapsed() const { return cpuMs() - m_cpu; }

private:
    // This clock adds up the time of all the process's threads, so CPU time can exceed wall time.
    // 2 s and 345678901 ns give 2345 ms.
    static qint64 cpuMs() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    QElapsedTimer m_wall;
    qint64 m_cpu = 0;
};

// The clocks are read here, after the caller has built extra, so the cost of that text is part of
// the step. A peak of -1 kB prints as 0 MB, since -1 / 1024 is 0.
void report(const char* what, const Timer& t, const QString& extra = {}) {
    std::printf("  %-44s %7lld ms wall %7lld ms CPU   peak RSS %4ld MB  %s\n", what,
                static_cast<long long>(t.wallMs()), static_cast<long long>(t.cpuMsElapsed()),
                peakRssKb() / 1024, qPrintable(extra));
    // Flushed so that finished figures show during a long next step, even when stdout is a pipe.
    std::fflush(stdout);
}

// The steps share one view and strip and run in a fixed order: each starts from the page, zoom and
// painted state the previous one left.
void benchFile(const QString& path) {
    std::printf("%s (%lld bytes)\n", qPrintable(QFileInfo(path).fileName()),
                static_cast<long long>(QFileInfo(path).size()));
    Timer t;
    brimlox::TextDocument doc; // the kind of document the editor holds
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    doc.setDefaultFont(font);
    t.start();
    const QString error = brimlox::documentio::loadFile(path, !brimlox::documentio::isRtfPath(path), &doc);
    if (!error.isEmpty()) {
        std::printf("  cannot load: %s\n", qPrintable(error));
        return;
    }
    report("load (as the editor does, not the preview)", t,
           QStringLiteral("%1 chars").arg(doc.characterCount()));

    QWidget window;
    window.resize(900, 700);
    // The window owns both widgets and is declared after doc, so they are destroyed before the
    // document.
    auto* view = new brimlox::PageView(&window);
    auto* strip = new brimlox::ThumbnailStrip(&window);
    strip->setGeometry(0, 0, 113, 700);
    view->setGeometry(113, 0, 787, 700);
    strip->setPreview(view);
    view->setZoom(50);
    window.show();
    // Delivers the pending show and resize events before the clock starts.
    QCoreApplication::processEvents();

    t.start();
    {
        // The caller owns the copy; the scope frees it before the layout step, but it is still
        // alive when its memory is reported.
        const std::unique_ptr<QTextDocument> copy(brimlox::TextDocument::copyOf(&doc));
        report("the preview's copy alone (part of entering)", t,
               QStringLiteral("%1 chars").arg(copy->characterCount()));
    }

    QPrinter printer(QPrinter::HighResolution);
    t.start();
    view->layoutDocument(doc, printer.resolution());
    report("enter preview: copy + layout at 1200 dpi", t, QStringLiteral("%1 pages").arg(view->pageCount()));

    t.start();
    // repaint() paints before it returns, while update() would only queue the work and leave it
    // out of the figure.
    view->viewport()->repaint();
    strip->viewport()->repaint();
    report("first paint: page 1 at 50 % + miniatures", t,
           QStringLiteral("%1 miniatures rendered").arg(strip->renderedCount()));

    t.start();
    view->lastPage();
    view->viewport()->repaint();
    strip->viewport()->repaint();
    report("go to the last page and paint", t);

    t.start();
    const int pages = view->pageCount();
    for (int i = 0; i < 50; ++i) {
        // A stride of 37 scatters the jumps identically on every run: with 100 pages they go 1,
        // 38, 75, 12. Adding 1 makes the page number 1-based.
        view->setCurrentPage(1 + (i * 37) % pages);
        view->viewport()->repaint();
        strip->viewport()->repaint();
    }
    report("50 jumps around the document, each painted", t,
           QStringLiteral("%1 miniatures rendered").arg(strip->renderedCount()));

    view->setZoom(200);
    t.start();
    QScrollBar* v = view->verticalScrollBar();
    for (int i = 0; i < 50; ++i) {
        // Dividing by 49 makes the last of the 50 steps land exactly on the maximum: with 980 the
        // values are 0, 20, 40 up to 980.
        v->setValue(v->maximum() * i / 49);
        view->viewport()->repaint();
    }
    report("50 scroll steps down a page at 200 %, painted", t);

    t.start();
    for (int i = 0; i < 20; ++i) {
        view->zoomOut();
        view->viewport()->repaint();
    }
    report("20 zoom steps, painted", t);

    t.start();
    strip->verticalScrollBar()->setValue(0);
    for (int i = 0; i < 40; ++i) {
        strip->verticalScrollBar()->setValue(strip->verticalScrollBar()->maximum() * i / 39);
        strip->viewport()->repaint();
    }
    report("40 scroll steps through the miniature strip", t,
           QStringLiteral("%1 miniatures rendered").arg(strip->renderedCount()));

    t.start();
    view->firstPage();
    for (int i = 0; i < pages; ++i) {
        // The number comes from currentPage(), so the loop relies on firstPage() before it and
        // nextPage() at the end of each round.
        view->writeText(
            brimlox::PageSet::substitutePlaceholders(QStringLiteral("- {PAGE} -"), view->currentPage()), 100,
            277);
        view->redraw();
        view->nextPage();
    }
    view->firstPage();
    // Work that the loop left in the event queue is counted too.
    QCoreApplication::processEvents();
    report("number every page (as the check box does)", t);

    // Declared before the printer and the sink so that the folder outlives both; it is deleted
    // with the PDF on return.
    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    brimlox::PrinterPageSink sink(&pdf, QStringLiteral("bench"));
    t.start();
    const QString printError = view->print(sink, 1, pages, 1);
    report("print all pages to PDF from the preview", t,
           printError.isEmpty() ? QStringLiteral("%1 bytes").arg(QFileInfo(pdf.outputFileName()).size())
                                : printError);
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    // A value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: bench_preview FILE...\n");
        return 2;
    }
    for (const QString& file : files)
        benchFile(file);
    return 0;
}
