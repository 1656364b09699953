#pragma once
// Reading and writing whole documents as RTF or plain text, loss-free.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace brimlox::documentio {

// The largest file loadFile reads (1 GiB).
inline constexpr qint64 MaxDocumentBytes = qint64(1) << 30;

// Replaces doc's content with the file. plainText false: RTF, falling back to plain text
// when the bytes are not RTF. Returns "" on success, else the message for the user
// ("Cannot open file <path>" or "Failed to Load Stream"); doc is left empty on failure.
// The load is not undoable and leaves doc unmodified. forDisplay: a plain text read in
// plain-text mode may hold its lines joined (see plaintext::joinLines), for an editor that shows it.
QString loadFile(const QString& path, bool plainText, QTextDocument* doc, bool forDisplay = false);

// Writes doc to path as RTF or plain text through FileWriter: the file keeps its owner,
// group, mode, attributes and links, devices and pipes are never written. Returns "" on
// success, else the error message naming the system's reason; on failure the target is as
// it was and no temporary file remains.
QString saveFile(const QString& path, bool plainText, const QTextDocument* doc);

// The bytes a save would write (no file involved).
QByteArray serialize(bool plainText, const QTextDocument* doc);

// Writes bytes to path loss-free (see saveFile and FileWriter::write).
QString writeFileSafely(const QString& path, const QByteArray& bytes);

// True when a path names an RTF document by its extension (".rtf" in any letter case).
bool isRtfPath(const QString& path);

// Headless conversion: reads in as the editor does when a file is named on the command line
// (".rtf": RTF with the plain-text fallback; anything else: plain text) and writes out as RTF
// when it ends in ".rtf", as plain text otherwise. Needs no widgets. Returns "" or the error.
QString convert(const QString& in, const QString& out);

} // namespace brimlox::documentio
