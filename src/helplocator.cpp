/*
 * Finds the help document by trying folders in order; the first match wins.
 */
#include "helplocator.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brimlox {

QStringList HelpLocator::defaultFolders() {
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList folders{QStringLiteral("."), installedDataDir(),
                        QDir::cleanPath(programDir + QStringLiteral("/../share/brimlox")), programDir};
    // Keeps the first of equal entries, so the search order holds.
    folders.removeDuplicates();
    return folders;
}

QString HelpLocator::find(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder), documentName());
        // A directory of that name is passed over; for "." the bare name is returned, without
        // "./".
        if (candidate.isFile())
            return folder == QLatin1String(".") ? documentName() : candidate.filePath();
    }
    return {};
}

} // namespace brimlox
