#include "brimlox/wordscanner.h"

#include <QString>

namespace brimlox::wordscanner {

namespace {

bool isApostrophe(QChar c) {
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool isHyphen(QChar c) {
    return c == QLatin1Char('-') || c == QChar(0x2010) || c == QChar(0x2011);
}

// Invisible characters that may sit inside a word without splitting it: the optional hyphen
// (RTF's \-), the zero-width space and the word joiner.
bool isIgnorable(QChar c) {
    return c.unicode() == 0x00AD || c.unicode() == 0x200B || c.unicode() == 0x2060;
}

// Letters, digits and combining marks make up a token; "_" too, so identifiers stay whole.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

bool isSpace(QChar c) {
    return c.isSpace() || c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 ||
           c.unicode() == 0xFDD1;
}

bool startsWithCi(QStringView s, const char* prefix) {
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Top-level domains that mark a bare host name ("brimlox.example.org") as an address.
bool isDomainEnding(QStringView tld) {
    static const char* const tlds[] = {"sk",  "cz",  "hu", "com", "org", "net", "eu", "info",
                                       "gov", "edu", "io", "de",  "at",  "uk",  "pl", "biz"};
    for (const char* t : tlds)
        if (tld.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A run of non-blank characters that is an e-mail or web address, checked as a whole.
bool isAddress(QStringView chunk) {
    // Opening punctuation does not make the address: "(www.x.sk)".
    while (!chunk.isEmpty() && !isWordChar(chunk.front()))
        chunk = chunk.mid(1);
    if (chunk.contains(QLatin1String("://")) || startsWithCi(chunk, "www.") || startsWithCi(chunk, "mailto:"))
        return true;
    const int at = chunk.indexOf(QLatin1Char('@'));
    if (at > 0 && chunk.indexOf(QLatin1Char('.'), at) > at + 1)
        return true;
    // A bare host: word.word.tld, ending (before closing punctuation) in a known domain.
    while (!chunk.isEmpty() && !isWordChar(chunk.back()))
        chunk.chop(1);
    const int dot = chunk.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot + 1 >= chunk.size())
        return false;
    for (QChar c : chunk)
        if (!isWordChar(c) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    return isDomainEnding(chunk.mid(dot + 1));
}

// Whether the token at [start, end) of text is one to check.
bool isCheckable(QStringView word) {
    if (word.size() > MaxWordLength)
        return false;
    int letters = 0;
    int uppers = 0;
    for (QChar c : word) {
        if (c.isNumber() || c == QLatin1Char('_'))
            return false;
        if (c.isLetter()) {
            ++letters;
            if (c.isUpper())
                ++uppers;
        }
    }
    if (letters == 0)
        return false;
    // Two or three capitals are an abbreviation ("EÚ", "OSN"); longer all-capital words are
    // headings and are checked (the dictionary knows the longer abbreviations, "NATO").
    return !(letters >= 2 && letters < MinCheckedCapitals && uppers == letters);
}

// Scans the chunk [from, to) of text (no blanks inside) and appends its words.
void scanChunk(QStringView text, int from, int to, QList<WordSpan>& out) {
    int i = from;
    while (i < to) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        int end = i;
        for (;;) {
            while (end < to && isWordChar(text[end]))
                ++end;
            // Invisible characters inside a word keep it whole ("počí\u00ADtač").
            int skip = end;
            while (skip < to && isIgnorable(text[skip]))
                ++skip;
            if (skip > end && skip < to && isWordChar(text[skip])) {
                end = skip;
                continue;
            }
            // An apostrophe or hyphen between two word characters joins them ("don't", "Rakúsko-Uhorsko").
            if (end + 1 < to && (isApostrophe(text[end]) || isHyphen(text[end])) &&
                isWordChar(text[end + 1])) {
                ++end;
                continue;
            }
            break;
        }
        const QStringView word = text.mid(i, end - i);
        if (isCheckable(word))
            out.append({i, end - i, end < text.size() && text[end] == QLatin1Char('.')});
        i = end;
    }
}

} // namespace

QString checkedForm(QStringView word) {
    QString out;
    out.reserve(word.size());
    for (QChar c : word) {
        if (isIgnorable(c))
            continue;
        // The hyphen and the non-breaking hyphen are checked as the plain one, which the
        // dictionaries know: the whole compound, or its parts.
        if (c.unicode() == 0x2010 || c.unicode() == 0x2011)
            c = QLatin1Char('-');
        out.append(c);
    }
    return out;
}

QList<WordSpan> scan(QStringView text) {
    QList<WordSpan> out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && isSpace(text[i]))
            ++i;
        int end = i;
        while (end < n && !isSpace(text[end]))
            ++end;
        if (end > i && !isAddress(text.mid(i, end - i)))
            scanChunk(text, i, end, out);
        i = end;
    }
    return out;
}

WordSpan wordAt(QStringView text, int pos) {
    if (pos < 0 || pos > text.size())
        return {};
    // The blank-separated chunk around pos decides, as in scan().
    int from = pos;
    while (from > 0 && !isSpace(text[from - 1]))
        --from;
    int to = pos;
    while (to < text.size() && !isSpace(text[to]))
        ++to;
    if (to == from || isAddress(text.mid(from, to - from)))
        return {};
    QList<WordSpan> words;
    scanChunk(text, from, to, words);
    for (const WordSpan& w : words)
        if (w.start <= pos && pos <= w.start + w.length)
            return w;
    return {};
}

} // namespace brimlox::wordscanner
