#include "brimlox/spellhighlighter.h"

#include "brimlox/speller.h"
#include "brimlox/wordscanner.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace brimlox {

namespace {

// Marks carry this property, so other extra selections of the editor are left alone.
constexpr int OwnMarkProperty = QTextFormat::UserProperty + 0x5e11;

// After a keystroke the marks wait this long, so a word is not marked while it is typed
// and typing fast costs nothing but a timer restart.
constexpr int AfterTypingMs = 400;
// After a scroll or resize, a short pause lets the view settle first.
constexpr int AfterScrollMs = 30;
// The idle pass waits this long after the last edit, then reads slices of at most
// SliceMs milliseconds every IdleIntervalMs.
constexpr int IdleAfterEditMs = 500;
constexpr int IdleIntervalMs = 30;
constexpr qint64 SliceNs = 4'000'000;
constexpr int SliceChars = 4096;
// The margin checked around the visible text, in characters: about a screen, within limits.
constexpr int MinMargin = 2000;
constexpr int MaxMargin = 50000;
// Results kept per word; beyond this (a document of random tokens) they are dropped and relearnt.
constexpr int MaxKnownWords = 300000;

QTextCharFormat markFormat() {
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setUnderlineColor(Qt::red);
    f.setProperty(OwnMarkProperty, true);
    return f;
}

bool isOwn(const QTextEdit::ExtraSelection& s) {
    return s.format.boolProperty(OwnMarkProperty);
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextEdit* editor) : QObject(editor), m_editor(editor) {
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SpellHighlighter::refresh);
    m_idleTimer.setInterval(IdleIntervalMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &SpellHighlighter::idleSlice);
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { scheduleRefresh(AfterScrollMs); });
    connect(editor, &QTextEdit::cursorPositionChanged, this, &SpellHighlighter::onCursorMoved);
    editor->viewport()->installEventFilter(this);
    attachDocument();
}

SpellHighlighter::~SpellHighlighter() = default;

bool SpellHighlighter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        scheduleRefresh(AfterScrollMs);
    return QObject::eventFilter(watched, event);
}

// The editor may be given a new document (a load can build one off-screen and swap it in).
void SpellHighlighter::attachDocument() {
    if (!m_editor || m_editor->document() == m_doc)
        return;
    if (m_doc) {
        disconnect(m_doc, nullptr, this, nullptr);
        clearMarks(); // they point into the old document
    }
    m_doc = m_editor->document();
    connect(m_doc, &QTextDocument::contentsChange, this, &SpellHighlighter::onContentsChange);
    // Qt keeps an editor's extra selections when its document is deleted, and the next
    // change of them then reads the dead document: take the marks away while it still lives.
    connect(m_doc, &QObject::destroyed, this, &SpellHighlighter::clearMarks);
    restartIdlePass();
}

void SpellHighlighter::setDictionary(const QString& affPath) {
    if (affPath.isEmpty()) {
        m_pendingPath.clear();
        setSpeller(nullptr);
        return;
    }
    if (m_speller && m_pendingPath.isEmpty() && m_loadedPath == affPath)
        return;
    m_pendingPath = affPath;
    QFuture<std::shared_ptr<const Speller>> future = Speller::loadShared(affPath);
    if (future.isFinished()) {
        applyLoaded(affPath, future.result());
        return;
    }
    // A watcher owned by this object, not a continuation with this as its context: Qt 6.4
    // asserts in a continuation whose context was destroyed before the loading finished.
    auto* watcher = new QFutureWatcher<std::shared_ptr<const Speller>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, affPath] {
        watcher->deleteLater();
        applyLoaded(affPath, watcher->result());
    });
    watcher->setFuture(future);
}

void SpellHighlighter::applyLoaded(const QString& affPath, std::shared_ptr<const Speller> speller) {
    if (affPath != m_pendingPath)
        return; // another dictionary was chosen meanwhile
    m_pendingPath.clear();
    m_loadedPath = speller ? affPath : QString();
    setSpeller(speller);
    if (!speller)
        emit dictionaryFailed(affPath, QStringLiteral("Slovník sa nedá načítať"));
}

void SpellHighlighter::setSpeller(std::shared_ptr<const Speller> speller) {
    m_speller = std::move(speller);
    m_known.clear();
    restartIdlePass();
    if (m_speller && m_enabled)
        scheduleRefresh(0);
    else
        clearMarks();
}

void SpellHighlighter::setEnabled(bool on) {
    m_enabled = on;
    if (!on) {
        m_refreshTimer.stop();
        m_idleTimer.stop();
        clearMarks();
        return;
    }
    scheduleRefresh(0);
    if (!m_idleDone)
        m_idleTimer.start();
}

