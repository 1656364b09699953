/*
 * Turns the bytes of an RTF file into calls on a document builder. run() pulls tokens in a loop;
 * opening a group pushes a copy of the current state and closing it pops that copy, so formatting
 * and the destination, which decides what text means, last as long as their group. Text bytes wait
 * in m_bytes until flushBytes() decodes them, which has to happen before the state changes. Groups
 * kept whole are passed over, cut from the input by position and handed to m_kept. finish() comes
 * last and closes what the file left open.
 */
#include "rtfparser.h"

#include "brimlox/plaintext.h"

#include "rtfcontrolwords.h"

#include "brimlox/keptcontent.h"

#include <QTextDocument>

#include <algorithm>
#include <iterator>

namespace brimlox::rtf {

namespace {

// Limits that keep hostile numbers in a file from costing memory or time.
constexpr int MaxStackDepth = 4096; // deeper groups are counted, not stacked
constexpr int MaxFonts = 16384;
constexpr int MaxColours = 16384;
constexpr int MaxIndentTwips = 31680; // 22 inches, the largest indent word processors accept
// 1638 points, since RTF gives font sizes in half-points.
constexpr int MaxHalfPoints = 3276;
constexpr int MaxSpacingTwips = 31680;
constexpr qsizetype MaxTabStops = 64;

// The result is the place in the list plus one, so "tlhyph" gives 2 and 0 is free to mean no
// leader. Reordering the names would change the number stored with a tab stop.
unsigned char tabLeader(std::string_view word) {
    static constexpr std::string_view names[] = {"tldot", "tlhyph", "tlul", "tlth", "tleq", "tlmdot"};
    for (unsigned char i = 0; i < 6; ++i)
        if (word == names[i])
            return i + 1;
    return 0;
}

} // namespace

void Parser::run(std::string_view data) {
    m_stack.reserve(64);
    // This base state lies under the document's own groups, so the outer group is at size 2. The
    // tests of the stack's size here, in skipGroup() and in keptWord() rely on that.
    m_stack.emplace_back();
    m_data = data;
    rtf::Tokenizer tok(data);
    // Other methods ask the tokenizer for the read position, to cut raw groups out of m_data. It
    // is a local of run(), so the pointer holds only as long as this call.
    m_tok = &tok;
    bool started = false;
    for (;;) {
        const Token t = tok.next();
        if (t.kind == Token::End)
            break;
        if (m_skipDepth > 0) {
            // Inside a destination that is not shown: only braces matter (the tokenizer
            // already keeps \bin payloads from being read as braces).
            if (t.kind == Token::GroupOpen) {
                ++m_skipDepth;
            } else if (t.kind == Token::GroupClose && --m_skipDepth == 0) {
                // The raw group is delivered while its own state is still on the stack, because
                // deliverItem() takes the formatting from there. The position is already past the
                // closing brace, so the cut includes it.
                finishSkipped(tok.position());
                closeGroup();
            }
            continue;
        }
        switch (t.kind) {
        case Token::GroupOpen:
            flushBytes();
            // The tokenizer stands just after the brace, so one less is the brace itself.
            // openGroup() stores it as the start of the group.
            m_lastOpen = tok.position() - 1;
            openGroup();
            started = true;
            break;
        case Token::GroupClose:
            flushBytes();
            if (started && m_stack.size() == 2 && m_overflowDepth == 0) {
                // The document's outer group closes; what follows is not part of it.
                finish();
                return;
            }
            closeGroup();
            break;
        case Token::ControlWord:
            flushBytes();
            controlWord(t);
            // The mark left by \* applies to the very next word, and \* itself counts only before
            // anything else in its group. Both flags therefore end here.
            m_star = false;
            m_groupStart = false;
            break;
        case Token::ControlSymbol:
            flushBytes();
            controlSymbol(t.symbol);
            if (t.symbol != '*')
                m_groupStart = false;
            break;
        case Token::HexByte:
            // Neither hex bytes nor plain text cause a flush, so a double-byte character written
            // as two escapes, or as an escape and a plain byte, reaches the decoder in one piece.
            hexByte(t.byte);
            m_groupStart = false;
            break;
        case Token::Text:
            text(t.text);
            m_star = false;
            m_groupStart = false;
            break;
        case Token::Binary:
            flushBytes();
            consumeFallback();
            break;
        case Token::End:
            break;
        }
    }
    if (m_skipDepth > 0) {
        // A group the file never closed: its bytes would unbalance what is written back.
        m_skipDepth = 0;
        m_skipKind = Skip::Drop;
    }
    finish();
}

void Parser::openGroup() {
    m_fallback = 0;
    m_star = false;
    m_groupStart = true;
    if (m_stack.size() >= static_cast<size_t>(MaxStackDepth)) {
        ++m_overflowDepth;
        return;
    }
    m_stack.push_back(m_stack.back());
    m_stack.back().groupStart = m_lastOpen;
}

void Parser::closeGroup() {
    m_fallback = 0;
    m_star = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.size() <= 1)
        return; // a stray brace
    // The field's own group is closing. This has to come before the pop, because finishField()
    // takes the paragraph properties from the current state.
    if (m_field.active && m_stack.size() == m_field.depth)
        finishField(m_tok ? m_tok->position() : m_data.size(), 0);
    const Dest closing = st().dest;
    const Dest outer = m_stack[m_stack.size() - 2].dest;
    // Inner groups inherit the destination and close with the same one outside. Only the group
    // that entered it sees a difference here, and only then is its content complete.
    if (closing != outer) {
        switch (closing) {
        case Dest::ListText:
            finishListText();
            break;
        case Dest::List:
            m_lists.endList();
            break;
        case Dest::ListOverride:
            m_lists.endOverride();
            break;
        case Dest::LevelText:
            if (ListTable::Level* level = m_lists.currentLevel())
                level->text = m_levelText;
            break;
        default:
            break;
        }
    }
    // An entry may end with its group instead of a ';'. After a ';' m_fontIndex is already -1 and
    // nothing happens here. A group nested inside the entry is deeper than m_fontGroupDepth and
    // does not end it.
    if (closing == Dest::FontTable && m_fontIndex >= 0 && m_stack.size() <= m_fontGroupDepth)
        finishFont();
    // finishTables() reads the destination from the current state and the number of entries from
    // m_colours, so it must run before the pop and before the colours are moved away below.
    if (closing != outer && (closing == Dest::FontTable || closing == Dest::ColorTable))
        finishTables();
    m_stack.pop_back();
    // After the pop the current state is that of the field's group. A link or field number set on
    // it is inherited by the result group that follows; set before the pop, it would vanish with
    // the instruction's state.
    if (closing == Dest::FldInst && outer != Dest::FldInst)
        finishInstruction();
    if (closing == Dest::FontTable && outer != Dest::FontTable) {
        // Fonts chosen before the table was read (\deff) now have their code page.
        st().codePage = codePageOfFont(st().ch.font);
    }
    if (closing == Dest::ColorTable && outer != Dest::ColorTable)
        m_builder.setColours(std::move(m_colours));
}

