/*
 * Collects list definitions while the tables are read, then works out which label a paragraph's
 * list number and level call for. A list is built up in m_current and stored under its id only
 * when it ends. Lookups go from the paragraph's number through the overrides to that id, and the
 * two are joined only then, so either table may come first.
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
    // Adding a level may move the earlier ones in memory, so a Level pointer is good only until
    // the next call.
    m_current.levels.emplace_back();
    return &m_current.levels.back();
}

ListTable::Level* ListTable::currentLevel() {
    return m_inList && !m_current.levels.empty() ? &m_current.levels.back() : nullptr;
}

void ListTable::endList() {
    // A list that was given no id is dropped. At the limit, an id already stored can still be
    // redefined.
    if (m_inList && m_listId >= 0 && (m_lists.size() < MaxLists || m_lists.contains(m_listId))) {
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

QString ListTable::bulletText(int ls, int level) const {
    const Level* def = this->level(ls, level);
    if (!def)
        return {};
    const QString& text = def->text;
    // The first character is a count taken from the document, so it is limited to the characters
    // really there: a count of 5 before two characters gives 2.
    const int length = text.isEmpty() ? 0 : qMin(int(text.size()) - 1, int(text[0].unicode()));
    return text.mid(1, length);
}

const ListTable::Level* ListTable::level(int ls, int level, int* index) const {
    const auto id = m_overrides.constFind(ls);
    if (id == m_overrides.constEnd())
        return nullptr;
    const auto it = m_lists.constFind(*id);
    if (it == m_lists.constEnd() || it->levels.empty())
        return nullptr;
    // A one-level list asked for level 3 answers with level 0.
    level = qBound(0, level, int(it->levels.size()) - 1);
    if (index)
        *index = level;
    return &it->levels[size_t(level)];
}

ListTable::Kind ListTable::kind(int ls, int level, Numbering* numbering) const {
    // level becomes the one really used, because the placeholder search below compares against it.
    // Without a number to show, numbering is left untouched.
    const Level* found = this->level(ls, level, &level);
    if (!found)
        return Kind::Unknown;
    const Level& def = *found;
    if (def.format == 23)
        return Kind::Bullet;
    if (def.format == 255)
        return Kind::NoLabel;
    numbering->style = styleOf(def.format);
    numbering->start = def.start;
    numbering->prefix.clear();
    numbering->suffix.clear();
    numbering->levelText = def.text;
    numbering->levelFont = def.font;
    // \leveltext: its length, then text in which characters 0-8 stand for the numbers of
    // levels 1-9. A list item shows only its own number: the text right around it is kept,
    // the numbers of other levels cannot be.
    const QString& text = def.text;
    const int length = text.isEmpty() ? 0 : qMin(int(text.size()) - 1, int(text[0].unicode()));
    int own = -1;
    numbering->otherLevels = false;
    // At level 1, the text 4, 0, '.', 1, '.' gives own = 3 and otherLevels true; the prefix stays
    // empty and the suffix is ".".
    for (int i = 1; i <= length; ++i) {
        if (text[i].unicode() == char16_t(level))
            own = i;
        else if (text[i].unicode() < MaxLevels)
            numbering->otherLevels = true;
    }
    if (own < 0)
        return Kind::Number;
    // Text before the number belongs to it only when no other level's number comes first
    // ("(%1)"); in "%1.%2)" the dot separates the numbers and is lost with the first one.
    bool first = true;
    for (int i = 1; i < own; ++i)
        first = first && text[i].unicode() >= MaxLevels;
    if (first)
        numbering->prefix = text.mid(1, own - 1);
    // Stops at the next placeholder, whose number is not shown.
    for (int i = own + 1; i <= length && text[i].unicode() >= MaxLevels; ++i)
        numbering->suffix += text[i];
    return Kind::Number;
}

// Formats without a case of their own, 22 among them, show as plain decimal.
QTextListFormat::Style ListTable::styleOf(int levelnfc) {
    switch (levelnfc) {
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    default:
        return QTextListFormat::ListDecimal;
    }
}

} // namespace brimlox::rtf
