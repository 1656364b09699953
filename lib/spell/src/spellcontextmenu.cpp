/*
 * Puts spelling items at the top of a context menu for the misspelt word under the pointer and
 * takes them out once the menu has closed. Suggestions are computed on another thread; when they
 * are late, a disabled item holds their place until they arrive. A generation counter, raised by
 * each preparation and each removal, tells a late result whether the menu still belongs to its
 * word.
 */
#include "brimlox/spellcontextmenu.h"

#include "brimlox/spellhighlighter.h"
#include "brimlox/userwords.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QMenu>
#include <QThread>

namespace brimlox {

SpellContextMenu::SpellContextMenu(SpellHighlighter* highlighter, QMenu* menu)
    : QObject(menu), m_highlighter(highlighter), m_menu(menu) {
    // A chosen item is triggered after the menu hid: remove the added items only afterwards.
    connect(menu, &QMenu::aboutToHide, this, &SpellContextMenu::removeAdded, Qt::QueuedConnection);
}

// Returns how many items were added, separator included: three suggestions ready in time give 6, a
// placeholder gives 4, and no misspelt word gives 0.
int SpellContextMenu::prepare(const QPoint& viewportPos, int waitMs) {
    removeAdded();
    if (!m_highlighter || !m_menu)
        return 0;
    const SpellHighlighter::Word word = m_highlighter->misspeltWordAtPoint(viewportPos);
    if (!word.isValid())
        return 0;
    const int generation = ++m_generation;
    QFuture<QStringList> future = m_highlighter->suggestionsLater(word, MaxSuggestions);
    QElapsedTimer waited;
    waited.start();
    // This blocks the calling thread for about waitMs at most; zero skips the wait.
    while (!future.isFinished() && waited.elapsed() < waitMs)
        QThread::msleep(2);

    // Everything goes before this same action, so items appear in the order they are added. In an
    // empty menu it is null and insertAction appends.
    QAction* first = m_menu->actions().value(0);
    auto add = [&](QAction* a, QAction* before) {
        m_menu->insertAction(before, a);
        m_added.append(a);
    };
    QPointer<SpellHighlighter> h = m_highlighter;
    auto addSuggestions = [this, h, word, add](const QStringList& suggestions, QAction* before) {
        for (int i = 0; i < suggestions.size(); ++i) {
            const QString s = suggestions[i];
            // Qt reads a single & in a menu text as a shortcut mark, so it is doubled for display;
            // the replacement uses the plain suggestion.
            auto* a = new QAction(QString(s).replace(QLatin1Char('&'), QLatin1String("&&")), m_menu);
            a->setObjectName(QStringLiteral("pmnuNavrh%1").arg(i + 1));
            a->setStatusTip(QStringLiteral(" Nahradiť chybné slovo slovom ") + s);
            connect(a, &QAction::triggered, this, [h, word, s] {
                if (h)
                    h->replaceWord(word, s);
            });
            add(a, before);
        }
    };

    auto* ignore = new QAction(QStringLiteral("Ignorovať všetky"), m_menu);
    if (future.isFinished()) {
        addSuggestions(future.result(), first);
    } else {
        // Not ready yet: the menu shows now and the suggestions take this item's place.
        m_placeholder = new QAction(QStringLiteral("Hľadajú sa návrhy…"), m_menu);
        m_placeholder->setObjectName(QStringLiteral("pmnuNavrhyHladaju"));
        m_placeholder->setEnabled(false);
        add(m_placeholder, first);
        auto* watcher = new QFutureWatcher<QStringList>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, addSuggestions] {
            watcher->deleteLater();
            if (generation != m_generation || !m_placeholder || !m_menu)
                return; // the menu closed meanwhile, or shows another word
            // The placeholder must stay in the menu until the suggestions are inserted before it,
            // as it marks their position.
            QAction* placeholder = std::exchange(m_placeholder, nullptr);
            addSuggestions(watcher->result(), placeholder);
            m_menu->removeAction(placeholder);
            m_added.removeOne(placeholder);
            placeholder->deleteLater();
            emit suggestionsArrived();
        });
        watcher->setFuture(future);
    }

    ignore->setObjectName(QStringLiteral("pmnuIgnorovatVsetky"));
    ignore->setStatusTip(QStringLiteral(" Nepovažovať toto slovo za chybné až do ukončenia programu"));
    const QString text = word.text;
    connect(ignore, &QAction::triggered, this, [h, text] {
        if (h)
            h->ignoreAll(text);
    });
    add(ignore, first);

    auto* addWord = new QAction(QStringLiteral("Pridať do slovníka"), m_menu);
    addWord->setObjectName(QStringLiteral("pmnuPridatDoSlovnika"));
    addWord->setStatusTip(QStringLiteral(" Pridať slovo do vlastného slovníka, nebude sa viac považovať za chybné"));
    connect(addWord, &QAction::triggered, this, [this, h, word] {
        QString error;
        // A refusal without an error text, such as for a word with no language, stays silent.
        if (h && !h->addToDictionary(word, &error) && !error.isEmpty())
            emit addFailed(UserWords::fileFor(word.language), error);
    });
    add(addWord, first);

    auto* separator = new QAction(m_menu);
    separator->setSeparator(true);
    add(separator, first);
    return m_added.size();
}

void SpellContextMenu::removeAdded() {
    ++m_generation;
    m_placeholder = nullptr;
    // The list is emptied first, so a repeated call finds nothing to delete twice.
    const QList<QAction*> added = std::exchange(m_added, {});
    for (QAction* a : added) {
        if (m_menu)
            m_menu->removeAction(a);
        a->deleteLater();
    }
}

} // namespace brimlox