void Parser::skipGroup(Skip kind) {
    // Everything up to the matching brace is ignored; the state pushed for this group is
    // popped when it closes. A destination word directly in the document's outer group is
    // malformed; skipping there would drop the whole document, so it is ignored instead.
    if (m_stack.size() <= 2 && m_overflowDepth == 0)
        return;
    // The group is already open, so the count starts at 1 and run() brings it to 0 at this group's
    // own closing brace.
    m_skipDepth = 1;
    // Beyond the stack's limit the group's start is not known: its bytes cannot be kept.
    m_skipKind = m_overflowDepth > 0 ? Skip::Drop : kind;
    // The offset of the opening brace, so what finishSkipped() cuts out is a complete group.
    m_skipStart = st().groupStart;
}

void Parser::enterDestination(Dest d) {
    st().dest = d;
}

bool Parser::consumeFallback() {
    if (m_fallback <= 0)
        return false;
    --m_fallback;
    return true;
}

void Parser::controlWord(const Token& t) {
    const Word w = rtf::lookupWord(t.text);
    const bool star = m_star;
    const int param = t.param;
    const bool has = t.hasParam;
    if (w != Word::U && consumeFallback())
        return;
    State& s = st();
    const bool inText = s.dest == Dest::Text;

    if (star) {
        // An ignorable destination: skip it unless it is one we read.
        if (w != Word::Ud && w != Word::Pn && w != Word::ListText && w != Word::FldRslt &&
            w != Word::ListTable && w != Word::ListOverrideTable && w != Word::FldInst &&
            w != Word::KeptDocGroup && w != Word::Footnote && w != Word::Pict && w != Word::ShpPict &&
            w != Word::Shp && w != Word::NestTableProps) {
            skipGroup();
            return;
        }
    }
    // Words that concern kept groups, fields and page settings are dealt with first. A true result
    // means nothing is left to do here.
    if (keptWord(w, t))
        return;
    switch (w) {
    case Word::Unknown:
    case Word::FldRslt:
        return; // a field shows its result as ordinary text
    case Word::KeptDocGroup:
    case Word::PageSetting:
    case Word::Footnote:
    case Word::Field:
    case Word::Pict:
    case Word::ShpPict:
    case Word::Shp:
    case Word::Chftn:
    case Word::FldInst:
        return; // read by keptWord()
    case Word::SkipDestination:
        skipGroup();
        return;
    case Word::PnTextAfter:
    case Word::PnTextBefore:
        // Outside \pn there is no numbering for this text to belong to, and read as plain content
        // it would show up in the paragraph.
        if (s.dest != Dest::Pn) {
            skipGroup();
            return;
        }
        s.dest = w == Word::PnTextAfter ? Dest::PnTextAfter : Dest::PnTextBefore;
        return;
    case Word::PnLvlBody:
    case Word::PnLvl:
        if (s.dest == Dest::Pn) {
            m_pnNumbered = true;
            // RTF counts these levels from 1 and the code from 0: \pnlvl3 gives 2, and a parameter
            // outside 1 to 9 is brought to the nearest end.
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
            // The distance of the word from PnDec is the index, so the enumerators from PnDec to
            // PnLcRm must stay consecutive and in the order of this array.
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
    case Word::FontTable:
        enterDestination(Dest::FontTable);
        // The position just after the word, so that the text finishTables() keeps holds the
        // entries without \fonttbl itself.
        m_fontTableStart = m_tok ? m_tok->position() : 0;
        m_fontIndex = -1;
        return;
    case Word::ColorTable:
        enterDestination(Dest::ColorTable);
        m_colourTableStart = m_tok ? m_tok->position() : 0;
        // A second colour table replaces the first instead of adding to it, as colours are chosen
        // by their place in the table.
        m_colours.clear();
        m_colourEntry = {};
        return;
    case Word::ListText:
        // A label is read only inside shown text. In another destination its group is skipped, so
        // that it cannot replace the label of a real paragraph.
        if (s.dest != Dest::Text) {
            skipGroup();
            return;
        }
        s.dest = Dest::ListText;
        m_labelText.clear();
        return;
    case Word::Pn:
        if (s.dest != Dest::Text) {
            skipGroup();
            return;
        }
        s.dest = Dest::Pn;
        return;
    case Word::ListTable:
        enterDestination(Dest::ListTable);
        return;
    case Word::ListOverrideTable:
        enterDestination(Dest::ListOverrideTable);
        return;
    case Word::List:
        if (s.dest != Dest::ListTable) {
            skipGroup();
            return;
        }
        s.dest = Dest::List;
        m_lists.beginList();
        return;
    case Word::ListLevel:
        if (s.dest != Dest::List) {
            skipGroup();
            return;
        }
        s.dest = Dest::ListLevel;
        m_lists.beginLevel();
        return;
    case Word::LevelText:
        if (s.dest != Dest::ListLevel) {
            skipGroup();
            return;
        }
        s.dest = Dest::LevelText;
        m_levelText.clear();
        return;
    case Word::LevelNfc:
        // currentLevel() is null while no level is open, so a stray word changes nothing.
        if (ListTable::Level* level = s.dest == Dest::ListLevel ? m_lists.currentLevel() : nullptr)
            level->format = param;
        return;
    case Word::LevelStartAt:
        if (ListTable::Level* level = s.dest == Dest::ListLevel ? m_lists.currentLevel() : nullptr)
            level->start = qBound(0, param, 1000000);
        return;
    case Word::ListId:
        // The same word has two meanings: in a list definition it gives the list's own id, in an
        // override the id of the list referred to.
        if (s.dest == Dest::List)
            m_lists.setListId(param);
        else if (s.dest == Dest::ListOverride)
            m_lists.setOverrideListId(param);
        return;
    case Word::ListOverride:
        if (s.dest != Dest::ListOverrideTable) {
            skipGroup();
            return;
        }
        s.dest = Dest::ListOverride;
        m_lists.beginOverride();
        return;
    case Word::PnLvlBlt:
        if (s.dest == Dest::Pn)
            m_builder.setOldStyleBullet();
        return;
    case Word::Upr:
        s.uprOuter = s.dest;
        s.dest = Dest::Upr;
        return;
    case Word::Ud:
        if (s.dest == Dest::Upr)
            s.dest = s.uprOuter;
        else if (star && m_stack.size() >= 2 && m_stack[m_stack.size() - 2].dest == Dest::Upr)
            s.dest = m_stack[m_stack.size() - 2].uprOuter;
        return;

    case Word::NestTableProps:
        s.nestProps = true; // row definitions of the nested row that \nestrow ends
        return;
    case Word::DefTab:
        // Zero or negative distances are ignored, which leaves the builder's former default in
        // place.
        if (has && param > 0)
            m_builder.setDefaultTab(qMin(param, MaxIndentTwips));
        return;

    case Word::Ansi:
        m_ansiCodePage = 1252;
        // A font without a code page of its own falls back on m_ansiCodePage, so the current one
        // is worked out again after each change of it.
        s.codePage = codePageOfFont(s.ch.font);
        return;
    case Word::Mac:
        m_ansiCodePage = 10000;
        s.codePage = codePageOfFont(s.ch.font);
        return;
    case Word::Pc:
        m_ansiCodePage = 437;
        s.codePage = codePageOfFont(s.ch.font);
        return;
    case Word::Pca:
        m_ansiCodePage = 850;
        s.codePage = codePageOfFont(s.ch.font);
        return;
    case Word::AnsiCpg:
        if (has && param > 0) {
            m_ansiCodePage = param;
            s.codePage = codePageOfFont(s.ch.font);
        }
        return;
    case Word::Deff:
        if (has) {
            m_defaultFont = param;
            m_haveDefaultFont = true;
            m_builder.setDefaultFont(param);
        }
        return;

    case Word::F:
        if (!has)
            return;
        if (s.dest == Dest::FontTable) {
            // A new \f also ends an entry that had no ';', so its name is not lost or joined to
            // the next.
            if (m_fontIndex >= 0)
                finishFont();
            m_fontIndex = param;
            // Lets closeGroup() tell the entry's own group from one nested inside it.
            m_fontGroupDepth = m_stack.size();
            m_fontEntry = {};
            m_fontName.clear();
        } else {
            setFont(param);
        }
        return;
    case Word::FCharset:
        if (s.dest == Dest::FontTable && has) {
            m_fontEntry.charset = param;
            s.codePage = rtf::CodePages::fromCharset(param, m_ansiCodePage);
        }
        return;
    case Word::Cpg:
        if (s.dest == Dest::FontTable && has && param > 0) {
            m_fontEntry.codePage = param;
            s.codePage = param;
        }
        return;
    case Word::Red:
        m_colourEntry.red = qBound(0, param, 255);
        m_colourEntry.set = true;
        return;
    case Word::Green:
        m_colourEntry.green = qBound(0, param, 255);
        m_colourEntry.set = true;
        return;
    case Word::Blue:
        m_colourEntry.blue = qBound(0, param, 255);
        m_colourEntry.set = true;
        return;

    case Word::Plain: {
        // Resets the character format; the text stays in the link it belongs to.
        const int link = s.ch.link, field = s.ch.field;
        s.ch = CharProps{};
        s.ch.link = link;
        s.ch.field = field;
        // An index of -1 stands for the default font, if the file declared one.
        s.codePage = codePageOfFont(-1);
        return;
    }
    case Word::B:
        // A toggle without a parameter switches on, and only an explicit 0 switches off: \b and
        // \b1 are bold, \b0 is not. The same holds for italic, underline and strike.
        s.ch.bold = !has || param != 0;
        return;
    case Word::I:
        s.ch.italic = !has || param != 0;
        return;
    case Word::Ul:
        s.ch.underline = !has || param != 0;
        return;
    case Word::UlNone:
        s.ch.underline = false;
        return;
    case Word::Strike:
        s.ch.strike = !has || param != 0;
        return;
    case Word::Fs:
        s.ch.halfPoints = has && param > 0 ? qMin(param, MaxHalfPoints) : DefaultHalfPoints;
        return;
    case Word::Cf:
        s.ch.colour = has ? qMax(0, param) : 0;
        return;
    case Word::Uc:
        s.uc = has ? qBound(0, param, 10) : 1;
        return;
    case Word::U: {
        if (!has || param < -32768 || param > 65535)
            return;
        // RTF writes 16-bit values as signed numbers, so the upper half arrives negative: -3913 +
        // 65536 = 61623, which is U+F0B7.
        const auto unit = static_cast<char16_t>(param < 0 ? param + 65536 : param);
        // Font names are taken from their 8-bit form; elsewhere only shown text matters.
        if (inText && plaintext::isStructural(unit)) {
            // Written for a character the document would take for structure: a stand-in.
            s.ch.literal = unit;
            appendChar(QChar::ObjectReplacementCharacter);
            // The mark belongs to that one character; left set, it would be copied to the text
            // after it.
            s.ch.literal = 0;
        } else if (inText || s.dest == Dest::ListText) {
            appendChar(unit);
        } else if (s.dest == Dest::LevelText && m_levelText.size() < 256)
            m_levelText += QChar(unit);
        m_fallback = s.uc;
        return;
    }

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
        // A negative amount turns the direction round: \dn with -6 gives a raise of 6 and counts
        // as superscript.
        const int raise = w == Word::Up ? amount : -amount;
        s.ch.vertical = raise > 0 ? 1 : raise < 0 ? -1 : 0;
        s.ch.raise = raise;
        return;
    }
    case Word::Highlight:
        s.ch.background = has ? qMax(0, param) : 0;
        s.ch.shading = false;
        return;
    case Word::ChCbPat:
        s.ch.background = has ? qMax(0, param) : 0;
        s.ch.shading = true;
        return;

    case Word::Pard:
        // The whole set is replaced, the list number, tab stops and table nesting included, so a
        // file has to repeat those words after \pard.
        s.para = ParaProps{};
        return;
    case Word::Sb:
        s.para.spaceBefore = qBound(0, param, MaxSpacingTwips);
        return;
    case Word::Sa:
        s.para.spaceAfter = qBound(0, param, MaxSpacingTwips);
        return;
    case Word::Sl:
        // The sign is kept because it has a meaning in RTF: a negative value asks for an exact
        // line height.
        s.para.lineSpacing = qBound(-MaxSpacingTwips, param, MaxSpacingTwips);
        return;
    case Word::SlMult:
        s.para.lineMultiple = !has || param != 0;
        return;
    case Word::Tqr:
        // The type and leader words come before the \tx they describe, so they are gathered in
        // nextTab until the position arrives.
        s.para.nextTab.type = QTextOption::RightTab;
        return;
    case Word::Tqc:
        s.para.nextTab.type = QTextOption::CenterTab;
        return;
    case Word::Tqdec:
        s.para.nextTab.type = QTextOption::DelimiterTab;
        return;
    case Word::TabLeader:
        s.para.nextTab.leader = tabLeader(t.text);
        return;
    case Word::Tx:
    case Word::Tb:
        if (has && s.para.tabs.size() < MaxTabStops) {
            TabStop tab = s.para.nextTab;
            tab.position = qBound(0, param, MaxIndentTwips);
            tab.bar = w == Word::Tb;
            s.para.tabs.append(tab);
        }
        // Cleared even when the stop was refused, or its type and leader would pass to the next
        // one.
        s.para.nextTab = TabStop();
        return;
    case Word::Trowd:
    case Word::Trgaph:
    case Word::Trleft:
    case Word::Trql:
    case Word::Trqc:
    case Word::Trqr:
    case Word::Cellx:
    case Word::Clmgf:
    case Word::Clmrg:
    case Word::Clvmgf:
    case Word::Clvmrg:
    case Word::ClBorder:
    case Word::RowBorder:
    case Word::ParaBorder:
    case Word::BrdrNone:
    case Word::BrdrStyle:
    case Word::Brdrw:
    case Word::Brdrcf:
    case Word::ClCbPat:
    case Word::ClShdng:
    case Word::ClVertAlT:
    case Word::ClVertAlC:
    case Word::ClVertAlB:
        tableWord(w, t);
        return;
    case Word::Ql:
        s.para.align = Align::Left;
        return;
    case Word::Qr:
        s.para.align = Align::Right;
        return;
    case Word::Qc:
        s.para.align = Align::Center;
        return;
    case Word::Qj:
        s.para.align = Align::Justify;
        return;
    case Word::Fi:
        s.para.firstLine = qBound(-MaxIndentTwips, param, MaxIndentTwips);
        return;
    case Word::Li:
        s.para.left = qBound(-MaxIndentTwips, param, MaxIndentTwips);
        return;
    case Word::Ri:
        s.para.right = qBound(-MaxIndentTwips, param, MaxIndentTwips);
        return;
    case Word::Intbl:
        // Taking the larger value keeps a deeper level that \itap set before: nesting 2 stays 2,
        // while 0 becomes 1. An explicit \intbl0 leaves the table.
        if (!has || param != 0)
            s.para.nest = qMax(1, s.para.nest);
        else
            s.para.nest = 0;
        return;
    case Word::Itap:
        s.para.nest = qBound(0, param, MaxTableNesting);
        return;
    case Word::Ls:
        // In an override the word defines the number under which the list is known; in a paragraph
        // it refers to such a number, with 0 meaning no list.
        if (s.dest == Dest::ListOverride)
            m_lists.setOverrideLs(param);
        else
            s.para.list = has ? qMax(0, param) : 0;
        return;
    case Word::Ilvl:
        s.para.level = qBound(0, param, 8);
        return;

    case Word::Par:
        if (inText)
            endParagraph();
        return;
    case Word::Sect:
        // Only a break outside tables ends a section; inside a table it is ignored.
        if (inText && s.para.nest == 0) {
            // Right after a table the break ends an empty paragraph, which keeps the break.
            if (m_builder.breakEndsParagraph(s.para) || m_builder.tableOpen())
                endParagraph();
            sectionBreak();
        }
        return;
    case Word::Page:
        // The page break itself is not recorded. It only ends the paragraph, and only where the
        // builder says that it does.
        if (inText && m_builder.breakEndsParagraph(s.para))
            endParagraph();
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
            // \cell belongs to level 1. A nested cell is at least at level 2, even if its \itap is
            // missing, so it cannot end a cell of the outer table.
            m_builder.cell(w == Word::Cell ? 1 : qMax(2, s.para.nest), s.ch, s.para);
        }
        return;
    case Word::Row:
    case Word::NestRow:
        if (inText) {
            m_builder.endRow(w == Word::Row ? 1 : qMax(2, s.para.nest), s.ch, s.para);
            m_pendingLabel.clear(); // a label left before a row's end belongs to no paragraph
        }
        return;
    case Word::Bullet:
        appendChar(u'\u2022');
        return;
    case Word::Emdash:
        appendChar(u'\u2014');
        return;
    case Word::Endash:
        appendChar(u'\u2013');
        return;
    case Word::Lquote:
        appendChar(u'\u2018');
        return;
    case Word::Rquote:
        appendChar(u'\u2019');
        return;
    case Word::Ldblquote:
        appendChar(u'\u201C');
        return;
    case Word::Rdblquote:
        appendChar(u'\u201D');
        return;
    case Word::Emspace:
        appendChar(u'\u2003');
        return;
    case Word::Enspace:
        appendChar(u'\u2002');
        return;
    case Word::Qmspace:
        appendChar(u'\u2005');
        return;
    case Word::Zwj:
        appendChar(u'\u200D');
        return;
    case Word::Zwnj:
        appendChar(u'\u200C');
        return;
    case Word::Ltrmark:
        appendChar(u'\u200E');
        return;
    case Word::Rtlmark:
        appendChar(u'\u200F');
        return;
    }
}

