/*
 * Works on raw RTF bytes to get headers, footers and notes ready for pages. scan walks the outer
 * level and feeds readDocumentWords and readSection, and a Section then picks the group that
 * applies to a page. groupDocument wraps the inside of such a group in a complete RTF text and has
 * it read into a document of its own. pageFields finds the page-number fields there and
 * fillPageFields writes the numbers over them; the positions passed between the two hold only
 * while the document is unchanged.
 */
#include "pagebands.h"

#include "brimlox/rtfreader.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace brimlox::pagebands {

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A control word at bytes[i] (a backslash): its name, parameter and the index after it.
struct Word {
    QByteArray name;
    bool hasParam = false;
    // Stays 0 when the word has no number, so code that must tell "0" from "none" checks hasParam.
    int param = 0;
    qsizetype end = 0;
};

// Splits "\fi-360 x" into the name "fi", the parameter -360 and an end at "x": one space after a
// word belongs to it. A minus without a digit behind it stays text. A control symbol such as "\{"
// gives an empty name and an end two bytes on.
Word wordAt(const QByteArray& b, qsizetype i) {
    Word w;
    qsizetype j = i + 1;
    while (j < b.size() && isLetter(b[j]))
        ++j;
    w.name = b.mid(i + 1, j - i - 1);
    if (w.name.isEmpty()) { // a control symbol
        w.end = qMin(b.size(), i + 2);
        return w;
    }
    qsizetype k = j;
    if (k < b.size() && b[k] == '-')
        ++k;
    if (k < b.size() && isDigit(b[k])) {
        qsizetype m = k;
        // Nine digits at most, so the value fits an int even with a minus; further digits are left
        // as text.
        while (m < b.size() && isDigit(b[m]) && m - k < 9)
            ++m;
        w.hasParam = true;
        w.param = b.mid(j, m - j).toInt();
        j = m;
    }
    if (j < b.size() && b[j] == ' ')
        ++j;
    w.end = j;
    return w;
}

// The index just after the group that opens at bytes[open], or bytes.size() when it is not closed.
qsizetype groupEnd(const QByteArray& b, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < b.size(); ++i) {
        const char c = b[i];
        // Stepping over whole words keeps escaped braces, "\{" and "\}", out of the depth count.
        if (c == '\\') {
            const Word w = wordAt(b, i);
            // The bytes after \bin are raw data and may contain braces or backslashes, so they are
            // jumped over by their stated number. The -1 here and below makes up for the loop's
            // ++i.
            if (w.name == "bin" && w.hasParam && w.param > 0)
                i = qMin(b.size(), w.end + w.param) - 1;
            else
                i = w.end - 1;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return b.size();
}

// The first control word of the group opening at bytes[open], past a \* mark.
Word firstWord(const QByteArray& b, qsizetype open, qsizetype end) {
    qsizetype i = open + 1;
    for (;;) {
        while (i < end && (b[i] == ' ' || b[i] == '\r' || b[i] == '\n'))
            ++i;
        // A group that begins with text or another group yields a Word with an empty name and end
        // 0.
        if (i >= end || b[i] != '\\')
            return {};
        const Word w = wordAt(b, i);
        if (w.name.isEmpty() && i + 1 < end && b[i + 1] == '*') {
            i = w.end;
            continue;
        }
        return w;
    }
}

// Calls onGroup(word, open, end, insideStart) for every group at the outer level and
// onWord(word) for every control word there.
template <typename G, typename W>
void scan(const QByteArray& b, G onGroup, W onWord) {
    // Inner groups are reported once and skipped whole, so a word inside a header group cannot
    // change the section's settings. The bytes must begin inside the document's own opening brace:
    // with that brace in front, everything would count as a single group and no word would be
    // reported.
    for (qsizetype i = 0; i < b.size();) {
        const char c = b[i];
        if (c == '{') {
            const qsizetype end = groupEnd(b, i);
            const Word w = firstWord(b, i, end);
            onGroup(w, i, end);
            i = end;
        } else if (c == '\\') {
            const Word w = wordAt(b, i);
            if (!w.name.isEmpty())
                onWord(w);
            i = qMax(i + 1, w.end);
        } else {
            ++i;
        }
    }
}

// Names must match completely, so the distance word "headery" is not taken for a header group. For
// any other name the result is -1 and *which is left alone.
int bandIndex(const QByteArray& name, Which* which) {
    static const struct {
        const char* name;
        int band;
        Which which;
    } names[] = {{"header", Header, AllPages},    {"headerl", Header, LeftPages},
                 {"headerr", Header, RightPages}, {"headerf", Header, FirstPage},
                 {"footer", Footer, AllPages},    {"footerl", Footer, LeftPages},
                 {"footerr", Footer, RightPages}, {"footerf", Footer, FirstPage}};
    for (const auto& n : names) {
        if (name == n.name) {
            *which = n.which;
            return n.band;
        }
    }
    return -1;
}

// Turns the ending of a note numbering word into the style number that noteNumber takes: "rlc"
// from \ftnnrlc gives 3. An unknown ending gives -1, and the callers then keep the style they had.
int numberingStyle(const QByteArray& suffix) {
    if (suffix == "ar")
        return 0;
    if (suffix == "alc")
        return 1;
    if (suffix == "auc")
        return 2;
    if (suffix == "rlc")
        return 3;
    if (suffix == "ruc")
        return 4;
    if (suffix == "chi")
        return 5;
    return -1;
}

QString roman(int n) {
    static const struct {
        int value;
        const char* text;
    } parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},   {4, "iv"},  {1, "i"}};
    QString s;
    for (const auto& p : parts) {
        // Takes the largest value that still fits; with the subtractive pairs in the table 1994
        // becomes m, cm, xc, iv. The length check stops a huge number from building an endless
        // string: 50000 ends after forty m's.
        while (n >= p.value && s.size() < 40) {
            s += QLatin1String(p.text);
            n -= p.value;
        }
    }
    return s;
}

} // namespace

