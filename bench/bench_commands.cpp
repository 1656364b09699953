// Times the main window's bulk editing commands on a generated document of about 10 MB
// (about 1800 A4 pages), each beside the naive way, and the handlers every keystroke runs.
//
//   bench_commands [document.rtf|document.txt] [--naive-hits N] [--only keys|find|replace|dia|commands]
//   bench_commands --only lines [file.txt] [--lines-size 100M]   (the million-line text file)
//   bench_commands --only longline [--long-chars 100000,1000000,10000000]   (one line, no spaces)
//
// Without a document one is generated with the shared gen_docs.py (10 MB of RTF).
// Runs headless (offscreen) unless QT_QPA_PLATFORM says otherwise.

#include "benchclock.h"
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
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>

namespace {

// Every question is answered with its first button; no dialog ever shows.
class SilentDialogs : public brimlox::Dialogs {
public:
    // Runs up by one per message box. A benchmark notes the value before a command and subtracts
    // it afterwards, so the printed number belongs to that command alone although one object
    // serves several windows.
    int messages = 0;
    Button message(QWidget*, const QString&, const QString&, Icon, const QList<Button>& buttons,
                   Button) override {
        ++messages;
        // QList::value falls back to Ok when the caller passes an empty list, so there is an
        // answer even without buttons.
        return buttons.value(0, Button::Ok);
    }
    // A default-constructed answer comes back at once, so a command that asks for a file name goes
    // on without waiting.
    FileAnswer openFile(QWidget*, const FileRequest&) override { return {}; }
    FileAnswer saveFile(QWidget*, const FileRequest&) override { return {}; }
    // The font and colour commands get a change that touches every character.
    std::optional<QFont> chooseFont(QWidget*, const QFont&, bool, QColor*) override {
        return QFont(QStringLiteral("Times New Roman"), 14);
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor&) override { return QColor(Qt::darkRed); }
    bool print(QWidget*, QPrinter*, PrintRequest&) override { return false; }
    void openUrl(const QUrl&) override {}
};

// Formats the CPU time spent since startCpu, read at the moment of the call, so it has to be
// called right after the measured work. With startCpu 100, a current reading of 160 and divisor
// 200 the note says "cpu 0.30 ms". The divisor must not be zero.
QString cpuNote(double startCpu, int divisor = 1) {
    return QStringLiteral("cpu %1 ms").arg((cpuMs() - startCpu) / divisor, 0, 'f', 2);
}

// Handling one batch of events can post further ones, such as a repaint after a layout change,
// hence five passes instead of one. It does not wait for timers that are not yet due; layOutFully
// polls for the layout instead.
void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Lets the editor lay the whole document out, as it does in idle time after opening it.
double layOutFully(TForm1& form) {
    QElapsedTimer t;
    t.start();
    QTextDocument* doc = form.RichEdit1->document();
    // Asking for the rectangle of the last block makes Qt's layout work its way down to that
    // block, since its position depends on everything above it. The returned rectangle itself is
    // not needed.
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    settle();
    // The editor may still have layout work queued after the forced pass. This loop has no time
    // limit and ends when isLayoutPending turns false, so later timings do not include leftover
    // layout.
    while (form.RichEdit1->isLayoutPending())
        QApplication::processEvents();
    return ms(t);
}

// Builds the window with the path as its argument and returns it shown and settled. The time
// stored in loadMs covers the constructor alone, not show or the events after it. The dialogs
// object is passed by address and must outlive the window.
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
    // Cleared before close so that the benchmark's own edits do not count as unsaved work when the
    // window shuts.
    form->Modified = false;
    form->close();
    // Destroys the window and leaves the pointer null, so a caller can put a fresh window in the
    // same variable. The settle after it lets remaining events run before the next timer starts.
    form.reset();
    settle();
}

// Looks a widget up by object name and type. findChild gives null when nothing matches, and the
// callers use the result directly, so the names here must follow those set in the dialogs.
template <typename T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Builds a plain copy of the whole text and counts in that, independently of the editor's own
// search. Case is ignored, so " V" counts for " v".
int countOccurrences(TForm1& form, const QString& text) {
    return int(form.RichEdit1->document()->toPlainText().count(text, Qt::CaseInsensitive));
}

