// Times spell checking: loading the Slovak dictionary, checking and marking a page of text
// (with nothing known yet, and again), suggestions for common slips, right click to the
// pop-up menu on a misspelt word, opening a 10 MB document in a shown editor with and without
// checking, and the idle pass over all of it.
//
//   bench_spell [document.rtf]      (default: a generated 10 MB RTF)
//   bench_spell --menu              right click to the pop-up menu only
//   bench_spell --idle FILE [--off] the memory and CPU time of the idle pass over FILE (a
//                                   .txt opens as plain text): resident memory once the file
//                                   is shown, after the pass, and the peak; --off: no checking,
//                                   the same wait
//
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.

#include "brimlox/dictionaries.h"
#include "brimlox/richedit.h"
#include "brimlox/spellcontextmenu.h"
#include "brimlox/speller.h"
#include "brimlox/spellhighlighter.h"
#include "brimlox/wordscanner.h"

#include "benchclock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QThread>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

void row(const char* what, double wall, double cpu, const QString& note = {}) {
    std::printf("%-60s %10.2f ms wall %10.2f ms cpu  %s\n", what, wall, cpu, qPrintable(note));
    std::fflush(stdout);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * v.size()))];
}

// Whether the menu still waits for suggestions (a menu that computes them before it shows
// never does).
template <typename M> bool pendingOf(const M& m) {
    if constexpr (requires { m.isPending(); })
        return m.isPending();
    else
        return false;
}

// Right click to the pop-up menu on misspelt words: the spelling items prepared and the menu
// shown, then (where suggestions come later) until they are in.
void benchContextMenu(std::shared_ptr<const brimlox::Speller> speller) {
    const QStringList slips{"skola",       "pocitac",          "dakujem",        "zahrada",   "slovencina",
                            "ktori",       "jablkoo",          "Bratislve",      "matematicky", "prosimm",
                            "ucitel",      "najpouzivanejsich", "nepravdepodobne", "zodpovednostou",
                            "medzinarodnych", "spolupracovnikov", "vyskumneho",   "rozhodnutiee",
                            "ospravedlnujem", "charakteristickejsich"};
    brimlox::RichEdit edit;
    edit.resize(900, 600);
    edit.show();
    edit.setPlainText(slips.join(QLatin1Char(' ')));
    QApplication::processEvents();
    auto* h = new brimlox::SpellHighlighter(&edit);
    h->setSpeller(speller);
    h->refreshNow();
    std::vector<double> toMenu, toAll;
    double cpu0 = cpuMs();
    int pos = 0;
    for (const QString& s : slips) {
        QMenu menu;
        menu.addAction(QStringLiteral("Kopírovať"));
        brimlox::SpellContextMenu spell(h, &menu);
        QTextCursor c(edit.document());
        c.setPosition(pos + 1);
        const QPoint at = edit.cursorRect(c).center();
        QElapsedTimer t;
        t.start();
        spell.prepare(at);
        menu.popup(edit.viewport()->mapToGlobal(at));
        while (!menu.isVisible())
            QApplication::processEvents();
        toMenu.push_back(ms(t));
        while (pendingOf(spell)) {
            QThread::msleep(1); // leave the cores to the suggestions
            QApplication::processEvents();
        }
        toAll.push_back(ms(t));
        menu.close();
        QApplication::processEvents();
        pos += int(s.size()) + 1;
    }
    const double cpu = (cpuMs() - cpu0) / slips.size();
    row("right click to the menu shown, median", median(toMenu), cpu,
        QStringLiteral("90th percentile %1 ms, %2 words").arg(percentile(toMenu, 0.9), 0, 'f', 1).arg(slips.size()));
    row("right click to every suggestion in, median", median(toAll), 0,
        QStringLiteral("90th percentile %1 ms, slowest %2 ms")
            .arg(percentile(toAll, 0.9), 0, 'f', 1)
            .arg(*std::max_element(toAll.begin(), toAll.end()), 0, 'f', 1));
}

