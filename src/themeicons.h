#pragma once
// The icons of the window's commands. Where the desktop's icon theme has an icon for a
// command, that one is shown, so the commands look like the rest of the desktop (light or
// dark). Otherwise the program's own drawing is used, and on a dark palette it gets a light
// rim, since its ink is dark and would vanish on a dark tool bar.

#include <QIcon>
#include <QPalette>
#include <QString>

class QWidget;

namespace ThemeIcons {

// Name of the dynamic property that names an action's or button's own drawing
// (":/icons/<name>.svg"); set in the designed forms.
inline constexpr char IconProperty[] = "iconName";

// The icon theme's name for one of our drawings ("new" -> "document-new"); empty when the
// desktop's themes have no such command.
QString themeName(const QString& ownName);

bool isDark(const QPalette& palette);

// Our drawing, fit to be seen on palette's window colour.
QIcon ownIcon(const QString& ownName, const QPalette& palette);

// The theme's icon when it has one, else ownIcon.
QIcon icon(const QString& ownName, const QPalette& palette);

// Gives every action and button under root that names its drawing the icon for root's palette.
void apply(QWidget* root);

} // namespace ThemeIcons
