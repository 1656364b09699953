#pragma once
// Writing a whole file so that a failure never loses the old content and a success keeps
// everything else about the file: its owner, group, mode, access list, extended attributes,
// its hard links and the symbolic link that leads to it.

#include <QByteArray>
#include <QString>

namespace brimlox {

// What identifies one state of a file on disk: a save compares it with the state it saw at
// load time to notice that another program changed the file meanwhile.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;

    static FileStamp of(const QString& path); // follows symbolic links
    bool operator==(const FileStamp&) const = default;
};

class FileWriter {
public:
    enum class Method {
        Rename,  // a temporary file beside the target, synced, renamed over it, folder synced
        InPlace, // space reserved first, then overwritten, truncated and synced
    };

    // Writes bytes to path. The rename is used whenever it keeps the file as it was (a
    // regular file with one link in a writable folder whose owner, group, mode and
    // attributes the new file can take over); otherwise the file is written in place.
    // preferred InPlace writes an existing regular file in place in any case. Devices,
    // pipes, sockets and folders are never written. Returns "" on success, else
    // "Cannot create file <path>. <reason>" or "Failed to Save Stream. <reason>" naming the
    // system's reason; on failure the file is as it was and no temporary file remains.
    // used, when given, receives the method that wrote (or tried to write) the file.
    static QString write(const QString& path, const QByteArray& bytes, Method preferred = Method::Rename,
                         Method* used = nullptr);
};

} // namespace brimlox
