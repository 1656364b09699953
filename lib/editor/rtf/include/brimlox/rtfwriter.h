#pragma once
// Writes a document as the RTF a simple Windows editor writes: 7-bit text, Windows-1250 as
// the declared code page, a font table (with character sets) and a colour table, one
// \pard paragraph per block with its alignment and indents in twips, character runs opened
// by \plain, bullets in the old \pn form with a \pntext bullet for readers that do not know
// it, and characters outside the code page as signed 16-bit \uN with a '?' fallback.
#include <QByteArray>

class QTextDocument;

namespace brimlox {

class RtfWriter {
public:
    static QByteArray write(const QTextDocument* doc);
};

} // namespace brimlox