// The words before a \cellx describe the cell it ends, so they are gathered in d.pending. Border
// words work in two steps: one names the side and points d.border at it, and those after it set
// width, style and colour through that pointer.
void Parser::tableWord(Word w, const Token& t) {
    // Rows of nested tables have their definitions in \nesttableprops; the others are level 1.
    RowDefs& d = m_builder.rowDefs(st().nestProps ? qMax(2, st().para.nest) : 1);
    const int param = t.param;
    const bool has = t.hasParam;
    switch (w) {
    case Word::Trowd:
        d.reset();
        return;
    case Word::Trgaph:
        d.gap = qBound(0, param, MaxIndentTwips);
        return;
    case Word::Trleft:
        d.left = qBound(-MaxIndentTwips, param, MaxIndentTwips);
        return;
    case Word::Trql:
        d.align = Qt::AlignLeft;
        return;
    case Word::Trqc:
        d.align = Qt::AlignHCenter;
        return;
    case Word::Trqr:
        d.align = Qt::AlignRight;
        return;
    case Word::Cellx:
        // A cell edge may lie twice as far out as an indent, up to 63360 twips.
        d.endCell(qBound(-MaxIndentTwips, param, 2 * MaxIndentTwips));
        return;
    case Word::Clmgf:
        d.pending.hMergeFirst = true;
        return;
    case Word::Clmrg:
        d.pending.hMerged = true;
        return;
    case Word::Clvmgf:
        d.pending.vMergeFirst = true;
        return;
    case Word::Clvmrg:
        d.pending.vMerged = true;
        return;
    case Word::ClBorder:
    case Word::RowBorder: {
        // The last letter names the side: t, l, b, r (h and v, inside borders, are not kept).
        const char side = t.text.empty() ? 0 : t.text.back();
        // The place of the letter in names is also the index in the array: the final 'b' of
        // \clbrdrb selects sides[2]. Without a match the pointer stays null and the words
        // describing that border are ignored.
        BorderDef* sides = w == Word::ClBorder ? d.pending.borders : d.rowBorders;
        const char* const names = "tlbr";
        d.border = nullptr;
        for (int i = 0; i < 4; ++i)
            if (side == names[i])
                d.border = &sides[i];
        if (d.border)
            *d.border = BorderDef{0, 0, false};
        return;
    }
    case Word::ParaBorder:
        // Paragraph borders are not kept. Without the null, their width and colour would change
        // the cell or row border named before them.
        d.border = nullptr;
        return;
    case Word::BrdrNone:
        if (d.border)
            d.border->none = true;
        return;
    case Word::BrdrStyle:
        // Only a missing width is filled in, so one that \brdrw gave earlier stands.
        if (d.border && d.border->widthTwips <= 0)
            d.border->widthTwips = 15; // a style without a width draws the thinnest line
        return;
    case Word::Brdrw:
        if (d.border && has)
            d.border->widthTwips = qBound(0, param, 255);
        return;
    case Word::Brdrcf:
        if (d.border && has)
            d.border->colour = qMax(0, param);
        return;
    case Word::ClCbPat:
        d.pending.shading = has ? qMax(0, param) : 0;
        return;
    case Word::ClShdng:
        // RTF counts shading in hundredths of a percent, so 2500 is a quarter and 10000 is full.
        d.pending.shadingPercent = qBound(0, param, 10000);
        return;
    case Word::ClVertAlT:
        d.pending.vAlign = Qt::AlignTop;
        return;
    case Word::ClVertAlC:
        d.pending.vAlign = Qt::AlignVCenter;
        return;
    case Word::ClVertAlB:
        d.pending.vAlign = Qt::AlignBottom;
        return;
    default:
        return;
    }
}

