/*
 * Supplies what dialog implementations share: an error box routed through the virtual message(),
 * and the folding of two-character line breaks into one.
 */
#include "brimlox/dialogs.h"

namespace brimlox {

Dialogs::~Dialogs() = default;

void Dialogs::errorBox(QWidget* parent, const QString& text, const QString& caption)
{
    message(parent, text, caption, Icon::Error, {Button::Ok}, Button::Ok);
}

QString Dialogs::displayText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

} // namespace brimlox
