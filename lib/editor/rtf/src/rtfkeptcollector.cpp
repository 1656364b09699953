/*
 * Keeps parts of an RTF file as the bytes they came in, so that they can be written back, and
 * works out what to show for them meanwhile. Bytes from before the body, the fonts and the colours
 * gather in members that documentGroups() joins into one result, while section words and groups go
 * to one of two buffers, depending on whether a break has been seen. Pictures, shapes, notes,
 * comments and fields become kept::Item values that hold the source group plus a picture, a size
 * or a text to display. The functions that make items return nullopt when the group exceeds
 * MaxGroupBytes or takeItem() refuses. Font and colour tables pass through wholeGroups() first,
 * because entries cut off in the middle would upset the braces around them.
 */
#include "rtfkeptcollector.h"

#include "rtfkeptwords.h"
#include "rtfpicture.h"
#include "rtftokenizer.h"

namespace brimlox::rtf {

namespace {

constexpr double TwipsPerPoint = 20.0;

QByteArray bytesOf(std::string_view s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The length of the group that opens at the start of from, up to its matching brace;
// npos when it does not close.
std::size_t groupLength(std::string_view from) {
    Tokenizer tok(from);
    int depth = 0;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        // Counting tokens, not raw bytes, lets the tokenizer decide which braces open and close
        // groups. The position after the last closing token is the length, with that brace
        // included.
        if (t.kind == Token::GroupOpen)
            ++depth;
        else if (t.kind == Token::GroupClose && --depth == 0)
            return tok.position();
    }
    return std::string_view::npos;
}

// The first \pict group inside group (at any depth), or "" when there is none.
std::string_view findPict(std::string_view group) {
    Tokenizer tok(group);
    std::size_t lastOpen = 0;
    bool justOpened = false;
    for (;;) {
        const std::size_t before = tok.position();
        const Token t = tok.next();
        if (t.kind == Token::End)
            return {};
        // The opening brace is remembered because \pict counts only when it comes first in its
        // group, apart from a \* before it. In {\*\shppict{\pict ...}} the word \shppict clears
        // justOpened, the inner brace sets it again, and the inner group is returned.
        if (t.kind == Token::GroupOpen) {
            lastOpen = before;
            // white space may come before the brace
            while (lastOpen < group.size() && group[lastOpen] != '{')
                ++lastOpen;
            justOpened = true;
            continue;
        }
        if (t.kind == Token::ControlWord && t.text == "pict" && justOpened)
            return group.substr(lastOpen, groupLength(group.substr(lastOpen))); // to the end if open
        // \* leaves the flag set, since it only marks the group as skippable and the group's real
        // first word follows it.
        if (t.kind != Token::ControlSymbol || t.symbol != '*')
            justOpened = false;
    }
}

} // namespace

void KeptCollector::addDocumentGroup(std::string_view group) {
    if (qsizetype(group.size()) > MaxGroupBytes)
        return;
    m_documentGroups += bytesOf(group);
    m_documentGroups += "\r\n";
}

void KeptCollector::addDocumentWord(std::string_view word, bool hasParam, int param) {
    addWord(m_documentWords, word, hasParam, param);
}

void KeptCollector::addSectionGroup(std::string_view group) {
    // Before the first break the bytes belong to the first section, which documentGroups() writes
    // with the document's own; later ones wait for takeSection().
    QByteArray& to = m_afterBreak ? m_section : m_firstSection;
    if (qsizetype(group.size()) > MaxGroupBytes || to.size() > MaxGroupBytes)
        return;
    to += bytesOf(group);
    to += "\r\n";
}

void KeptCollector::addPageWord(std::string_view word, bool hasParam, int param) {
    QByteArray& to = m_afterBreak ? m_section : m_firstSection;
    if (to.size() > MaxGroupBytes)
        return;
    // No space is written after the word: the next backslash, brace or line end closes it.
    to += '\\' + bytesOf(word);
    if (hasParam)
        to += QByteArray::number(param);
}

QByteArray KeptCollector::takeSection() {
    QByteArray s = std::move(m_section);
    // A moved-from array has no promised content, so it is cleared to let the next section start
    // empty.
    m_section.clear();
    return s;
}

namespace {

// Whether the backslashes just before end leave an escape open. They pair up from the left, so an
// odd count means the last one still waits for its character: two are one escaped backslash, three
// leave one open.
bool endsInOpenEscape(const QByteArray& b, qsizetype end) {
    qsizetype slashes = 0;
    while (slashes < end && b.at(end - 1 - slashes) == '\\')
        ++slashes;
    return slashes % 2 == 1;
}

// Removes a backslash, or a hex escape without its two digits, that ends the bytes.
void dropUnfinishedEscape(QByteArray& b) {
    if (endsInOpenEscape(b, b.size())) {
        b.chop(1);
        return;
    }
    // Looks for the apostrophe of a hex escape with no digit or one digit after it. For \'4 the
    // second pass finds the quote at index 1 with one backslash before it and cuts to length 0; a
    // complete \'4f is left alone.
    for (qsizetype digits = 0; digits < 2 && digits < b.size(); ++digits) {
        const qsizetype quote = b.size() - 1 - digits;
        if (b.at(quote) == '\'' && endsInOpenEscape(b, quote)) {
            b.truncate(quote - 1);
            return;
        }
    }
}

} // namespace

// Copies bytes so that the result can stand inside another group: closing braces without a partner
// are dropped and groups left open are closed at the end. For example, "{\f0 Ar" becomes "{\f0
// Ar}", and "a}b" becomes "ab".
QByteArray wholeGroups(std::string_view bytes) {
    QByteArray out;
    out.reserve(qsizetype(bytes.size()) + 8);
    int depth = 0;
    std::size_t binLength = 0;
    qsizetype outBeforeBin = 0;
    Tokenizer tok(bytes);
    for (;;) {
        const std::size_t before = tok.position();
        const Token t = tok.next();
        if (t.kind == Token::End)
            break;
        if (t.kind == Token::GroupOpen) {
            ++depth;
        } else if (t.kind == Token::GroupClose) {
            if (depth == 0)
                continue;
            --depth;
        } else if (t.kind == Token::ControlWord && t.text == "bin" && t.hasParam && t.param > 0) {
            // The place before \bin is noted so that the word can be taken back out if its data
            // turns out too short.
            outBeforeBin = out.size();
            binLength = std::size_t(t.param);
        } else if (t.kind == Token::Binary && t.text.size() < binLength) {
            // With fewer bytes than \bin promised, a reader would take the closing braces added
            // below as data, so the word goes along with its data.
            out.truncate(outBeforeBin);
            break;
        }
        out.append(bytes.data() + before, qsizetype(tok.position() - before));
    }
    // This must come before the braces are added: a backslash left at the end would turn the first
    // of them into an escaped character.
    dropUnfinishedEscape(out);
    out += QByteArray(depth, '}');
    return out;
}

void KeptCollector::setFontTable(std::string_view inside, int fontCount, int defaultFont) {
    if (qsizetype(inside.size()) > MaxGroupBytes)
        return;
    m_groups.fontEntries = wholeGroups(inside);
    m_groups.fontCount = fontCount;
    m_groups.defaultFont = defaultFont;
}

void KeptCollector::setColourTable(std::string_view inside, int colourCount) {
    if (qsizetype(inside.size()) > MaxGroupBytes)
        return;
    // Only the end is trimmed: what the table begins with is written back as it was.
    QByteArray entries = wholeGroups(inside);
    // The cast keeps bytes above 127 from turning negative. Trimming comes before the separator
    // test, so that a line end after the last ';' does not hide it.
    while (!entries.isEmpty() && QChar::isSpace(uchar(entries.back())))
        entries.chop(1);
    // Entries the writer adds must start after a separator.
    if (!entries.isEmpty() && !entries.endsWith(';')) {
        // Closing the open last entry makes it a full one, so the count rises with it; an empty
        // table gets no separator and keeps its count.
        entries += ';';
        ++colourCount;
    }
    m_groups.colourEntries = entries;
    m_groups.colourCount = colourCount;
}

kept::DocumentGroups KeptCollector::documentGroups() const {
    // Works on a copy, so repeated calls do not add the same bytes twice. The line end after the
    // words closes the last of them before the groups begin.
    kept::DocumentGroups g = m_groups;
    g.beforeBody = m_documentWords.isEmpty() ? m_documentGroups : m_documentWords + "\r\n" + m_documentGroups;
    if (!m_firstSection.isEmpty())
        g.beforeBody += m_firstSection + "\r\n";
    return g;
}

// Counts one item against MaxItems. Callers test the size first, so an oversized group does not
// use up a place.
bool KeptCollector::takeItem() {
    if (m_items >= MaxItems)
        return false;
    ++m_items;
    return true;
}

// The bytes an item is drawn from: a decodable image's, else a drawing's.
static void setPicture(kept::Item& item, const Picture& p) {
    // Reads item.kind, so callers must set it before the call.
    if (item.kind == kept::Kind::Picture) {
        item.picture = p.data;
    } else if (p.drawing != kept::Drawing::None && !p.drawingData.isEmpty()) {
        item.picture = p.drawingData;
        item.drawing = p.drawing;
    }
}

std::optional<kept::Item> KeptCollector::picture(std::string_view pictGroup, std::string_view wholeGroup) {
    if (qsizetype(wholeGroup.size()) > MaxGroupBytes || !takeItem())
        return std::nullopt;
    const Picture p = PictureReader::read(pictGroup);
    kept::Item item;
    item.rtf = bytesOf(wholeGroup);
    item.sizePt = p.sizePt;
    item.kind = p.data.isEmpty() ? kept::Kind::Box : kept::Kind::Picture;
    setPicture(item, p);
    // Without a size in the file, a pixel counts as 1/96 inch, which is 0.75 point: 200 pixels
    // give 150 points.
    if (item.kind == kept::Kind::Picture && item.sizePt.isEmpty())
        item.sizePt = QSizeF(p.pixels.width() * 0.75, p.pixels.height() * 0.75);
    return item;
}

// The {\nonshppict ...} group at the start of after (white space may come first), "" if none.
static std::string_view fallbackGroup(std::string_view after) {
    const std::size_t start = after.find_first_not_of(" \r\n\t");
    // The 12 characters are the brace, the backslash and the word's ten letters.
    if (start == std::string_view::npos || after.substr(start, 12) != "{\\nonshppict")
        return {};
    const std::size_t length = groupLength(after.substr(start));
    return length == std::string_view::npos ? std::string_view() : after.substr(start, length);
}

std::optional<kept::Item> KeptCollector::pictureWrapper(std::string_view group, std::string_view after) {
    std::optional<kept::Item> item = picture(findPict(group), group);
    // The picture for readers that do not read the first one is kept with it and written
    // back beside it.
    const std::string_view fallbackBytes = fallbackGroup(after);
    // When both groups together would be too big, the first is still kept, without its fallback.
    if (!item || fallbackBytes.empty() || qsizetype(group.size() + fallbackBytes.size()) > MaxGroupBytes)
        return item;
    item->rtf += bytesOf(fallbackBytes);
    // A picture this program cannot draw (an enhanced metafile) is shown by that one: a
    // metafile or a bitmap.
    if (item->kind == kept::Kind::Box && item->drawing == kept::Drawing::None) {
        if (const std::string_view fallback = findPict(fallbackBytes); !fallback.empty()) {
            const Picture p = PictureReader::read(fallback);
            if (!p.data.isEmpty()) {
                item->kind = kept::Kind::Picture;
                item->picture = p.data;
            } else if (p.drawing != kept::Drawing::None && !p.drawingData.isEmpty()) {
                item->picture = p.drawingData;
                item->drawing = p.drawing;
            }
        }
    }
    return item;
}

std::optional<kept::Item> KeptCollector::shape(std::string_view group) {
    if (qsizetype(group.size()) > MaxGroupBytes || !takeItem())
        return std::nullopt;
    kept::Item item;
    item.rtf = bytesOf(group);
    item.kind = kept::Kind::Box;
    const std::string_view pict = findPict(group);
    if (!pict.empty()) {
        const Picture p = PictureReader::read(pict);
        item.sizePt = p.sizePt;
        if (!p.data.isEmpty())
            item.kind = kept::Kind::Picture;
        // The kind has just been settled, as setPicture() needs. Unlike in picture(), no size is
        // derived from the pixels here.
        setPicture(item, p);
        return item;
    }
    // No picture: the box takes the size the shape or object gives.
    int left = 0, right = 0, top = 0, bottom = 0, objw = 0, objh = 0;
    Tokenizer tok(group);
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind != Token::ControlWord || !t.hasParam)
            continue;
        // The bound keeps right - left and bottom - top within int whatever the file says.
        const int v = qBound(-1000000, t.param, 1000000);
        if (t.text == "shpleft")
            left = v;
        else if (t.text == "shpright")
            right = v;
        else if (t.text == "shptop")
            top = v;
        else if (t.text == "shpbottom")
            bottom = v;
        else if (t.text == "objw" || t.text == "dpxsize")
            objw = v;
        else if (t.text == "objh" || t.text == "dpysize")
            objh = v;
    }
    // A width given outright wins over the edges. With \shpleft1000 and \shpright2440 the
    // difference is 1440 twips, or 72 points; edges in reverse order give a negative width, which
    // becomes 0 below.
    const double w = objw > 0 ? objw : right - left;
    const double h = objh > 0 ? objh : bottom - top;
    item.sizePt = QSizeF(qBound(0.0, w / TwipsPerPoint, PictureReader::MaxSidePt),
                         qBound(0.0, h / TwipsPerPoint, PictureReader::MaxSidePt));
    return item;
}