void Parser::controlSymbol(char c) {
    if (c == '*') {
        // Marks the group as ignorable only at its start; elsewhere it means nothing.
        m_star = m_groupStart;
        return;
    }
    // Comes after the test for \*, which is a mark and not a character and so uses up no fallback.
    if (consumeFallback())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        const char b = c;
        // An escaped brace or backslash is ordinary text, so it goes through text() and ends up
        // wherever the current destination puts its bytes, a font name or field instruction
        // included.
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

void Parser::hexByte(unsigned char b) {
    if (consumeFallback())
        return;
    m_bytes.append(static_cast<char>(b));
}

void Parser::text(std::string_view bytes) {
    // With one fallback character pending, "?abc" loses the '?' and leaves "abc". A count larger
    // than the piece carries on into the next token.
    while (m_fallback > 0 && !bytes.empty()) {
        bytes.remove_prefix(1);
        --m_fallback;
    }
    if (bytes.empty())
        return;
    const Dest d = st().dest;
    if (d == Dest::FldInst) {
        // The limit is tested before the append, so the instruction can reach 8191 characters:
        // 4095 already there and one more piece of 4096.
        if (m_field.instruction.size() < 4096)
            m_field.instruction +=
                QString::fromLatin1(bytes.data(), qsizetype(qMin<size_t>(bytes.size(), 4096)));
        return;
    }
    if (d == Dest::Text || d == Dest::ListText || d == Dest::LevelText || d == Dest::PnTextAfter ||
        d == Dest::PnTextBefore) {
        m_bytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return;
    }
    if (d == Dest::FontTable) {
        for (char c : bytes) {
            if (c == ';') {
                // The last part of the name still waits in m_bytes and must be moved to m_fontName
                // before the font is finished.
                flushBytes();
                finishFont();
            } else {
                m_bytes.append(c);
            }
        }
        return;
    }
    if (d == Dest::ColorTable) {
        for (char c : bytes) {
            if (c != ';')
                continue;
            // Each ';' ends an entry, and one without any colour word stays empty. In ";\red255;"
            // entry 0 is therefore empty and entry 1 is red, which is the number \cf1 uses.
            // Entries past the limit are dropped, so the numbers before it do not shift.
            if (m_colours.size() < static_cast<size_t>(MaxColours)) {
                const Colour& c = m_colourEntry;
                m_colours.push_back(c.set ? std::optional(QColor(c.red, c.green, c.blue)) : std::nullopt);
            }
            m_colourEntry = {};
        }
    }
}

void Parser::flushBytes() {
    if (m_bytes.isEmpty())
        return;
    const State& s = st();
    // The name is kept as raw bytes, because its code page is settled only when the entry is
    // complete; finishFont() decodes it.
    if (s.dest == Dest::FontTable) {
        if (m_fontName.size() < 1024)
            m_fontName.append(m_bytes);
        m_bytes.clear();
        return;
    }
    if (s.dest == Dest::LevelText) {
        // Kept raw: its control characters are the placeholders of the level numbers.
        if (m_levelText.size() < 256)
            m_codePages.decode(s.codePage, m_bytes.constData(), qMin<qsizetype>(m_bytes.size(), 256),
                               m_levelText);
        m_bytes.clear();
        return;
    }
    if (s.dest == Dest::PnTextAfter || s.dest == Dest::PnTextBefore) {
        QString& to = s.dest == Dest::PnTextAfter ? m_pn.suffix : m_pn.prefix;
        if (to.size() < 32)
            m_codePages.decode(s.codePage, m_bytes.constData(), qMin<qsizetype>(m_bytes.size(), 32), to);
        m_bytes.clear();
        return;
    }
    // Bytes in the remaining destinations have no use. They are cleared so that they cannot come
    // out later as text of an outer group.
    if (s.dest != Dest::Text && s.dest != Dest::ListText) {
        m_bytes.clear();
        return;
    }
    QString decoded;
    m_codePages.decode(s.codePage, m_bytes.constData(), m_bytes.size(), decoded);
    m_bytes.clear();
    appendDecoded(decoded);
}

void Parser::appendDecoded(const QString& s) {
    // Control characters in the text carry nothing (old files pad with NULs); a literal tab
    // is a tab.
    bool clean = true;
    for (QChar c : s) {
        if (c.unicode() < 0x20 && c != u'\t') {
            clean = false;
            break;
        }
    }
    // The usual case, which passes the string on without building a second one.
    if (clean) {
        appendText(s);
        return;
    }
    QString filtered;
    filtered.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() >= 0x20 || c == u'\t')
            filtered += c;
    appendText(filtered);
}