// Picks the bytes to show in one band of one page, empty if nothing applies. sectionPage counts
// within the section and decides on the title page; page decides between left and right.
QByteArray Section::groupFor(Band band, int sectionPage, int page, bool facing) const {
    auto pick = [&](Which w) -> const QByteArray* { return defined[band][w] ? &groups[band][w] : nullptr; };
    // A title page never falls back to the other groups: without a first-page group its band stays
    // blank.
    if (titlePage && sectionPage == 1) {
        const QByteArray* first = pick(FirstPage);
        return first ? *first : QByteArray();
    }
    const QByteArray* g = nullptr;
    if (facing)
        g = pick(page % 2 == 0 ? LeftPages : RightPages);
    else
        g = pick(RightPages);
    // With facing pages the left or right group wins and the all-pages group fills in. Without
    // them the all-pages group wins, the right one fills in, and the left one is not used. On page
    // 4 with only an all-pages and a right group defined, both cases give the all-pages group.
    if (!g || (!facing && defined[band][AllPages]))
        g = pick(AllPages) ? pick(AllPages) : g;
    return g ? *g : QByteArray();
}

DocumentWords readDocumentWords(const QByteArray& beforeBody) {
    DocumentWords d;
    scan(
        beforeBody,
        [&](const Word& w, qsizetype open, qsizetype end) {
            if (w.name == "stylesheet")
                d.styleSheet = beforeBody.mid(open, end - open);
        },
        [&](const Word& w) {
            // A later word overrides an earlier one. The numbering words are cut after their fixed
            // part: "ftnnruc" leaves "ruc", style 4, and "aftnnalc" leaves "alc", style 1.
            if (w.name == "facingp")
                d.facingPages = true;
            else if (w.name == "fet")
                d.notesAs = w.param;
            else if (w.name == "ftnstart" && w.hasParam)
                d.footnoteStart = w.param;
            else if (w.name == "aftnstart" && w.hasParam)
                d.endnoteStart = w.param;
            else if (w.name == "aendnotes")
                d.endnotesPerSection = true;
            else if (w.name == "aenddoc")
                d.endnotesPerSection = false;
            else if (w.name.startsWith("ftnn") && numberingStyle(w.name.mid(4)) >= 0)
                d.footnoteStyle = numberingStyle(w.name.mid(4));
            else if (w.name.startsWith("aftnn") && numberingStyle(w.name.mid(5)) >= 0)
                d.endnoteStyle = numberingStyle(w.name.mid(5));
        });
    return d;
}

