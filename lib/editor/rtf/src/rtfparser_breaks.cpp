#include "rtfparser.h"

#include "brimlox/keptcontent.h"

#include <iterator>

namespace brimlox::rtf {

void Parser::breakWord(Word w, const Token&) {
    State& s = st();
    const bool inText = s.dest == Dest::Text;
    switch (w) {
    case Word::Par:
        if (inText)
            endParagraph();
        return;
    case Word::Sect:
        if (inText && s.para.nest == 0) {
            // Right after a table the break ends an empty paragraph, which keeps the break.
            if (m_builder.breakEndsParagraph(s.para) || m_builder.tableOpen())
                endParagraph();
            sectionBreak();
        }
        return;
    case Word::Page:
    case Word::Column:
        // What follows starts on a new page (or column): a break before the next paragraph
        // (inside a table the paragraph only ends).
        if (!inText)
            return;
        if (m_builder.breakEndsParagraph(s.para))
            endParagraph();
        if (s.para.nest == 0)
            m_builder.breakBefore(w == Word::Page ? paraformat::BreakBefore::Page
                                                  : paraformat::BreakBefore::Column);
        return;
    case Word::Line:
        if (inText)
            appendChar(QChar::LineSeparator);
        return;
    case Word::Tab:
        if (inText || s.dest == Dest::ListText)
            appendChar(u'\t');
        return;
    case Word::Cell:
    case Word::NestCell:
        if (inText) {
            // A cell's last paragraph ends with the cell: it takes its list number or label.
            labelParagraph();
            m_builder.cell(w == Word::Cell ? 1 : qMax(2, s.para.nest), s.ch, paragraphProps());
        }
        return;
    case Word::Row:
    case Word::NestRow:
        if (inText) {
            m_builder.endRow(w == Word::Row ? 1 : qMax(2, s.para.nest), s.ch, s.para);
            m_pendingLabel.clear(); // a label left before a row's end belongs to no paragraph
        }
        return;
    default:
        return;
    }
}

void Parser::symbolWord(Word w, const Token& t) {
    if (w == Word::ControlChar) {
        // Other programs' \\uN for a control character means nothing and is dropped (see
        // unicodeCharacter); a control character of a plain text file saved as RTF is written
        // this way so that it comes back.
        if (t.hasParam && t.param >= 0 && t.param < 0x20 && st().dest == Dest::Text)
            appendChar(char16_t(t.param));
        return;
    }
    // In the order of the Symbol words of Word.
    static constexpr char16_t characters[] = {
        u'\u2022', // \bullet
        u'\u2014', // \emdash
        u'\u2013', // \endash
        u'\u2018', // \lquote
        u'\u2019', // \rquote
        u'\u201C', // \ldblquote
        u'\u201D', // \rdblquote
        u'\u2003', // \emspace
        u'\u2002', // \enspace
        u'\u2005', // \qmspace
        u'\u200D', // \zwj
        u'\u200C', // \zwnj
        u'\u200E', // \ltrmark
        u'\u200F', // \rtlmark
    };
    static_assert(std::size(characters) == std::size_t(Word::Rtlmark) - std::size_t(Word::Bullet) + 1);
    if (w > Word::Rtlmark)
        return;
    appendChar(characters[std::size_t(w) - std::size_t(Word::Bullet)]);
}

void Parser::controlSymbol(char c) {
    if (c == '*') {
        // Marks the group as ignorable only at its start; elsewhere it means nothing.
        m_star = m_groupStart;
        return;
    }
    if (consumeFallback())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        const char b = c;
        text(std::string_view(&b, 1));
        return;
    }
    case '~':
        appendChar(u'\u00A0');
        return;
    case '-':
        appendChar(u'\u00AD');
        return;
    case '_':
        appendChar(u'\u2011');
        return;
    case '\t':
        appendChar(u'\t');
        return;
    default:
        return; // \: index entry, \| formula and unknown symbols
    }
}

void Parser::endParagraph() {
    labelParagraph();
    m_builder.endParagraph(st().ch, paragraphProps());
}

ParaProps Parser::paragraphProps() const {
    const ParaProps& own = st().para;
    if (own.list <= 0 || (own.ownLeft && own.ownFirstLine))
        return own;
    // A list paragraph stands where its level says unless it says so itself.
    const ListTable::Level* level = m_lists.level(own.list, own.level);
    if (!level || (!level->left && !level->firstLine))
        return own;
    ParaProps p = own;
    if (!p.ownLeft && level->left)
        p.left = *level->left;
    if (!p.ownFirstLine && level->firstLine)
        p.firstLine = *level->firstLine;
    return p;
}

void Parser::sectionBreak() {
    const int end = m_builder.sectionEnd();
    if (end < 0)
        return; // nothing before it to end: what follows stays with the section before
    if (end == m_sectionEnd) {
        // A section with nothing in it: its break stays among the next one's settings.
        m_kept.addPageWord("sect", false, 0);
        return;
    }
    closeSection();
    m_sectionEnd = end;
    m_kept.beginSection();
}

void Parser::closeSection() {
    if (m_sectionEnd >= 0)
        kept::setSectionBreak(m_doc, m_sectionEnd, m_kept.takeSection());
    m_sectionEnd = -1;
}

} // namespace brimlox::rtf
