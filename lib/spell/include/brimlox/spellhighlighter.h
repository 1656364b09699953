#pragma once
// Spell checking as the user types: misspelt words in an editor get a red wavy underline.
// The marks are the editor's extra selections, so they live in the view only: the document,
// and with it the saved file, the clipboard, the preview and printing, never holds them.
//
// Only the part of the text on screen, with a margin of about a screen above and below, is
// marked, after the user stops typing for a moment or scrolls. The rest of the document is
// read in small slices while the program is idle, so its words are already known when they
// come into view. Results are kept per word, so typing costs only a timer restart. Nothing is
// kept per paragraph, and the text is read block by block without laying it out, so a long
// document costs no more memory with checking on than off, beyond the words known.
//
// Each run of text is checked in its own language: the program tells which character-format
// properties hold a run's Windows language id and its "do not check" flag (setRunLanguage);
// runs without a language are checked with the chosen dictionary, runs in a language without
// an installed dictionary, with no language (1024) or marked "do not check" are not marked.
// The user's own words and the ignored ones (UserWords) count in every open view at once.

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTextCursor>
#include <QTimer>
#include <memory>

class QTextEdit;
class QTextDocument;
class QTextCharFormat;

namespace brimlox {

class Speller;

class SpellHighlighter : public QObject {
    Q_OBJECT
public:
    // Attaches to editor (and goes with it); checks nothing until it has a dictionary.
    explicit SpellHighlighter(QTextEdit* editor);
    ~SpellHighlighter() override;

    // Checks against the dictionary at affPath, loaded in the background and shared by every
    // editor of the process; marks appear once it is loaded. An empty path: no dictionary.
    void setDictionary(const QString& affPath);
    // Checks against an already loaded speller (null: none).
    void setSpeller(std::shared_ptr<const Speller> speller);
    // The dictionary of text without a language of its own.
    const Speller* speller() const { return m_speller.get(); }
    // The dictionaries asked for (the chosen one and those of the runs' languages met so far)
    // are loaded, or failed.
    bool isReady() const { return m_pendingPath.isEmpty() && m_pendingLanguages.isEmpty(); }

    // Where a run's language is found in its character format: an int Windows language id
    // (1051 Slovak, 1033 English; 1024 none) under lcidProperty, and a bool "do not check"
    // under noProofProperty. Negative: the document's formats say nothing of languages.
    void setRunLanguage(int lcidProperty, int noProofProperty);
    // The dictionary code that text in format f is checked with: the chosen dictionary's for
    // text without a language, empty for text that is not checked.
    QString languageOf(const QTextCharFormat& f) const;

    // Checking as the user types: off removes every mark.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    struct Word {
        int start = -1;
        int length = 0;
        QString text;
        QString language; // the dictionary code it was checked with
        bool isValid() const { return length > 0; }
    };
    // The misspelt word at document position pos (or a point of the editor's viewport),
    // whether or not its mark is drawn yet; an invalid Word when there is none or checking is off.
    Word misspeltWordAt(int pos) const;
    Word misspeltWordAtPoint(const QPoint& viewportPos) const;
    QStringList suggestions(const Word& word, int max = 5) const;
    // The same, computed on a worker thread (the speller is shared and immutable).
    QFuture<QStringList> suggestionsLater(const Word& word, int max = 5) const;
    // Replaces the word with replacement as one undo step; false when the text there changed.
    bool replaceWord(const Word& word, const QString& replacement);
    // Accepts the word everywhere until the program ends, in every view.
    void ignoreAll(const QString& word);
    // Adds the word to the user's dictionary of its language, in every view; false (with
    // *error) when it could not be stored.
    bool addToDictionary(const Word& word, QString* error = nullptr);

    // The marked ranges (start, length), in document order.
    QList<QPair<int, int>> marks() const;
    // Marks the visible part now instead of after the usual short delay.
    void refreshNow();
    // The idle pass has read the whole document.
    bool idlePassDone() const { return m_idleDone; }

signals:
    void marksChanged();
    // The dictionary asked for could not be loaded.
    void dictionaryFailed(const QString& affPath, const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachDocument();
    void onContentsChange(int pos, int removed, int added);
    void onCursorMoved();
    void scheduleRefresh(int delayMs);
    void refresh();
    void restartIdlePass();
    void idleSlice();
    void clearMarks();
    void setMarks(const QList<QPair<int, int>>& ranges);
    template <typename F> int forEachWord(int from, int to, F&& f, qint64 budgetNs = -1) const;
    const Speller* spellerFor(const QString& code) const;
    // The same, shared, for work on another thread.
    std::shared_ptr<const Speller> sharedSpellerFor(const QString& code) const;
    bool isMisspelt(QStringView word, bool dotFollows, const QString& code) const;
    bool isKnownCorrect(const Speller* speller, const QString& code, const QString& word) const;
    void applyLoaded(const QString& affPath, std::shared_ptr<const Speller> speller);
    void onLanguageLoaded(const QString& code, std::shared_ptr<const Speller> speller);

    QPointer<QTextEdit> m_editor;
    QPointer<QTextDocument> m_doc;
    std::shared_ptr<const Speller> m_speller;
    QString m_pendingPath; // asked for, still loading
    QString m_loadedPath;
    bool m_enabled = true;
    int m_lcidProperty = -1;
    int m_noProofProperty = -1;
    // Dictionaries of the runs' own languages, by code (null: failed to load).
    mutable QHash<QString, std::shared_ptr<const Speller>> m_languages;
    mutable QSet<QString> m_pendingLanguages;

    // Per dictionary code: word -> spelt right.
    mutable QHash<QString, QHash<QString, bool>> m_known;
    mutable int m_knownCount = 0;

    QTimer m_refreshTimer;
    QTimer m_idleTimer;
    QElapsedTimer m_sinceEdit;
    int m_idleAt = 0; // follows edits, so the pass goes on where it was
    bool m_idleDone = false;
    int m_typingAt = -1; // caret position right after the last small edit: that word is being typed
};

} // namespace brimlox
