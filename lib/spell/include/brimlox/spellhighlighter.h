#pragma once
// Spell checking as the user types: misspelt words in an editor get a red wavy underline.
// The marks are the editor's extra selections, so they live in the view only: the document,
// and with it the saved file, the clipboard, the preview and printing, never holds them.
//
// Only the part of the text on screen, with a margin of about a screen above and below, is
// marked, after the user stops typing for a moment or scrolls. The rest of the document is
// read in small slices while the program is idle, so its words are already known when they
// come into view. Results are kept per word, so typing costs only a timer restart.

#include <QElapsedTimer>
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
    const Speller* speller() const { return m_speller.get(); }
    // The dictionary asked for is loaded (or none was asked for).
    bool isReady() const { return m_pendingPath.isEmpty(); }

    // Checking as the user types: off removes every mark.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    struct Word {
        int start = -1;
        int length = 0;
        QString text;
        bool isValid() const { return length > 0; }
    };
    // The misspelt word at document position pos (or a point of the editor's viewport),
    // whether or not its mark is drawn yet; an invalid Word when there is none or checking is off.
    Word misspeltWordAt(int pos) const;
    Word misspeltWordAtPoint(const QPoint& viewportPos) const;
    QStringList suggestions(const Word& word, int max = 5) const;
    // Replaces the word with replacement as one undo step; false when the text there changed.
    bool replaceWord(const Word& word, const QString& replacement);
    // Accepts the word everywhere until the program ends.
    void ignoreAll(const QString& word);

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
    QString textRange(int from, int to) const;
    bool isMisspelt(QStringView word, bool dotFollows) const;
    bool isKnownCorrect(const QString& word) const;
    void applyLoaded(const QString& affPath, std::shared_ptr<const Speller> speller);

    QPointer<QTextEdit> m_editor;
    QPointer<QTextDocument> m_doc;
    std::shared_ptr<const Speller> m_speller;
    QString m_pendingPath; // asked for, still loading
    QString m_loadedPath;
    bool m_enabled = true;

    mutable QHash<QString, bool> m_known; // word -> spelt right, for the current speller
    QSet<QString> m_ignored;              // for the whole run, whatever the dictionary

    QTimer m_refreshTimer;
    QTimer m_idleTimer;
    QElapsedTimer m_sinceEdit;
    QTextCursor m_idlePos; // follows edits, so the pass goes on where it was
    bool m_idleDone = false;
    int m_typingAt = -1; // caret position right after the last small edit: that word is being typed
};

} // namespace brimlox
