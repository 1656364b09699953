/*
 * Builds the text document through one cursor that moves forward as the content arrives. Text with
 * equal character properties gathers in a pending run, which is inserted in one piece when the
 * properties change or before the cursor or the block structure changes. Ending a paragraph
 * formats the current block and only notes that another is needed; the next content opens it.
 * Numbering, labels and breaks announced beforehand wait in members until finishBlock uses them
 * up. Table depth is settled by place before content is written, and finish must come last to
 * close open tables and the last paragraph.
 */
#include "rtfdocumentbuilder.h"

#include "brimlox/plaintext.h"

#include "brimlox/paraformat.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace brimlox::rtf {

namespace {
constexpr double TwipsPerPixel = paraformat::TwipsPerPixel;
// Bounds the number of list keys remembered; a paragraph with a new key beyond it stays without a
// list.
constexpr qsizetype MaxNumberedLists = 4096;
} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument* doc) : m_cursor(doc) {
    // The address stays good when setColours moves a new table into the same member.
    m_tables.setColours(&m_colours);
}

void DocumentBuilder::defineFont(int index, const QString& name) {
    flushRun(); // text so far keeps the font it was written in
    m_fontNames.insert(index, name);
    // The cached format was built from a font number, so the same properties may now mean another
    // font name.
    m_cachedValid = false;
}

void DocumentBuilder::setColours(std::vector<std::optional<QColor>> colours) {
    // Pending text holds only colour numbers; it has to be inserted while the old table can still
    // resolve them.
    flushRun();
    m_colours = std::move(colours);
    m_cachedValid = false;
}

void DocumentBuilder::setDefaultTab(int twips) {
    QTextOption o = m_cursor.document()->defaultTextOption();
    o.setTabStopDistance(twips / TwipsPerPixel);
    m_cursor.document()->setDefaultTextOption(o);
}

// Brings the cursor to the table depth of the paragraph. It runs before anything is written,
// because it may move the cursor and drop the pending block.
void DocumentBuilder::place(const ParaProps& para) {
    int nest = para.nest;
    if (nest > 0 && m_tables.depth() == 0 && !m_tables.canGrow())
        m_flatTables = true;
    // In flat mode no table is entered: cell writes a tab and endRow ends a paragraph instead.
    if (m_flatTables)
        return;
    // Ordinary text outside tables stops here, so its run stays pending and is not cut into pieces
    // at each call.
    if (nest == 0 && m_tables.depth() == 0)
        return;
    // The run belongs where the cursor stands now, so it goes in before the cursor moves.
    flushRun();
    // Leaving the tables counts as a move in any case; enter reports whether it changed the place.
    const bool moved = nest == 0 ? (m_tables.closeAll(), true) : m_tables.enter(nest);
    if (moved) {
        // After a move the block under the cursor is used as it is; a pending block would add an
        // empty paragraph before the content. Bullets do not continue the list from the old place
        // either.
        m_needBlock = false;
        m_paraHasText = false;
        m_list = nullptr;
    }
}

void DocumentBuilder::text(QStringView s, const CharProps& ch, const ParaProps& para) {
    // Empty text must not open the pending block, or it would leave an empty paragraph.
    if (s.isEmpty())
        return;
    beforeContent(ch, para);
    appendToRun(s, ch);
}

void DocumentBuilder::keptItem(const kept::Item& item, const CharProps& ch, const ParaProps& para) {
    beforeContent(ch, para);
    // The item goes straight to the document, so text written before it has to be there first.
    flushRun();
    kept::insert(m_cursor, item, charFormat(ch));
    m_paraHasText = true;
}

// Returns a number counted from 1, which CharProps::link carries to charFormat: the first link
// gets 1 and is read from m_links[0]. 0 means no link, and is also the answer once the limit is
// reached, so the text is kept without its link.
int DocumentBuilder::addLink(const QString& target, const QString& instruction) {
    constexpr size_t MaxLinks = 100000;
    if (m_links.size() >= MaxLinks)
        return 0;
    m_links.push_back({target, instruction});
    return int(m_links.size());
}

