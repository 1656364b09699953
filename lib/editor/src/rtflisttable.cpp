/*
 * Collects the list definitions and overrides of a file, then counts and formats the labels of
 * numbered paragraphs. Between beginList() and endList() one list is built in m_current, and
 * endOverride() maps a paragraph's list number to a list id. next() follows that map to the stored
 * list, advances its counters and expands the level's text.
 */
#include "rtflisttable.h"

namespace brimlox::rtf {

namespace {
constexpr int MaxLevels = 9;
constexpr int MaxLists = 4096;
} // namespace

void ListTable::beginList() {
    m_current = {};
    m_inList = true;
    m_listId = -1;
}

ListTable::Level* ListTable::beginLevel() {
    if (!m_inList || m_current.levels.size() >= MaxLevels)
        return nullptr;
    m_current.levels.emplace_back();
    return &m_current.levels.back();
}

ListTable::Level* ListTable::currentLevel() {
    return m_inList && !m_current.levels.empty() ? &m_current.levels.back() : nullptr;
}

void ListTable::endList() {
    // A list without an id could never be looked up, so it is dropped. A full table still accepts
    // a new definition of an id it already holds.
    if (m_inList && m_listId >= 0 && (m_lists.size() < MaxLists || m_lists.contains(m_listId))) {
        m_current.counters.assign(m_current.levels.size(), 0);
        m_lists.insert(m_listId, m_current);
    }
    m_current = {};
    m_inList = false;
}

void ListTable::endOverride() {
    if (m_overrideLs > 0 && m_overrideListId >= 0 && m_overrides.size() < MaxLists)
        m_overrides.insert(m_overrideLs, m_overrideListId);
    m_overrideListId = m_overrideLs = -1;
}

// Unknown, Bullet and NoLabel return before the counters or the label are touched. With all starts
// at 1, calls for levels 0, 1, 1, 0, 1 count 1, 1.1, 1.2, 2, 2.1, where zero marks a counter not
// yet started.
ListTable::Kind ListTable::next(int ls, int level, QString* label) {
    const auto id = m_overrides.constFind(ls);
    if (id == m_overrides.constEnd())
        return Kind::Unknown;
    const auto it = m_lists.find(*id);
    if (it == m_lists.end() || it->levels.empty())
        return Kind::Unknown;
    List& list = *it;
    level = qBound(0, level, int(list.levels.size()) - 1);
    const Level& def = list.levels[size_t(level)];
    if (def.format == 23)
        return Kind::Bullet;
    if (def.format == 255)
        return Kind::NoLabel;
    // A level's counter restarts after any paragraph of a higher level.
    for (size_t l = 0; l < list.counters.size(); ++l) {
        if (int(l) > level)
            list.counters[l] = 0;
        else if (list.counters[l] == 0)
            list.counters[l] = list.levels[l].start;
        else if (int(l) == level)
            ++list.counters[l];
    }
    list.lastLevel = level;
    label->clear();
    const QString& text = def.text;
    // The first character is the length, capped by what is there. Later ones below MaxLevels stand
    // for level numbers: 2, 0, '.' with a decimal counter of 3 gives "3.".
    const int length = text.isEmpty() ? 0 : qMin(int(text.size()) - 1, int(text[0].unicode()));
    for (int i = 1; i <= length; ++i) {
        const char16_t c = text[i].unicode();
        if (c < MaxLevels) {
            if (c < list.levels.size())
                *label += formatNumber(list.counters[c], list.levels[c].format);
        } else {
            *label += text[i];
        }
    }
    return Kind::Number;
}

QString ListTable::formatNumber(int n, int format) {
    switch (format) {
    case 1:
    case 2: {
        static const char* const symbols[] = {"m",  "cm", "d",  "cd", "c",  "xc", "l",
                                              "xl", "x",  "ix", "v",  "iv", "i"};
        static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
        // Within this range 1994 becomes m, cm, xc, iv.
        if (n <= 0 || n >= 4000)
            return QString::number(n);
        QString r;
        for (int i = 0; i < 13; ++i)
            for (; n >= values[i]; n -= values[i])
                r += QLatin1String(symbols[i]);
        return format == 1 ? r.toUpper() : r;
    }
    case 3:
    case 4: {
        if (n <= 0)
            return QString::number(n);
        QString r;
        // These digits have no zero, hence n - 1: 28 gives 'b', then 27 / 26 = 1 puts 'a' in
        // front, so "ab".
        for (; n > 0; n = (n - 1) / 26)
            r.prepend(QChar(char16_t((format == 3 ? u'A' : u'a') + (n - 1) % 26)));
        return r;
    }
    case 22:
        return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
    default:
        return QString::number(n);
    }
}

} // namespace brimlox::rtf
