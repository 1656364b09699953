#include "rtfparser.h"

#include "brimlox/plaintext.h"

#include <iterator>

namespace brimlox::rtf {

namespace {

// The kind is the word's position in underlineWords; an unknown word gives 0, the same as the
// first entry.
unsigned char underlineKind(std::string_view word) {
    for (std::size_t i = 0; i < std::size(underlineWords); ++i)
        if (word == underlineWords[i])
            return static_cast<unsigned char>(i);
    return 0;
}

// Counts from 1 so that 0 can mean no leader: "tlul" at index 2 gives 3.
unsigned char tabLeader(std::string_view word) {
    static constexpr std::string_view names[] = {"tldot", "tlhyph", "tlul", "tlth", "tleq", "tlmdot"};
    for (unsigned char i = 0; i < 6; ++i)
        if (word == names[i])
            return i + 1;
    return 0;
}

} // namespace

void Parser::characterWord(Word w, const Token& t) {
    State& s = st();
    const int param = t.param;
    const bool has = t.hasParam;
    switch (w) {
    case Word::Plain: {
        // Resets the character format; the text stays in the link it belongs to.
        const int link = s.ch.link, field = s.ch.field, innerField = s.ch.innerField;
        s.ch = CharProps{};
        s.ch.link = link;
        s.ch.field = field;
        s.ch.innerField = innerField;
        // Passing -1 asks for the default font's page; otherwise text after \plain would still be
        // decoded in the page of the font just dropped.
        s.codePage = codePageOfFont(-1);
        return;
    }
    case Word::B:
        s.ch.bold = !has || param != 0;
        return;
    case Word::I:
        s.ch.italic = !has || param != 0;
        return;
    case Word::Ul:
        s.ch.underline = !has || param != 0;
        s.ch.underlineKind = underlineKind(t.text);
        return;
    case Word::UlNone:
        s.ch.underline = false;
        s.ch.underlineKind = 0;
        return;
    case Word::Hidden:
        s.ch.hidden = !has || param != 0;
        return;
    case Word::Lang:
        s.ch.lang = has ? qBound(0, param, 0xFFFF) : 0;
        return;
    case Word::NoProof:
        s.ch.noproof = !has || param != 0;
        return;
    case Word::Strike:
        s.ch.strike = !has || param != 0;
        s.ch.strikeDouble = s.ch.strike && t.text == "striked";
        return;
    case Word::Fs:
        // \fs0, a negative size and a bare \fs all give the default size.
        s.ch.halfPoints = has && param > 0 ? qMin(param, MaxHalfPoints) : DefaultHalfPoints;
        return;
    case Word::Cf:
        s.ch.colour = has ? qMax(0, param) : 0;
        return;
    case Word::Uc:
        s.uc = has ? qBound(0, param, 10) : 1;
        return;
    case Word::U:
        unicodeCharacter(t);
        return;
    case Word::Super:
        s.ch.vertical = 1;
        s.ch.raise = 0;
        return;
    case Word::Sub:
        s.ch.vertical = -1;
        s.ch.raise = 0;
        return;
    case Word::NoSuperSub:
        s.ch.vertical = 0;
        s.ch.raise = 0;
        return;
    case Word::Up:
    case Word::Dn: {
        // The amount is kept for writing back; without one it is 3 points.
        const int amount = has ? qBound(-MaxHalfPoints, param, MaxHalfPoints) : 6;
        const int raise = w == Word::Up ? amount : -amount;
        s.ch.vertical = raise > 0 ? 1 : raise < 0 ? -1 : 0;
        s.ch.raise = raise;
        return;
    }
    case Word::Highlight:
        s.ch.background = has ? qMax(0, param) : 0;
        // \highlight and \chcbpat share one background, so the later word wins; shading records
        // which of them set it.
        s.ch.shading = false;
        return;
    case Word::ChCbPat:
        s.ch.background = has ? qMax(0, param) : 0;
        s.ch.shading = true;
        return;
    default:
        return;
    }
}

void Parser::paragraphWord(Word w, const Token& t) {
    State& s = st();
    const int param = t.param;
    const bool has = t.hasParam;
    switch (w) {
    case Word::Pard: {
        // A tab stop's kind or leader written after the paragraph's last \tx waits for the
        // next \tx, past \pard too, as word processors read it.
        const TabStop pending = s.para.nextTab;
        s.para = ParaProps{};
        s.para.nextTab = pending;
        endOldNumbering();
        // Border words that follow must not go on describing a border of the paragraph just reset;
        // a character or table border stays the owner.
        if (m_borderOwner == BorderOwner::Paragraph)
            m_borderOwner = BorderOwner::None;
        return;
    }
    case Word::PageBB:
        s.para.pageBreakBefore = !has || param != 0;
        return;
    case Word::Sb:
        s.para.spaceBefore = qBound(0, param, MaxSpacingTwips);
        return;
    case Word::Sa:
        s.para.spaceAfter = qBound(0, param, MaxSpacingTwips);
        return;
    case Word::Sl:
        // The sign is kept because in RTF a negative \sl means an exact line height.
        s.para.lineSpacing = qBound(-MaxSpacingTwips, param, MaxSpacingTwips);
        return;
    case Word::SlMult:
        s.para.lineMultiple = !has || param != 0;
        return;
    case Word::Tqr:
    case Word::Tqc:
    case Word::Tqdec: {
        static constexpr QTextOption::TabType types[] = {QTextOption::RightTab, QTextOption::CenterTab,
                                                         QTextOption::DelimiterTab};
        s.para.nextTab.type = types[int(w) - int(Word::Tqr)];
        return;
    }
    case Word::TabLeader:
        s.para.nextTab.leader = tabLeader(t.text);
        return;
    case Word::Tx:
    case Word::Tb:
        // Kind and leader come before the position: \tqr\tldot\tx2880 appends a right tab with
        // leader 1 at 2880 twips.
        if (has && s.para.tabs.size() < MaxTabStops) {
            TabStop tab = s.para.nextTab;
            tab.position = qBound(-MaxIndentTwips, param, MaxIndentTwips); // may stand left of the margin
            tab.bar = w == Word::Tb;
            s.para.tabs.append(tab);
        }
        // Cleared even when the stop was dropped for want of a number or room, so its kind and
        // leader do not pass to the next one.
        s.para.nextTab = TabStop();
        return;
    case Word::Ql:
    case Word::Qr:
    case Word::Qc:
    case Word::Qj: {
        static constexpr Align aligns[] = {Align::Left, Align::Right, Align::Center, Align::Justify};
        s.para.align = aligns[int(w) - int(Word::Ql)];
        return;
    }
    case Word::Fi:
    case Word::Li: {
        const int twips = qBound(-MaxIndentTwips, param, MaxIndentTwips);
        // A level's indents are only defaults for its paragraphs. The own flags below make a
        // paragraph's value win in paragraphProps, even when that value is 0.
        if (s.dest == Dest::ListLevel) {
            if (ListTable::Level* level = m_lists.currentLevel())
                (w == Word::Fi ? level->firstLine : level->left) = twips;
        } else if (w == Word::Fi) {
            s.para.firstLine = twips;
            s.para.ownFirstLine = true;
        } else {
            s.para.left = twips;
            s.para.ownLeft = true;
        }
        return;
    }
    case Word::Ri:
        s.para.right = qBound(-MaxIndentTwips, param, MaxIndentTwips);
        return;
    case Word::Intbl:
        // Keeps a deeper nesting already given: \itap2\intbl stays at 2, while \intbl alone gives
        // 1.
        if (!has || param != 0)
            s.para.nest = qMax(1, s.para.nest);
        else
            s.para.nest = 0;
        return;
    case Word::Itap:
        s.para.nest = qBound(0, param, MaxTableNesting);
        return;
    case Word::Ls:
        // Inside a list override the number names that override; elsewhere it puts the paragraph
        // in a list, with 0 for none.
        if (s.dest == Dest::ListOverride)
            m_lists.setOverrideLs(param);
        else
            s.para.list = has ? qMax(0, param) : 0;
        return;
    case Word::Ilvl:
        // RTF lists have nine levels, numbered 0 to 8.
        s.para.level = qBound(0, param, 8);
        return;
    default:
        return;
    }
}

void Parser::unicodeCharacter(const Token& t) {
    State& s = st();
    const int param = t.param;
    // Returns before m_fallback is set, so what follows is read as ordinary input.
    if (!t.hasParam || param < -32768 || param > 65535)
        return;
    const bool inText = s.dest == Dest::Text;
    const auto unit = static_cast<char16_t>(param < 0 ? param + 65536 : param);
    if (unit < 0x20 && unit != u'\t') {
        // A control character is no text (word processors drop it; a NUL would end the text
        // for some programs). Its fallback is still skipped.
        m_fallback = s.uc;
        return;
    }
    // Font names are taken from their 8-bit form; elsewhere only shown text matters.
    if (inText && plaintext::isStructural(unit)) {
        // Written for a character the document would take for structure: a stand-in.
        s.ch.literal = unit;
        appendChar(QChar::ObjectReplacementCharacter);
        s.ch.literal = 0;
    } else if (inText || s.dest == Dest::ListText) {
        appendChar(unit);
    } else if (s.dest == Dest::FldInst && m_field.instruction.size() < MaxInstruction) {
        // Past the size limit the character is dropped, but its fallback is still skipped below.
        m_field.instruction += QChar(unit);
    } else if (s.dest == Dest::LevelText && m_levelText.size() < 256) {
        m_levelText += QChar(unit);
    } else if (s.dest == Dest::FontTable && m_fontIndex >= 0 && m_fontNameText.size() < 1024) {
        // A name beyond the font's code page: what came before it as bytes, then the character.
        m_codePages.decode(s.codePage, m_fontName.constData(), m_fontName.size(), m_fontNameText);
        // These bytes are now part of m_fontNameText; left here, finishFont would add them a
        // second time.
        m_fontName.clear();
        m_fontNameText += QChar(unit);
    }
    m_fallback = s.uc;
}

} // namespace brimlox::rtf
