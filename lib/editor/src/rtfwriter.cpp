#include "brimlox/rtfwriter.h"

#include <QTextDocument>

namespace brimlox {

QByteArray RtfWriter::write(const QTextDocument* doc)
{
    return "{\\rtf1\\ansi " + doc->toPlainText().toUtf8() + "}";
}

} // namespace brimlox
