#pragma once
// Plain-text files: how their bytes become a document and back.
//
// Reading takes UTF-8 (with or without a byte-order mark) when the bytes are valid UTF-8,
// otherwise Windows-1250; a CR, an LF or the pair CR LF each end a line. The encoding found
// (and whether there was a BOM) is remembered on the document, so that a save writes the
// file back as it came. A new document is written in UTF-8. When the text holds characters
// that the remembered 8-bit encoding cannot hold, the save writes UTF-8 instead of losing them.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace brimlox::plaintext {

// Encoding names as stored on the document.
inline constexpr const char* Utf8 = "UTF-8";
inline constexpr const char* Windows1250 = "windows-1250";

// Decodes bytes into doc (replacing its content) and remembers their encoding on doc.
// Returns "" on success, else "Failed to Load Stream".
QString read(const QByteArray& bytes, QTextDocument* doc);
// Text of doc with CR LF line ends in the document's remembered encoding (see above).
QByteArray write(const QTextDocument* doc);

// Decoding only: the text (lines separated by '\n') and the encoding found.
struct Decoded {
    QString text;
    QByteArray encoding; // Utf8 or Windows1250
    bool bom = false;
};
Decoded decode(const QByteArray& bytes);

// The encoding remembered on doc ("UTF-8" for a document that was never read as plain text).
QByteArray encodingOf(const QTextDocument* doc);
bool hasBom(const QTextDocument* doc);
// Remembers the encoding on doc; forget() makes doc a new document again (UTF-8, no BOM).
void remember(QTextDocument* doc, const QByteArray& encoding, bool bom);
void forget(QTextDocument* doc);

// The document's text as lines joined by sep: paragraph ends and line breaks inside a
// paragraph both end a line; characters that only mark structure (object and frame markers) are left out.
QString textOf(const QTextDocument* doc, QStringView sep);

} // namespace brimlox::plaintext
