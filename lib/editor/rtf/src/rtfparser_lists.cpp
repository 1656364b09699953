#include "rtfparser.h"

namespace brimlox::rtf {

void Parser::listWord(Word w, const Token& t) {
    State& s = st();
    const int param = t.param;
    switch (w) {
    case Word::ListTable:
        enterDestination(Dest::ListTable);
        return;
    case Word::ListOverrideTable:
        enterDestination(Dest::ListOverrideTable);
        return;
    case Word::List:
        if (enterWithin(Dest::ListTable, Dest::List))
            m_lists.beginList();
        return;
    case Word::ListLevel:
        if (enterWithin(Dest::List, Dest::ListLevel))
            m_lists.beginLevel();
        return;
    case Word::LevelText:
        if (enterWithin(Dest::ListLevel, Dest::LevelText))
            m_levelText.clear();
        return;
    case Word::LevelNfc:
        if (ListTable::Level* level = s.dest == Dest::ListLevel ? m_lists.currentLevel() : nullptr)
            level->format = param;
        return;
    case Word::LevelStartAt:
        if (ListTable::Level* level = s.dest == Dest::ListLevel ? m_lists.currentLevel() : nullptr)
            level->start = qBound(0, param, 1000000);
        return;
    case Word::ListId:
        if (s.dest == Dest::List)
            m_lists.setListId(param);
        else if (s.dest == Dest::ListOverride)
            m_lists.setOverrideListId(param);
        return;
    case Word::ListOverride:
        if (enterWithin(Dest::ListOverrideTable, Dest::ListOverride))
            m_lists.beginOverride();
        return;
    default:
        return;
    }
}

void Parser::numberingWord(Word w, const Token& t) {
    State& s = st();
    const int param = t.param;
    switch (w) {
    case Word::PnTextAfter:
    case Word::PnTextBefore:
        enterWithin(Dest::Pn, w == Word::PnTextAfter ? Dest::PnTextAfter : Dest::PnTextBefore);
        return;
    case Word::PnLvlBody:
    case Word::PnLvl:
        if (s.dest == Dest::Pn) {
            m_pnNumbered = true;
            m_pnLevel = w == Word::PnLvl ? qBound(0, param - 1, 8) : 0;
        }
        return;
    case Word::PnLvlCont:
        if (s.dest == Dest::Pn)
            m_pnNumbered = false;
        return;
    case Word::PnDec:
    case Word::PnUcLtr:
    case Word::PnLcLtr:
    case Word::PnUcRm:
    case Word::PnLcRm:
        if (s.dest == Dest::Pn) {
            static constexpr QTextListFormat::Style styles[] = {
                QTextListFormat::ListDecimal, QTextListFormat::ListUpperAlpha,
                QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperRoman,
                QTextListFormat::ListLowerRoman};
            m_pn.style = styles[int(w) - int(Word::PnDec)];
        }
        return;
    case Word::PnStart:
        if (s.dest == Dest::Pn)
            m_pn.start = qBound(0, param, 1000000);
        return;
    case Word::Pn:
        if (enterWithin(Dest::Text, Dest::Pn)) {
            m_pnBulletLabel = false;
            m_pnFont = -1;
        }
        return;
    case Word::PnLvlBlt:
        if (s.dest == Dest::Pn) {
            m_builder.setOldStyleBullet();
            m_pnBulletLabel = true;
        }
        return;
    case Word::PnF:
        // The font the label is drawn in. Its text is read in the paragraph's code page, as
        // word processors other than the writer's own read it.
        if (s.dest == Dest::Pn)
            m_pnFont = param;
        return;
    default:
        return;
    }
}

namespace {

// The character a bullet label shows, for pages that write it as text. A symbol font's
// private-use glyph (U+F0B7) is no character a reader of the text could find: such bullets
// stay drawn.
QString bulletText(const QString& label) {
    if (label.size() != 1)
        return {};
    const QChar c = label[0];
    if (c.category() == QChar::Other_PrivateUse || c.isSpace())
        return {};
    return label;
}

} // namespace

void Parser::finishListText() {
    // The label of a list paragraph: a bullet becomes the paragraph's list membership, a
    // number (this editor has no numbered lists) stays as text so nothing is lost.
    QString label = m_labelText.trimmed();
    m_labelText.clear();
    bool hasWordChar = false;
    for (QChar c : label) {
        if (c.isLetterOrNumber()) {
            hasWordChar = true;
            break;
        }
    }
    // Symbol-font bullets arrive as a letter or a private-use glyph ("o", "§", U+F0B7).
    const bool bulletGlyph =
        label.isEmpty() || !hasWordChar ||
        (label.size() == 1 && (label[0] == u'o' || label[0].category() == QChar::Other_PrivateUse));
    if (bulletGlyph) {
        m_builder.setLabel(Label::Bullet);
        m_builder.setBulletText(bulletText(label));
        return;
    }
    m_builder.setLabel(Label::Text);
    // Put at the start of the paragraph when it ends, in the label's character format, as
    // the visible label, unless the list definitions give the paragraph numbers of its own.
    const State& outer = m_stack[m_stack.size() - 2];
    if (outer.dest == Dest::Text) {
        m_pendingLabel = label + QLatin1Char(' ');
        m_pendingLabelProps = outer.ch;
    }
}

void Parser::labelParagraph() {
    const State& s = st();
    ListTable::Numbering numbering;
    if (s.para.list > 0) {
        switch (m_lists.kind(s.para.list, s.para.level, &numbering)) {
        case ListTable::Kind::Number:
            m_builder.setNumbering(s.para.list, s.para.level, numbering);
            if (numbering.otherLevels || numbering.start != 1)
                m_builder.setListLabel(m_pendingLabel.trimmed());
            m_pendingLabel.clear();
            break;
        case ListTable::Kind::Bullet:
            // Whatever \listtext says, even a letter ("o", "a"), is the level's bullet.
            m_builder.setLabel(Label::Bullet);
            m_pendingLabel.clear();
            // The list's own bullet is what word processors show, whatever \listtext says.
            if (const QString own = m_lists.bulletText(s.para.list, s.para.level); !own.isEmpty())
                m_builder.setBulletText(bulletText(own));
            if (const ListTable::Level* def = m_lists.level(s.para.list, s.para.level))
                m_builder.setBulletLevel(def->text, def->font);
            break;
        case ListTable::Kind::NoLabel:
            if (m_pendingLabel.isEmpty()) {
                // A level that shows no label (outline headings): the paragraph stays an item
                // of its list, neither a bullet nor plain text.
                numbering.style = QTextListFormat::ListStyleUndefined;
                m_builder.setNumbering(s.para.list, s.para.level, numbering);
            }
            break;
        case ListTable::Kind::Unknown:
            break;
        }
    } else if (m_pnNumbered) {
        m_builder.setNumbering(0, m_pnLevel, m_pn);
        if (m_pn.start != 1)
            m_builder.setListLabel(m_pendingLabel.trimmed());
        m_pendingLabel.clear();
    }
    if (!m_pendingLabel.isEmpty()) {
        m_builder.prependLabel(m_pendingLabel, m_pendingLabelProps, s.para);
        m_pendingLabel.clear();
    }
}

void Parser::endOldNumbering() {
    // Old-style numbering is a paragraph property: it lasts until \pard.
    m_pnNumbered = false;
    m_pn = ListTable::Numbering();
}

} // namespace brimlox::rtf