void row(const char* what, double value, const char* unit, const QString& note = {}) {
    std::printf("%-58s %12.2f %-4s %s\n", what, value, unit, qPrintable(note));
    // Flushed per row so that a figure is visible as soon as it is known, also when the output
    // goes to a pipe or a file and would otherwise be buffered.
    std::fflush(stdout);
}

// Runs the generator and returns the path of the RTF file, or an empty string on failure, which
// main turns into exit code 1. The file lives in dir, so dir has to exist for as long as the path
// is used.
QString generateDocument(QTemporaryDir& dir) {
    const QString script = QStringLiteral(BRIMLOX_SHARED_DIR "/tools/gen_docs.py");
    std::printf("generating a 10 MB document with %s ...\n", qPrintable(script));
    std::fflush(stdout);
    QProcess p;
    p.start(QStringLiteral("python3"),
            {script, QStringLiteral("--size"), QStringLiteral("10M"), QStringLiteral("--out"), dir.path(),
             QStringLiteral("--name"), QStringLiteral("doc10m")});
    // waitForFinished returns false when python3 cannot be started as well as when the ten minutes
    // (600000 ms) run out. The exit code is looked at only after a finished run.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "gen_docs.py failed: %s\n", p.readAllStandardError().constData());
        return {};
    }
    return dir.filePath(QStringLiteral("doc10m.rtf"));
}

// ---------------------------------------------------------------------------------------

