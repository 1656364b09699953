#pragma once
// Plain-text files: how their bytes become a document and back.
//
// Reading takes UTF-16 (little or big endian) after its byte-order mark, UTF-8 (with or
// without a BOM) when the bytes are UTF-8 but for a few invalid bytes, otherwise
// Windows-1250; a CR, an LF or the pair CR LF each end a line. Invalid bytes of a UTF-8 file
// are held as lone surrogates U+DC80..U+DCFF and written back as the bytes they were. The
// encoding found, whether there was a BOM and the file's line-end style (LF only, CR only,
// else CR LF) are remembered on the document, so that a save writes the file back as it
// came. A new document is written in UTF-8 with CR LF. When the text holds characters that
// the remembered 8-bit encoding cannot hold, the save writes UTF-8 instead of losing them.

#include <QByteArray>
#include <QString>

#include <vector>

class QTextDocument;
class QTextTable;

namespace brimlox::plaintext {

// A character that the document would otherwise take for structure (a paragraph or frame
// boundary, an object, a line break inside a paragraph) is held, when it comes from a file,
// by an object replacement character whose character format carries this property: the
// character it stands for. Savers write that character back.
inline constexpr int LiteralProperty = 0x100000 + 0x1B0; // QTextFormat::UserProperty + 0x1B0
bool isStructural(char16_t u);

// Encoding names as stored on the document.
inline constexpr const char* Utf8 = "UTF-8";
inline constexpr const char* Windows1250 = "windows-1250";
inline constexpr const char* Utf16Le = "UTF-16LE";
inline constexpr const char* Utf16Be = "UTF-16BE";

// Decodes bytes into doc (replacing its content) and remembers their encoding on doc.
// Returns "" on success, else "Failed to Load Stream". With forDisplay, a text of very many
// lines is held as joined lines (see joinLines) and each paragraph's display-line count is
// preset to its line count.
QString read(const QByteArray& bytes, QTextDocument* doc, bool forDisplay = false);

// A document holds each paragraph's text, format and layout in nodes of its own, which makes
// reading a million paragraphs take many seconds and several times the file's size in
// memory. A plain text of more than JoinLinesAbove lines is therefore held in paragraphs of
// up to JoinedLines lines (and not much more than JoinedChars characters), its other line ends
// being line breaks inside the paragraph (U+2028), which show, save and search as line ends.
inline constexpr int JoinLinesAbove = 50000;
inline constexpr int JoinedLines = 64;
inline constexpr int JoinedChars = 8192;
// Joins the lines of text (separated by '\n') in place as described; returns the number of
// lines of each paragraph, or nothing when the text has too few lines to be joined.
std::vector<int> joinLines(QString& text);
// Whether doc holds lines joined this way (set by read, cleared by forget and splitLines).
bool hasJoinedLines(const QTextDocument* doc);
void setJoinedLines(QTextDocument* doc, bool joined);
// Text of doc with its remembered line ends in its remembered encoding (see above).
QByteArray write(const QTextDocument* doc);

// Decoding only: the text (lines separated by '\n') and the encoding found.
struct Decoded {
    QString text;
    QByteArray encoding; // Utf8, Windows1250, Utf16Le or Utf16Be
    bool bom = false;
    QByteArray lineEnd = "\r\n"; // "\n", "\r" or "\r\n"
    qsizetype invalidBytes = 0;  // of a UTF-8 file, held as escapes
};
Decoded decode(const QByteArray& bytes);

// The encoding remembered on doc ("UTF-8" for a document that was never read as plain text).
QByteArray encodingOf(const QTextDocument* doc);
bool hasBom(const QTextDocument* doc);
// Remembers the encoding on doc; forget() makes doc a new document again (UTF-8, no BOM).
void remember(QTextDocument* doc, const QByteArray& encoding, bool bom);
void forget(QTextDocument* doc);
// The line end a save writes ("\r\n" for a new document).
QByteArray lineEndOf(const QTextDocument* doc);
// How many invalid bytes the UTF-8 file read into doc had (kept as escapes).
qsizetype invalidBytesOf(const QTextDocument* doc);

// The document's text as lines joined by sep: paragraph ends and line breaks inside a
// paragraph both end a line; characters that only mark structure (object and frame markers) are left out.
// Tables give one line per row, its cells separated by tabs.
QString textOf(const QTextDocument* doc, QStringView sep);
// The rows of one table as textOf writes them, joined by sep.
QString tableText(QTextTable* table, QStringView sep);

} // namespace brimlox::plaintext
