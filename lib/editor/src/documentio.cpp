/*
 * Moves a QTextDocument to and from disk as RTF or plain text. Loading reads the whole file, then
 * picks a reader from the flag and the bytes; saving serializes in memory first and then replaces
 * the file in one step. Functions returning QString give an empty string on success and a message
 * otherwise.
 */
#include "brimlox/documentio.h"

#include "brimlox/plaintext.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTextDocument>

namespace brimlox::documentio {

QString loadFile(const QString& path, bool plainText, QTextDocument* doc)
{
    // Happens before the open, so a failed load leaves an empty document.
    doc->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot open file %1").arg(path);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError)
        return QStringLiteral("Failed to Load Stream");
    if (!plainText && RtfReader::looksLikeRtf(bytes)) {
        const QString err = RtfReader::read(bytes, doc);
        if (err.isEmpty())
            return {};
        // Bytes that RtfReader rejects are shown as plain text instead, so its error is dropped.
        doc->clear();
    }
    return plaintext::read(bytes, doc);
}

QByteArray serialize(bool plainText, const QTextDocument* doc)
{
    return plainText ? plaintext::write(doc) : RtfWriter::write(doc);
}

QString writeFileSafely(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot create file %1. %2").arg(path, f.errorString());
    if (f.write(bytes) != bytes.size()) {
        // Taken before cancelWriting(), which discards the temporary file.
        const QString err = f.errorString();
        f.cancelWriting();
        return QStringLiteral("Failed to Save Stream. %1").arg(err);
    }
    // The existing file at path stays untouched until commit() renames the temporary over it.
    if (!f.commit())
        return QStringLiteral("Failed to Save Stream. %1").arg(f.errorString());
    return {};
}

QString saveFile(const QString& path, bool plainText, const QTextDocument* doc)
{
    return writeFileSafely(path, serialize(plainText, doc));
}

} // namespace brimlox::documentio
