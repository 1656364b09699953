#pragma once
// The spelling dictionaries the program knows: their languages, captions, the Debian package
// that installs each, and where they are found on disk.

#include <QList>
#include <QString>

namespace brimlox {

struct DictionaryInfo {
    QString code;    // file name without extension, e.g. "sk_SK"
    QString caption; // the language as the menu names it
    QString package; // the Debian package that installs it
    QString affPath; // <folder>/<code>.aff when installed, else empty

    bool installed() const { return !affPath.isEmpty(); }
};

namespace dictionaries {

// The folders searched, in order: the one named by BRIMLOX_DICTIONARY_DIR when it is set (alone,
// so tests can point it at a folder of their own), else the system's hunspell folders.
QStringList folders();

// Every known dictionary, Slovak first, with affPath set for those whose .aff and .dic exist.
QList<DictionaryInfo> known();

// The known dictionary with this code (affPath empty when not installed; code empty when unknown).
DictionaryInfo find(const QString& code);

// The dictionary code for a Windows language id as RTF's \lang gives it, by its primary
// language (lcid & 0x3ff, so English UK 2057 takes the English dictionary): "sk_SK" for 1051;
// empty for 1024 ("no language") and for languages without a known dictionary.
QString codeForLcid(int lcid);
// The Windows language id of a known dictionary code (1051 for "sk_SK"), 0 when unknown.
int lcidForCode(const QString& code);

// The language checked by default: Slovak.
inline const QString DefaultCode = QStringLiteral("sk_SK");

} // namespace dictionaries
} // namespace brimlox
