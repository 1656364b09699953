/*
 * Converts between raw file-name bytes and QString without loss, and does path and status work on
 * top of that. The decoder and the encoder both copy runs of ordinary text whole and break them
 * only at a byte, or its escape unit, that is not UTF-8. The calls that reach the file system
 * encode the name with toBytes() just before the system call, so a name must stay in its escaped
 * form until then.
 */
#include "brimlox/filename.h"

#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace brimlox::filename {

namespace {

constexpr char16_t EscapeBase = 0xDC00; // byte b (0x80..0xFF) stands as EscapeBase + b

// The length of the valid UTF-8 sequence starting at s[i], or 0 when none starts there.
int utf8Length(const unsigned char* s, qsizetype i, qsizetype n) {
    const unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    int len = 0;
    char32_t cp = 0;
    // C0 and C1 could only begin overlong forms, and F5 and above only code points past U+10FFFF,
    // so neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > n)
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        cp = cp << 6 | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not valid UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool isEscape(char16_t u) {
    return u >= EscapeBase + 0x80 && u <= EscapeBase + 0xFF;
}

} // namespace

QString fromBytes(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype run = 0; // start of the valid UTF-8 not yet appended
    qsizetype i = 0;
    while (i < n) {
        const int len = utf8Length(s, i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + run, i - run);
        out += QChar(char16_t(EscapeBase + s[i]));
        // Only one byte is skipped, so decoding resumes at the very next one. For the bytes 61 E9
        // 62, E9 asks for three bytes where two remain, so the result is "a", U+DCE9, "b".
        run = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + run, n - run);
    return out;
}

QByteArray toBytes(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // A lone low surrogate only: one that ends a pair is half of a real character.
        if (!isEscape(u) || (i > 0 && name.at(i - 1).isHighSurrogate()))
            continue;
        out += QStringView(name).mid(run, i - run).toUtf8();
        out += char(u - EscapeBase);
        run = i + 1;
    }
    out += QStringView(name).mid(run).toUtf8();
    return out;
}

QString fromUrl(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    // The percent-encoded path holds the name's bytes as they were; the decoded one has
    // U+FFFD where they were not UTF-8.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return bytes.isEmpty() ? url.toLocalFile() : fromBytes(bytes);
}

// One-way: the replaced units no longer tell which byte they stood for, so the result must not be
// used to open a file.
QString shown(const QString& name) {
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (isEscape(out.at(i).unicode()) && !(i > 0 && out.at(i - 1).isHighSurrogate()))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

bool isFile(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(toBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(toBytes(path).constData(), &st) == 0;
}

QString absolute(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/'))
        return path;
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only a buffer that is too small is worth another try; on any other error, or once past 1
        // MiB, the path comes back still relative.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return path;
        buffer.resize(buffer.size() * 2);
    }
    QString dir = fromBytes(QByteArray(buffer.data()));
    if (!dir.endsWith(u'/'))
        dir += u'/';
    QString rest = path;
    while (rest.startsWith(QLatin1String("./")))
        rest.remove(0, 2);
    // In /home, "./a.rtf" gives "/home/a.rtf" and "." gives "/home"; the root keeps its only
    // slash. Parts such as ".." are left in place.
    return rest == QLatin1String(".") ? dir.chopped(dir.size() > 1 ? 1 : 0) : dir + rest;
}

QString folder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastPart(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The current folder belongs to the whole process, so this changes what relative paths, and later
// absolute() calls, refer to.
bool setCurrent(const QString& dir) {
    return !dir.isEmpty() && ::chdir(toBytes(dir).constData()) == 0;
}

} // namespace brimlox::filename
