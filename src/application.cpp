#include "application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace brimlox {

void installTranslations(QApplication& app)
{
    const QString qtPath = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QLocale(QLocale::Slovak), QStringLiteral("qtbase"), QStringLiteral("_"), qtPath))
        QApplication::installTranslator(qtbase);
    // Installed last so it is asked first: it fills in what qtbase_sk leaves in English.
    auto* own = new QTranslator(&app);
    if (own->load(QStringLiteral(":/i18n/brimlox_sk.qm")))
        QApplication::installTranslator(own);
}

} // namespace brimlox
