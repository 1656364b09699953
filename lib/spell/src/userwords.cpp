#include "brimlox/userwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace brimlox {

namespace {

bool isTitle(const QString& w) {
    return w.size() > 1 && w.front().isUpper() && w.mid(1) == w.mid(1).toLower();
}

bool isAllCaps(const QString& w) {
    return w.size() > 1 && w == w.toUpper() && w != w.toLower();
}

QString titleOf(const QString& w) {
    return w.left(1).toUpper() + w.mid(1).toLower();
}

} // namespace

UserWords::UserWords() {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &UserWords::reread);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &UserWords::reread);
}

// The file (or, while it does not exist, its folder) is watched once it has been read.
void UserWords::watch(const QString& file) const {
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo::exists(file) && !m_watcher.files().contains(file))
        m_watcher.addPath(file);
    if (QFileInfo(folder).isDir() && !m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
}

// A words file changed on disk (this process's own additions too): read the files again when
// next asked, and let the views check again.
void UserWords::reread() {
    const QStringList files = m_watcher.files();
    if (!files.isEmpty())
        m_watcher.removePaths(files); // added again when read; a replaced file needs that anyway
    m_own.clear();
    emit changed();
}

UserWords* UserWords::instance() {
    static UserWords* words = new UserWords;
    return words;
}

QString UserWords::fileFor(const QString& code) {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(home).filePath(QStringLiteral("brimlox/words/") + code + QStringLiteral(".txt"));
}

bool UserWords::covers(const QSet<QString>& set, const QString& word) {
    if (set.isEmpty() || word.isEmpty())
        return false;
    if (set.contains(word))
        return true;
    if (isTitle(word) || isAllCaps(word)) {
        if (set.contains(word.toLower()))
            return true;
        if (isAllCaps(word) && set.contains(titleOf(word)))
            return true;
    }
    return false;
}

const QSet<QString>& UserWords::own(const QString& code) const {
    auto it = m_own.find(code);
    if (it != m_own.end())
        return *it;
    QSet<QString> words;
    QFile f(fileFor(code));
    // A personal dictionary is small; a huge file in its place is not read whole.
    constexpr qint64 MaxFile = 16 * 1024 * 1024;
    if (f.open(QIODevice::ReadOnly) && f.size() <= MaxFile) {
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            line = line.trimmed();
            // hunspell's personal dictionaries may give a word "/flags" or "*" for a removed
            // one; the word itself is what is accepted here.
            if (line.startsWith(QLatin1Char('*')))
                continue;
            const int slash = line.indexOf(QLatin1Char('/'));
            if (slash > 0)
                line.truncate(slash);
            if (!line.isEmpty())
                words.insert(line);
        }
    }
    watch(f.fileName());
    return *m_own.insert(code, words);
}

bool UserWords::add(const QString& code, const QString& word, QString* error) {
    const QString w = word.trimmed();
    if (w.isEmpty() || w.contains(QLatin1Char('\n')))
        return false;
    QSet<QString>& set = const_cast<QSet<QString>&>(own(code));
    const bool isNew = !set.contains(w);
    set.insert(w);
    bool stored = true;
    if (isNew) {
        const QString path = fileFor(code);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Appended, so words another program added meanwhile stay.
        QFile f(path);
        QByteArray line = w.toUtf8() + '\n';
        if (f.open(QIODevice::ReadWrite)) {
            if (f.size() > 0 && f.seek(f.size() - 1)) {
                char last = 0;
                if (f.getChar(&last) && last != '\n')
                    line.prepend('\n');
            }
            stored = f.seek(f.size()) && f.write(line) == line.size() && f.flush();
        } else {
            stored = false;
        }
        if (!stored) {
            // Accepted for this run all the same, whatever is read from the files meanwhile.
            m_unsaved[code].insert(w);
            if (error)
                *error = f.errorString();
        }
        watch(path);
    }
    emit changed();
    return stored;
}

void UserWords::ignore(const QString& word) {
    if (word.isEmpty())
        return;
    m_ignored.insert(word);
    emit changed();
}

bool UserWords::accepts(const QString& code, const QString& word) const {
    return covers(m_ignored, word) || covers(own(code), word) || covers(m_unsaved.value(code), word);
}

QStringList UserWords::words(const QString& code) const {
    return own(code).values();
}

void UserWords::reset() {
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_own.clear();
    m_ignored.clear();
    m_unsaved.clear();
    emit changed();
}

} // namespace brimlox
