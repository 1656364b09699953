#include "brimlox/dictionaries.h"

#include <QDir>
#include <QFileInfo>

namespace brimlox::dictionaries {

namespace {

struct Known {
    const char* code;
    const char* caption;
    const char* package;
};

const Known kKnown[] = {
    {"sk_SK", "Slovenčina", "hunspell-sk"},
    {"cs_CZ", "Čeština", "hunspell-cs"},
    {"hu_HU", "Magyar", "hunspell-hu"},
    {"en_US", "Angličtina", "hunspell-en-us"},
};

bool isFile(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && fi.isReadable();
}

} // namespace

QStringList folders() {
    const QString own = qEnvironmentVariable("BRIMLOX_DICTIONARY_DIR");
    if (!own.isEmpty())
        return {own};
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
            QStringLiteral("/usr/share/myspell")};
}

QList<DictionaryInfo> known() {
    const QStringList dirs = folders();
    QList<DictionaryInfo> list;
    for (const Known& k : kKnown) {
        DictionaryInfo info{
            QString::fromLatin1(k.code), QString::fromUtf8(k.caption), QString::fromLatin1(k.package), {}};
        for (const QString& dir : dirs) {
            const QString base = QDir(dir).filePath(info.code);
            if (isFile(base + QLatin1String(".aff")) && isFile(base + QLatin1String(".dic"))) {
                info.affPath = base + QLatin1String(".aff");
                break;
            }
        }
        list.append(info);
    }
    return list;
}

DictionaryInfo find(const QString& code) {
    const QList<DictionaryInfo> list = known();
    for (const DictionaryInfo& info : list)
        if (info.code == code)
            return info;
    return {};
}

} // namespace brimlox::dictionaries