// Starts from a copy of the previous section, so sections must be read in document order, each
// given the result of the one before. That is how a section without its own header shows the
// earlier one.
Section readSection(const QByteArray& bytes, const Section& previous) {
    Section s = previous;
    // Page settings of a section are its own; only headers and footers carry over.
    s.titlePage = false;
    s.startsNewPage = true;
    s.pageNumberStart = 0;
    s.pageNumberStyle = 0;
    bool restart = false;
    int starts = 1;
    scan(
        bytes,
        [&](const Word& w, qsizetype, qsizetype end) {
            Which which = AllPages;
            const int band = bandIndex(w.name, &which);
            if (band < 0)
                return;
            // The inside: after the control word up to the closing brace.
            const qsizetype from = qMin(w.end, end);
            const qsizetype to = qMax(from, end - 1);
            // An empty group such as "{\header}" is stored and marked as defined too, so it blanks
            // an inherited header instead of letting it through.
            s.groups[band][which] = bytes.mid(from, to - from);
            s.defined[band][which] = true;
        },
        [&](const Word& w) {
            if (w.name == "titlepg")
                s.titlePage = true;
            else if (w.name == "sectd") {
                // The band distances carry over from the previous section until this word sets
                // them to 720 twips, half an inch. Inherited header and footer groups are kept.
                s.titlePage = false;
                s.headerYTwips = s.footerYTwips = 720;
            } else if (w.name == "sbknone" || w.name == "sbkcol")
                s.startsNewPage = false;
            else if (w.name == "sbkpage" || w.name == "sbkodd" || w.name == "sbkeven")
                s.startsNewPage = true;
            else if (w.name == "headery" && w.hasParam)
                s.headerYTwips = qBound(0, w.param, 20000);
            else if (w.name == "footery" && w.hasParam)
                s.footerYTwips = qBound(0, w.param, 20000);
            else if (w.name == "pgnrestart")
                restart = true;
            else if (w.name == "pgnstarts" && w.hasParam)
                starts = w.param;
            else if (w.name == "pgndec")
                s.pageNumberStyle = 0;
            else if (w.name == "pgnlcltr")
                s.pageNumberStyle = 1;
            else if (w.name == "pgnucltr")
                s.pageNumberStyle = 2;
            else if (w.name == "pgnlcrm")
                s.pageNumberStyle = 3;
            else if (w.name == "pgnucrm")
                s.pageNumberStyle = 4;
        });
    // The restart and its number are separate words in either order, so they are combined only
    // after the scan. \pgnstarts5 without \pgnrestart leaves 0, no restart.
    if (restart)
        s.pageNumberStart = qMax(1, starts);
    return s;
}