std::optional<kept::Item> KeptCollector::footnote(std::string_view group, bool automatic) {
    if (qsizetype(group.size()) > MaxGroupBytes || !takeItem())
        return std::nullopt;
    kept::Item item;
    item.kind = kept::Kind::Mark;
    item.rtf = bytesOf(group);
    const bool endnote = group.find("\\ftnalt") != std::string_view::npos;
    if (automatic) {
        item.prefix = "{\\super\\chftn}";
        // Endnotes and footnotes count separately, so footnote, endnote, footnote show 1, 1, 2.
        // Notes with a mark of their own, and refused ones, do not use up a number.
        item.text = endnote ? QString::number(++m_endnotes) : QString::number(++m_footnotes);
    }
    // Otherwise the mark is the text just before it, shown already.
    return item;
}

std::optional<kept::Item> KeptCollector::comment(std::string_view group, const QByteArray& prefix) {
    if (qsizetype(group.size()) > MaxGroupBytes || !takeItem())
        return std::nullopt;
    kept::Item item;
    item.kind = kept::Kind::Comment;
    item.rtf = bytesOf(group);
    // The prefix stays apart from the group's bytes, as it does for footnotes.
    item.prefix = prefix;
    return item;
}

std::optional<kept::Item> KeptCollector::field(std::string_view group, const QString& result) {
    if (qsizetype(group.size()) > MaxGroupBytes || !takeItem())
        return std::nullopt;
    kept::Item item;
    item.kind = kept::Kind::Result;
    item.rtf = bytesOf(group);
    // The result is only what is shown; the field's code and formatting stay in the bytes above.
    item.text = result;
    return item;
}

} // namespace brimlox::rtf
