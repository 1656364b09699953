// Benchmarks of the editor control and its files (not a test): RTF writing, plain-text
// reading and writing, loading, one keystroke's handlers (against the naive display-line
// walk), character mapping and Find next, on generated 1 MB and 10 MB documents.
//
// bench_editor [DOCS_DIR]   DOCS_DIR holds doc1m.* and doc10m.* from gen_docs.py; without it
//                           they are generated into a temporary folder (needs python3).
#include "brimlox/documentio.h"
#include "brimlox/plaintext.h"
#include "brimlox/richedit.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"

#include "benchclock.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace brimlox;

namespace {

// Takes the vector by value, so sorting leaves the caller's order alone. With an even count it
// returns the upper of the two middle values: {1, 2, 3, 4} gives 3. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // The index is p times the size, cut to an integer: 200 values and p 0.9 give index 180. The
    // minimum keeps p = 1 on the last element.
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * v.size()))];
}

// Best of n runs of fn, in ms.
double best(int n, const std::function<void()>& fn) {
    // Starts above any real time, so the first run replaces it. The fastest run is the one least
    // disturbed by other load. fn runs n times and must bear repeating; whatever it assigns
    // outside holds the last run's result.
    double b = 1e18;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        b = std::min(b, ms(t));
    }
    return b;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        // Ends the program, so callers need no check and go on only with a file that could be
        // opened.
        std::exit(1);
    }
    return f.readAll();
}

// The obvious display-line walk the control used to do: every block before pos.
int naiveLineFromChar(QTextDocument* doc, int pos) {
    const QTextBlock block = doc->findBlock(pos);
    int line = 0;
    // Sums the display lines of the blocks before the one holding pos, so the cost grows with the
    // distance from the top. A block without layout counts as one line. With 3 lines, then a block
    // not laid out, then pos on the second line of the next, the result is 3 + 1 + 1 = 5 - 1
    // counted from zero, that is 3 + 1 + 1 - 0 = line index 5.
    for (QTextBlock b = doc->begin(); b.isValid() && b != block; b = b.next())
        line += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    const QTextLayout* layout = block.layout();
    if (layout && layout->lineCount() > 0) {
        // Qt wants the position relative to the block here, not to the document. The found line
        // number starts at 0, like the result.
        const QTextLine l = layout->lineForTextPosition(pos - block.position());
        if (l.isValid())
            line += l.lineNumber();
    }
    return line;
}

int naiveLineIndex(QTextDocument* doc, int line) {
    int first = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int count = qMax(1, b.layout() ? b.layout()->lineCount() : 1);
        if (line < first + count) {
            const QTextLayout* layout = b.layout();
            if (layout && layout->lineCount() > 0)
                return b.position() + layout->lineAt(line - first).textStart();
            return b.position();
        }
        first += count;
    }
    // A line past the last one gives the end of the text; the 1 is the closing paragraph separator
    // that characterCount includes.
    return doc->characterCount() - 1;
}

QChar stripDiacritics(QChar c) {
    // Position i of one string belongs to position i of the other, so both need the same length
    // and order: "č" at index 3 becomes "c". Static, because the function is called per character
    // and the strings need building once.
    static const QString from = QStringLiteral("ľĺščťžýáäíéěůďôňřĽĹŠČŤŽÝÁÄÍÉĚŮĎÔŇŘúÚóÓŕŔÜüŰűöÖőŐ");
    static const QString to = QStringLiteral("llsctzyaaieeudonrLLSCTZYAAIEEUDONRuUoOrRUuUuoOoO");
    const qsizetype i = from.indexOf(c);
    return i < 0 ? c : to.at(i);
}

// What the window does for one keystroke: toolbar sync and caret row/column.
struct Handlers {
    // The editor and the vector are borrowed and must outlive this object.
    RichEdit* e;
    bool naive;
    std::vector<double>* times;
    // Collects the results of the queries so that they have a use; its value is not printed.
    int sink = 0;
    void run() {
        QElapsedTimer t;
        t.start();
        const TextStyles s = e->selStyle();
        sink += int(s) + int(e->paraBullet()) + int(e->paraAlignment());
        const int p = e->selStart();
        int line, start;
        if (naive) {
            line = naiveLineFromChar(e->document(), p);
            start = naiveLineIndex(e->document(), line);
        } else {
            line = e->lineFromChar(p);
            // Needs the line found just before; the caret's column is then p - start. Both
            // branches answer the same two questions, so their times can be compared directly.
            start = e->lineIndex(line);
        }
        sink += line + (p - start);
        times->push_back(ms(t));
    }
};