// The font and colour tables are put in front because the group refers to their entries by number.
// Returns null when the reader reports an error.
std::unique_ptr<QTextDocument> groupDocument(const QByteArray& inside, const kept::DocumentGroups& groups,
                                             const QByteArray& styleSheet, const QFont& defaultFont) {
    QByteArray body = inside;
    // The old page-number word becomes the field the reader knows.
    static const QRegularExpression chpgn(QStringLiteral("\\\\chpgn(?![a-zA-Z])"));
    // Latin-1 maps each byte to one character and back, so bytes above 127 survive the detour
    // through QString. The lookahead leaves longer words that merely begin with "chpgn" alone.
    if (body.contains("\\chpgn"))
        body = QString::fromLatin1(body)
                   .replace(chpgn, QStringLiteral("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"))
                   .toLatin1();
    QByteArray rtf = "{\\rtf1\\ansi";
    if (groups.defaultFont >= 0)
        rtf += "\\deff" + QByteArray::number(groups.defaultFont);
    if (!groups.fontEntries.isEmpty())
        rtf += "{\\fonttbl" + groups.fontEntries + "}";
    if (!groups.colourEntries.isEmpty())
        rtf += "{\\colortbl" + groups.colourEntries + "}";
    rtf += styleSheet;
    // Text right after a control word would be read as part of its name ("\ansiFootnote").
    if (!rtf.endsWith('}'))
        rtf += ' ';
    rtf += body;
    rtf += "}";
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(defaultFont);
    if (!RtfReader::read(rtf, doc.get()).isEmpty())
        return nullptr;
    // The group's last paragraph mark ends its last paragraph; it opens no new one.
    if (doc->blockCount() > 1 && doc->lastBlock().length() <= 1) {
        QTextCursor c(doc.get());
        c.movePosition(QTextCursor::End);
        c.deletePreviousChar();
    }
    return doc;
}

// Finds fields in two forms: kept objects that stand for a field result, and ordinary text whose
// format names its field. The list comes out in ascending position, which fillPageFields depends
// on.
QList<PageField> pageFields(QTextDocument* doc) {
    QList<PageField> fields;
    static const QRegularExpression controls(QStringLiteral("\\\\[a-zA-Z]+-?[0-9]* ?|\\\\.|[{}]"));
    int style = -1;
    auto kindOf = [&](const QByteArray& bytes, PageField::Kind* kind) {
        const qsizetype at = bytes.indexOf("fldinst");
        if (at < 0)
            return false;
        // The instruction's own backslashes come escaped ("\\* roman"): keep them as one.
        QString rest = QString::fromLatin1(bytes.mid(at + 7));
        // The placeholder protects the escaped backslash from the next replacement, which blanks
        // control words and braces. From "fldinst PAGE \\* roman" this leaves PAGE as the first
        // word and, after the placeholder, the switch that gives style 3. Case matters: ROMAN
        // gives 4. Without a switch the style stays -1, and fillPageFields chooses.
        rest.replace(QLatin1String("\\\\"), QLatin1String("\x01"));
        rest.replace(controls, QStringLiteral(" "));
        const QString name = rest.simplified().section(u' ', 0, 0).toUpper();
        style = -1;
        static const QRegularExpression format(QStringLiteral("\x01\\*\\s*(\\w+)"));
        if (const auto m = format.match(rest); m.hasMatch()) {
            const QString f = m.captured(1);
            if (f == QLatin1String("roman"))
                style = 3;
            else if (f == QLatin1String("ROMAN"))
                style = 4;
            else if (f == QLatin1String("alphabetic"))
                style = 1;
            else if (f == QLatin1String("ALPHABETIC"))
                style = 2;
            else if (f.compare(QLatin1String("Arabic"), Qt::CaseInsensitive) == 0)
                style = 0;
        }
        if (name == QLatin1String("PAGE"))
            *kind = PageField::Page;
        else if (name == QLatin1String("NUMPAGES"))
            *kind = PageField::NumPages;
        else if (name == QLatin1String("SECTIONPAGES"))
            *kind = PageField::SectionPages;
        else
            return false;
        return true;
    };
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QString current;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            PageField::Kind kind;
            if (kept::isKept(f)) {
                current.clear();
                if (f.intProperty(kept::KindProperty) == int(kept::Kind::Result) &&
                    kindOf(kept::rtfOf(doc, f), &kind))
                    fields.append({frag.position(), frag.length(), kind, style});
                continue;
            }
            const QString name = f.stringProperty(kept::FieldProperty);
            if (name.isEmpty()) {
                current.clear();
                continue;
            }
            // A result with mixed formatting arrives as several fragments: "12" with a bold 1 is
            // two runs of one field, joined here to length 2. They must touch, so separate runs
            // are not merged across other text.
            if (name == current && !fields.isEmpty() &&
                fields.last().position + fields.last().length == frag.position()) {
                fields.last().length += frag.length();
                continue;
            }
            current = name;
            // For a field of another kind the name is forgotten again, so its next run cannot be
            // added to an earlier page field.
            if (kindOf(kept::bytesOf(doc, name), &kind))
                fields.append({frag.position(), frag.length(), kind, style});
            else
                current.clear();
        }
    }
    return fields;
}

