// Times the main window's bulk editing commands on a generated document of about 10 MB
// (about 1800 A4 pages), each beside the naive way, and the handlers every keystroke runs.
//
//   bench_commands [document.rtf|document.txt] [--naive-hits N] [--only keys|find|replace|dia]
//
// Without a document one is generated with the shared gen_docs.py (10 MB of RTF).
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.

#include "finddialog.h"
#include "notes.h"
#include "replacedialog.h"
#include "textcommands.h"

#include "brimlox/speller.h"
#include "brimlox/spellhighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// Every question is answered with its first button; no dialog ever shows.
class SilentDialogs : public brimlox::Dialogs {
public:
    int messages = 0;
    Button message(QWidget*, const QString&, const QString&, Icon, const QList<Button>& buttons,
                   Button) override {
        ++messages;
        return buttons.value(0, Button::Ok);
    }
    FileAnswer openFile(QWidget*, const FileRequest&) override { return {}; }
    FileAnswer saveFile(QWidget*, const FileRequest&) override { return {}; }
    std::optional<QFont> chooseFont(QWidget*, const QFont&, bool) override { return std::nullopt; }
    std::optional<QColor> chooseColor(QWidget*, const QColor&) override { return std::nullopt; }
    bool print(QWidget*, QPrinter*, PrintRequest&) override { return false; }
    void openUrl(const QUrl&) override {}
};

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// CPU time of the process: on a machine shared with other jobs it varies far less than wall time.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

QString cpuNote(double startCpu, int divisor = 1) {
    return QStringLiteral("cpu %1 ms").arg((cpuMs() - startCpu) / divisor, 0, 'f', 2);
}

long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Lays the whole document out, as a shown editor does before the user reaches its end.
double layOutFully(TForm1& form) {
    QElapsedTimer t;
    t.start();
    QTextDocument* doc = form.RichEdit1->document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    settle();
    return ms(t);
}

std::unique_ptr<TForm1> openWindow(SilentDialogs& dialogs, const QString& path, double* loadMs = nullptr) {
    QElapsedTimer t;
    t.start();
    auto form = std::make_unique<TForm1>(&dialogs, QStringList{path});
    if (loadMs)
        *loadMs = ms(t);
    form->show();
    settle();
    return form;
}

void closeWindow(std::unique_ptr<TForm1>& form) {
    form->Modified = false;
    form->close();
    form.reset();
    settle();
}

template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

int countOccurrences(TForm1& form, const QString& text) {
    return int(form.RichEdit1->document()->toPlainText().count(text, Qt::CaseInsensitive));
}

void row(const char* what, double value, const char* unit, const QString& note = {}) {
    std::printf("%-58s %12.2f %-4s %s\n", what, value, unit, qPrintable(note));
    std::fflush(stdout);
}

QString generateDocument(QTemporaryDir& dir) {
    const QString script = QStringLiteral(BRIMLOX_SHARED_DIR "/tools/gen_docs.py");
    std::printf("generating a 10 MB document with %s ...\n", qPrintable(script));
    std::fflush(stdout);
    QProcess p;
    p.start(QStringLiteral("python3"),
            {script, QStringLiteral("--size"), QStringLiteral("10M"), QStringLiteral("--out"), dir.path(),
             QStringLiteral("--name"), QStringLiteral("doc10m")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "gen_docs.py failed: %s\n", p.readAllStandardError().constData());
        return {};
    }
    return dir.filePath(QStringLiteral("doc10m.rtf"));
}

// ---------------------------------------------------------------------------------------

void benchKeystroke(SilentDialogs& dialogs, const QString& path) {
    auto form = openWindow(dialogs, path);
    layOutFully(*form);
    // Spell checking as it is at start: on with the Slovak dictionary when one is installed
    // (BRIMLOX_DICTIONARY_DIR=/nonexistent measures without it). Its load is awaited.
    brimlox::SpellHighlighter* spell = form->Speller1;
    while (!spell->isReady())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const bool checking = spell->speller() && spell->isEnabled();
    std::printf("spell checking as you type: %s\n",
                checking ? qPrintable(QStringLiteral("on, ") + spell->speller()->code()) : "off");
    brimlox::RichEdit* ed = form->RichEdit1;
    ed->setFocus();
    const int length = ed->textLength();
    const struct {
        const char* name;
        int pos;
    } places[] = {{"top", 0}, {"middle", length / 2}, {"end", length}};
    for (const auto& place : places) {
        ed->setCaret(place.pos);
        settle();
        const int n = 200;
        QElapsedTimer t;
        t.start();
        const double handlersCpu = cpuMs();
        for (int i = 0; i < n; ++i)
            form->RichEdit1Change();
        const QString handlersNote = cpuNote(handlersCpu, n);
        row(qPrintable(QStringLiteral("keystroke handlers (RichEdit1Change), caret at %1").arg(place.name)),
            ms(t) / n, "ms", QStringLiteral("mean of %1, ").arg(n) + handlersNote);
        t.restart();
        double cpu = cpuMs();
        for (int i = 0; i < n; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(ed, &press);
            QApplication::sendEvent(ed, &release);
            QApplication::processEvents();
        }
        row(qPrintable(
                QStringLiteral("typing one character incl. handlers and repaint, at %1").arg(place.name)),
            ms(t) / n, "ms", QStringLiteral("mean of %1, ").arg(n) + cpuNote(cpu, n));
        if (checking) {
            // Once typing pauses, the view is marked again: not part of a keystroke.
            t.restart();
            cpu = cpuMs();
            spell->refreshNow();
            row(qPrintable(QStringLiteral("marking the view after typing pauses, at %1").arg(place.name)),
                ms(t), "ms", cpuNote(cpu) + QStringLiteral(", %1 marks").arg(spell->marks().size()));
        }
    }
    closeWindow(form);
}

