#include "brimlox/filewriter.h"

#include "brimlox/filename.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace brimlox {

namespace {

QString reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QString cannotCreate(const QString& path, const QString& why) {
    return QStringLiteral("Cannot create file %1. %2").arg(path, why);
}

QString failedToSave(const QString& why) {
    return QStringLiteral("Failed to Save Stream. %1").arg(why);
}

// Why a file that is not a regular file is never written: a device node replaced by an
// ordinary file, or a pipe fed a whole document, is never what a save means.
QString notRegular(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("It is a folder.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("It is a device.");
    if (S_ISFIFO(mode))
        return QStringLiteral("It is a named pipe.");
    return QStringLiteral("It is not a regular file.");
}

int closeKeepingErrno(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

// Writes all of data at offset; false with errno set on failure.
bool writeAll(int fd, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(qMin<qint64>(size, qint64(1) << 30)), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool readAll(int fd, QByteArray* out, qint64 size) {
    out->resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out->data() + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The path a save really writes: the file a symbolic link leads to (also one that does not
// exist yet), so that the link stays a link.
QByteArray resolveLinks(const QByteArray& path) {
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(qMax<qint64>(st.st_size, 255) + 1, '\0');
        const ssize_t n = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return current;
        target.truncate(n);
        if (target.startsWith('/')) {
            current = target;
        } else {
            const qsizetype slash = current.lastIndexOf('/');
            current = slash < 0 ? target : current.left(slash + 1) + target;
        }
    }
    return current;
}

// The names of the extended attributes of a path (fd < 0) or of fd; false on failure.
bool attributeNames(const QByteArray& path, int fd, QList<QByteArray>* names) {
    names->clear();
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t size = fd < 0 ? ::listxattr(path.constData(), nullptr, 0) : ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP || errno == ENOSYS;
        if (size == 0)
            return true;
        QByteArray list(size, '\0');
        size = fd < 0 ? ::listxattr(path.constData(), list.data(), size_t(list.size()))
                      : ::flistxattr(fd, list.data(), size_t(list.size()));
        if (size < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (size < 0)
            return false;
        list.truncate(size);
        for (const QByteArray& name : list.split('\0'))
            if (!name.isEmpty())
                names->append(name);
        return true;
    }
    return false;
}

// Gives fd exactly the extended attributes of from (the access lists are attributes too):
// the old file's are copied, any the new file inherited from its folder are removed.
// False when that cannot be done: the new file would then differ from the old one.
bool copyAttributes(const QByteArray& from, int fd) {
    QList<QByteArray> names, inherited;
    if (!attributeNames(from, -1, &names) || !attributeNames(QByteArray(), fd, &inherited))
        return false;
    for (const QByteArray& name : inherited)
        if (!names.contains(name) && ::fremovexattr(fd, name.constData()) != 0)
            return false;
    for (const QByteArray& name : names) {
        if (name.isEmpty())
            continue;
        const ssize_t len = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (len < 0)
            return false;
        QByteArray value(len, '\0');
        const ssize_t got =
            ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (got < 0)
            return false;
        if (::fsetxattr(fd, name.constData(), value.constData(), size_t(got), 0) != 0)
            return false;
    }
    return true;
}

void syncFolder(const QByteArray& dir) {
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: some file systems refuse fsync on a folder
        ::close(fd);
    }
}

enum class Outcome { Written, Failed, UseInPlace };

// The temporary file beside the target, renamed over it. UseInPlace when the new file could
// not be made to look like the old one (owner, group, attributes) or the folder is closed.
Outcome writeByRename(const QString& shown, const QByteArray& target, const struct stat* old,
                      const QByteArray& bytes, QString* error) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    QByteArray temp = dir + (dir.endsWith('/') ? "." : "/.") + target.mid(slash + 1) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (old && (errno == EACCES || errno == EPERM))
            return Outcome::UseInPlace;
        *error = cannotCreate(shown, reason(errno));
        return Outcome::Failed;
    }
    auto discard = [&](Outcome outcome) {
        ::close(fd);
        ::unlink(temp.constData());
        return outcome;
    };
    if (old) {
        // The owner first: changing it clears the set-id bits that the mode then restores.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0 || ::fchmod(fd, old->st_mode & 07777) != 0 ||
            !copyAttributes(target, fd))
            return discard(Outcome::UseInPlace);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0) {
            *error = cannotCreate(shown, reason(errno));
            return discard(Outcome::Failed);
        }
    }
    if (!writeAll(fd, bytes.constData(), bytes.size(), 0) || ::fsync(fd) != 0) {
        *error = failedToSave(reason(errno));
        return discard(Outcome::Failed);
    }
    if (::close(fd) != 0) {
        *error = failedToSave(reason(errno));
        ::unlink(temp.constData());
        return Outcome::Failed;
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        *error = failedToSave(reason(errno));
        ::unlink(temp.constData());
        return Outcome::Failed;
    }
    syncFolder(dir);
    return Outcome::Written;
}

