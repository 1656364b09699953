#pragma once
// Control words the reader does not act on but keeps with what they belong to (a character
// run, a paragraph, a table row or cell, the section or the document), so that writing gives
// them back where they were. Which of these a word belongs to is known from its name; a word
// of unknown scope is dropped, as before.

#include <QByteArray>

#include <string_view>

namespace brimlox::rtf {

enum class Scope : unsigned char { None, Document, Section, Paragraph, Character, Row, Cell };

Scope scopeOf(std::string_view word);

// A word's name is a paragraph border word (\brdrt, \brdrs, \brdrw...): those describe
// borders in order and repeat for each side, so they are never merged.
bool isBorderWord(std::string_view word);

// Adds \word or \wordN to a bag of kept words. A word already in the bag is replaced (the
// later setting wins), unless repeat is true; a toggle switched off (\caps0) leaves the bag
// without it. A bag never grows beyond MaxBagBytes: what does not fit is dropped.
inline constexpr qsizetype MaxBagBytes = 2048;
void addWord(QByteArray& bag, std::string_view word, bool hasParam, int param, bool repeat = false);

} // namespace brimlox::rtf
