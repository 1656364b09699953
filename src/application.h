#pragma once
class QApplication;

namespace brimlox {
// Qt's own Slovak translations for the standard dialogs, plus ours for the standard
// buttons that Debian's Slovak file lacks.
void installTranslations(QApplication& app);
} // namespace brimlox
