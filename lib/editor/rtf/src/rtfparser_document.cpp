/*
 * Settles which code page 8-bit text is decoded in and collects the entries of the font table and
 * the colour components. Words for a font are gathered in m_fontEntry and the name buffers, and
 * finishFont files them in m_fonts once the entry is over. codePageOfFont then reads m_fonts, the
 * default font and the ANSI page, so a word that changes one of these for the open group also
 * renews that group's codePage; groups further down the stack keep theirs.
 */
#include "rtfparser.h"

namespace brimlox::rtf {

void Parser::documentWord(Word w, const Token& t) {
    State& s = st();
    const int param = t.param;
    const bool has = t.hasParam;
    switch (w) {
    case Word::DefLang:
        if (has && param > 0)
            m_kept.setDefaultLanguage(qMin(param, 0xFFFF));
        return;
    case Word::DefTab:
        if (has && param > 0)
            m_builder.setDefaultTab(qMin(param, MaxIndentTwips));
        return;
    case Word::Ansi:
    case Word::Mac:
    case Word::Pc:
    case Word::Pca: {
        // The character sets' code pages, in the order of their words.
        static constexpr int codePages[] = {1252, 10000, 437, 850};
        m_ansiCodePage = codePages[int(w) - int(Word::Ansi)];
        // A font without a page of its own falls back on the ANSI page, so the page worked out
        // earlier may be stale.
        s.codePage = codePageOfFont(s.ch.font);
        return;
    }
    case Word::AnsiCpg:
        if (has && param > 0) {
            m_ansiCodePage = param;
            s.codePage = codePageOfFont(s.ch.font);
        }
        return;
    case Word::Deff:
        if (has) {
            // Only the number is stored: the font need not be defined yet, as codePageOfFont looks
            // it up at each call.
            m_defaultFont = param;
            m_haveDefaultFont = true;
            m_builder.setDefaultFont(param);
        }
        return;
    default:
        return;
    }
}

void Parser::fontTableWord(Word w, const Token& t) {
    State& s = st();
    const int param = t.param;
    const bool has = t.hasParam;
    switch (w) {
    case Word::F:
        if (!has)
            return;
        if (s.dest == Dest::FontTable) {
            // Entries may follow each other without groups of their own, so a new \f closes the
            // one before.
            if (m_fontIndex >= 0)
                finishFont();
            m_fontIndex = param;
            m_fontGroupDepth = m_stack.size();
            m_fontEntry = {};
            m_fontName.clear();
            m_fontNameText.clear();
        } else if (s.dest == Dest::ListLevel) {
            if (ListTable::Level* level = m_lists.currentLevel())
                level->font = param;
        } else {
            setFont(param);
        }
        return;
    case Word::FCharset:
        if (s.dest == Dest::FontTable && has) {
            m_fontEntry.charset = param;
            // unicodeCharacter decodes name bytes with the state's page before finishFont runs, so
            // the state is set along with the entry.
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
        // Tells an explicit black (0, 0, 0) from an entry that named no component.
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
    default:
        return;
    }
}

void Parser::finishFont() {
    if (m_fontIndex < 0)
        return;
    QString name = std::move(m_fontNameText);
    // A moved-from string has no guaranteed content, and the next name must start empty.
    m_fontNameText.clear();
    const int cp = m_fontEntry.codePage > 0
                       ? m_fontEntry.codePage
                       : rtf::CodePages::fromCharset(m_fontEntry.charset, m_ansiCodePage);
    m_codePages.decode(cp, m_fontName.constData(), m_fontName.size(), name);
    // Once the table is full new numbers are dropped, but a known number can still be redefined.
    if (m_fonts.size() < MaxFonts || m_fonts.contains(m_fontIndex)) {
        m_fonts.insert(m_fontIndex, m_fontEntry);
        m_builder.defineFont(m_fontIndex, name.trimmed());
        // The writer writes text in the Central European code page: only fonts that name it
        // themselves can carry it as they are (readers differ on what \fcharset0 means).
        if (m_fontEntry.codePage == 1250 || (m_fontEntry.codePage <= 0 && m_fontEntry.charset == 238))
            m_kept.addReusableFont(name.trimmed(), m_fontIndex);
        else if (m_fontEntry.charset == 2 && m_fontName.trimmed() == "Symbol")
            m_kept.setSymbolFont(m_fontIndex);
    }
    m_fontIndex = -1;
    m_fontName.clear();
    m_fontEntry = {};
}

// Tries the font's \cpg, then its charset, then the ANSI page. Without a default font a negative
// index stays negative and gets the ANSI page, since finishFont never stores one.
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
    s.codePage = codePageOfFont(index);
}

} // namespace brimlox::rtf
