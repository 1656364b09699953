#include "brimlox/rtfreader.h"

#include <QTextDocument>

namespace brimlox {

bool RtfReader::looksLikeRtf(const QByteArray& bytes)
{
    return bytes.trimmed().startsWith("{\\rtf");
}

QString RtfReader::read(const QByteArray&, QTextDocument*)
{
    return QStringLiteral("not implemented");
}

} // namespace brimlox