void keystrokes(RichEdit& e, const char* where, int pos, bool naive, int count) {
    std::vector<double> handler, whole;
    Handlers h{&e, naive, &handler};
    // The handler runs inside the signal's emission, and one key can trigger it more than once
    // through the two signals.
    const auto c1 = QObject::connect(&e, &RichEdit::changed, [&] { h.run(); });
    const auto c2 = QObject::connect(&e, &RichEdit::selectionChange, [&] { h.run(); });
    e.setCaret(pos);
    e.ensureCursorVisible();
    QApplication::processEvents();
    for (int i = 0; i < count; ++i) {
        // Marks where this key's runs begin. If it is 5 and the key causes two runs, entries 5 and
        // 6 are summed, cut off and replaced by their sum, so the key contributes one value.
        const size_t before = handler.size();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(&e, Qt::Key_A);
        whole.push_back(ms(t));
        // per keystroke: the sum of its handler runs (change + selection change)
        double sum = 0;
        for (size_t k = before; k < handler.size(); ++k)
            sum += handler[k];
        handler.resize(before);
        handler.push_back(sum);
    }
    // The lambdas refer to locals of this function while the editor lives on, so both connections
    // must go before it returns.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    std::printf(
        "  keystroke at %-6s %-6s handlers median %8.3f ms  p90 %8.3f ms | whole key event median %7.3f ms\n",
        where, naive ? "naive" : "cached", median(handler), percentile(handler, 0.9), median(whole));
}

