#include "headless.h"

namespace brimlox {

QString printToPdf(const QString&, const QString&, bool, bool)
{
    return QStringLiteral("PDF output is not available yet");
}

} // namespace brimlox
