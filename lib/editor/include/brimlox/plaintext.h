#pragma once
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace brimlox::plaintext {

// Decodes bytes (UTF-8 with or without BOM when valid, else Windows-1250; CR, LF and CR LF
// end lines) into doc. Returns "" on success, else "Failed to Load Stream".
QString read(const QByteArray& bytes, QTextDocument* doc);
// Text of doc with CR LF line ends in the document's remembered encoding (UTF-8 for a new one).
QByteArray write(const QTextDocument* doc);

} // namespace brimlox::plaintext