// The idle pass over a (large) file: the memory it holds and its CPU time, or with --off the
// same file shown without checking for as long.
int benchIdle(const QString& path, bool on, const QString& aff) {
    brimlox::RichEdit edit;
    edit.setPlainTextMode(path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive));
    edit.resize(660, 400);
    edit.show();
    QApplication::processEvents();
    const long base = currentRssMb();
    std::shared_ptr<const brimlox::Speller> speller;
    if (on)
        speller = brimlox::Speller::load(aff); // as the window does, before the file
    const long withDictionary = currentRssMb();
    QElapsedTimer t;
    t.start();
    const QString error = edit.loadFromFile(path);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const long shown = currentRssMb();
    std::printf("%-60s %6ld MB RSS  (process before the file %ld MB, with the dictionary %ld MB)\n",
                on ? "idle: file shown, checking on" : "idle: file shown, checking off", shown, base, withDictionary);
    t.restart();
    const double c = cpuMs();
    if (on) {
        auto* h = new brimlox::SpellHighlighter(&edit);
        h->setSpeller(speller);
        while (!h->idlePassDone() && t.elapsed() < 900000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        row("idle pass over the whole file (wall incl. pauses / cpu)", ms(t), cpuMs() - c,
            QStringLiteral("%1 characters%2").arg(edit.textLength()).arg(h->idlePassDone() ? "" : ", NOT DONE after 15 min"));
    } else {
        while (t.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("%-60s %6ld MB RSS, peak %ld MB\n", "idle: afterwards", currentRssMb(), peakRssMb());
    return 0;
}

QString generateDocument(QTemporaryDir& dir) {
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral(BRIMLOX_SHARED_DIR "/tools/gen_docs.py"), QStringLiteral("--size"),
             QStringLiteral("10M"), QStringLiteral("--out"), dir.path(), QStringLiteral("--name"),
             QStringLiteral("doc10m")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return {};
    return dir.filePath(QStringLiteral("doc10m.rtf"));
}

// A page of the document's text: about 3000 characters, whole paragraphs.
QString aPage(const QTextDocument& doc) {
    QString page;
    for (QTextBlock b = doc.begin(); b.isValid() && page.size() < 3000; b = b.next())
        page += b.text() + QLatin1Char('\n');
    return page;
}

// Opens path in a shown editor like the window's; with spell checking, until the visible
// part is marked. Returns the wall time; cpu gets the CPU time.
double openShown(const QString& path, std::shared_ptr<const brimlox::Speller> speller, double* cpu,
                 int* marks = nullptr) {
    brimlox::RichEdit edit;
    edit.resize(660, 400);
    edit.show();
    QApplication::processEvents();
    brimlox::SpellHighlighter* h = nullptr;
    if (speller) {
        h = new brimlox::SpellHighlighter(&edit);
        h->setSpeller(speller);
    }
    QElapsedTimer t;
    t.start();
    const double c0 = cpuMs();
    edit.loadFromFile(path);
    bool marked = !h;
    if (h)
        QObject::connect(h, &brimlox::SpellHighlighter::marksChanged, [&marked] { marked = true; });
    for (int i = 0; i < 5 || !marked; ++i)
        QApplication::processEvents();
    const double wall = ms(t);
    *cpu = cpuMs() - c0;
    if (marks && h)
        *marks = int(h->marks().size());
    return wall;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--idle")) {
        const QString aff = brimlox::dictionaries::find(QStringLiteral("sk_SK")).affPath;
        return benchIdle(args[2], !args.contains(QStringLiteral("--off")), aff);
    }
    if (args.size() >= 2 && args[1] == QLatin1String("--menu")) {
        // The pop-up menu alone, without the document.
        const auto speller = brimlox::Speller::load(brimlox::dictionaries::find(QStringLiteral("sk_SK")).affPath);
        if (!speller)
            return 1;
        benchContextMenu(speller);
        return 0;
    }
    QTemporaryDir dir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : generateDocument(dir);
    const QString aff = brimlox::dictionaries::find(QStringLiteral("sk_SK")).affPath;
    if (path.isEmpty() || aff.isEmpty()) {
        std::fprintf(stderr, "needs a document and hunspell-sk\n");
        return 1;
    }

    QElapsedTimer t;
    t.start();
    double c = cpuMs();
    const auto speller = brimlox::Speller::load(aff);
    row("load the Slovak dictionary", ms(t), cpuMs() - c);

    // --- A page of text ---
    QTextDocument source;
    {
        brimlox::RichEdit loader;
        loader.loadFromFile(path);
        source.setPlainText(aPage(*loader.document()));
    }
    const QString page = source.toPlainText();
    const auto words = brimlox::wordscanner::scan(page);
    t.restart();
    c = cpuMs();
    int wrong = 0;
    for (const auto& w : words)
        wrong += !speller->isCorrect(QStringView(page).mid(w.start, w.length));
    row("check a page with the speller alone", ms(t), cpuMs() - c,
        QStringLiteral("%1 characters, %2 words, %3 misspelt").arg(page.size()).arg(words.size()).arg(wrong));
    {
        brimlox::RichEdit edit;
        edit.resize(660, 1000); // the whole page in view
        edit.show();
        edit.setPlainText(page);
        QApplication::processEvents();
        auto* h = new brimlox::SpellHighlighter(&edit);
        h->setSpeller(speller);
        t.restart();
        c = cpuMs();
        h->refreshNow();
        row("mark a shown page, nothing known yet", ms(t), cpuMs() - c,
            QStringLiteral("%1 marks").arg(h->marks().size()));
        t.restart();
        c = cpuMs();
        h->refreshNow();
        row("mark the same page again (words known)", ms(t), cpuMs() - c);
    }

    // --- Suggestions ---
    const QStringList slips{"skola",   "pocitac",   "dakujem",     "zahrada", "slovencina", "ktori",
                            "jablkoo", "Bratislve", "matematicky", "prosimm", "ucitel"};
    std::vector<double> each;
    double worst = 0;
    QString worstWord;
    c = cpuMs();
    for (const QString& s : slips) {
        t.restart();
        speller->suggestions(s, 5);
        each.push_back(ms(t));
        if (each.back() > worst) {
            worst = each.back();
            worstWord = s;
        }
    }
    row("suggestions for one word, median", median(each), (cpuMs() - c) / slips.size(),
        QStringLiteral("slowest %1 ms (%2)").arg(worst, 0, 'f', 1).arg(worstWord));

    benchContextMenu(speller);

    // --- Opening the big document, with and without checking, alternately ---
    std::vector<double> withWall, withoutWall, withCpu, withoutCpu;
    int marks = 0;
    for (int round = 0; round < 3; ++round) {
        double cpu = 0;
        withoutWall.push_back(openShown(path, nullptr, &cpu));
        withoutCpu.push_back(cpu);
        withWall.push_back(openShown(path, speller, &cpu, &marks));
        withCpu.push_back(cpu);
    }
    row("open the document in a shown editor, no checking (median of 3)", median(withoutWall),
        median(withoutCpu));
    row("open it with checking, until the view is marked (median of 3)", median(withWall), median(withCpu),
        QStringLiteral("%1 marks; %2 % wall, %3 % cpu")
            .arg(marks)
            .arg(100.0 * (median(withWall) - median(withoutWall)) / median(withoutWall), 0, 'f', 1)
            .arg(100.0 * (median(withCpu) - median(withoutCpu)) / median(withoutCpu), 0, 'f', 1));

    // --- The idle pass over the whole document ---
    {
        brimlox::RichEdit edit;
        edit.resize(660, 400);
        edit.show();
        edit.loadFromFile(path);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        auto* h = new brimlox::SpellHighlighter(&edit);
        t.restart();
        c = cpuMs();
        h->setSpeller(speller);
        while (!h->idlePassDone() && t.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        row("idle pass over the whole document (wall incl. pauses)", ms(t), cpuMs() - c,
            QStringLiteral("%1 characters").arg(edit.textLength()));
    }
    return 0;
}