void benchFind(SilentDialogs& dialogs, const QString& path) {
    auto form = openWindow(dialogs, path);
    layOutFully(*form);
    form->btnHladatClick();
    auto* box = child<QLineEdit>(form->FindDialog1, "editFindText");
    auto* next = child<QPushButton>(form->FindDialog1, "btnFindNext");

    const QString word = QStringLiteral("štát");
    box->setText(word);
    form->RichEdit1->setCaret(0);
    const int n = 300;
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    for (int i = 0; i < n; ++i)
        next->click();
    row("Find next, common word (\"štát\"), per press", ms(t) / n, "ms",
        QStringLiteral("mean of %1, %2, %3 occurrences")
            .arg(n)
            .arg(cpuNote(cpu, n))
            .arg(countOccurrences(*form, word)));

    // The worst case: a text that is not there, searched through the whole document.
    box->setText(QStringLiteral("zzzqqq"));
    form->RichEdit1->setCaret(0);
    const int before = dialogs.messages;
    t.restart();
    cpu = cpuMs();
    next->click();
    row("Find next, absent text (whole document, end message)", ms(t), "ms",
        QStringLiteral("%1 message, ").arg(dialogs.messages - before) + cpuNote(cpu));

    // From the top to a match near the end.
    QTextDocument* doc = form->RichEdit1->document();
    QTextCursor c(doc->lastBlock());
    c.insertText(QStringLiteral("brimloxkoniec "));
    form->RichEdit1->setCaret(0);
    box->setText(QStringLiteral("brimloxkoniec"));
    t.restart();
    cpu = cpuMs();
    next->click();
    row("Find next, only match at the end of the document", ms(t), "ms",
        cpuNote(cpu) + QStringLiteral(", selected at %1 of %2")
                           .arg(form->RichEdit1->selStart())
                           .arg(form->RichEdit1->textLength()));
    closeWindow(form);
}

struct ReplaceFigures {
    int hits = 0;
    double fastMs = 0;
    double naivePerHitMs = 0;
};

void benchReplaceAll(SilentDialogs& dialogs, const QString& path, int naiveHits) {
    const QString search = QStringLiteral(" v");
    const QString replacement = QStringLiteral(" W");

    // One edit block, the handlers once.
    auto form = openWindow(dialogs, path);
    layOutFully(*form);
    const int hits = countOccurrences(*form, search);
    form->btnNahraditClick();
    child<QLineEdit>(form->ReplaceDialog1, "editFindText")->setText(search);
    child<QLineEdit>(form->ReplaceDialog1, "editReplaceText")->setText(replacement);
    int changes = 0;
    QObject::connect(form->RichEdit1, &brimlox::RichEdit::changed, [&changes] { ++changes; });
    const int before = dialogs.messages;
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    child<QPushButton>(form->ReplaceDialog1, "btnReplaceAll")->click();
    const double fast = ms(t);
    const QString fastCpu = cpuNote(cpu);
    settle();
    const double fastShown = ms(t);
    const int left = countOccurrences(*form, search);
    row("Replace All, one edit block (handler returns)", fast, "ms",
        fastCpu +
            QStringLiteral(", %1 replacements of \"%2\", %3 left, %4 change notification(s), %5 message(s)")
                .arg(hits)
                .arg(search)
                .arg(left)
                .arg(changes)
                .arg(dialogs.messages - before));
    row("Replace All, one edit block, until the window is idle", fastShown, "ms");
    t.restart();
    form->btnKrokSpatClick();
    row("Undo of that Replace All (one step)", ms(t), "ms",
        QStringLiteral("%1 occurrences back").arg(countOccurrences(*form, search)));
    closeWindow(form);

    // The naive way: the loop replace-selection + search with the handlers per replacement,
    // on the first naiveHits matches, extrapolated to all of them.
    form = openWindow(dialogs, path);
    layOutFully(*form);
    form->btnNahraditClick();
    child<QLineEdit>(form->ReplaceDialog1, "editFindText")->setText(search);
    child<QLineEdit>(form->ReplaceDialog1, "editReplaceText")->setText(replacement);
    // Select the first match the way the first press does.
    form->ReplaceDialog1->findChild<QPushButton*>(QStringLiteral("btnFindNext"))->click();
    t.restart();
    const double naiveCpu = cpuMs();
    for (int i = 0; i < naiveHits && !ReplaceEnd; ++i) {
        form->RichEdit1->replaceSelection(form->ReplaceDialog1->replaceText());
        form->ReplaceDialog1Find();
    }
    const double naive = ms(t);
    row(qPrintable(QStringLiteral("Replace naive (handlers per hit), %1 hits").arg(naiveHits)), naive, "ms",
        QStringLiteral("%1 ms per hit, ").arg(naive / naiveHits, 0, 'f', 2) + cpuNote(naiveCpu, naiveHits) +
            " per hit");
    row("Replace naive, extrapolated to all hits", naive / naiveHits * hits / 1000.0, "s",
        QStringLiteral("ratio naive / one block = %1x").arg(naive / naiveHits * hits / fast, 0, 'f', 0));
    closeWindow(form);
}

