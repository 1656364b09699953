#include "rtfparser.h"

#include "brimlox/keptcontent.h"

#include <QTextDocument>

#include <iterator>

namespace brimlox::rtf {

void Parser::run(std::string_view data) {
    m_stack.reserve(64);
    m_stack.emplace_back();
    m_data = data;
    rtf::Tokenizer tok(data);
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
                finishSkipped(tok.position());
                closeGroup();
            }
            continue;
        }
        switch (t.kind) {
        case Token::GroupOpen:
            flushBytes();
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
    if (m_field.active && m_stack.size() == m_field.depth)
        finishField(m_tok ? m_tok->position() : m_data.size(), 0);
    const Dest closing = st().dest;
    const Dest outer = m_stack[m_stack.size() - 2].dest;
    if (closing != outer) {
        switch (closing) {
        case Dest::ListText:
            finishListText();
            break;
        case Dest::BookmarkName:
            startBookmark(m_bookmarkName.trimmed());
            break;
        case Dest::BookmarkEnd:
            endBookmark(m_bookmarkName.trimmed());
            break;
        case Dest::List:
            m_lists.endList();
            break;
        case Dest::ListOverride:
            m_lists.endOverride();
            break;
        case Dest::Pn:
            // An old-style bullet's glyph, in its font; a text such as "a." is no bullet of a list.
            if (const QString label = m_pn.prefix.trimmed();
                m_pnBulletLabel && label.size() == 1 && !label[0].isLetterOrNumber())
                m_builder.setBulletLevel(QChar(1) + label, m_pnFont);
            break;
        case Dest::LevelText:
            if (ListTable::Level* level = m_lists.currentLevel()) {
                // What follows the counted characters is the group's closing ';'.
                const qsizetype length = m_levelText.isEmpty() ? 0 : m_levelText[0].unicode();
                level->text = m_levelText.left(1 + length);
            }
            break;
        default:
            break;
        }
    }
    if (closing == Dest::FontTable && m_fontIndex >= 0 && m_stack.size() <= m_fontGroupDepth)
        finishFont();
    if (closing != outer && (closing == Dest::FontTable || closing == Dest::ColorTable))
        finishTables();
    m_stack.pop_back();
    if (closing == Dest::FldInst && outer != Dest::FldInst)
        finishInstruction();
    if (closing == Dest::FontTable && outer != Dest::FontTable) {
        // Fonts chosen before the table was read (\deff) now have their code page.
        st().codePage = codePageOfFont(st().ch.font);
    }
    if (closing == Dest::ColorTable && outer != Dest::ColorTable) {
        for (std::size_t i = 1; i < m_colours.size(); ++i)
            if (m_colours[i])
                m_kept.addReusableColour(m_colours[i]->rgb(), int(i));
        m_builder.setColours(std::move(m_colours));
    }
}

void Parser::skipGroup(Skip kind) {
    // Everything up to the matching brace is ignored; the state pushed for this group is
    // popped when it closes. A destination word directly in the document's outer group is
    // malformed; skipping there would drop the whole document, so it is ignored instead.
    if (m_stack.size() <= 2 && m_overflowDepth == 0)
        return;
    m_skipDepth = 1;
    // Beyond the stack's limit the group's start is not known: its bytes cannot be kept.
    m_skipKind = m_overflowDepth > 0 ? Skip::Drop : kind;
    m_skipStart = st().groupStart;
}

void Parser::enterDestination(Dest d) {
    st().dest = d;
}

bool Parser::enterWithin(Dest outer, Dest inner) {
    if (st().dest != outer) {
        skipGroup();
        return false;
    }
    st().dest = inner;
    return true;
}

bool Parser::consumeFallback() {
    if (m_fallback <= 0)
        return false;
    --m_fallback;
    return true;
}

void Parser::controlWord(const Token& t) {
    const Word w = rtf::lookupWord(t.text);
    if (w != Word::U && consumeFallback())
        return;
    // An ignorable destination is skipped unless it is one the reader reads.
    if (m_star && !readsIgnorableGroup(w)) {
        skipGroup();
        return;
    }
    using Handler = void (Parser::*)(Word, const Token&);
    // Indexed by WordKind.
    static constexpr Handler handlers[] = {
        &Parser::unknownWord,   &Parser::destinationWord, &Parser::keptWord,      &Parser::documentWord,
        &Parser::fontTableWord, &Parser::characterWord,   &Parser::paragraphWord, &Parser::numberingWord,
        &Parser::listWord,      &Parser::tableWord,       &Parser::borderWord,    &Parser::breakWord,
        &Parser::symbolWord,
    };
    static_assert(std::size(handlers) == std::size_t(WordKind::Symbol) + 1, "a handler for every kind");
    (this->*handlers[std::size_t(kindOf(w))])(w, t);
}