// Overwrites the file itself. The space for the new bytes is reserved before anything old is
// touched, so a full disk fails while the old content is intact; should a later step fail
// anyway, the old content (read first, where the file can be read) is written back.
QString writeInPlace(const QString& shown, const QByteArray& target, const QByteArray& bytes) {
    int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EPERM))
        fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return cannotCreate(shown, reason(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        closeKeepingErrno(fd);
        return cannotCreate(shown, reason(errno));
    }
    // The name may have been replaced by something else since it was looked at.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return cannotCreate(shown, notRegular(st.st_mode));
    }
    QByteArray backup;
    const bool haveBackup = readAll(fd, &backup, st.st_size);
    if (!bytes.isEmpty()) {
        const int err = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (err != 0 && err != EOPNOTSUPP && err != ENOSYS && err != EINVAL) {
            // A partial reservation may have grown the file: give it back its length.
            struct stat now;
            if (::fstat(fd, &now) == 0 && now.st_size != st.st_size)
                ::ftruncate(fd, st.st_size);
            ::close(fd);
            return failedToSave(reason(err));
        }
    }
    if (writeAll(fd, bytes.constData(), bytes.size(), 0) && ::ftruncate(fd, off_t(bytes.size())) == 0 &&
        ::fsync(fd) == 0) {
        if (::close(fd) != 0)
            return failedToSave(reason(errno));
        return {};
    }
    const int err = errno;
    if (haveBackup && writeAll(fd, backup.constData(), backup.size(), 0))
        ::ftruncate(fd, st.st_size);
    else if (!haveBackup)
        ::ftruncate(fd, st.st_size);
    ::fsync(fd);
    ::close(fd);
    return failedToSave(reason(err));
}

} // namespace

FileStamp FileStamp::of(const QString& path) {
    FileStamp s;
    struct stat st;
    if (::stat(filename::toBytes(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

QString FileWriter::write(const QString& path, const QByteArray& bytes, Method preferred, Method* used) {
    if (used)
        *used = Method::Rename;
    if (path.isEmpty())
        return cannotCreate(path, reason(ENOENT));
    // By the name's bytes: names that are not UTF-8 are written too.
    const QByteArray target = resolveLinks(filename::toBytes(path));
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return cannotCreate(path, reason(errno));
    if (exists && !S_ISREG(st.st_mode))
        return cannotCreate(path, notRegular(st.st_mode));
    // A file the user may not write stays as it is, even where the folder would let a
    // rename replace it.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return cannotCreate(path, reason(errno));

    // A second name of the file would keep the old text after a rename.
    if (!exists || (preferred == Method::Rename && st.st_nlink == 1)) {
        QString error;
        switch (writeByRename(path, target, exists ? &st : nullptr, bytes, &error)) {
        case Outcome::Written:
            return {};
        case Outcome::Failed:
            return error;
        case Outcome::UseInPlace:
            break;
        }
    }
    if (used)
        *used = Method::InPlace;
    return writeInPlace(path, target, bytes);
}

} // namespace brimlox