void benchKeystroke(SilentDialogs& dialogs, const QString& path) {
    auto form = openWindow(dialogs, path);
    // Done before the measurements so that the first keystrokes do not pay for laying out the rest
    // of the document.
    layOutFully(*form);
    // Spell checking as it is at start: on with the Slovak dictionary when one is installed
    // (BRIMLOX_DICTIONARY_DIR=/nonexistent measures without it). Its load is awaited.
    brimlox::SpellHighlighter* spell = form->Speller1;
    while (!spell->isReady())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Being ready is not taken to mean that a dictionary was found: there must be a speller object
    // and the highlighter must be enabled. The result also decides whether the marking row is
    // printed below.
    const bool checking = spell->speller() && spell->isEnabled();
    std::printf("spell checking as you type: %s\n",
                checking ? qPrintable(QStringLiteral("on, ") + spell->speller()->code()) : "off");
    brimlox::RichEdit* ed = form->RichEdit1;
    ed->setFocus();
    // Read once before any typing, so the three places are positions in the text as it was opened.
    // For 1000000 characters they are 0, 500000 and 1000000.
    const int length = ed->textLength();
    const struct {
        const char* name;
        int pos;
    } places[] = {{"top", 0}, {"middle", length / 2}, {"end", length}};
    for (const auto& place : places) {
        ed->setCaret(place.pos);
        // Events caused by moving the caret are handled here, so they do not fall into the first
        // timed run.
        settle();
        const int n = 200;
        QElapsedTimer t;
        t.start();
        const double handlersCpu = cpuMs();
        // Calls the change handler directly, without a key event, so nothing is typed by this loop
        // itself. Its mean can be set against the full keystroke measured next to see what share
        // the handlers have.
        for (int i = 0; i < n; ++i)
            form->RichEdit1Change();
        const QString handlersNote = cpuNote(handlersCpu, n);
        row(qPrintable(QStringLiteral("keystroke handlers (RichEdit1Change), caret at %1").arg(place.name)),
            ms(t) / n, "ms", QStringLiteral("mean of %1, ").arg(n) + handlersNote);
        t.restart();
        double cpu = cpuMs();
        for (int i = 0; i < n; ++i) {
            // The text "a" in the press event is what the editor inserts; the key code alone would
            // not do. sendEvent delivers both events synchronously.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(ed, &press);
            QApplication::sendEvent(ed, &release);
            // Inside the loop on purpose: after each key the pending repaint is carried out. Moved
            // behind the loop, Qt would merge the repaints of 200 keys into a few and the mean
            // would look far too small.
            QApplication::processEvents();
        }
        row(qPrintable(
                QStringLiteral("typing one character incl. handlers and repaint, at %1").arg(place.name)),
            ms(t) / n, "ms", QStringLiteral("mean of %1, ").arg(n) + cpuNote(cpu, n));
        if (checking) {
            // Once typing pauses, the view is marked again: not part of a keystroke.
            t.restart();
            cpu = cpuMs();
            // Calls the marking directly instead of waiting for a pause in typing, so the row
            // holds the work without the waiting time.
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
    // Opens the find dialog through the window's own command; after that its line edit and button
    // are driven directly, so the timed click runs the path a user's click would take.
    form->btnHladatClick();
    auto* box = child<QLineEdit>(form->FindDialog1, "editFindText");
    auto* next = child<QPushButton>(form->FindDialog1, "btnFindNext");

    const QString word = QStringLiteral("štát");
    box->setText(word);
    // The search goes on from the caret, so starting at the top makes the 300 presses walk down
    // through the text match by match.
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
    // The difference from this value shows how many messages the search raised. One is expected
    // for a text that is not found.
    const int before = dialogs.messages;
    t.restart();
    cpu = cpuMs();
    next->click();
    row("Find next, absent text (whole document, end message)", ms(t), "ms",
        QStringLiteral("%1 message, ").arg(dialogs.messages - before) + cpuNote(cpu));

    // From the top to a match near the end.
    QTextDocument* doc = form->RichEdit1->document();
    // The cursor stands at the start of the last block, so the made-up word goes in just before
    // the closing paragraph and leaves the text above it unchanged. It occurs nowhere else, so the
    // search must pass through everything before it.
    QTextCursor c(doc->lastBlock());
    c.insertText(QStringLiteral("brimloxkoniec "));
    form->RichEdit1->setCaret(0);
    box->setText(QStringLiteral("brimloxkoniec"));
    t.restart();
    cpu = cpuMs();
    next->click();
    // The selected position printed beside the text length is the check: it lies close to the end
    // when the inserted word was really found.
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

// Measures the same replacement twice, each time in a freshly opened window so that neither run
// sees the other's edits: first with the Replace All button, then with a loop that runs the
// handlers for each match. naiveHits must be at least 1, because it is used as a divisor.
void benchReplaceAll(SilentDialogs& dialogs, const QString& path, int naiveHits) {
    const QString search = QStringLiteral(" v");
    // Has the same length as the search text and cannot match it again in either case, so whatever
    // is counted afterwards was left unreplaced.
    const QString replacement = QStringLiteral(" W");

    // One edit block, the handlers once.
    auto form = openWindow(dialogs, path);
    layOutFully(*form);
    // Counted before the replacement, because the matches are gone afterwards. The extrapolation
    // of the naive loop needs this number too.
    const int hits = countOccurrences(*form, search);
    form->btnNahraditClick();
    child<QLineEdit>(form->ReplaceDialog1, "editFindText")->setText(search);
    child<QLineEdit>(form->ReplaceDialog1, "editReplaceText")->setText(replacement);
    int changes = 0;
    // Counts how often the editor reports a change; one edit block should report far less often
    // than there are replacements. The lambda holds a reference to a local, which is fine because
    // closeWindow destroys the editor, and the connection with it, before the function returns.
    QObject::connect(form->RichEdit1, &brimlox::RichEdit::changed, [&changes] { ++changes; });
    const int before = dialogs.messages;
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    child<QPushButton>(form->ReplaceDialog1, "btnReplaceAll")->click();
    // First of two readings of one running timer: here the click handler has returned. The second
    // reading after settle therefore includes this time plus the events that follow. Counting what
    // is left comes after both.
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
    // A single call has to bring every occurrence back; the count in the note can be compared with
    // the number of replacements in the row above.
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
    // Each pass replaces the selected match and then has the dialog's find step select the next,
    // so a match must be selected on entry. ReplaceEnd ends the loop before naiveHits is reached.
    for (int i = 0; i < naiveHits && !ReplaceEnd; ++i) {
        form->RichEdit1->replaceSelection(form->ReplaceDialog1->replaceText());
        form->ReplaceDialog1Find();
    }
    const double naive = ms(t);
    row(qPrintable(QStringLiteral("Replace naive (handlers per hit), %1 hits").arg(naiveHits)), naive, "ms",
        QStringLiteral("%1 ms per hit, ").arg(naive / naiveHits, 0, 'f', 2) + cpuNote(naiveCpu, naiveHits) +
            " per hit");
    // Scales the time per hit up to all hits. If 300 hits take 600 ms, that is 2 ms each; 50000
    // hits then make 100 s, and against a fast run of 500 ms the ratio is 200x.
    row("Replace naive, extrapolated to all hits", naive / naiveHits * hits / 1000.0, "s",
        QStringLiteral("ratio naive / one block = %1x").arg(naive / naiveHits * hits / fast, 0, 'f', 0));
    closeWindow(form);
}

void benchDiacritics(SilentDialogs& dialogs, const QString& path) {
    auto form = openWindow(dialogs, path);
    layOutFully(*form);
    QElapsedTimer t;
    t.start();
    // Switched and timed on its own, so the diacritics command below starts in TXT mode and its
    // figure does not include dropping the formatting.
    form->SetTxtMode();
    row("switch to TXT mode (reset of all formatting)", ms(t), "ms");
    settle();
    layOutFully(*form);
    // Taken before the command changes the text. It serves for counting the accented characters
    // now and as the source of the naive run's sample later.
    const QString before = form->RichEdit1->document()->toPlainText();
    int accented = 0;
    // Adds 1 for each character that the mapping would alter. This is the expected number, worked
    // out from the text and not reported by the command.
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
    // The same timer as for the handler's figure, so this value contains that one as well.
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
    // Integer division: 10000005 characters give a sample of 1000000. The factor 10 in the last
    // row belongs to this divisor, and the two have to change together.
    const QString sample = before.left(before.size() / 10);
    form->RichEdit1->setPlainText(sample);
    layOutFully(*form);
    // The two strings are parallel: the character at index i of the second replaces the one at
    // index i of the first, so they need the same length.
    const QString letters = brimlox::textcommands::diacriticLetters();
    const QString plain = brimlox::textcommands::diacriticReplacements();
    t.restart();
    for (int i = 0; i < letters.size(); ++i) {
        const QString text = form->RichEdit1->toPlainText();
        // A letter that does not occur costs a read and a scan but no rewrite. Those that do occur
        // replace the whole document's text once each, which is where the naive way spends its
        // time.
        if (!text.contains(letters.at(i)))
            continue;
        QString replaced = text;
        replaced.replace(letters.at(i), plain.at(i));
        form->RichEdit1->setPlainText(replaced);
    }
    settle();
    const double naive = ms(t);
    row("Diacritics naive (48 whole-text rewrites), a tenth of the text", naive, "ms");
    // For example, 900 ms for the tenth becomes 9000 ms for the whole text; against 30 ms for the
    // single pass the ratio is 300x.
    row("Diacritics naive, extrapolated to the whole text", naive * 10, "ms",
        QStringLiteral("ratio naive / one pass = %1x").arg(naive * 10 / fast, 0, 'f', 0));
    closeWindow(form);
}

// One command over the whole document, timed until the window is idle again, with its undo
// when it has one. Returns the CPU milliseconds of the command.
double timeCommand(TForm1& form, const char* name, const std::function<void()>& command, bool undo) {
    // Selecting and its events happen before the timer starts, so the row shows the command and
    // what follows from it, not the selection. Each command gets a new selection, since the
    // previous one may have changed it.
    form.RichEdit1->selectAll();
    settle();
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    command();
    settle();
    // Fixed before the row is formatted and printed, so that work is not counted.
    const double cpuUsed = cpuMs() - cpu;
    row(name, ms(t), "ms", QStringLiteral("cpu %1 ms").arg(cpuUsed, 0, 'f', 1));
    if (undo) {
        t.restart();
        const double undoCpu = cpuMs();
        // One undo call per command. Steps that are meant to leave their effect for the following
        // rows pass false and are not taken back.
        form.btnKrokSpatClick();
        settle();
        row(qPrintable(QStringLiteral("  its undo")), ms(t), "ms", cpuNote(undoCpu));
    }
    return cpuUsed;
}

void replaceAllThroughDialog(TForm1& form, const QString& from, const QString& to) {
    // Drops the selection that timeCommand made, so the replacement starts from the top with
    // nothing selected.
    form.RichEdit1->setCaret(0);
    form.btnNahraditClick();
    child<QLineEdit>(form.ReplaceDialog1, "editFindText")->setText(from);
    child<QLineEdit>(form.ReplaceDialog1, "editReplaceText")->setText(to);
    child<QPushButton>(form.ReplaceDialog1, "btnReplaceAll")->click();
    // Hidden again so that the next command meets the main window without an open dialog. Opening,
    // filling and hiding the dialog all count in the measured time.
    form.ReplaceDialog1->hide();
}

// Every formatting and text command over the whole document, on the document as it is and
// with every paragraph bulleted.
void benchWholeDocumentCommands(SilentDialogs& dialogs, const QString& path) {
    auto form = openWindow(dialogs, path);
    layOutFully(*form);
    TForm1& f = *form;
    std::printf("-- every command over the whole document (select all first)\n");
    // Each command in turn; "undo" rows also time taking it back.
    struct Step {
        const char* name;
        std::function<void()> run;
        bool undo;
    };
    // The order matters, as the steps share one document. "Bullets on" is undone, the second one
    // is kept, and "bullets off" is undone again, so the rows from alignment onwards work on
    // bulleted paragraphs. The case commands stay: the text is lower case when "a" is replaced.
    // Undoing that replacement puts the letters "a" back, so the TXT row has them to replace
    // again.
    const Step steps[] = {
        {"bullets on", [&f] { f.RichEdit1->setParaBullet(true); }, true},
        {"bullets on again (kept for the next rows)", [&f] { f.RichEdit1->setParaBullet(true); }, false},
        {"bullets off", [&f] { f.RichEdit1->setParaBullet(false); }, true},
        {"alignment: centre", [&f] { f.btnCentrovatClick(); }, true},
        {"indent: one step more", [&f] { f.btnZvacsitClick(); }, true},
        {"font (Times New Roman 14)", [&f] { f.mnuFontClick(); }, true},
        {"colour", [&f] { f.mnuFarbaClick(); }, true},
        {"bold", [&f] { f.mnuTucneClick(); }, true},
        {"italic", [&f] { f.mnuKurzivaClick(); }, true},
        {"underline", [&f] { f.mnuPodciarknuteClick(); }, true},
        {"upper case (bulleted)", [&f] { f.mnuVelkeClick(); }, false},
        {"lower case (bulleted)", [&f] { f.mnuMaleClick(); }, false},
        {"Replace All \"a\" -> \"\u00e4\" in RTF mode (bulleted)",
         [&f] { replaceAllThroughDialog(f, QStringLiteral("a"), QStringLiteral("\u00e4")); }, true},
        {"switch to TXT (bulleted)", [&f] { f.mnuTXTClick(); }, false},
        {"Replace All \"a\" -> \"\u00e4\" in TXT mode",
         [&f] { replaceAllThroughDialog(f, QStringLiteral("a"), QStringLiteral("\u00e4")); }, true},
        {"switch back to RTF", [&f] { f.mnuRTFClick(); }, false},
    };
    for (const Step& step : steps)
        timeCommand(f, step.name, step.run, step.undo);
    // Selecting all right after a bulk edit, before idle time has laid the text out again.
    f.RichEdit1->selectAll();
    f.mnuTucneClick();
    f.RichEdit1->setCaret(0);
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    f.RichEdit1->selectAll();
    QApplication::processEvents();
    row("select all right after a bulk edit (bold)", ms(t), "ms", cpuNote(cpu));
    closeWindow(form);

    // The first document has been through case changes and replacements, so the diacritics command
    // gets a newly opened one, still in RTF with its accents. The reference f died with the old
    // window, hence the new reference g.
    form = openWindow(dialogs, path);
    layOutFully(*form);
    TForm1& g = *form;
    // Puts every paragraph into a list first; not undone, because the next row depends on it.
    timeCommand(
        g, "bullets on (for the diacritics row)", [&g] { g.RichEdit1->setParaBullet(true); }, false);
    timeCommand(
        g, "diacritics removal (bulleted, RTF: switches to TXT)", [&g] { g.mnuDiaClick(); }, false);
    closeWindow(form);
}

// The million-line text file: opening it, typing, going to the end, searching it all.
QString generateLines(QTemporaryDir& dir, const QString& size) {
    // The script comes from the source tree, unlike the document generator, which is taken from
    // the shared folder. The size is handed on as typed, for instance "100M", and an empty return
    // value means that the script failed.
    const QString script = QStringLiteral(BRIMLOX_SOURCE_DIR "/bench/gen_lines.py");
    const QString out = dir.filePath(QStringLiteral("lines.txt"));
    QProcess p;
    p.start(QStringLiteral("python3"),
            {script, QStringLiteral("--size"), size, QStringLiteral("--out"), out});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "gen_lines.py failed: %s\n", p.readAllStandardError().constData());
        return {};
    }
    return out;
}

// Presses and releases A n times, handling events after each key so that every character gets its
// own repaint. The text grows by n characters; the caller sets the caret and the focus first.
void typeKeys(QWidget* w, int n) {
    for (int i = 0; i < n; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
        QApplication::processEvents();
    }
}

void benchLines(SilentDialogs& dialogs, const QString& path) {
    const qint64 bytes = QFileInfo(path).size();
    // Read before the window exists, so the growth printed later includes the window and its
    // widgets along with the text.
    const long rssBefore = currentRssMb();
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    // Built here and not through openWindow, because the timer has to run on through show, settle
    // and the first paint.
    auto form = std::make_unique<TForm1>(&dialogs, QStringList{path});
    form->show();
    settle();
    // repaint paints at once, whereas update would only queue it; the figure thus ends with text
    // on the screen surface.
    form->RichEdit1->viewport()->repaint();
    row("open to an editable, painted window", ms(t), "ms",
        cpuNote(cpu) + QStringLiteral(", %1 MB, %2 lines")
                           .arg(bytes / 1e6, 0, 'f', 1)
                           .arg(form->RichEdit1->document()->blockCount()));
    const long held = currentRssMb() - rssBefore;
    // The growth is in units of 1048576 bytes and is converted back before dividing by the file
    // size. For a file of 104857600 bytes, a growth of 250 gives 2.50x.
    row("memory held by the open document (RSS growth)", double(held), "MB",
        QStringLiteral("%1x the file").arg(double(held) * 1048576.0 / double(bytes), 0, 'f', 2));
    brimlox::RichEdit* ed = form->RichEdit1;
    ed->setFocus();
    const int length = ed->textLength();
    const struct {
        const char* name;
        int pos;
    } places[] = {{"top", 0}, {"middle", length / 2}, {"end", length}};
    for (const auto& place : places) {
        ed->setCaret(place.pos);
        // Scrolls to the caret first. With the caret outside the view, the typing would hardly
        // need any painting and the figure would say little.
        ed->ensureCursorVisible();
        settle();
        const int n = 100;
        t.restart();
        cpu = cpuMs();
        typeKeys(ed, n);
        row(qPrintable(
                QStringLiteral("typing one character incl. handlers and repaint, at %1").arg(place.name)),
            ms(t) / n, "ms", QStringLiteral("mean of %1, ").arg(n) + cpuNote(cpu, n));
    }
    // Back to the top, so that Ctrl+End has the whole text to cross.
    ed->setCaret(0);
    settle();
    t.restart();
    cpu = cpuMs();
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
    ed->viewport()->repaint();
    settle();
    row("Ctrl+End: to the end of the text, painted", ms(t), "ms", cpuNote(cpu));
    t.restart();
    cpu = cpuMs();
    // Starts from the end of the text, where the previous row left the caret. Painting after each
    // press keeps the presses from being merged into one jump; the closing settle is spread over
    // all 20.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(ed, Qt::Key_PageUp);
        ed->viewport()->repaint();
    }
    settle();
    row("Page Up, painted, per press", ms(t) / 20, "ms", cpuNote(cpu, 20));
    t.restart();
    cpu = cpuMs();
    // Sets the value in one go, so the view jumps to a place without passing the lines in between.
    ed->verticalScrollBar()->setValue(ed->verticalScrollBar()->maximum() / 2);
    ed->viewport()->repaint();
    row("scroll bar dragged to the middle, painted", ms(t), "ms", cpuNote(cpu));

    form->btnHladatClick();
    child<QLineEdit>(form->FindDialog1, "editFindText")->setText(QStringLiteral("zzzqqq"));
    ed->setCaret(0);
    t.restart();
    cpu = cpuMs();
    child<QPushButton>(form->FindDialog1, "btnFindNext")->click();
    row("Find next, absent text (through the whole text)", ms(t), "ms", cpuNote(cpu));
    form->FindDialog1->hide();
    closeWindow(form);
}