void Parser::appendText(QStringView s) {
    if (s.isEmpty())
        return;
    State& st = this->st();
    if (st.dest == Dest::ListText) {
        if (m_labelText.size() < 256)
            m_labelText += s.left(256);
        return;
    }
    if (st.dest != Dest::Text)
        return;
    // Something visible now carries the field's or link's number, so finishField() must not add
    // the field again as an item of its own.
    if (m_field.active && (st.ch.field != 0 || st.ch.link != 0))
        m_field.shown = true;
    // Text between a \chftn and the footnote after it parts the two, and the note no longer counts
    // as automatically marked.
    m_autoMark = false;
    m_builder.text(s, st.ch, st.para);
}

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
    // A dash or a lone "o" is a bullet, and so is an empty label. "1." holds a digit and "a" is a
    // letter other than 'o', so both stay text.
    if (bulletGlyph) {
        m_builder.setLabel(Label::Bullet);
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

void Parser::finishFont() {
    if (m_fontIndex < 0)
        return;
    QString name;
    // A code page given by \cpg wins over the one derived from the character set.
    const int cp = m_fontEntry.codePage > 0
                       ? m_fontEntry.codePage
                       : rtf::CodePages::fromCharset(m_fontEntry.charset, m_ansiCodePage);
    m_codePages.decode(cp, m_fontName.constData(), m_fontName.size(), name);
    // A full table still accepts a new definition of a number it holds.
    if (m_fonts.size() < MaxFonts || m_fonts.contains(m_fontIndex)) {
        m_fonts.insert(m_fontIndex, m_fontEntry);
        m_builder.defineFont(m_fontIndex, name.trimmed());
    }
    // Marks the entry as finished. In "{\f0 Arial;}" the ';' gets here first, and the closing
    // brace then finds nothing left to do.
    m_fontIndex = -1;
    m_fontName.clear();
    m_fontEntry = {};
}

// A negative index stands for the default font. A font not in the table takes the document's code
// page, and a known one uses its own code page first and its character set second.
int Parser::codePageOfFont(int index) const {
    if (index < 0 && m_haveDefaultFont)
        index = m_defaultFont;
    const auto it = m_fonts.constFind(index);
    if (it == m_fonts.constEnd())
        return m_ansiCodePage;
    if (it->codePage > 0)
        return it->codePage;
    return rtf::CodePages::fromCharset(it->charset, m_ansiCodePage);
}

void Parser::setFont(int index) {
    State& s = st();
    s.ch.font = index;
    // Bytes are decoded with the state's code page, so it has to change together with the font.
    s.codePage = codePageOfFont(index);
}

void Parser::endParagraph() {
    // The label goes in front of the paragraph that is still open, so it has to be placed before
    // the builder ends it.
    labelParagraph();
    m_builder.endParagraph(st().ch, st().para);
}

// Settles how the paragraph is labelled just before it ends. Numbering from the list definitions
// comes first, \pn is used only when there is no list number, and the label text written in the
// file is what remains if neither gives a number.
void Parser::labelParagraph() {
    const State& s = st();
    ListTable::Numbering numbering;
    if (s.para.list > 0) {
        switch (m_lists.kind(s.para.list, s.para.level, &numbering)) {
        case ListTable::Kind::Number:
            m_builder.setNumbering(s.para.list, s.para.level, numbering);
            // The definitions supply the number, and the written label would show it a second
            // time.
            m_pendingLabel.clear();
            break;
        case ListTable::Kind::Bullet:
            // A label kind that \listtext has set already is left alone, so a written number is
            // not turned into a bullet.
            if (m_builder.label() == Label::None)
                m_builder.setLabel(Label::Bullet);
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
        // List number 0, because \pn settings stand in the paragraph itself and refer to no list
        // definition.
        m_builder.setNumbering(0, m_pnLevel, m_pn);
        m_pendingLabel.clear();
    }
    if (!m_pendingLabel.isEmpty()) {
        m_builder.prependLabel(m_pendingLabel, m_pendingLabelProps, s.para);
        m_pendingLabel.clear();
    }
    // The \pn settings hold for one paragraph; left in place they would number the next one too.
    m_pnNumbered = false;
    m_pn = ListTable::Numbering();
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
    // The settings gathered so far go to the break recorded earlier, so this has to happen before
    // m_sectionEnd is overwritten and beginSection() starts afresh.
    closeSection();
    m_sectionEnd = end;
    m_kept.beginSection();
}

// Attaches the kept section settings to the recorded break. With m_sectionEnd at -1 there is none
// and nothing is written, and resetting it makes a second call harmless.
void Parser::closeSection() {
    if (m_sectionEnd >= 0)
        kept::setSectionBreak(m_doc, m_sectionEnd, m_kept.takeSection());
    m_sectionEnd = -1;
}

// The order matters: waiting bytes and an open field may still add content, so they come before
// the last paragraph is ended, and the builder is finished before the last section's settings are
// attached.
void Parser::finish() {
    flushBytes();
    if (m_field.active) // the file ended inside a field: it is closed where the file ends
        finishField(m_data.size(), int(m_stack.size() - m_field.depth) + 1);
    kept::setDocumentGroups(m_doc, m_kept.documentGroups());
    // The last paragraph, which may lack its \par, takes the properties in force at the end.
    if (m_builder.hasOpenParagraph())
        endParagraph();
    m_builder.finish(st().ch, st().para);
    closeSection();
}

} // namespace brimlox::rtf

namespace brimlox::rtf {

namespace {

// Comparing six letters also covers the variants for first, left and right pages, such as headerf
// or footerl.
bool isSectionGroup(std::string_view word) {
    return word.substr(0, 6) == "header" || word.substr(0, 6) == "footer";
}

// The target of a HYPERLINK instruction: its first quoted (or bare) argument, and the
// bookmark of a \l switch after a '#'.
QString linkTarget(const QString& instruction) {
    // For example, HYPERLINK "page" \l "top" gives page#top, and with the switch alone the result
    // is #top.
    QString target, bookmark;
    bool nextIsBookmark = false;
    // The caller has checked that the instruction starts with the keyword; 9 is its length.
    qsizetype i = instruction.indexOf(QLatin1String("HYPERLINK"), 0, Qt::CaseInsensitive) + 9;
    while (i < instruction.size()) {
        const QChar c = instruction.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        QString arg;
        if (c == u'"') {
            const qsizetype end = instruction.indexOf(u'"', i + 1);
            // A quote that is never closed takes the rest of the instruction.
            arg = instruction.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? instruction.size() : end + 1;
        } else {
            qsizetype end = i;
            while (end < instruction.size() && !instruction.at(end).isSpace())
                ++end;
            arg = instruction.mid(i, end - i);
            i = end;
        }
        if (arg.startsWith(u'\\')) {
            // Only \l gives its argument a meaning here. In "page" \o "tip" the tip is passed over
            // because the target is already set.
            nextIsBookmark = arg == QLatin1String("\\l");
            continue;
        }
        if (nextIsBookmark)
            bookmark = arg;
        else if (target.isEmpty())
            target = arg;
        nextIsBookmark = false;
    }
    if (!bookmark.isEmpty())
        target += u'#' + bookmark;
    return target;
}

// Lists the words that open a destination inside a shape or object. holdsOwnText() asks only for
// the first word of a group, the place where such a word names a destination.
bool isObjectDestination(std::string_view word) {
    static constexpr std::string_view names[] = {"objdata", "objclass", "objname",   "objalias", "objsect",
                                                 "objitem", "objtopic", "objtime",   "result",   "shpinst",
                                                 "shprslt", "shptxt",   "sp",        "sn",       "sv",
                                                 "pict",    "shppict",  "nonshppict"};
    return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

// Whether the rest of a shape or object group holds text of its own, outside its destinations.
// Well-formed ones never do; some writers leave paragraphs inside an object they never closed
// where it should end, and word processors show that text.
bool holdsOwnText(Tokenizer tok) {
    // The tokenizer is a copy, so looking ahead does not move the parser's own. The group is
    // already open, hence depth 1. In "{\*\shpinst x}}" the brace raises it to 2, \* passes over
    // that level with its text, and the last brace brings it to 0 with nothing found.
    int depth = 1;
    int destinationDepth = 0; // the depth of the destination being passed over, 0 = none
    bool groupStart = false;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        const bool outside = destinationDepth == 0;
        switch (t.kind) {
        case Token::GroupOpen:
            ++depth;
            groupStart = true;
            continue;
        case Token::GroupClose:
            // Compared before the depth goes down, because destinationDepth is the depth inside
            // the destination's group.
            if (destinationDepth == depth)
                destinationDepth = 0;
            if (--depth == 0)
                return false;
            break;
        case Token::ControlSymbol:
            if (t.symbol == '*' && groupStart) {
                if (outside)
                    destinationDepth = depth;
                // Skips the reset below, so that a word after \* still counts as the first in its
                // group.
                continue;
            }
            break;
        case Token::ControlWord:
            // Once a destination is being passed over, groups nested in it must not change
            // destinationDepth, or its end would be missed.
            if (outside && groupStart && isObjectDestination(t.text))
                destinationDepth = depth;
            else if (outside && (t.text == "par" || t.text == "u"))
                return true;
            break;
        case Token::Text:
            // Spaces alone do not count, as they may merely separate the groups of an object.
            if (outside && std::any_of(t.text.begin(), t.text.end(), [](char c) { return c != ' '; }))
                return true;
            break;
        case Token::HexByte:
            if (outside)
                return true;
            break;
        case Token::Binary:
        case Token::End:
            break;
        }
        groupStart = false;
    }
    return false;
}

} // namespace

// Handles the words whose groups are kept as raw bytes, along with fields, and returns true when
// controlWord() has nothing more to do. Where text is not shown, such a group is dropped: there is
// no place in the document to attach it to.
bool Parser::keptWord(Word w, const Token& t) {
    State& s = st();
    const bool inText = s.dest == Dest::Text;
    switch (w) {
    case Word::KeptDocGroup:
        if (!inText)
            skipGroup();
        else
            skipGroup(isSectionGroup(t.text) ? Skip::SectionGroup : Skip::DocumentGroup);
        return true;
    case Word::PageSetting:
        if (inText)
            m_kept.addPageWord(t.text, t.hasParam, t.param);
        return true;
    case Word::Footnote:
        skipGroup(inText ? Skip::Footnote : Skip::Drop);
        return true;
    case Word::Pict:
        skipGroup(inText ? Skip::Picture : Skip::Drop);
        return true;
    case Word::ShpPict:
        skipGroup(inText ? Skip::PictureWrapper : Skip::Drop);
        return true;
    case Word::Shp:
        // One left open around ordinary paragraphs is read as a plain group: its text shows.
        if (inText && m_tok && holdsOwnText(*m_tok))
            return true;
        skipGroup(inText ? Skip::Shape : Skip::Drop);
        return true;
    case Word::Chftn:
        if (inText)
            m_autoMark = true;
        return true;
    case Word::Field:
        // A field inside a field's result is read as part of that result.
        if (inText && !m_field.active && m_overflowDepth == 0 && m_stack.size() > 2) {
            m_field = Field{};
            m_field.active = true;
            m_field.start = s.groupStart;
            m_field.depth = m_stack.size();
            // The formatting at the start of the field, used if it ends up as a single kept item.
            m_field.ch = s.ch;
        }
        return true;
    case Word::FldInst:
        // Only the first instruction directly inside the field's group is read. One lying deeper
        // belongs to a field within the result, and a second one would be joined to the first.
        if (m_field.active && !m_field.link && m_field.instruction.isEmpty() &&
            m_stack.size() == m_field.depth + 1)
            s.dest = Dest::FldInst;
        else
            skipGroup();
        return true;
    default:
        return false;
    }
}

void Parser::finishInstruction() {
    if (!m_field.active || !m_tok)
        return;
    const QString instruction = m_field.instruction.trimmed();
    if (instruction.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
        // A link shows its result as text of its own; the writer writes the field again.
        m_field.link = true;
        // Set on the field's group, so the result group copies the link number and its text
        // becomes part of the link.
        st().ch.link = m_builder.addLink(linkTarget(instruction), instruction);
        return;
    }
    // Other fields: their result is text that carries the field's bytes up to the result,
    // so the writer can put the field around whatever the result holds when it is saved.
    const std::size_t end = m_tok->position();
    if (end <= m_field.start || end > m_data.size())
        return;
    m_field.index = m_builder.addField(m_data.substr(m_field.start, end - m_field.start));
    st().ch.field = m_field.index;
}

void Parser::finishField(std::size_t end, int missingBraces) {
    // Taken out and reset first, so that each way out of this method leaves no field active and
    // the next \field can open one.
    const Field field = std::move(m_field);
    m_field = Field{};
    // When some of the result was shown, its text already carries the link or field number and
    // nothing more has to be kept.
    if (field.shown || end <= field.start || end > m_data.size())
        return;
    // Nothing of the result was shown: the whole field is kept as one item.
    const std::string_view raw = m_data.substr(field.start, end - field.start);
    std::optional<kept::Item> item = m_kept.field(raw, QString());
    if (!item)
        return;
    // The file ended inside the field, so its bytes lack closing braces and are completed before
    // they are stored.
    if (missingBraces > 0)
        item->rtf = wholeGroups(raw);
    m_autoMark = false;
    m_builder.keptItem(*item, field.ch, st().para);
}

void Parser::finishSkipped(std::size_t end) {
    const Skip kind = m_skipKind;
    // Reset before any return, so a kind cannot carry over to the next skipped group.
    m_skipKind = Skip::Drop;
    if (kind == Skip::Drop || end <= m_skipStart)
        return;
    const std::string_view raw = m_data.substr(m_skipStart, end - m_skipStart);
    switch (kind) {
    case Skip::Drop:
        return;
    case Skip::DocumentGroup:
        m_kept.addDocumentGroup(raw);
        return;
    case Skip::SectionGroup:
        m_kept.addSectionGroup(raw);
        return;
    case Skip::Picture:
        deliverItem(m_kept.picture(raw, raw));
        return;
    case Skip::PictureWrapper:
        deliverItem(m_kept.pictureWrapper(raw));
        return;
    case Skip::Shape:
        deliverItem(m_kept.shape(raw));
        return;
    case Skip::Footnote:
        deliverItem(m_kept.footnote(raw, m_autoMark));
        // deliverItem() returns early when there is no item and leaves the mark alone, so it is
        // cleared here as well.
        m_autoMark = false;
        return;
    }
}

// An item counts as visible content of a field's result, just as text does in appendText(). The
// current state is that of the skipped group, which inherited the formatting around it.
void Parser::deliverItem(std::optional<kept::Item> item) {
    if (!item)
        return;
    if (m_field.active && (st().ch.field != 0 || st().ch.link != 0))
        m_field.shown = true;
    m_autoMark = false;
    m_builder.keptItem(*item, st().ch, st().para);
}

void Parser::finishTables() {
    if (!m_tok)
        return;
    // The position is past the closing brace, so one less leaves the brace out of the kept text.
    const std::size_t end = m_tok->position() > 0 ? m_tok->position() - 1 : 0; // the closing brace
    if (st().dest == Dest::FontTable && end >= m_fontTableStart) {
        // The count is the highest font number plus one, not the number of entries: fonts 0 and 37
        // give 38. It is 64 bits wide so that adding one to the largest int cannot overflow.
        qint64 count = 0;
        for (auto it = m_fonts.constBegin(); it != m_fonts.constEnd(); ++it)
            count = qMax(count, qint64(it.key()) + 1);
        // Font numbers far beyond any real table are not kept: the writer numbers its own
        // fonts after the original ones.
        constexpr qint64 MaxFontNumber = 1 << 20;
        // The limit also makes the narrowing to int lossless. A default font of -1 tells that the
        // file declared none.
        if (count <= MaxFontNumber)
            m_kept.setFontTable(m_data.substr(m_fontTableStart, end - m_fontTableStart), int(count),
                                m_haveDefaultFont ? m_defaultFont : -1);
    } else if (st().dest == Dest::ColorTable && end >= m_colourTableStart) {
        m_kept.setColourTable(m_data.substr(m_colourTableStart, end - m_colourTableStart),
                              int(m_colours.size()));
    }
}

} // namespace brimlox::rtf