void fillPageFields(QTextDocument* doc, const QList<PageField>& fields, int page, int pages, int sectionPages,
                    int pageStyle) {
    QTextCursor c(doc);
    // From last to first, because a new number may differ in length: "1" replaced by "12" moves
    // everything behind it, but no field still to be filled.
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        const PageField& f = fields[i];
        const int n = f.kind == PageField::Page ? page : f.kind == PageField::NumPages ? pages : sectionPages;
        // A style set in the field itself comes first. Otherwise page numbers follow the section's
        // style, while page totals are plain decimals.
        const int style = f.style >= 0 ? f.style : f.kind == PageField::Page ? pageStyle : 0;
        c.setPosition(f.position);
        c.setPosition(f.position + f.length, QTextCursor::KeepAnchor);
        QTextCharFormat format = c.charFormat();
        // Only the font is taken from a kept object; with its whole format the new digits would
        // still be marked as kept.
        if (kept::isKept(format))
            format = QTextCharFormat(), format.setFont(c.charFormat().font());
        c.insertText(noteNumber(n, style), format);
    }
}

QString noteNumber(int n, int style) {
    // The letter and symbol sums below count from n - 1 and the Roman table has no zero, so
    // smaller numbers are written in decimal.
    if (n < 1)
        return QString::number(n);
    switch (style) {
    case 1:
    case 2: {
        // a..z, then aa..zz, as word processors count on.
        const QChar letter(u'a' + (n - 1) % 26);
        // For 28 the remainder picks "b" and the count is 2, giving "bb".
        QString s(1 + (n - 1) / 26, letter);
        return style == 2 ? s.toUpper() : s;
    }
    case 3:
        return roman(n);
    case 4:
        return roman(n).toUpper();
    case 5: {
        static const QString symbols[] = {QStringLiteral("*"), QStringLiteral("\u2020"), QStringLiteral("\u2021"),
                                          QStringLiteral("\u00a7")};
        // Four symbols in turn, doubled on the next round: 4 gives one section sign, 5 gives "**".
        return QString(1 + (n - 1) / 4, symbols[(n - 1) % 4].at(0));
    }
    default:
        return QString::number(n);
    }
}

// Returns what stands between the braces of the first group, without its \footnote word and with
// the given mark filled in. If there is no brace the result is empty and *endnote keeps its old
// value.
QByteArray noteInside(const QByteArray& group, const QString& mark, bool* endnote) {
    const qsizetype open = group.indexOf('{');
    const qsizetype end = open >= 0 ? groupEnd(group, open) : -1;
    if (open < 0)
        return {};
    const Word w = firstWord(group, open, end);
    qsizetype from = w.name == "footnote" ? w.end : open + 1;
    QByteArray inside = group.mid(from, qMax(from, end - 1) - from);
    *endnote = false;
    // Counts only as the very first thing inside the note; the 7 is the length of the word with
    // its backslash.
    if (inside.startsWith("\\ftnalt")) {
        *endnote = true;
        inside = inside.mid(7);
    }
    // Word writes the mark as its own group, raised: the mark takes its place.
    static const QRegularExpression chftn(QStringLiteral("\\\\chftn(?![a-zA-Z]) ?"));
    QString text = QString::fromLatin1(inside);
    QString escaped;
    for (QChar c : mark) {
        if (c.unicode() < 128)
            escaped += c;
        else
            escaped += QStringLiteral("\\u%1?").arg(int(c.unicode()));
    }
    // The braces also keep the mark apart from a word before it: "\super\chftn" with mark 1
    // becomes "\super{1}", where "\super1" would read the 1 as a parameter.
    text.replace(chftn, u'{' + escaped + u'}');
    return text.toLatin1();
}

} // namespace brimlox::pagebands