void benchDiacritics(SilentDialogs& dialogs, const QString& path) {
    auto form = openWindow(dialogs, path);
    layOutFully(*form);
    QElapsedTimer t;
    t.start();
    form->SetTxtMode();
    row("switch to TXT mode (reset of all formatting)", ms(t), "ms");
    settle();
    layOutFully(*form);
    const QString before = form->RichEdit1->document()->toPlainText();
    int accented = 0;
    for (QChar ch : before)
        accented += brimlox::textcommands::removeDiacritic(ch) != ch;
    int changes = 0;
    QObject::connect(form->RichEdit1, &brimlox::RichEdit::changed, [&changes] { ++changes; });
    t.restart();
    const double cpu = cpuMs();
    form->mnuDiaClick();
    const double fast = ms(t);
    const QString fastCpu = cpuNote(cpu);
    settle();
    const double shown = ms(t);
    row("Diacritics removal, one pass (handler returns)", fast, "ms",
        fastCpu + QStringLiteral(", %1 of %2 characters changed, %3 change notification(s)")
                      .arg(accented)
                      .arg(before.size())
                      .arg(changes));
    row("Diacritics removal, until the window is idle", shown, "ms");
    closeWindow(form);

    // The naive way: 48 passes of whole-text read, replace and write back, on a tenth of
    // the text in a shown editor, extrapolated.
    form = openWindow(dialogs, path);
    form->SetTxtMode();
    const QString sample = before.left(before.size() / 10);
    form->RichEdit1->setPlainText(sample);
    layOutFully(*form);
    const QString letters = brimlox::textcommands::diacriticLetters();
    const QString plain = brimlox::textcommands::diacriticReplacements();
    t.restart();
    for (int i = 0; i < letters.size(); ++i) {
        const QString text = form->RichEdit1->toPlainText();
        if (!text.contains(letters.at(i)))
            continue;
        QString replaced = text;
        replaced.replace(letters.at(i), plain.at(i));
        form->RichEdit1->setPlainText(replaced);
    }
    settle();
    const double naive = ms(t);
    row("Diacritics naive (48 whole-text rewrites), a tenth of the text", naive, "ms");
    row("Diacritics naive, extrapolated to the whole text", naive * 10, "ms",
        QStringLiteral("ratio naive / one pass = %1x").arg(naive * 10 / fast, 0, 'f', 0));
    closeWindow(form);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int naiveHits = 300;
    const int hitsAt = int(args.indexOf(QStringLiteral("--naive-hits")));
    if (hitsAt >= 0 && hitsAt + 1 < args.size()) {
        naiveHits = qMax(1, args.at(hitsAt + 1).toInt());
        args.remove(hitsAt, 2);
    }
    QString only;
    const int onlyAt = int(args.indexOf(QStringLiteral("--only")));
    if (onlyAt >= 0 && onlyAt + 1 < args.size()) {
        only = args.at(onlyAt + 1);
        args.remove(onlyAt, 2);
    }
    auto wanted = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    QTemporaryDir dir;
    const QString path = args.isEmpty() ? generateDocument(dir) : args.first();
    if (path.isEmpty())
        return 1;

    SilentDialogs dialogs;
    double loadMs = 0;
    {
        auto form = openWindow(dialogs, path, &loadMs);
        row("open the document (start-up with the file)", loadMs, "ms",
            QStringLiteral("%1 characters, %2 paragraphs")
                .arg(form->RichEdit1->textLength())
                .arg(form->RichEdit1->document()->blockCount()));
        row("full layout in the shown editor", layOutFully(*form), "ms");
        closeWindow(form);
    }
    if (wanted("keys"))
        benchKeystroke(dialogs, path);
    if (wanted("find"))
        benchFind(dialogs, path);
    if (wanted("replace"))
        benchReplaceAll(dialogs, path, naiveHits);
    if (wanted("dia"))
        benchDiacritics(dialogs, path);
    row("peak RSS", double(peakRssMb()), "MB");
    return 0;
}
