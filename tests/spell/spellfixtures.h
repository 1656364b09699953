#pragma once
// The real Slovak dictionary the tests check against (installed by scripts/install-deps.sh),
// loaded once per test program.

#include "brimlox/dictionaries.h"
#include "brimlox/speller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace spellfixture {

inline QString slovakAff() {
    return brimlox::dictionaries::find(QStringLiteral("sk_SK")).affPath;
}

inline std::shared_ptr<const brimlox::Speller> slovak() {
    static std::shared_ptr<const brimlox::Speller> s = brimlox::Speller::load(slovakAff());
    return s;
}

// A dictionary folder of its own holding links to the named installed dictionaries.
inline bool linkDictionaries(const QTemporaryDir& dir, const QStringList& codes) {
    for (const QString& code : codes) {
        const QString aff = brimlox::dictionaries::find(code).affPath;
        if (aff.isEmpty())
            return false;
        const QString dic = aff.chopped(4) + QStringLiteral(".dic");
        if (!QFile::link(aff, dir.filePath(code + ".aff")) || !QFile::link(dic, dir.filePath(code + ".dic")))
            return false;
    }
    return true;
}

} // namespace spellfixture
