/*
 * Ties a fixed table of languages to the hunspell files on disk and to Windows language ids.
 * Looking up one dictionary builds the whole list again and probes the folders each time, so a
 * dictionary installed while the program runs is found by the next call. The id conversions read
 * the table alone and never touch the disk.
 */
#include "brimlox/dictionaries.h"

#include <QDir>
#include <QFileInfo>

namespace brimlox::dictionaries {

namespace {

struct Known {
    const char* code;
    const char* caption;
    const char* package;
    int lcid; // Windows language id of the dictionary's language
};

const Known kKnown[] = {
    {"sk_SK", "Slovenčina", "hunspell-sk", 0x041b},
    {"cs_CZ", "Čeština", "hunspell-cs", 0x0405},
    {"hu_HU", "Magyar", "hunspell-hu", 0x040e},
    {"en_US", "Angličtina", "hunspell-en-us", 0x0409},
};

bool isFile(const QString& path) {
    const QFileInfo fi(path);
    return fi.isFile() && fi.isReadable();
}

} // namespace

QStringList folders() {
    // A non-empty variable replaces the system folders instead of adding to them.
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
        // The first folder with both files readable wins; affPath stays empty when none has the
        // pair.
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

QString codeForLcid(int lcid) {
    // The low ten bits hold the primary language, so regional variants share an entry: 0x0809
    // gives 0x09, as 0x0409 does, and returns en_US.
    const int primary = lcid & 0x3ff;
    if (primary == 0)
        return {}; // 1024: no language, not checked
    for (const Known& k : kKnown)
        if ((k.lcid & 0x3ff) == primary)
            return QString::fromLatin1(k.code);
    return {};
}

int lcidForCode(const QString& code) {
    for (const Known& k : kKnown)
        if (code == QLatin1String(k.code))
            return k.lcid;
    return 0;
}

DictionaryInfo find(const QString& code) {
    const QList<DictionaryInfo> list = known();
    for (const DictionaryInfo& info : list)
        if (info.code == code)
            return info;
    return {};
}

} // namespace brimlox::dictionaries