// Numbered like the links: from 1, with 0 for none or a full list. The bytes are copied, so the
// view need not outlive the call.
int DocumentBuilder::addField(std::string_view bytes) {
    constexpr size_t MaxFields = 200000;
    if (m_fields.size() >= MaxFields)
        return 0;
    m_fields.push_back(
        kept::addBytes(m_cursor.document(), QByteArray(bytes.data(), qsizetype(bytes.size()))));
    return int(m_fields.size());
}

void DocumentBuilder::beforeContent(const CharProps& ch, const ParaProps& para) {
    // place comes first since it may clear m_needBlock; the other order could open a block in the
    // place being left.
    place(para);
    openPendingBlock(ch);
}

void DocumentBuilder::openPendingBlock(const CharProps& ch) {
    if (!m_needBlock)
        return;
    flushRun();
    // The block starts with an empty format; finishBlock sets the real one at the paragraph's end,
    // when its properties are final.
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

// m_paraHasText is set here and not when text arrives, so a test for an open paragraph has to look
// at m_run as well.
void DocumentBuilder::flushRun() {
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, charFormat(m_runProps));
    m_run.clear();
    m_paraHasText = true;
}

namespace {

// Whether a bag of kept words holds word itself (not merely a longer word beginning with it).
bool hasWord(const QByteArray& bag, const char* word) {
    const QByteArray w(word);
    // The search goes on after a longer word: in "\capsx\caps" the first hit is followed by a
    // letter and is passed over, the second ends the bag and counts.
    for (qsizetype i = bag.indexOf(w); i >= 0; i = bag.indexOf(w, i + 1)) {
        const qsizetype end = i + w.size();
        if (end == bag.size() || !QChar::isLetter(uchar(bag[end])))
            return true;
    }
    return false;
}

} // namespace

