#pragma once
// Where help from disk is found. The current folder comes first, as it always has (a copy the
// user keeps beside the documents wins); then the help folder installed with the program,
// which a start from the desktop menu (in the home folder) or an Open in another folder
// would otherwise miss; then the program's own folder, for a copy unpacked beside it.

#include <QStringList>

namespace brimlox {

class HelpLocator {
public:
    static QString documentName() { return QStringLiteral("brimlox.rtf"); }
    // The folders in the order they are searched: ".", the installed data folder of the
    // build, the data folder relative to the program (a moved installation), the program's folder.
    static QStringList defaultFolders();
    // The help document in the first folder that holds it as a file; empty when none does.
    static QString find(const QStringList& folders);
};

} // namespace brimlox