void benchDocument(const QString& dir, const QString& name) {
    const QString rtfPath = dir + u'/' + name + QStringLiteral(".rtf");
    const QString txtPath = dir + u'/' + name + QStringLiteral(".txt");
    // Both files are in memory before the first timer starts, so the reader and writer figures
    // contain no disk access.
    const QByteArray rtfBytes = readFile(rtfPath);
    const QByteArray txtBytes = readFile(txtPath);
    std::printf("%s: RTF %.1f MB, text %.1f MB\n", qPrintable(name), rtfBytes.size() / 1048576.0,
                txtBytes.size() / 1048576.0);

    QTextDocument doc;
    const double readMs = best(3, [&] {
        // Each of the three runs has to start from an empty document; clearing is therefore part
        // of the timed work.
        doc.clear();
        RtfReader::read(rtfBytes, &doc);
    });
    std::printf("  RTF read (reader, for reference)  %8.1f ms  %7.1f MB/s\n", readMs,
                rtfBytes.size() / 1048576.0 / (readMs / 1000));
    QByteArray written;
    // Writes the document filled by the last read. The rate refers to the size of the written RTF,
    // not to the file that was read.
    const double writeMs = best(3, [&] { written = RtfWriter::write(&doc); });
    std::printf("  RTF write                         %8.1f ms  %7.1f MB/s of RTF (%.1f MB, %d paragraphs)\n",
                writeMs, written.size() / 1048576.0 / (writeMs / 1000), written.size() / 1048576.0,
                doc.blockCount());

    QTextDocument plain;
    const double ptReadMs = best(3, [&] { plaintext::read(txtBytes, &plain); });
    std::printf("  plain text read (UTF-8)           %8.1f ms  %7.1f MB/s\n", ptReadMs,
                txtBytes.size() / 1048576.0 / (ptReadMs / 1000));
    QByteArray out;
    const double ptWriteMs = best(3, [&] { out = plaintext::write(&plain); });
    std::printf("  plain text write (UTF-8)          %8.1f ms  %7.1f MB/s\n", ptWriteMs,
                out.size() / 1048576.0 / (ptWriteMs / 1000));
    // write takes nothing but the document, so the encoding is stored with it beforehand. The
    // order counts: the read below needs out to hold the cp1250 bytes from this write, not the
    // earlier UTF-8.
    plaintext::remember(&plain, plaintext::Windows1250, false);
    const double cpWriteMs = best(3, [&] { out = plaintext::write(&plain); });
    std::printf("  plain text write (cp1250)         %8.1f ms  %7.1f MB/s\n", cpWriteMs,
                out.size() / 1048576.0 / (cpWriteMs / 1000));
    const double cpReadMs = best(3, [&] { plaintext::read(out, &plain); });
    std::printf("  plain text read (cp1250)          %8.1f ms  %7.1f MB/s\n", cpReadMs,
                out.size() / 1048576.0 / (cpReadMs / 1000));

    // The control, shown (offscreen) as in the program.
    RichEdit e;
    // Size and visibility come first, because the width decides where lines wrap and so how many
    // display lines there are.
    e.resize(900, 700);
    e.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    e.loadFromFile(rtfPath);
    std::printf("  RichEdit::loadFromFile RTF        %8.1f ms\n", ms(t));
    t.start();
    // Asked right after loading, before events are handled, so it shows what the row and column
    // cost at that early point.
    const int row = e.lineFromChar(0) + e.lineIndex(0);
    std::printf("  caret row/column after the load   %8.3f ms (row %d)\n", ms(t), row + 1);
    t.start();
    QApplication::processEvents();
    std::printf("  first events after the load       %8.1f ms\n", ms(t));
    // Qt lays the rest out lazily; the first caret rectangle it needs makes it finish.
    t.start();
    e.cursorRect();
    std::printf("  rest of the layout (Qt, forced)   %8.1f ms, %d display lines\n", ms(t),
                naiveLineFromChar(e.document(), e.textLength()) + 1);

    const int len = e.textLength();
    // The naive pass uses 30 keys instead of 200, as each key walks the blocks. All passes type
    // into the same document, which is why the end position is read anew.
    for (const bool naive : {false, true}) {
        keystrokes(e, "start", 1, naive, naive ? 30 : 200);
        keystrokes(e, "middle", len / 2, naive, naive ? 30 : 200);
        keystrokes(e, "end", e.textLength(), naive, naive ? 30 : 200);
    }

    // Find next: successive matches of a common word from the caret, and a miss (whole scan).
    std::vector<double> finds;
    int pos = 0;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer ft;
        ft.start();
        // The length is what remains from pos, so the range stays inside the text. A miss is still
        // recorded as a time before the loop ends.
        const int found = e.findText(QStringLiteral("kôň"), pos, e.textLength() - pos, false, false);
        finds.push_back(ms(ft));
        if (found < 0)
            break;
        // The word has three characters, so the next search starts right behind the match.
        pos = found + 3;
    }
    std::printf("  find next \"kôň\" (any case)        median %7.3f ms  p90 %7.3f ms over %zu finds\n",
                median(finds), percentile(finds, 0.9), finds.size());
    // The last two arguments are whole word and match case, in that order, as the two labels below
    // show.
    const double missCase =
        best(3, [&] { e.findText(QStringLiteral("xyzzy"), 0, e.textLength(), false, true); });
    const double missAny =
        best(3, [&] { e.findText(QStringLiteral("xyzzy"), 0, e.textLength(), true, false); });
    std::printf("  find, no match in the whole text  %8.1f ms match case, %6.1f ms any case + whole word\n",
                missCase, missAny);
    const double qtFind = best(3, [&] { e.document()->find(QStringLiteral("xyzzy"), 0); });
    std::printf("  (QTextDocument::find, same miss   %8.1f ms)\n", qtFind);

    e.setCaret(0);
    // Clears pending events so that they are not charged to the mapping; the events it causes
    // itself are timed separately afterwards.
    QApplication::processEvents();
    t.start();
    const int changed = e.mapCharacters(stripDiacritics);
    const double mapMs = ms(t);
    t.start();
    QApplication::processEvents();
    std::printf(
        "  mapCharacters (diacritics, RTF)   %8.1f ms, %d characters changed; then %.1f ms of events\n",
        mapMs, changed, ms(t));

    // Set before loading, so that the text file is loaded in text mode. Loading it also brings the
    // accents back that the mapping above removed, giving the second mapping something to change.
    e.setPlainTextMode(true);
    t.start();
    e.loadFromFile(txtPath);
    std::printf("  RichEdit::loadFromFile text       %8.1f ms\n", ms(t));
    QApplication::processEvents();
    t.start();
    e.resetToPlainFormatting();
    std::printf("  resetToPlainFormatting            %8.1f ms\n", ms(t));
    QApplication::processEvents();
    t.start();
    const int changed2 = e.mapCharacters(stripDiacritics);
    const double map2Ms = ms(t);
    t.start();
    QApplication::processEvents();
    std::printf(
        "  mapCharacters (diacritics, text)  %8.1f ms, %d characters changed; then %.1f ms of events\n",
        map2Ms, changed2, ms(t));
    QTemporaryDir tmp;
    t.start();
    e.setPlainTextMode(false);
    e.saveToFile(tmp.filePath(QStringLiteral("out.rtf")));
    std::printf("  RichEdit::saveToFile RTF          %8.1f ms\n", ms(t));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come before anything is written to stdout.
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures appear as they are measured
    QApplication app(argc, argv);
    QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Declared at this level so that generated files last until both documents have been measured.
    QTemporaryDir tmp;
    if (dir.isEmpty()) {
        const QByteArray shared = qgetenv("BRIMLOX_SHARED");
        const QString gen =
            (shared.isEmpty() ? QStringLiteral("/work/shared") : QString::fromLocal8Bit(shared)) +
            QStringLiteral("/tools/gen_docs.py");
        dir = tmp.path();
        for (const char* size : {"1M", "10M"}) {
            // execute waits for the script and returns a negative value when it cannot start or
            // crashes, so the test for nonzero covers those cases too.
            if (QProcess::execute(QStringLiteral("python3"),
                                  {gen, QStringLiteral("--size"), QLatin1String(size),
                                   QStringLiteral("--out"), dir}) != 0) {
                std::fprintf(stderr, "could not generate documents with %s\n", qPrintable(gen));
                return 1;
            }
        }
    }
    // The same measurements at two sizes show which figures grow with the document.
    benchDocument(dir, QStringLiteral("doc1m"));
    benchDocument(dir, QStringLiteral("doc10m"));
    return 0;
}