// One line of letters without a space (minified JSON, base64, a log without blanks), as TXT
// and as one RTF word: opening it, typing in it, moving the caret, saving it.
QString generateLongLine(QTemporaryDir& dir, int chars, const char* ext) {
    const QString script = QStringLiteral(BRIMLOX_SOURCE_DIR "/bench/gen_stress.py");
    // Length and extension are both in the name, so the files of one run do not overwrite each
    // other, for example line100000.txt and line100000.rtf. The extension is also the sole hint
    // the script gets about the wanted format.
    const QString out = dir.filePath(QStringLiteral("line%1.%2").arg(chars).arg(QLatin1String(ext)));
    QProcess p;
    p.start(QStringLiteral("python3"), {script, QStringLiteral("long-line"), QStringLiteral("--chars"),
                                        QString::number(chars), QStringLiteral("--out"), out});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "gen_stress.py failed: %s\n", p.readAllStandardError().constData());
        return {};
    }
    return out;
}

void benchLongLine(SilentDialogs& dialogs, const QString& path) {
    std::printf("-- %s (%.2f MB)\n", qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size() / 1e6);
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    auto form = std::make_unique<TForm1>(&dialogs, QStringList{path});
    form->show();
    settle();
    form->RichEdit1->viewport()->repaint();
    brimlox::RichEdit* ed = form->RichEdit1;
    row("open to an editable, painted window", ms(t), "ms",
        cpuNote(cpu) + QStringLiteral(", %1 characters").arg(ed->textLength()));
    ed->setFocus();
    const int length = ed->textLength();
    const struct {
        const char* name;
        int pos;
    } places[] = {{"top", 0}, {"middle", length / 2}, {"end", length}};
    for (const auto& place : places) {
        ed->setCaret(place.pos);
        ed->ensureCursorVisible();
        settle();
        // The mean rests on ten keys per place, so one slow key shows in it by a tenth of its
        // time.
        const int n = 10;
        t.restart();
        cpu = cpuMs();
        typeKeys(ed, n);
        row(qPrintable(
                QStringLiteral("typing one character incl. handlers and repaint, at %1").arg(place.name)),
            ms(t) / n, "ms", QStringLiteral("mean of %1, ").arg(n) + cpuNote(cpu, n));
    }
    // Starts in the middle so that 20 steps down stay inside the text. The file is one line, so
    // Key_Down moves through the rows made by wrapping it, not from paragraph to paragraph.
    ed->setCaret(length / 2);
    ed->ensureCursorVisible();
    settle();
    t.restart();
    cpu = cpuMs();
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(ed, Qt::Key_Down);
        ed->viewport()->repaint();
    }
    row("caret one display line down, painted, per press", ms(t) / 20, "ms", cpuNote(cpu, 20));
    t.restart();
    cpu = cpuMs();
    QTest::keyClick(ed, Qt::Key_End, Qt::ControlModifier);
    ed->viewport()->repaint();
    settle();
    row("Ctrl+End: to the end of the text, painted", ms(t), "ms", cpuNote(cpu));
    t.restart();
    cpu = cpuMs();
    QTest::keyClick(ed, Qt::Key_Home, Qt::ControlModifier);
    ed->viewport()->repaint();
    settle();
    row("Ctrl+Home: to the top, painted", ms(t), "ms", cpuNote(cpu));
    t.restart();
    cpu = cpuMs();
    // A failed save is marked in the printed row and the run continues; it does not change the
    // exit code.
    const bool saved = form->SaveDocument();
    row("save (after the typing)", ms(t), "ms",
        cpuNote(cpu) + (saved ? QString() : QStringLiteral(", FAILED")));
    closeWindow(form);
}

} // namespace

