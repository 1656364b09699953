#pragma once
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace brimlox {

class RtfReader {
public:
    // True when the bytes start (after optional white space) with "{\rtf".
    static bool looksLikeRtf(const QByteArray& bytes);
    // Replaces doc's content with the RTF document. Returns "" on success, else an error text.
    static QString read(const QByteArray& bytes, QTextDocument* doc);
};

} // namespace brimlox
