#pragma once
// The spelling part of an editor's pop-up menu: on a misspelt word the menu starts with up
// to five suggestions, "Ignorovať všetky" and "Pridať do slovníka", then a separator, then
// its own items as they are. The added items are removed again once the menu has closed and
// acted.
//
// Suggestions are computed on a worker thread: the menu waits for them only a moment
// (waitMs), then shows with a placeholder that the suggestions replace when they are ready,
// so a right click answers at once even on a long word or a loaded machine.

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QPoint;

namespace brimlox {

class SpellHighlighter;

class SpellContextMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxSuggestions = 5;
    // How long prepare() waits for the suggestions before the menu shows without them.
    static constexpr int DefaultWaitMs = 40;

    SpellContextMenu(SpellHighlighter* highlighter, QMenu* menu);

    // Call before showing the menu for a click at viewportPos of the editor: adds the items
    // for the misspelt word there, if any. Returns how many items were added.
    int prepare(const QPoint& viewportPos, int waitMs = DefaultWaitMs);
    QList<QAction*> addedActions() const { return m_added; }
    // The suggestions of the last prepare() are still being computed.
    bool isPending() const { return m_placeholder != nullptr; }

signals:
    // The suggestions arrived after the menu had shown (and were put in).
    void suggestionsArrived();
    // "Pridať do slovníka" could not store the word (it is accepted for this run all the same).
    void addFailed(const QString& file, const QString& reason);

private:
    void removeAdded();

    QPointer<SpellHighlighter> m_highlighter;
    QPointer<QMenu> m_menu;
    QList<QAction*> m_added;
    QAction* m_placeholder = nullptr;
    int m_generation = 0;
};

} // namespace brimlox