// --- Keeping up with the editor ------------------------------------------------------------

void SpellHighlighter::onContentsChange(int pos, int removed, int added) {
    m_sinceEdit.start();
    // A keystroke's edit: the word at the caret is being typed and is not marked yet.
    const bool keystroke = added <= 2 && removed <= 2;
    m_typingAt = keystroke ? pos + added : -1;
    if (m_idleDone && (added > SliceChars || removed > SliceChars))
        restartIdlePass();
    scheduleRefresh(keystroke ? AfterTypingMs : 0);
}

void SpellHighlighter::onCursorMoved() {
    // Leaving the word just typed shows its mark at once.
    if (m_typingAt < 0 || !m_editor || m_editor->textCursor().position() == m_typingAt)
        return;
    m_typingAt = -1;
    scheduleRefresh(0);
}

void SpellHighlighter::scheduleRefresh(int delayMs) {
    if (!m_enabled || !m_speller)
        return;
    if (m_refreshTimer.isActive() && m_refreshTimer.remainingTime() <= delayMs)
        return;
    m_refreshTimer.start(delayMs);
}

void SpellHighlighter::refreshNow() {
    m_refreshTimer.stop();
    refresh();
}

QString SpellHighlighter::textRange(int from, int to) const {
    QTextCursor c(m_doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    // One character per position: paragraph ends come as U+2029, which counts as a blank.
    return c.selectedText();
}

void SpellHighlighter::refresh() {
    attachDocument();
    if (!m_editor || !m_doc || !m_enabled || !m_speller) {
        clearMarks();
        return;
    }
    const QWidget* vp = m_editor->viewport();
    const int length = m_doc->characterCount() - 1;
    const int first = m_editor->cursorForPosition(QPoint(0, 0)).position();
    const int last = m_editor->cursorForPosition(QPoint(vp->width() - 1, vp->height() - 1)).position();
    const int margin = std::clamp(last - first, MinMargin, MaxMargin);
    const int from = std::max(0, first - margin);
    const int to = std::min(length, std::max(first, last) + margin);
    const QString text = textRange(from, to);
    const int caret = m_editor->textCursor().position();
    const bool typing = m_typingAt >= 0 && caret == m_typingAt;

    QList<QPair<int, int>> ranges;
    const QList<WordSpan> words = wordscanner::scan(text);
    for (const WordSpan& w : words) {
        // A word touching the edge of the range may be cut off: it lies in the margin anyway.
        if ((from > 0 && w.start == 0) || (to < length && w.start + w.length == text.size()))
            continue;
        const int start = from + w.start;
        if (typing && start <= caret && caret <= start + w.length)
            continue;
        if (isMisspelt(QStringView(text).mid(w.start, w.length), w.dotFollows))
            ranges.append({start, w.length});
    }
    setMarks(ranges);
    if (!m_idleDone && !m_idleTimer.isActive())
        m_idleTimer.start();
}

// --- The rest of the document, in idle time -----------------------------------------------

void SpellHighlighter::restartIdlePass() {
    m_idleDone = false;
    m_idlePos = m_doc ? QTextCursor(m_doc) : QTextCursor();
    if (m_speller && m_enabled)
        m_idleTimer.start();
}

void SpellHighlighter::idleSlice() {
    attachDocument();
    if (!m_doc || !m_speller || !m_enabled || m_idleDone) {
        m_idleTimer.stop();
        return;
    }
    if (m_sinceEdit.isValid() && m_sinceEdit.elapsed() < IdleAfterEditMs)
        return;
    QElapsedTimer slice;
    slice.start();
    const int length = m_doc->characterCount() - 1;
    int pos = std::min(m_idlePos.isNull() ? 0 : m_idlePos.position(), length);
    while (pos < length && slice.nsecsElapsed() < SliceNs) {
        int to = std::min(length, pos + SliceChars);
        QString text = textRange(pos, to);
        if (to < length) {
            // End the slice at a blank, so no word is cut in two.
            int cut = text.size();
            while (cut > 0 && !text[cut - 1].isSpace())
                --cut;
            if (cut > 0) {
                text.truncate(cut);
                to = pos + cut;
            }
        }
        const QList<WordSpan> words = wordscanner::scan(text);
        for (const WordSpan& w : words)
            isMisspelt(QStringView(text).mid(w.start, w.length), w.dotFollows);
        pos = to;
    }
    if (m_idlePos.isNull())
        m_idlePos = QTextCursor(m_doc);
    m_idlePos.setPosition(pos);
    if (pos >= length) {
        m_idleDone = true;
        m_idleTimer.stop();
    }
}

// --- Words --------------------------------------------------------------------------------

bool SpellHighlighter::isKnownCorrect(const QString& word) const {
    auto it = m_known.constFind(word);
    if (it != m_known.constEnd())
        return *it;
    if (m_known.size() >= MaxKnownWords)
        m_known.clear();
    const bool right = m_speller->isCorrect(word);
    m_known.insert(word, right);
    return right;
}

bool SpellHighlighter::isMisspelt(QStringView word, bool dotFollows) const {
    const QString w = word.toString();
    if (m_ignored.contains(w) || isKnownCorrect(w))
        return false;
    // Abbreviations are listed with or without their full stop ("napr.", "atď.").
    return !(dotFollows && isKnownCorrect(w + QLatin1Char('.')));
}

SpellHighlighter::Word SpellHighlighter::misspeltWordAt(int pos) const {
    if (!m_editor || !m_doc || !m_enabled || !m_speller)
        return {};
    const int length = m_doc->characterCount() - 1;
    if (pos < 0 || pos > length)
        return {};
    // A window around pos is enough: longer tokens are never words to check.
    const int reach = 4 * wordscanner::MaxWordLength;
    const int from = std::max(0, pos - reach);
    const int to = std::min(length, pos + reach);
    const QString text = textRange(from, to);
    const WordSpan w = wordscanner::wordAt(text, pos - from);
    if (w.length == 0)
        return {};
    const QString word = text.mid(w.start, w.length);
    if (!isMisspelt(word, w.dotFollows))
        return {};
    return {from + w.start, w.length, word};
}

SpellHighlighter::Word SpellHighlighter::misspeltWordAtPoint(const QPoint& viewportPos) const {
    if (!m_editor)
        return {};
    return misspeltWordAt(m_editor->cursorForPosition(viewportPos).position());
}

QStringList SpellHighlighter::suggestions(const Word& word, int max) const {
    if (!m_speller || !word.isValid())
        return {};
    return m_speller->suggestions(word.text, max);
}

bool SpellHighlighter::replaceWord(const Word& word, const QString& replacement) {
    if (!m_doc || !word.isValid() || word.start + word.length > m_doc->characterCount() - 1)
        return false;
    QTextCursor c(m_doc);
    c.setPosition(word.start);
    c.setPosition(word.start + word.length, QTextCursor::KeepAnchor);
    if (c.selectedText() != word.text)
        return false;
    // One insertion over the selection: one undo step, in the format of the word's text.
    c.insertText(replacement);
    scheduleRefresh(0);
    return true;
}

void SpellHighlighter::ignoreAll(const QString& word) {
    if (word.isEmpty())
        return;
    m_ignored.insert(word);
    scheduleRefresh(0);
}

// --- Marks --------------------------------------------------------------------------------

QList<QPair<int, int>> SpellHighlighter::marks() const {
    QList<QPair<int, int>> out;
    if (!m_editor)
        return out;
    const QList<QTextEdit::ExtraSelection> all = m_editor->extraSelections();
    for (const QTextEdit::ExtraSelection& s : all)
        if (isOwn(s))
            out.append({s.cursor.selectionStart(), s.cursor.selectionEnd() - s.cursor.selectionStart()});
    std::sort(out.begin(), out.end());
    return out;
}

void SpellHighlighter::setMarks(const QList<QPair<int, int>>& ranges) {
    if (!m_editor || marks() == ranges)
        return;
    QList<QTextEdit::ExtraSelection> all = m_editor->extraSelections();
    all.erase(std::remove_if(all.begin(), all.end(), isOwn), all.end());
    const QTextCharFormat format = markFormat();
    for (const auto& r : ranges) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(m_doc);
        s.cursor.setPosition(r.first);
        s.cursor.setPosition(r.first + r.second, QTextCursor::KeepAnchor);
        s.format = format;
        all.append(s);
    }
    m_editor->setExtraSelections(all);
    emit marksChanged();
}

void SpellHighlighter::clearMarks() {
    // The document also dies with its editor: by then the editor is no longer a QTextEdit (only
    // its QWidget part is left), there is nothing to clear, and it must not be touched as one.
    if (!qobject_cast<QTextEdit*>(parent()) || !m_editor)
        return;
    QList<QTextEdit::ExtraSelection> all = m_editor->extraSelections();
    const auto kept = std::remove_if(all.begin(), all.end(), isOwn);
    if (kept == all.end())
        return;
    all.erase(kept, all.end());
    m_editor->setExtraSelections(all);
    emit marksChanged();
}

} // namespace brimlox
