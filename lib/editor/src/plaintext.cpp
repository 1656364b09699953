#include "brimlox/plaintext.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextDocument>

namespace brimlox::plaintext {

QString read(const QByteArray& bytes, QTextDocument* doc)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder cp1250("windows-1250");
        text = cp1250.decode(bytes);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    doc->setPlainText(text);
    return {};
}

QByteArray write(const QTextDocument* doc)
{
    QString text = doc->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

} // namespace brimlox::plaintext
