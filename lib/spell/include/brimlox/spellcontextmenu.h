#pragma once
// The spelling part of an editor's pop-up menu: on a misspelt word the menu starts with up
// to five suggestions and "Ignorovať všetky", then a separator, then its own items as they
// are. The added items are removed again once the menu has closed and acted.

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

    SpellContextMenu(SpellHighlighter* highlighter, QMenu* menu);

    // Call before showing the menu for a click at viewportPos of the editor: adds the items
    // for the misspelt word there, if any. Returns how many items were added.
    int prepare(const QPoint& viewportPos);
    QList<QAction*> addedActions() const { return m_added; }

private:
    void removeAdded();

    QPointer<SpellHighlighter> m_highlighter;
    QPointer<QMenu> m_menu;
    QList<QAction*> m_added;
};

} // namespace brimlox
