#include "rtfparser.h"

#include "brimlox/keptcontent.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace brimlox::rtf {

namespace {

// A comment's author comes before it; more than this is no author.
constexpr qsizetype MaxAnnotationPrefix = 4096;
// Fields in the result of fields in the result of ...: more are read as part of the result.
constexpr std::size_t MaxNestedFields = 4;

bool isSectionGroup(std::string_view word) {
    return word.substr(0, 6) == "header" || word.substr(0, 6) == "footer";
}

// The target of a HYPERLINK instruction: its first quoted (or bare) argument, and the
// bookmark of a \l switch after a '#'.
QString linkTarget(const QString& instruction) {
    QString target, bookmark;
    bool nextIsBookmark = false;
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

bool isObjectDestination(std::string_view word) {
    static constexpr std::string_view names[] = {"objdata", "objclass", "objname",    "objalias",  "objsect",
                                                 "objitem", "objtopic", "objtime",    "result",    "shpinst",
                                                 "shprslt", "shptxt",   "sp",         "sn",        "sv",
                                                 "pict",    "shppict",  "nonshppict", "dptxbxtext"};
    return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

// Whether the rest of a shape or object group holds text of its own, outside its destinations.
// Well-formed ones never do; some writers leave paragraphs inside an object they never closed
// where it should end, and word processors show that text.
bool holdsOwnText(Tokenizer tok) {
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
            if (destinationDepth == depth)
                destinationDepth = 0;
            if (--depth == 0)
                return false;
            break;
        case Token::ControlSymbol:
            if (t.symbol == '*' && groupStart) {
                if (outside)
                    destinationDepth = depth;
                continue;
            }
            break;
        case Token::ControlWord:
            if (outside && groupStart && isObjectDestination(t.text))
                destinationDepth = depth;
            else if (outside && (t.text == "par" || t.text == "u"))
                return true;
            break;
        case Token::Text:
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

void Parser::keptWord(Word w, const Token& t) {
    State& s = st();
    const bool inText = s.dest == Dest::Text;
    switch (w) {
    case Word::KeptDocGroup:
        if (!inText)
            skipGroup();
        else
            skipGroup(isSectionGroup(t.text) ? Skip::SectionGroup : Skip::DocumentGroup);
        return;
    case Word::PageSetting:
        if (inText)
            m_kept.addPageWord(t.text, t.hasParam, t.param);
        return;
    case Word::Footnote:
        skipGroup(inText ? Skip::Footnote : Skip::Drop);
        return;
    case Word::Pict:
        skipGroup(inText ? Skip::Picture : Skip::Drop);
        return;
    case Word::ShpPict:
        skipGroup(inText ? Skip::PictureWrapper : Skip::Drop);
        return;
    case Word::Shp:
        // One left open around ordinary paragraphs is read as a plain group: its text shows.
        if (inText && m_tok && holdsOwnText(*m_tok))
            return;
        skipGroup(inText ? Skip::Shape : Skip::Drop);
        return;
    case Word::Chftn:
        if (inText)
            m_autoMark = true;
        return;
    case Word::Annotation:
        skipGroup(inText ? Skip::Annotation : Skip::Drop);
        return;
    case Word::AnnotationPart:
        skipGroup(inText ? Skip::AnnotationPart : Skip::Drop);
        return;
    case Word::AnnotationRange:
    case Word::TocEntry:
        skipGroup(inText ? Skip::Mark : Skip::Drop);
        return;
    case Word::Chpgn:
        // The page number: shown as the first page's, kept as written.
        if (inText)
            deliverItem(m_kept.field("\\chpgn ", QStringLiteral("1")));
        return;
    case Word::Chatn:
        if (inText && m_annotationPrefix.size() < MaxAnnotationPrefix)
            m_annotationPrefix += "\\chatn ";
        return;
    case Word::Field:
        // A field inside a field's or link's result (the links or page numbers of a table of
        // contents) is read as a field of its own, one level deep; deeper ones are read as part
        // of the result that holds them.
        if (inText && m_overflowDepth == 0 && m_stack.size() > 2 &&
            (!m_field.active || (m_outerFields.size() < MaxNestedFields && s.ch.innerField == 0 &&
                                 ((!m_field.link && m_field.index > 0 && s.ch.field == m_field.index) ||
                                  (m_field.link && s.ch.link > 0))))) {
            const bool nested = m_field.active;
            if (nested)
                m_outerFields.push_back(std::move(m_field));
            m_field = Field{};
            m_field.nested = nested;
            m_field.active = true;
            m_field.start = s.groupStart;
            m_field.depth = m_stack.size();
            m_field.ch = s.ch;
        }
        return;
    case Word::FldInst:
        if (m_field.active && !m_field.link && m_field.instruction.isEmpty() &&
            m_stack.size() == m_field.depth + 1)
            s.dest = Dest::FldInst;
        else
            skipGroup();
        return;
    default:
        return;
    }
}

void Parser::unknownWord(Word, const Token& t) {
    // Kept with what it belongs to, when its name tells what that is.
    State& s = st();
    if (s.dest != Dest::Text || t.text.empty())
        return;
    const std::string_view name = t.text;
    // Border words describe the border named last, whatever their own name suggests.
    if (isBorderWord(name)) {
        if (m_borderOwner == BorderOwner::Paragraph || m_borderOwner == BorderOwner::Character)
            addWord(m_borderOwner == BorderOwner::Paragraph ? s.para.kept : s.ch.kept, name, t.hasParam,
                    t.param, true);
        return;
    }
    switch (scopeOf(name)) {
    case Scope::Character:
        if (name == "chbrdr")
            m_borderOwner = BorderOwner::Character;
        addWord(s.ch.kept, name, t.hasParam, t.param);
        return;
    case Scope::Paragraph:
        addWord(s.para.kept, name, t.hasParam, t.param);
        // Shading is shown too: the paragraph's background.
        if (name == "cbpat")
            s.para.shadeBack = t.hasParam ? qMax(0, t.param) : 0;
        else if (name == "cfpat")
            s.para.shadeFore = t.hasParam ? qMax(0, t.param) : 0;
        else if (name == "shading")
            s.para.shading = qBound(0, t.param, 10000);
        return;
    case Scope::Section:
        m_kept.addPageWord(name, t.hasParam, t.param);
        return;
    case Scope::Document:
        m_kept.addDocumentWord(name, t.hasParam, t.param);
        return;
    case Scope::Row:
        addWord(currentRowDefs().kept, name, t.hasParam, t.param);
        return;
    case Scope::Cell:
        addWord(currentRowDefs().pending.kept, name, t.hasParam, t.param);
        return;
    case Scope::None:
        return;
    }
}

void Parser::finishInstruction() {
    if (!m_field.active || !m_tok)
        return;
    const QString instruction = m_field.instruction.trimmed();
    if (instruction.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
        // A link shows its result as text of its own; the writer writes the field again.
        m_field.link = true;
        st().ch.link = m_builder.addLink(linkTarget(instruction), instruction);
        return;
    }
    // A field in a link that is itself in a field's result is a third level: its result stays
    // part of the link's.
    if (m_field.nested && st().ch.link > 0 && st().ch.field > 0)
        return;
    // Other fields: their result is text that carries the field's bytes up to the result,
    // so the writer can put the field around whatever the result holds when it is saved.
    const std::size_t end = m_tok->position();
    if (end <= m_field.start || end > m_data.size())
        return;
    m_field.index = m_builder.addField(m_data.substr(m_field.start, end - m_field.start));
    (m_field.nested ? st().ch.innerField : st().ch.field) = m_field.index;
}

void Parser::finishField(std::size_t end, int missingBraces) {
    const Field field = std::move(m_field);
    m_field = Field{};
    if (!m_outerFields.empty()) {
        m_field = std::move(m_outerFields.back());
        m_outerFields.pop_back();
        m_field.shown = m_field.shown || field.shown;
    }
    if (field.shown || end <= field.start || end > m_data.size())
        return;
    // Nothing of the result was shown: the whole field is kept as one item.
    const std::string_view raw = m_data.substr(field.start, end - field.start);
    std::optional<kept::Item> item = m_kept.field(raw, QString());
    if (!item)
        return;
    if (missingBraces > 0)
        item->rtf = wholeGroups(raw);
    m_autoMark = false;
    m_builder.keptItem(*item, field.ch, st().para);
    if (m_field.active)
        m_field.shown = true; // the item is part of the result that holds it
}

void Parser::finishSkipped(std::size_t end) {
    const Skip kind = m_skipKind;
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
        deliverItem(m_kept.pictureWrapper(raw, m_data.substr(qMin(end, m_data.size()))));
        return;
    case Skip::Shape:
        deliverItem(m_kept.shape(raw));
        return;
    case Skip::Footnote:
        deliverItem(m_kept.footnote(raw, m_autoMark));
        m_autoMark = false;
        return;
    case Skip::Annotation:
        deliverItem(m_kept.comment(raw, std::exchange(m_annotationPrefix, {})));
        return;
    case Skip::AnnotationPart:
        if (m_annotationPrefix.size() + qsizetype(raw.size()) <= MaxAnnotationPrefix)
            m_annotationPrefix += QByteArray(raw.data(), qsizetype(raw.size()));
        return;
    case Skip::Mark:
        deliverItem(m_kept.comment(raw, {}));
        return;
    }
}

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
    const std::size_t end = m_tok->position() > 0 ? m_tok->position() - 1 : 0; // the closing brace
    if (st().dest == Dest::FontTable && end >= m_fontTableStart) {
        qint64 count = 0;
        for (auto it = m_fonts.constBegin(); it != m_fonts.constEnd(); ++it)
            count = qMax(count, qint64(it.key()) + 1);
        // Font numbers far beyond any real table are not kept: the writer numbers its own
        // fonts after the original ones.
        constexpr qint64 MaxFontNumber = 1 << 20;
        if (count <= MaxFontNumber)
            m_kept.setFontTable(m_data.substr(m_fontTableStart, end - m_fontTableStart), int(count),
                                m_haveDefaultFont ? m_defaultFont : -1);
    } else if (st().dest == Dest::ColorTable && end >= m_colourTableStart) {
        // The blank that ended \colortbl is kept too, so the table is written back as it was.
        std::size_t start = m_colourTableStart;
        if (start > 0 && m_data[start - 1] == ' ')
            --start;
        m_kept.setColourTable(m_data.substr(start, end - start), int(m_colours.size()));
    }
}

} // namespace brimlox::rtf
