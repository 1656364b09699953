#include "brimlox/spellcontextmenu.h"

#include "brimlox/spellhighlighter.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace brimlox {

SpellContextMenu::SpellContextMenu(SpellHighlighter* highlighter, QMenu* menu)
    : QObject(menu), m_highlighter(highlighter), m_menu(menu) {
    // A chosen item is triggered after the menu hid: remove the added items only afterwards.
    connect(menu, &QMenu::aboutToHide, this, &SpellContextMenu::removeAdded, Qt::QueuedConnection);
}

int SpellContextMenu::prepare(const QPoint& viewportPos) {
    removeAdded();
    if (!m_highlighter || !m_menu)
        return 0;
    const SpellHighlighter::Word word = m_highlighter->misspeltWordAtPoint(viewportPos);
    if (!word.isValid())
        return 0;
    QAction* before = m_menu->actions().value(0);
    auto add = [&](QAction* a) {
        m_menu->insertAction(before, a);
        m_added.append(a);
    };
    const QStringList suggestions = m_highlighter->suggestions(word, MaxSuggestions);
    for (int i = 0; i < suggestions.size(); ++i) {
        const QString s = suggestions[i];
        auto* a = new QAction(QString(s).replace(QLatin1Char('&'), QLatin1String("&&")), m_menu);
        a->setObjectName(QStringLiteral("pmnuNavrh%1").arg(i + 1));
        a->setStatusTip(QStringLiteral(" Nahradiť chybné slovo slovom ") + s);
        QPointer<SpellHighlighter> h = m_highlighter;
        connect(a, &QAction::triggered, this, [h, word, s] {
            if (h)
                h->replaceWord(word, s);
        });
        add(a);
    }
    auto* ignore = new QAction(QStringLiteral("Ignorovať všetky"), m_menu);
    ignore->setObjectName(QStringLiteral("pmnuIgnorovatVsetky"));
    ignore->setStatusTip(QStringLiteral(" Nepovažovať toto slovo za chybné až do ukončenia programu"));
    QPointer<SpellHighlighter> h = m_highlighter;
    const QString text = word.text;
    connect(ignore, &QAction::triggered, this, [h, text] {
        if (h)
            h->ignoreAll(text);
    });
    add(ignore);
    auto* separator = new QAction(m_menu);
    separator->setSeparator(true);
    add(separator);
    return m_added.size();
}

void SpellContextMenu::removeAdded() {
    const QList<QAction*> added = std::exchange(m_added, {});
    for (QAction* a : added) {
        if (m_menu)
            m_menu->removeAction(a);
        a->deleteLater();
    }
}

} // namespace brimlox
