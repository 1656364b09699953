#pragma once
// Reading and writing whole documents as RTF or plain text, loss-free.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace brimlox::documentio {

// Replaces doc's content with the file. plainText false: RTF, falling back to plain text
// when the bytes are not RTF. Returns "" on success, else the message for the user
// ("Cannot open file <path>" or "Failed to Load Stream"); doc is left empty on failure.
QString loadFile(const QString& path, bool plainText, QTextDocument* doc);

// Writes doc to path as RTF or plain text through a temporary file in the same folder that
// is flushed and renamed over the target. Returns "" on success, else the error message;
// on failure the target is as it was and no temporary file remains.
QString saveFile(const QString& path, bool plainText, const QTextDocument* doc);

// The bytes a save would write (no file involved).
QByteArray serialize(bool plainText, const QTextDocument* doc);

// Writes bytes to path loss-free (see saveFile).
QString writeFileSafely(const QString& path, const QByteArray& bytes);

} // namespace brimlox::documentio
