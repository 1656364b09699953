#include "brimlox/spellhighlighter.h"

#include "brimlox/dictionaries.h"
#include "brimlox/speller.h"
#include "brimlox/userwords.h"
#include "brimlox/wordscanner.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>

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
constexpr int MaxKnownWords = 200000;
// A part of a long paragraph is widened to the blanks around it, at most this far, so its
// first and last words are read whole.
constexpr int WidenChars = 4 * wordscanner::MaxWordLength;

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
    // A word the user added or ignored in any view loses its marks here too, at once.
    connect(UserWords::instance(), &UserWords::changed, this, [this] { scheduleRefresh(0); });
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
    m_knownCount = 0;
    restartIdlePass();
    if (m_speller && m_enabled)
        scheduleRefresh(0);
    else
        clearMarks();
}

void SpellHighlighter::setRunLanguage(int lcidProperty, int noProofProperty) {
    m_lcidProperty = lcidProperty;
    m_noProofProperty = noProofProperty;
    restartIdlePass();
    scheduleRefresh(0);
}

QString SpellHighlighter::languageOf(const QTextCharFormat& f) const {
    if (m_noProofProperty >= 0 && f.boolProperty(m_noProofProperty))
        return {};
    if (m_lcidProperty >= 0 && f.hasProperty(m_lcidProperty)) {
        const int lcid = f.intProperty(m_lcidProperty);
        if (lcid != 0)
            return dictionaries::codeForLcid(lcid);
    }
    return m_speller ? m_speller->code() : QString();
}

const Speller* SpellHighlighter::spellerFor(const QString& code) const {
    return sharedSpellerFor(code).get();
}

std::shared_ptr<const Speller> SpellHighlighter::sharedSpellerFor(const QString& code) const {
    if (code.isEmpty())
        return nullptr;
    if (m_speller && code == m_speller->code())
        return m_speller;
    auto it = m_languages.constFind(code);
    if (it != m_languages.constEnd())
        return *it;
    if (m_pendingLanguages.contains(code))
        return nullptr;
    // A language met for the first time: its dictionary loads in the background (shared by
    // every editor); its words are marked once it is there.
    const QString aff = dictionaries::find(code).affPath;
    if (aff.isEmpty()) {
        m_languages.insert(code, nullptr);
        return nullptr;
    }
    QFuture<std::shared_ptr<const Speller>> future = Speller::loadShared(aff);
    if (future.isFinished()) {
        m_languages.insert(code, future.result());
        return m_languages.value(code);
    }
    m_pendingLanguages.insert(code);
    auto* self = const_cast<SpellHighlighter*>(this);
    auto* watcher = new QFutureWatcher<std::shared_ptr<const Speller>>(self);
    connect(watcher, &QFutureWatcherBase::finished, self, [self, watcher, code] {
        watcher->deleteLater();
        self->onLanguageLoaded(code, watcher->result());
    });
    watcher->setFuture(future);
    return nullptr;
}

void SpellHighlighter::onLanguageLoaded(const QString& code, std::shared_ptr<const Speller> speller) {
    m_pendingLanguages.remove(code);
    m_languages.insert(code, std::move(speller));
    restartIdlePass();
    scheduleRefresh(0);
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
    // The idle pass goes on where it was in the changed text.
    if (pos + removed <= m_idleAt)
        m_idleAt += added - removed;
    else if (pos < m_idleAt)
        m_idleAt = pos;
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

namespace {

// The format of the character at document position pos of block b.
QTextCharFormat formatAt(const QTextBlock& b, int pos) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (pos < f.position() + f.length())
            return f.charFormat();
    }
    return b.charFormat();
}

} // namespace

// Calls f(position, word, dotFollows, language) for the words of the text [from, to), read
// block by block with QTextBlock::text(): a cursor's selection would lay out every paragraph
// it passes, which is what made a long document's idle pass hold gigabytes. A range that
// starts or ends inside a paragraph is widened to the blanks around it. Stops after the block
// during which budgetNs ran out; returns the position reached.
template <typename F> int SpellHighlighter::forEachWord(int from, int to, F&& f, qint64 budgetNs) const {
    QElapsedTimer clock;
    clock.start();
    const bool languages = m_lcidProperty >= 0 || m_noProofProperty >= 0;
    const QString plainCode = m_speller ? m_speller->code() : QString();
    int reached = from;
    for (QTextBlock b = m_doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const int bs = b.position();
        const QString text = b.text();
        int lo = std::clamp(from - bs, 0, int(text.size()));
        int hi = std::clamp(to - bs, lo, int(text.size()));
        for (int n = 0; lo > 0 && !text[lo - 1].isSpace() && n < WidenChars; ++n)
            --lo;
        for (int n = 0; hi < text.size() && !text[hi].isSpace() && n < WidenChars; ++n)
            ++hi;
        const QStringView part = QStringView(text).mid(lo, hi - lo);
        const QList<WordSpan> words = wordscanner::scan(part);
        auto frag = b.begin();
        int fragEnd = -1;
        QString code = plainCode;
        for (const WordSpan& w : words) {
            const int start = bs + lo + w.start;
            if (languages && start >= fragEnd) {
                while (!frag.atEnd() && frag.fragment().position() + frag.fragment().length() <= start)
                    ++frag;
                if (frag.atEnd()) {
                    code = languageOf(b.charFormat());
                    fragEnd = INT_MAX;
                } else {
                    code = languageOf(frag.fragment().charFormat());
                    fragEnd = frag.fragment().position() + frag.fragment().length();
                }
            }
            f(start, part.mid(w.start, w.length), w.dotFollows, code);
        }
        if (hi < text.size())
            return bs + hi; // the range ended inside this paragraph
        reached = bs + int(text.size()) + 1;
        if (budgetNs >= 0 && clock.nsecsElapsed() >= budgetNs)
            break;
    }
    return std::max(reached, from);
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
    const int caret = m_editor->textCursor().position();
    const bool typing = m_typingAt >= 0 && caret == m_typingAt;

    QList<QPair<int, int>> ranges;
    forEachWord(from, to, [&](int start, QStringView word, bool dotFollows, const QString& code) {
        if (typing && start <= caret && caret <= start + word.size())
            return;
        if (isMisspelt(word, dotFollows, code))
            ranges.append({start, int(word.size())});
    });
    setMarks(ranges);
    if (!m_idleDone && !m_idleTimer.isActive())
        m_idleTimer.start();
}