void Parser::destinationWord(Word w, const Token&) {
    State& s = st();
    switch (w) {
    case Word::FldRslt:
        return; // a field shows its result as ordinary text
    case Word::SkipDestination:
        skipGroup();
        return;
    case Word::FontTable:
        enterDestination(Dest::FontTable);
        m_fontTableStart = m_tok ? m_tok->position() : 0;
        m_fontIndex = -1;
        return;
    case Word::ColorTable:
        enterDestination(Dest::ColorTable);
        m_colourTableStart = m_tok ? m_tok->position() : 0;
        m_colours.clear();
        m_colourEntry = {};
        return;
    case Word::ListText:
        if (enterWithin(Dest::Text, Dest::ListText))
            m_labelText.clear();
        return;
    case Word::Upr:
        s.uprOuter = s.dest;
        s.dest = Dest::Upr;
        return;
    case Word::Ud:
        if (s.dest == Dest::Upr)
            s.dest = s.uprOuter;
        else if (m_star && m_stack.size() >= 2 && m_stack[m_stack.size() - 2].dest == Dest::Upr)
            s.dest = m_stack[m_stack.size() - 2].uprOuter;
        return;
    case Word::BkmkStart:
    case Word::BkmkEnd:
        if (enterWithin(Dest::Text, w == Word::BkmkStart ? Dest::BookmarkName : Dest::BookmarkEnd))
            m_bookmarkName.clear();
        return;
    case Word::NestTableProps:
        s.nestProps = true; // row definitions of the nested row that \nestrow ends
        return;
    default:
        return;
    }
}

void Parser::hexByte(unsigned char b) {
    if (consumeFallback())
        return;
    m_bytes.append(static_cast<char>(b));
}

void Parser::text(std::string_view bytes) {
    while (m_fallback > 0 && !bytes.empty()) {
        bytes.remove_prefix(1);
        --m_fallback;
    }
    if (bytes.empty())
        return;
    const Dest d = st().dest;
    if (d == Dest::Text || d == Dest::FldInst || d == Dest::ListText || d == Dest::LevelText ||
        d == Dest::BookmarkName || d == Dest::BookmarkEnd || d == Dest::PnTextAfter ||
        d == Dest::PnTextBefore) {
        m_bytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return;
    }
    if (d == Dest::FontTable) {
        for (char c : bytes) {
            if (c == ';') {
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
    if (s.dest == Dest::BookmarkName || s.dest == Dest::BookmarkEnd) {
        if (m_bookmarkName.size() < 256)
            m_codePages.decode(s.codePage, m_bytes.constData(), qMin<qsizetype>(m_bytes.size(), 256),
                               m_bookmarkName);
        m_bytes.clear();
        return;
    }
    if (s.dest == Dest::FldInst) {
        // A link's address or a field's instruction, in the code page of its font.
        if (m_field.instruction.size() < MaxInstruction)
            m_codePages.decode(s.codePage, m_bytes.constData(),
                               qMin<qsizetype>(m_bytes.size(), MaxInstruction), m_field.instruction);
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
    if (m_field.active && (st.ch.field != 0 || st.ch.link != 0))
        m_field.shown = true;
    m_autoMark = false;
    if (!m_startedBookmarks.isEmpty()) {
        m_openBookmarks += m_startedBookmarks;
        m_startedBookmarks.clear();
    }
    if (!m_bookmarks.isEmpty() || !m_openBookmarks.isEmpty()) {
        CharProps ch = st.ch;
        ch.bookmarks = std::move(m_bookmarks);
        m_bookmarks.clear();
        ch.bookmarkRanges = m_openBookmarks;
        m_builder.text(s, ch, st.para);
        return;
    }
    m_builder.text(s, st.ch, st.para);
}

// A bookmark marks the text between its start and its end; one that ends where it starts
// marks the place of the text that follows (a bookmark of that point).
void Parser::startBookmark(const QString& name) {
    if (!name.isEmpty() && m_startedBookmarks.size() + m_openBookmarks.size() < 64 &&
        !m_startedBookmarks.contains(name) && !m_openBookmarks.contains(name))
        m_startedBookmarks.append(name);
}

void Parser::endBookmark(const QString& name) {
    if (m_startedBookmarks.removeOne(name)) {
        if (m_bookmarks.size() < 64)
            m_bookmarks.append(name);
    } else {
        m_openBookmarks.removeOne(name);
    }
}

void Parser::finish() {
    flushBytes();
    while (m_field.active) // the file ended inside a field: it is closed where the file ends
        finishField(m_data.size(), int(m_stack.size() - m_field.depth) + 1);
    kept::setDocumentGroups(m_doc, m_kept.documentGroups());
    // The last paragraph, which may lack its \par, takes the properties in force at the end.
    if (m_builder.hasOpenParagraph())
        endParagraph();
    m_builder.finish(st().ch, st().para);
    closeSection();
}

} // namespace brimlox::rtf
