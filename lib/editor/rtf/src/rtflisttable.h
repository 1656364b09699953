#pragma once
// The list definitions of an RTF document (\listtable and \listoverridetable) and the
// numbering of paragraphs that refer to them with \lsN \ilvlN. Most writers also put each
// paragraph's label in a \listtext group; this serves those that do not.

#include <QHash>
#include <QString>
#include <QTextListFormat>

#include <optional>
#include <vector>

namespace brimlox::rtf {

class ListTable {
public:
    struct Level {
        int format = 0; // \levelnfc: 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower letter,
                        // 22 decimal with a leading zero, 23 bullet, 255 no label
        int start = 1;
        QString text; // \leveltext: its length, then text with characters 0-8 standing
                      // for the numbers of levels 1-9
        // The level's \li and \fi: where its paragraphs stand unless they say so themselves.
        std::optional<int> left, firstLine;
        int font = -1; // \fN of the label
    };
    enum class Kind { Unknown, Bullet, NoLabel, Number };

    void beginList();
    void setListId(int id) { m_listId = id; }
    Level* beginLevel();
    Level* currentLevel();
    void endList();

    void beginOverride() { m_overrideListId = m_overrideLs = -1; }
    void setOverrideListId(int id) { m_overrideListId = id; }
    void setOverrideLs(int ls) { m_overrideLs = ls; }
    void endOverride();

    // How a level of a list shows its numbers.
    struct Numbering {
        QTextListFormat::Style style = QTextListFormat::ListDecimal;
        QString prefix, suffix; // text around the level's own number
        int start = 1;
        bool otherLevels = false; // the label shows numbers of other levels too ("2.1.")
        QString levelText;        // the level's \leveltext as read
        int levelFont = -1;       // the label's \fN
    };
    // What a paragraph of list ls at level shows; for numbers, numbering receives how.
    Kind kind(int ls, int level, Numbering* numbering) const;
    // The text a bullet level shows (its \leveltext without the length), "" if none.
    QString bulletText(int ls, int level) const;
    static QTextListFormat::Style styleOf(int levelnfc);
    // The definition of level of list ls, if the document has one (a level beyond the list's
    // last is its last; index receives which).
    const Level* level(int ls, int level, int* index = nullptr) const;

private:
    struct List {
        std::vector<Level> levels;
    };

    QHash<int, List> m_lists;    // by \listid
    QHash<int, int> m_overrides; // \ls -> \listid
    List m_current;
    bool m_inList = false;
    int m_listId = -1;
    int m_overrideListId = -1;
    int m_overrideLs = -1;
};

} // namespace brimlox::rtf
