#pragma once
// Which stretches of a paragraph are words to spell-check. Words with digits ("mp3", "A4"),
// short all-capital abbreviations ("EÚ", "OSN"), e-mail addresses, web addresses and very
// long tokens are not checked. An optional hyphen, a zero-width space or a word joiner inside
// a word does not split it; hyphens (also U+2010 and the non-breaking U+2011) join its parts.

#include <QList>
#include <QStringView>

namespace brimlox {

struct WordSpan {
    int start = 0;  // offset in the scanned text
    int length = 0; // the word, without trailing punctuation
    // The word is followed by a full stop, which may belong to it ("napr.", "atď.").
    bool dotFollows = false;
};

namespace wordscanner {

// Tokens longer than this are not words (hashes, base64, sequences).
constexpr int MaxWordLength = 64;

// All-capital words of this many letters or more are checked; shorter ones are abbreviations.
constexpr int MinCheckedCapitals = 4;

// The word as the dictionary is asked: without the invisible characters inside it, and with
// U+2010 and U+2011 as the plain hyphen.
QString checkedForm(QStringView word);

// The words to check in text (one paragraph or a part of it), in order.
QList<WordSpan> scan(QStringView text);

// The word to check that covers offset pos of text (pos == its end counts), or length 0.
WordSpan wordAt(QStringView text, int pos);

} // namespace wordscanner
} // namespace brimlox