// Remembers the last format built, so repeated calls with equal properties do not build it again.
// Whatever changes a table that the properties index must clear m_cachedValid.
QTextCharFormat DocumentBuilder::charFormat(const CharProps& p) {
    if (m_cachedValid && m_cachedProps == p)
        return m_cachedFormat;
    QTextCharFormat f;
    // A negative font number stands for the default font. A number without a name leaves the
    // family unset.
    const auto font = m_fontNames.constFind(p.font < 0 ? m_defaultFont : p.font);
    if (font != m_fontNames.constEnd() && !font->isEmpty())
        f.setFontFamilies({*font});
    // Sizes come in half points: 23 gives 11.5 pt.
    f.setFontPointSize(p.halfPoints / 2.0);
    f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(p.italic);
    f.setFontUnderline(p.underline);
    f.setFontStrikeOut(p.strike);
    if (p.strike && p.strikeDouble)
        f.setProperty(paraformat::CharStrikeDouble, true);
    if (p.literal)
        f.setProperty(plaintext::LiteralProperty, int(p.literal));
    if (p.vertical != 0)
        f.setVerticalAlignment(p.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    if (p.raise != 0)
        f.setProperty(paraformat::CharRaise, p.raise);
    // Colour numbers index the table directly and 0 means none, hence "<" here but "<=" for links
    // and fields, which count from 1. A number past the table or an entry without a colour leaves
    // the property unset.
    if (p.background > 0 && static_cast<size_t>(p.background) < m_colours.size()) {
        if (const auto& c = m_colours[static_cast<size_t>(p.background)]) {
            f.setBackground(*c);
            if (p.shading)
                f.setProperty(paraformat::CharShading, true);
        }
    }
    // No foreground at all means the automatic colour.
    if (p.colour > 0 && static_cast<size_t>(p.colour) < m_colours.size()) {
        if (const auto& c = m_colours[static_cast<size_t>(p.colour)])
            f.setForeground(*c);
    }
    if (p.link > 0 && static_cast<size_t>(p.link) <= m_links.size()) {
        const Link& link = m_links[static_cast<size_t>(p.link) - 1];
        f.setAnchor(true);
        f.setAnchorHref(link.target);
        f.setProperty(kept::LinkProperty, link.target);
        f.setProperty(kept::InstructionProperty, link.instruction);
    }
    if (p.field > 0 && static_cast<size_t>(p.field) <= m_fields.size())
        f.setProperty(kept::FieldProperty, m_fields[static_cast<size_t>(p.field) - 1]);
    if (p.innerField > 0 && static_cast<size_t>(p.innerField) <= m_fields.size())
        f.setProperty(kept::InnerFieldProperty, m_fields[static_cast<size_t>(p.innerField) - 1]);
    if (p.hidden)
        f.setProperty(paraformat::CharHidden, true);
    if (p.lang > 0)
        f.setProperty(paraformat::CharLanguage, p.lang);
    if (p.noproof)
        f.setProperty(paraformat::CharNoProof, true);
    // The kind refines an underline that is on; by itself it turns none on.
    if (p.underline && p.underlineKind > 0)
        f.setProperty(paraformat::CharUnderlineKind, int(p.underlineKind));
    if (!p.kept.isEmpty()) {
        f.setProperty(paraformat::CharKeptWords, p.kept);
        // Capitals are kept as words to be written back as they came, and shown too.
        if (hasWord(p.kept, "\\caps"))
            f.setFontCapitalization(QFont::AllUppercase);
        else if (hasWord(p.kept, "\\scaps"))
            f.setFontCapitalization(QFont::SmallCaps);
    }
    if (!p.bookmarks.isEmpty())
        f.setAnchorNames(p.bookmarks);
    if (!p.bookmarkRanges.isEmpty())
        f.setProperty(paraformat::CharBookmarkRanges, p.bookmarkRanges);
    m_cachedProps = p;
    m_cachedFormat = f;
    m_cachedValid = true;
    return f;
}

QTextBlockFormat DocumentBuilder::blockFormat(const ParaProps& p) const {
    QTextBlockFormat f;
    switch (p.align) {
    case Align::Left:
        // AlignAbsolute keeps left and right as the physical sides in right-to-left paragraphs
        // too; Qt would otherwise swap them.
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
    // The indents are passed as the first line's position and how far the other lines stand in
    // from it. With left 720 and firstLine -360 that is 360 and 360: a hanging indent.
    if (p.firstLine != 0 || p.left != 0 || p.right != 0)
        paraformat::setIndents(f, p.left + p.firstLine, -p.firstLine, p.right);
    if (p.spaceBefore > 0)
        f.setTopMargin(p.spaceBefore / TwipsPerPixel);
    if (p.spaceAfter > 0)
        f.setBottomMargin(p.spaceAfter / TwipsPerPixel);
    // Zero leaves Qt's own spacing. A positive value is a multiple in 240ths of a line (360 gives
    // 150 percent) or, without lineMultiple, a minimum height. A negative value is an exact
    // height, whatever lineMultiple says.
    if (p.lineSpacing != 0) {
        if (p.lineMultiple && p.lineSpacing > 0)
            f.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            f.setLineHeight(p.lineSpacing / TwipsPerPixel, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(-p.lineSpacing / TwipsPerPixel, QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        // Runs parallel to tabs, one entry for each stop, zeros included, so that an index means
        // the same stop in both. It is stored only when some entry is not zero.
        QList<int> leaders;
        bool anyLeader = false;
        for (const TabStop& t : p.tabs) {
            const QChar delimiter = t.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar();
            tabs.append(QTextOption::Tab(t.position / TwipsPerPixel, t.type, delimiter));
            leaders.append(t.leader | (t.bar ? paraformat::BarTab : 0));
            anyLeader = anyLeader || leaders.back() != 0;
        }
        f.setTabPositions(tabs);
        if (anyLeader)
            f.setProperty(paraformat::TabLeaders, QVariant::fromValue(leaders));
    }
    if (p.pageBreakBefore) {
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // Marks the break as a paragraph property; finishBlock leaves this mark alone when an
        // explicit break is waiting as well.
        f.setProperty(paraformat::ParaBreakBefore, int(paraformat::BreakBefore::PageProperty));
    }
    if (const QColor shade = shadingColour(p.shadeBack, p.shadeFore, p.shading); shade.isValid())
        f.setBackground(shade);
    if (!p.kept.isEmpty())
        f.setProperty(paraformat::ParaKeptWords, p.kept);
    return f;
}

// An invalid colour stands for number 0, a number outside the table or an entry without a colour;
// shadingColour then falls back to white or black.
QColor DocumentBuilder::colour(int index) const {
    if (index <= 0 || static_cast<size_t>(index) >= m_colours.size() || !m_colours[size_t(index)])
        return {};
    return *m_colours[size_t(index)];
}

QColor DocumentBuilder::shadingColour(int back, int fore, int shading) const {
    // \shadingN lays N/10000 of the pattern colour (black unless \cfpat) over the background
    // (white unless \cbpat); without \shading the background alone fills the paragraph.
    if (back < 0 && shading <= 0)
        return {};
    QColor background = back >= 0 ? colour(back) : QColor(Qt::white);
    if (!background.isValid())
        background = Qt::white;
    if (shading <= 0)
        return back >= 0 ? background : QColor();
    QColor pattern = fore >= 0 ? colour(fore) : QColor(Qt::black);
    if (!pattern.isValid())
        pattern = Qt::black;
    // Share of the pattern colour: 2500 gives 0.25, so black over white leaves each channel at
    // 0.75, a light grey. Values above 10000 count as full pattern.
    const double k = qBound(0, shading, 10000) / 10000.0;
    return QColor::fromRgbF(float(background.redF() * (1 - k) + pattern.redF() * k),
                            float(background.greenF() * (1 - k) + pattern.greenF() * k),
                            float(background.blueF() * (1 - k) + pattern.blueF() * k));
}

void DocumentBuilder::endParagraph(const CharProps& ch, const ParaProps& para) {
    // The block to be formatted must be the right one and hold all its text, so the move and the
    // flush come before finishBlock.
    place(para);
    flushRun();
    if (m_needBlock) // nothing since the last \par: an empty paragraph
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(ch));
    finishBlock(para);
    // The paragraph after it is opened only when something is written into it, so the
    // document's last \par does not leave an extra empty paragraph behind.
    m_needBlock = true;
}

// Holds for the next finished paragraph only; finishBlock clears it. A key above 0 names a list
// with levels of its own, other keys use the single list m_pnList.
void DocumentBuilder::setNumbering(int key, int level, const ListTable::Numbering& numbering) {
    m_numbered = true;
    m_numberKey = key;
    // The level becomes an index into the nine slots of a list in addNumbered.
    m_numberLevel = qBound(0, level, 8);
    m_numbering = numbering;
}

// The font is stored only along with a text, and only if its number has a name.
void DocumentBuilder::setLevelLabel(QTextFormat& f, const QString& levelText, int font) const {
    if (levelText.isEmpty())
        return;
    f.setProperty(paraformat::ListLevelText, levelText);
    if (const auto name = m_fontNames.constFind(font); name != m_fontNames.constEnd() && !name->isEmpty())
        f.setProperty(paraformat::ListLevelFont, *name);
}

void DocumentBuilder::addNumbered() {
    // Points at the slot and not at the list, so a list created below is remembered for the
    // paragraphs that follow.
    QTextList** list = &m_pnList;
    if (m_numberKey > 0) {
        auto it = m_numberedLists.find(m_numberKey);
        if (it == m_numberedLists.end()) {
            // Only a new key can be refused; lists already known go on growing.
            if (m_numberedLists.size() >= MaxNumberedLists)
                return;
            it = m_numberedLists.insert(m_numberKey, {});
        }
        // A deeper level starts counting again after an item of this one.
        for (int l = m_numberLevel + 1; l < 9; ++l)
            (*it)[size_t(l)] = nullptr;
        // For levels 0, 1, 1, 0, 1 the second and third items share a list; the fourth empties
        // slot 1, so the fifth starts a new one.
        list = &(*it)[size_t(m_numberLevel)];
    }
    // A change of number style starts a new list in the same slot.
    if (*list && (*list)->format().style() == m_numbering.style) {
        (*list)->add(m_cursor.block());
        return;
    }
    QTextListFormat lf;
    lf.setStyle(m_numbering.style);
    lf.setIndent(0); // the paragraph's own indents place it
    lf.setNumberPrefix(m_numbering.prefix);
    lf.setNumberSuffix(m_numbering.suffix);
    lf.setProperty(paraformat::ListNumber, m_numberKey);
    lf.setProperty(paraformat::ListLevel, m_numberLevel);
    lf.setProperty(paraformat::ListStart, m_numbering.start);
    setLevelLabel(lf, m_numbering.levelText, m_numbering.levelFont);
    *list = m_cursor.createList(lf);
}

// Formats the block under the cursor, puts it into its list and resets the state announced for
// this paragraph, so that the next one does not inherit it.
void DocumentBuilder::finishBlock(const ParaProps& para) {
    QTextBlockFormat format = blockFormat(para);
    if (m_breakBefore != paraformat::BreakBefore::None) {
        // A page break before the paragraph starts a new page on paper; a column break has
        // no columns to move to here and is only kept.
        if (m_breakBefore == paraformat::BreakBefore::Page)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (!format.hasProperty(paraformat::ParaBreakBefore))
            format.setProperty(paraformat::ParaBreakBefore, int(m_breakBefore));
        m_breakBefore = paraformat::BreakBefore::None;
    }
    if (m_numbered && !m_listLabel.isEmpty())
        format.setProperty(paraformat::ListLabel, m_listLabel);
    // Cleared even when not used, or a later paragraph would get this label.
    m_listLabel.clear();
    if (!m_numbered && !m_bulletText.isEmpty() && m_label == Label::Bullet)
        format.setProperty(paraformat::ListLabel, m_bulletText);
    m_bulletText.clear();
    // Must come before the block joins a list: membership is part of the block's format, and
    // replacing the format afterwards would take the block out again.
    m_cursor.setBlockFormat(format);
    // Any paragraph without old-style numbering ends that list, so the next one numbered that way
    // starts a new list.
    if (!m_numbered || m_numberKey > 0)
        m_pnList = nullptr;
    // Numbering wins over a bullet, and forgetting m_list makes bullets after a numbered paragraph
    // start a list of their own.
    if (m_numbered) {
        addNumbered();
        m_list = nullptr;
        m_numbered = false;
        m_paraHasText = false;
        m_label = Label::None;
        m_pnBullet = false;
        return;
    }
    // A label that prependLabel wrote as text rules the bullet out, even in a list paragraph;
    // otherwise the item would show two labels.
    const bool bullet = m_label == Label::Bullet || (m_label == Label::None && (m_pnBullet || para.list > 0));
    if (!bullet) {
        m_list = nullptr;
    } else if (m_list && m_list->count() < paraformat::BulletListRun) {
        // At BulletListRun items the next bullet starts another list; discs carry no number, so
        // the seam does not show.
        m_list->add(m_cursor.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(0); // the paragraph's own indents place it (Qt's default adds a 40 px step)
        m_list = m_cursor.createList(lf);
    }
    if (bullet && ((para.list > 0 && para.level > 0) || !m_bulletLevelText.isEmpty())) {
        // Shown as any bullet; kept so that a save puts it back on its level with its label.
        QTextBlockFormat f = m_cursor.blockFormat();
        // f was read back from the block, so it still carries the list membership just gained.
        // Level 0 is not stored; deeper ones are held to 1 to 8.
        if (para.list > 0 && para.level > 0)
            f.setProperty(paraformat::BulletLevel, qBound(1, para.level, 8));
        setLevelLabel(f, m_bulletLevelText, m_bulletLevelFont);
        m_cursor.setBlockFormat(f);
    }
    m_bulletLevelText.clear();
    m_bulletLevelFont = -1;
    m_paraHasText = false;
    m_label = Label::None;
    m_pnBullet = false;
}

void DocumentBuilder::prependLabel(const QString& label, const CharProps& ch, const ParaProps& para) {
    place(para);
    // Text of this paragraph still pending must be in the block first, or the label would not be
    // put in front of it.
    flushRun();
    openPendingBlock(ch);
    QTextCursor start(m_cursor.block());
    start.insertText(label, charFormat(ch)); // m_cursor, after it, moves along
    m_paraHasText = true;
    m_label = Label::Text;
}

bool DocumentBuilder::breakEndsParagraph(const ParaProps& para) const {
    // Inside a table the answer is false whatever has been written.
    return para.nest == 0 && (m_paraHasText || !m_run.isEmpty());
}

// Position of the block finished last, or -1 while a paragraph is open or the cursor is in a
// table.
int DocumentBuilder::sectionEnd() const {
    return m_needBlock && m_tables.depth() == 0 ? m_cursor.block().position() : -1;
}

void DocumentBuilder::cell(int level, const CharProps& ch, const ParaProps& para) {
    if (m_flatTables || (m_tables.depth() == 0 && !m_tables.canGrow())) {
        // Without a table the cell mark becomes a tab: cells a and b give "a", tab, "b", tab in
        // one paragraph, which endRow ends.
        m_flatTables = true;
        const QChar tab(u'\t');
        text(QStringView(&tab, 1), ch, ParaProps());
        return;
    }
    ParaProps in = para;
    // The depth comes from the cell mark, not from the paragraph, so that even an empty cell is
    // entered before it is ended.
    in.nest = level;
    place(in);
    flushRun();
    // The cell mark ends the cell's last paragraph, an empty one after a \par.
    if (m_needBlock)
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(ch));
    else if (m_cursor.block().length() == 1)
        keepEmptyCellFormat(ch);
    finishBlock(in);
    m_tables.endCell(level);
    // Further content in the same place needs a new block; if place moves the cursor first, it
    // drops this request. Bullets do not run on from one cell to the next.
    m_needBlock = true;
    m_list = nullptr;
}

// An empty cell's paragraph starts at the cell's own format, which Qt takes for the format of
// its (missing) text: the paragraph's font goes there, so what is typed into the cell and
// what is saved of it keep the document's font rather than Qt's default. Its background
// would shade the whole cell and stays out.
void DocumentBuilder::keepEmptyCellFormat(const CharProps& ch) {
    QTextCharFormat f = charFormat(ch);
    f.clearProperty(QTextFormat::BackgroundBrush);
    m_cursor.mergeBlockCharFormat(f);
}

void DocumentBuilder::endRow(int level, const CharProps& ch, const ParaProps& para) {
    if (m_flatTables) {
        endParagraph(ch, ParaProps());
        return;
    }
    flushRun();
    // Skipped when the last cell mark has already finished the paragraph, since m_needBlock is
    // then still set.
    if (level <= m_tables.depth() && !m_needBlock && m_paraHasText) {
        // Content after the row's last \cell: its paragraph ends with the row.
        finishBlock(para);
    }
    m_tables.endRow(level);
    m_needBlock = true;
    m_list = nullptr;
}

bool DocumentBuilder::hasOpenParagraph() const {
    // An empty block counts as open unless it is at position 0, so an input without content adds
    // no paragraph to an empty document.
    return !m_needBlock && (m_paraHasText || !m_run.isEmpty() || m_cursor.block().position() > 0);
}

void DocumentBuilder::finish(const CharProps& ch, const ParaProps& para) {
    if (m_tables.depth() > 0) {
        flushRun();
        m_tables.closeAll();
        // closeAll leaves the cursor outside the tables, so flags that described the last cell no
        // longer apply.
        m_needBlock = false;
        m_paraHasText = false;
    }
    ParaProps outside = para;
    // Depth 0 keeps endParagraph from entering a table again through place.
    outside.nest = 0;
    if (hasOpenParagraph())
        endParagraph(ch, outside);
}

} // namespace brimlox::rtf