// Takes the options out of the arguments first, so that whatever remains in front is the input
// file. "longline" and "lines" run alone and return early; otherwise the document is opened once
// for the start-up figures and the selected benchmarks follow, each opening its own window.
int main(int argc, char** argv) {
    // Has to be set before QApplication is created, because Qt picks its platform plugin there. A
    // value from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int naiveHits = 300;
    const int hitsAt = int(args.indexOf(QStringLiteral("--naive-hits")));
    if (hitsAt >= 0 && hitsAt + 1 < args.size()) {
        // toInt gives 0 for text that is not a number; qMax turns that and negative values into 1,
        // as the replace benchmark divides by this number.
        naiveHits = qMax(1, args.at(hitsAt + 1).toInt());
        // Removes the option together with its value, so that args.first() further down can be
        // read as the document.
        args.remove(hitsAt, 2);
    }
    QString only;
    const int onlyAt = int(args.indexOf(QStringLiteral("--only")));
    if (onlyAt >= 0 && onlyAt + 1 < args.size()) {
        only = args.at(onlyAt + 1);
        args.remove(onlyAt, 2);
    }
    // Without --only every name is wanted. A name that matches nothing leaves just the start-up,
    // layout and memory rows.
    auto wanted = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    QString linesSize = QStringLiteral("100M");
    const int linesAt = int(args.indexOf(QStringLiteral("--lines-size")));
    if (linesAt >= 0 && linesAt + 1 < args.size()) {
        linesSize = args.at(linesAt + 1);
        args.remove(linesAt, 2);
    }
    QList<int> longChars{100000, 1000000, 10000000};
    const int longAt = int(args.indexOf(QStringLiteral("--long-chars")));
    if (longAt >= 0 && longAt + 1 < args.size()) {
        // Given lengths replace the built-in list instead of adding to it: "5000,20000" runs
        // exactly those two.
        longChars.clear();
        for (const QString& n : args.at(longAt + 1).split(u','))
            longChars << n.toInt();
        args.remove(longAt, 2);
    }
    // Deleted with its contents when main returns. Declared here so that it outlives the
    // benchmarks reading from it.
    QTemporaryDir dir;
    SilentDialogs lineDialogs;
    if (only == QLatin1String("longline")) {
        // Each length is generated and measured as TXT and then as RTF. One failed generation ends
        // the program with 1, without the remaining lengths.
        for (const int chars : longChars) {
            for (const char* ext : {"txt", "rtf"}) {
                const QString path = generateLongLine(dir, chars, ext);
                if (path.isEmpty())
                    return 1;
                benchLongLine(lineDialogs, path);
            }
        }
        // The peak belongs to the whole process, so it reflects the most demanding of the
        // documents opened and not the last one.
        row("peak RSS", double(peakRssMb()), "MB");
        return 0;
    }
    if (only == QLatin1String("lines")) {
        // The million-line plain-text file (generated unless named).
        const QString lines = args.isEmpty() ? generateLines(dir, linesSize) : args.first();
        if (lines.isEmpty())
            return 1;
        benchLines(lineDialogs, lines);
        row("peak RSS", double(peakRssMb()), "MB");
        return 0;
    }
    const QString path = args.isEmpty() ? generateDocument(dir) : args.first();
    if (path.isEmpty())
        return 1;

    SilentDialogs dialogs;
    double loadMs = 0;
    {
        // In a scope of its own and printed whatever --only says. The window is closed before the
        // benchmarks start, so two copies of the document are not held at once.
        auto form = openWindow(dialogs, path, &loadMs);
        row("open the document (start-up with the file)", loadMs, "ms",
            QStringLiteral("%1 characters, %2 paragraphs")
                .arg(form->RichEdit1->textLength())
                .arg(form->RichEdit1->document()->blockCount()));
        row("full layout in the shown editor (in idle time)", layOutFully(*form), "ms");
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
    if (wanted("commands"))
        benchWholeDocumentCommands(dialogs, path);
    row("peak RSS", double(peakRssMb()), "MB");
    return 0;
}