// --- The rest of the document, in idle time -----------------------------------------------

void SpellHighlighter::restartIdlePass() {
    m_idleDone = false;
    m_idleAt = 0;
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
    int pos = std::clamp(m_idleAt, 0, std::max(length, 0));
    while (pos < length && slice.nsecsElapsed() < SliceNs) {
        const int to = std::min(length, pos + SliceChars);
        const int was = pos;
        pos = forEachWord(
            pos, to,
            [this](int, QStringView word, bool, const QString& code) {
                if (const Speller* s = spellerFor(code))
                    isKnownCorrect(s, code, wordscanner::checkedForm(word));
            },
            SliceNs - slice.nsecsElapsed());
        if (pos <= was)
            pos = to; // never stand still, whatever the text holds
    }
    m_idleAt = pos;
    if (pos >= length) {
        m_idleDone = true;
        m_idleTimer.stop();
    }
}

// --- Words --------------------------------------------------------------------------------

bool SpellHighlighter::isKnownCorrect(const Speller* speller, const QString& code,
                                      const QString& word) const {
    QHash<QString, bool>& known = m_known[code];
    auto it = known.constFind(word);
    if (it != known.constEnd())
        return *it;
    if (m_knownCount >= MaxKnownWords) {
        m_known.clear();
        m_knownCount = 0;
        return isKnownCorrect(speller, code, word);
    }
    const bool right = speller->isCorrect(word);
    known.insert(word, right);
    ++m_knownCount;
    return right;
}

bool SpellHighlighter::isMisspelt(QStringView word, bool dotFollows, const QString& code) const {
    const Speller* speller = spellerFor(code);
    if (!speller)
        return false; // not checked, or its dictionary is not there (yet)
    const QString w = wordscanner::checkedForm(word);
    if (w.isEmpty() || UserWords::instance()->accepts(code, w) || isKnownCorrect(speller, code, w))
        return false;
    // Abbreviations are listed with or without their full stop ("napr.", "atď.").
    return !(dotFollows && isKnownCorrect(speller, code, w + QLatin1Char('.')));
}

SpellHighlighter::Word SpellHighlighter::misspeltWordAt(int pos) const {
    if (!m_editor || !m_doc || !m_enabled || !m_speller)
        return {};
    const int length = m_doc->characterCount() - 1;
    if (pos < 0 || pos > length)
        return {};
    const QTextBlock b = m_doc->findBlock(pos);
    if (!b.isValid())
        return {};
    // A window around pos is enough: longer tokens are never words to check.
    const QString all = b.text();
    const int reach = 4 * wordscanner::MaxWordLength;
    const int at = pos - b.position();
    const int from = std::max(0, at - reach);
    const int to = std::min(int(all.size()), at + reach);
    const QString text = all.mid(from, to - from);
    const WordSpan w = wordscanner::wordAt(text, at - from);
    if (w.length == 0)
        return {};
    const int start = b.position() + from + w.start;
    const QString code = languageOf(formatAt(b, start));
    const QString word = text.mid(w.start, w.length);
    if (!isMisspelt(word, w.dotFollows, code))
        return {};
    return {start, w.length, word, code};
}

SpellHighlighter::Word SpellHighlighter::misspeltWordAtPoint(const QPoint& viewportPos) const {
    if (!m_editor)
        return {};
    return misspeltWordAt(m_editor->cursorForPosition(viewportPos).position());
}

QStringList SpellHighlighter::suggestions(const Word& word, int max) const {
    const Speller* speller = spellerFor(word.language);
    if (!speller || !word.isValid())
        return {};
    return speller->suggestions(wordscanner::checkedForm(word.text), max);
}

QFuture<QStringList> SpellHighlighter::suggestionsLater(const Word& word, int max) const {
    const std::shared_ptr<const Speller> speller = word.isValid() ? sharedSpellerFor(word.language) : nullptr;
    const QString text = wordscanner::checkedForm(word.text);
    return QtConcurrent::run(
        [speller, text, max] { return speller ? speller->suggestions(text, max) : QStringList(); });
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
    UserWords::instance()->ignore(wordscanner::checkedForm(word));
}

bool SpellHighlighter::addToDictionary(const Word& word, QString* error) {
    if (!word.isValid() || word.language.isEmpty())
        return false;
    return UserWords::instance()->add(word.language, wordscanner::checkedForm(word.text), error);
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
