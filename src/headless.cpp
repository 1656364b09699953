/*
 * Converts a document by loading it into a QTextDocument and saving that under the output's name.
 */
#include "headless.h"

#include "brimlox/documentio.h"

#include <QFileInfo>
#include <QTextDocument>

namespace brimlox {

namespace {

bool hasExtension(const QString& path, const char* ext)
{
    return QFileInfo(path).suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

} // namespace

QString convertFile(const QString& input, const QString& output)
{
    QTextDocument doc;
    // Any suffix but "rtf", in either case, means plain text.
    const QString readError = documentio::loadFile(input, !hasExtension(input, "rtf"), &doc);
    if (!readError.isEmpty())
        return readError;
    return documentio::saveFile(output, !hasExtension(output, "rtf"), &doc);
}

} // namespace brimlox
