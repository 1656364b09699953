#pragma once
// Breaking words longer than a line, in time proportional to the text.
//
// Qt's line breaker looks for the end of the word that overflows a line before it decides to
// break the word anywhere, and does so again for every line of that word: a word (minified
// JSON, base64, a log line without blanks) of n characters costs n * n / (characters per line)
// steps, minutes for a few hundred thousand characters. Editors break such a word at the
// width. After QTextLayout::beginLayout(), allowBreaksInLongWords() marks every character
// boundary inside each run without a break opportunity longer than a given number of
// characters as one, so every line of it is found by looking at that line's characters only.
// The text itself is not touched; shorter words wrap exactly as before.

#include <QtGlobal>

class QTextLayout;

namespace brimlox {

// Runs of more than this many characters are always broken at the width (at least; a caller
// may ask for longer runs, see longRunFor).
constexpr int MinLongRun = 1000;

// Paragraphs longer than this keep what their layout computed (glyphs, attributes: about 30
// bytes a character) until they change: Qt drops it when a pass ends, and every drawing or
// caret placement in the paragraph then took its whole text through the shaper again (60 ms
// for a caret move in a paragraph of a million characters).
constexpr int KeepShapedAbove = 1 << 15;

// The run length beyond which a word cannot fit a line of the given width with characters of
// about the given mean width (with room to spare for narrow letters).
int longRunFor(qreal lineWidth, qreal meanCharWidth);

// Marks break opportunities inside runs longer than longRun characters in the layout's
// text. Call between beginLayout() and the first createLine(). Returns whether any run was
// long enough.
bool allowBreaksInLongWords(QTextLayout* layout, int longRun);

} // namespace brimlox
