#pragma once
// File names on Linux are bytes, not text: a name written on another system (Latin-2, say)
// need not be valid UTF-8. Qt turns such bytes into U+FFFD when it makes a QString of a name
// and can then no longer find the file. Here a name's bytes travel in a QString losslessly:
// what is valid UTF-8 is its text, and each byte that is not stands as one code unit
// U+DC80..U+DCFF (a lone low surrogate, which valid UTF-8 never yields). Every file the
// program opens, saves or looks at goes through toBytes(); shown() is the name for people.
// For names that are valid UTF-8 (all others) the result is what Qt itself makes.

#include <QByteArray>
#include <QString>

class QUrl;

namespace brimlox::filename {

// A name's bytes as a QString (the escape above for bytes that are not UTF-8).
QString fromBytes(const QByteArray& bytes);
// The bytes a QString made by fromBytes (or any other QString) names.
QByteArray toBytes(const QString& name);
// The local file a URL names, its bytes taken from the URL's own encoding (a dropped file, a
// platform dialog's answer); "" when the URL names no local file.
QString fromUrl(const QUrl& url);
// The name as shown in titles and messages: each escaped byte becomes U+FFFD.
QString shown(const QString& name);

// The file's status, following symbolic links; false when it does not exist.
bool isFile(const QString& path);
bool exists(const QString& path);
// path made absolute against the current folder (read as bytes), without resolving links.
QString absolute(const QString& path);
// The folder part of path ("." when it names none) and the last part.
QString folder(const QString& path);
QString lastPart(const QString& path);
// Changes the current folder; false when it cannot.
bool setCurrent(const QString& dir);

} // namespace brimlox::filename
