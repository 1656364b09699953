#include "rtfdocumentbuilder.h"

#include "brimlox/plaintext.h"

#include "brimlox/paraformat.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace brimlox::rtf {

namespace {
constexpr int MaxPendingTabs = 1000;
}

DocumentBuilder::DocumentBuilder(QTextDocument* doc) : m_cursor(doc) {}

void DocumentBuilder::defineFont(int index, const QString& name) {
    flushRun(); // text so far keeps the font it was written in
    m_fontNames.insert(index, name);
    m_cachedValid = false;
}

void DocumentBuilder::setColours(std::vector<std::optional<QColor>> colours) {
    flushRun();
    m_colours = std::move(colours);
    m_cachedValid = false;
}

void DocumentBuilder::text(QStringView s, const CharProps& ch, const ParaProps& para) {
    if (s.isEmpty())
        return;
    if (m_rowOpen && !para.inTable)
        endRow(ch, para); // a row that was never closed with \row
    openPendingBlock(ch);
    if (m_pendingTabs > 0) {
        appendToRun(QString(m_pendingTabs, u'\t'), ch);
    } else if (m_pendingLineBreak) {
        const QChar ls(QChar::LineSeparator);
        appendToRun(QStringView(&ls, 1), ch);
    }
    m_pendingTabs = 0;
    m_pendingLineBreak = false;
    appendToRun(s, ch);
}

void DocumentBuilder::openPendingBlock(const CharProps& ch) {
    if (!m_needBlock)
        return;
    flushRun();
    m_cursor.insertBlock(QTextBlockFormat(), charFormat(ch));
    m_needBlock = false;
    m_paraHasText = false;
}

void DocumentBuilder::appendToRun(QStringView s, const CharProps& ch) {
    if (!m_run.isEmpty() && !(ch == m_runProps))
        flushRun();
    if (m_run.isEmpty())
        m_runProps = ch;
    m_run += s;
}

void DocumentBuilder::flushRun() {
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, charFormat(m_runProps));
    m_run.clear();
    m_paraHasText = true;
}

QTextCharFormat DocumentBuilder::charFormat(const CharProps& p) {
    if (m_cachedValid && m_cachedProps == p)
        return m_cachedFormat;
    QTextCharFormat f;
    const auto font = m_fontNames.constFind(p.font < 0 ? m_defaultFont : p.font);
    if (font != m_fontNames.constEnd() && !font->isEmpty())
        f.setFontFamilies({*font});
    f.setFontPointSize(p.halfPoints / 2.0);
    f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(p.italic);
    f.setFontUnderline(p.underline);
    f.setFontStrikeOut(p.strike);
    if (p.literal)
        f.setProperty(plaintext::LiteralProperty, int(p.literal));
    // No foreground at all means the automatic colour.
    if (p.colour > 0 && static_cast<size_t>(p.colour) < m_colours.size()) {
        if (const auto& c = m_colours[static_cast<size_t>(p.colour)])
            f.setForeground(*c);
    }
    m_cachedProps = p;
    m_cachedFormat = f;
    m_cachedValid = true;
    return f;
}

QTextBlockFormat DocumentBuilder::blockFormat(const ParaProps& p) {
    QTextBlockFormat f;
    switch (p.align) {
    case Align::Left:
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case Align::Right:
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case Align::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case Align::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    if (p.firstLine != 0 || p.left != 0 || p.right != 0)
        paraformat::setIndents(f, p.left + p.firstLine, -p.firstLine, p.right);
    return f;
}

void DocumentBuilder::endParagraph(const CharProps& ch, const ParaProps& para) {
    flushRun();
    if (m_needBlock) // nothing since the last \par: an empty paragraph
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(ch));
    m_cursor.setBlockFormat(blockFormat(para));
    const bool bullet = m_label == Label::Bullet || (m_label == Label::None && (m_pnBullet || para.list > 0));
    if (!bullet) {
        m_list = nullptr;
    } else if (m_list && m_list->count() < paraformat::BulletListRun) {
        m_list->add(m_cursor.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        m_list = m_cursor.createList(lf);
    }
    // The paragraph after it is opened only when something is written into it, so the
    // document's last \par does not leave an extra empty paragraph behind.
    m_needBlock = true;
    m_paraHasText = false;
    m_label = Label::None;
    m_pnBullet = false;
    m_pendingTabs = 0;
    m_pendingLineBreak = false;
    m_rowOpen = false;
}

void DocumentBuilder::prependLabel(const QString& label, const CharProps& ch) {
    flushRun();
    openPendingBlock(ch);
    QTextCursor start(m_cursor.block());
    start.insertText(label, charFormat(ch)); // m_cursor, after it, moves along
    m_paraHasText = true;
    m_label = Label::Text;
}

void DocumentBuilder::lineBreakInCell() {
    if (m_rowOpen || m_paraHasText || !m_run.isEmpty())
        m_pendingLineBreak = true;
}

void DocumentBuilder::softBreak(const CharProps& ch, const ParaProps& para) {
    if (!para.inTable && (m_paraHasText || !m_run.isEmpty()))
        endParagraph(ch, para);
}

void DocumentBuilder::cell(const CharProps& ch) {
    flushRun();
    openPendingBlock(ch); // a row starts a paragraph even when its first cell is empty
    m_pendingLineBreak = false;
    if (m_pendingTabs < MaxPendingTabs)
        ++m_pendingTabs;
    m_rowOpen = true;
}

void DocumentBuilder::endRow(const CharProps& ch, const ParaProps& para) {
    m_pendingTabs = 0; // no separator after the last cell
    m_pendingLineBreak = false;
    if (!m_rowOpen && !m_paraHasText && m_run.isEmpty())
        return; // \row without cells: nothing to close
    endParagraph(ch, para);
}

bool DocumentBuilder::hasOpenParagraph() const {
    return !m_needBlock &&
           (m_paraHasText || !m_run.isEmpty() || m_rowOpen || m_cursor.block().position() > 0);
}

void DocumentBuilder::finish(const CharProps& ch, const ParaProps& para) {
    if (hasOpenParagraph()) {
        m_pendingTabs = 0;
        endParagraph(ch, para);
    }
}

} // namespace brimlox::rtf
