// Loss-free saving: the old file survives every failure, no temporary file stays behind,
// the error reaches the caller naming the system's reason, and a successful save keeps
// everything else about the file: owner, group, mode, access list, attributes and links.
#include "brimlox/documentio.h"
#include "brimlox/filewriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace brimlox;

namespace {

// An open that fails gives the marker <unreadable>, so a file that is gone can't compare equal to
// an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Returns void because a failing QVERIFY expands to a bare return. The bytes are on disk when the
// function returns, as f is closed on leaving the scope.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden shows a leftover temporary file whose name starts with a dot, and System shows pipes and
// device nodes, so a stray entry of either kind breaks the comparison. Sorting by name gives a
// fixed order to compare with.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                               QDir::Name);
}

// True only for a program that started, ended by itself within ten seconds and returned 0. A
// program that is not installed counts as a failure, which lets callers skip instead of fail.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A small tmpfs mounted for one test: the only honest way to get a full disk or a read-only
// folder when tests run as root. Skips the test where mounting is not allowed.
class Mount {
public:
    // The tmpfs covers an existing folder, so paths made from that folder lead into the mount.
    // Declare a Mount after its QTemporaryDir: destructors run in reverse order, and the folder
    // can be removed only once nothing is mounted on it.
    Mount(const QString& dir, const QString& options) : m_dir(dir) {
        m_ok = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                             QStringLiteral("-o"), options, QStringLiteral("tmpfs"), dir});
    }
    // Only a mount made here is undone. After a failed mount the folder is still an ordinary one
    // and there is nothing to detach.
    ~Mount() {
        if (m_ok)
            run(QStringLiteral("umount"), {m_dir});
    }
    bool ok() const { return m_ok; }
    // A remount changes the options and keeps the files, so a test can write its old file first
    // and close the file system to writes afterwards.
    bool remount(const QString& options) {
        return run(QStringLiteral("mount"),
                   {QStringLiteral("-o"), QStringLiteral("remount,") + options, m_dir});
    }

private:
    QString m_dir;
    bool m_ok = false;
};

// Uses lstat, so a symbolic link is reported as itself and not as its target; the device tests
// rely on this. If the call fails, the zeroed structure is returned, whose mode matches no file
// type.
struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray xattr(const QString& path, const char* name) {
    char buf[4096];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, buf, sizeof buf);
    return n < 0 ? QByteArray("<none>") : QByteArray(buf, n);
}

// An access list in the kernel's own attribute form: owner rw, user nobody rw, owning
// group r, mask rw, others nothing.
QByteArray accessList() {
    // The value is a 4-byte version followed by entries of 8 bytes: tag, permission bits and id.
    // Five entries make 4 + 5 * 8 = 44 bytes. Permissions add up as in a mode, read 4 and write 2,
    // so 6 is rw. Only the second entry names a user; the others carry -1 as their id.
    QByteArray acl;
    auto put32 = [&](quint32 v) { acl.append(reinterpret_cast<const char*>(&v), 4); };
    auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char*>(&tag), 2);
        acl.append(reinterpret_cast<const char*>(&perm), 2);
        put32(id);
    };
    put32(2); // version
    entry(0x01, 6, quint32(-1));
    entry(0x02, 6, 65534);
    entry(0x04, 4, quint32(-1));
    entry(0x10, 6, quint32(-1));
    entry(0x20, 0, quint32(-1));
    return acl;
}

// These words are what the child process prints after a successful write, and the outcome column
// of asOrdinaryUser_data looks for them, so both places must change together.
const char* methodName(FileWriter::Method m) {
    return m == FileWriter::Method::Rename ? "rename" : "in place";
}

// The writes an ordinary user makes: this test program again, as the user nobody, doing
// one write and printing its outcome. Empty when the system cannot run it so.
QString writeAsNobody(const QString& path, const QByteArray& bytes) {
    // Only root may switch to another user. Results that begin with < mean that no write was
    // attempted as nobody, and asOrdinaryUser skips its row on seeing one.
    if (::geteuid() != 0)
        return QStringLiteral("<not root>");
    QProcess p;
    // Clearing the supplementary groups matters: the child would otherwise keep root's groups and
    // might reach files through them. The last three arguments are the ones main() recognizes, and
    // the text travels as a command-line argument, so it can't contain a zero byte.
    p.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
             QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
             QStringLiteral("--write-as-child"), path, QString::fromUtf8(bytes)});
    // A refused write doesn't end up here, because the child returns 0 for it and prints the
    // error. A non-zero exit therefore means that the switch of user or the start of the program
    // failed.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<cannot run as nobody: %1>")
            .arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test calls a slot once for each row that the slot of the same name with _data supplies. Every
// test builds its own temporary folder, so none depends on files left by another.
class TestSafeSave : public QObject {
    Q_OBJECT
private slots:
    void replacesAndKeepsPermissions();
    void createsNewFile();
    void failures_data();
    void failures();
    void fullDisk();
    void readOnlyFolder();
    void symlinkTargetIsWritten();
    void hardLinksSeeTheNewText();
    void keepsOwnerModeAccessListAttributes_data();
    void keepsOwnerModeAccessListAttributes();
    void folderDefaultsDoNotReachTheFile();
    void neverWritesDevicesOrPipes_data();
    void neverWritesDevicesOrPipes();
    void fullDiskInPlace_data();
    void fullDiskInPlace();
    void asOrdinaryUser_data();
    void asOrdinaryUser();
    void stampNoticesChanges();
};

void TestSafeSave::replacesAndKeepsPermissions() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    writeAll(path, "old");
    // This is mode 0640, unlike the 0644 that a new file commonly gets, so a replacement that
    // forgot to copy the mode would be noticed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(documentio::writeFileSafely(path, "new content"), QString());
    QCOMPARE(readAll(path), QByteArray("new content"));
    // The mask keeps the owner, group and other digits and drops the third one from the right,
    // where Qt reports what the current user may do. For the file's owner 0x6640 is read back, and
    // masking leaves the expected 0x6040.
    QCOMPARE(QFile::permissions(path) & 0x7077,
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) & 0x7077);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("doc.rtf")});
}

void TestSafeSave::createsNewFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nový dokument.txt"));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("a\nb"));
    QCOMPARE(documentio::saveFile(path, true, &doc), QString());
    // The paragraphs of a document that was not loaded from a file are joined with CR LF, and no
    // line end follows the last one.
    QCOMPARE(readAll(path), QByteArray("a\r\nb"));
}

// Paths are relative to the test's folder. In the first row the target itself can't be replaced by
// a file; in the other two there is no folder in which a file could be created.
void TestSafeSave::failures_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("path is a folder") << QStringLiteral("folder");
    QTest::newRow("folder does not exist") << QStringLiteral("missing/doc.rtf");
    QTest::newRow("parent is a file") << QStringLiteral("old.txt/doc.rtf");
}

void TestSafeSave::failures() {
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A file inside the folder makes damage visible: had the save removed or emptied the folder to
    // make room for its own file, inside.txt would be gone.
    writeAll(dir.filePath(QStringLiteral("folder/inside.txt")), "inside");
    writeAll(dir.filePath(QStringLiteral("old.txt")), "old");
    const QStringList before = entries(dir.path());
    const QString err = documentio::writeFileSafely(dir.filePath(relative), "bytes");
    QVERIFY2(!err.isEmpty(), qPrintable(relative));
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(entries(dir.filePath(QStringLiteral("folder"))), QStringList{QStringLiteral("inside.txt")});
    QCOMPARE(readAll(dir.filePath(QStringLiteral("old.txt"))), QByteArray("old"));
}

void TestSafeSave::fullDisk() {
    QTemporaryDir dir;
    Mount mount(dir.path(), QStringLiteral("size=64k"));
    if (!mount.ok())
        QSKIP("cannot mount a tmpfs here");
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    writeAll(path, "old content");
    // One mebibyte is sixteen times the size of the mount, so the write must run out of space
    // whatever the file system needs for itself.
    const QByteArray big(1024 * 1024, 'x');
    const QString err = documentio::writeFileSafely(path, big);
    QVERIFY(!err.isEmpty());
    QCOMPARE(readAll(path), QByteArray("old content"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("doc.rtf")});
    // After the failure a save that fits still works.
    QCOMPARE(documentio::writeFileSafely(path, "small"), QString());
    QCOMPARE(readAll(path), QByteArray("small"));
    // err still holds the message of the first, failed save. What happened to the files is checked
    // before the wording.
    QVERIFY2(err.contains(QStringLiteral("No space left on device")), qPrintable(err));
}

void TestSafeSave::readOnlyFolder() {
    QTemporaryDir dir;
    Mount mount(dir.path(), QStringLiteral("size=64k"));
    if (!mount.ok())
        QSKIP("cannot mount a tmpfs here");
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    writeAll(path, "old content");
    // The mount has to start writable, or the old file could not be put there.
    QVERIFY(mount.remount(QStringLiteral("ro")));
    const QString err = documentio::writeFileSafely(path, "new");
    QVERIFY(!err.isEmpty());
    // The message names the path the caller passed, not that of any temporary file the writer
    // tried to create beside it.
    QVERIFY2(err.startsWith(QStringLiteral("Cannot create file ") + path), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Read-only file system")), qPrintable(err));
    QCOMPARE(readAll(path), QByteArray("old content"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("doc.rtf")});
}

void TestSafeSave::symlinkTargetIsWritten() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    writeAll(target, "old");
    QVERIFY(QFile::link(target, link));
    QCOMPARE(documentio::writeFileSafely(link, "new"), QString());
    // A rename onto the link's own name would put a regular file in its place and leave real.txt
    // with the old text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new"));
}

void TestSafeSave::hardLinksSeeTheNewText() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    const QString other = dir.filePath(QStringLiteral("other name.txt"));
    writeAll(path, "old text");
    // From here the file has two names. A rename would give only one of them the new text and
    // leave the other on the old inode.
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);
    const ino_t inode = statOf(path).st_ino;
    FileWriter::Method used;
    // Rename is what the caller asks for; the link count of 2 makes the writer choose the other
    // method and report it through used.
    QCOMPARE(FileWriter::write(path, "the new, longer text", FileWriter::Method::Rename, &used), QString());
    QCOMPARE(used, FileWriter::Method::InPlace);
    QCOMPARE(readAll(other), QByteArray("the new, longer text"));
    // The same inode number shows that the existing file was rewritten and not replaced.
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(statOf(path).st_nlink, nlink_t(2));
    // Shorter than before: the rest of the old text is cut off.
    QCOMPARE(FileWriter::write(other, "short"), QString());
    // Written through one name and read through the other. The text shrinks from 20 bytes to 5, so
    // without a truncation 15 old bytes would follow.
    QCOMPARE(readAll(path), QByteArray("short"));
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("doc.txt"), QStringLiteral("other name.txt")}));
}

void TestSafeSave::keepsOwnerModeAccessListAttributes_data() {
    QTest::addColumn<FileWriter::Method>("method");
    QTest::newRow("rename") << FileWriter::Method::Rename;
    QTest::newRow("in place") << FileWriter::Method::InPlace;
}

void TestSafeSave::keepsOwnerModeAccessListAttributes() {
    QFETCH(FileWriter::Method, method);
    if (::geteuid() != 0)
        QSKIP("giving a file to another owner needs root");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    writeAll(path, "old");
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
    // The mode is set before the access list. On a file that has a list, chmod changes the list's
    // mask, so 0640 applied afterwards would cut the mask from rw to r.
    QVERIFY(::chmod(name.constData(), 0640) == 0);
    const QByteArray acl = accessList();
    if (::setxattr(name.constData(), "user.origin", "scanner", 7, 0) != 0 ||
        ::setxattr(name.constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0) != 0)
        QSKIP("this file system keeps no extended attributes or access lists");
    // Taken only now because setting the list also changes the mode: the group bits show the mask,
    // which turns 0640 into 0660. Comparing with 0640 would fail even for a perfect save.
    const struct stat before = statOf(path);

    FileWriter::Method used;
    QCOMPARE(FileWriter::write(path, "new text", method, &used), QString());
    // The file has a single name and the writer is root, so nothing forces a change of method and
    // each row tests the one it asks for.
    QCOMPARE(used, method);
    QCOMPARE(readAll(path), QByteArray("new text"));
    const struct stat after = statOf(path);
    QCOMPARE(after.st_uid, uid_t(65534));
    QCOMPARE(after.st_gid, gid_t(65534));
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(xattr(path, "user.origin"), QByteArray("scanner"));
    QCOMPARE(xattr(path, "system.posix_acl_access"), acl);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("doc.rtf")});
}

void TestSafeSave::folderDefaultsDoNotReachTheFile() {
    // The replacement is a new file: it would take the folder's default access list.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    writeAll(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    // The default list is put on the folder after doc.txt exists. The old file thus has no list of
    // its own, while anything created in the folder from now on inherits one.
    const QByteArray acl = accessList();
    if (::setxattr(QFile::encodeName(dir.path()).constData(), "system.posix_acl_default", acl.constData(),
                   acl.size(), 0) != 0)
        QSKIP("this file system keeps no access lists");
    FileWriter::Method used;
    QCOMPARE(FileWriter::write(path, "new", FileWriter::Method::Rename, &used), QString());
    QCOMPARE(used, FileWriter::Method::Rename);
    QCOMPARE(readAll(path), QByteArray("new"));
    QCOMPARE(xattr(path, "system.posix_acl_access"), QByteArray("<none>"));
    // An inherited list would show here too: it grants others nothing, so their read bit in 0644
    // would be missing.
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(0644));
}

void TestSafeSave::neverWritesDevicesOrPipes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughConvert");
    QTest::addColumn<QString>("reason");
    // Three kinds of target and two ways to reach them give six rows. The reason for a link is
    // that of its target, since the link leads to a device.
    for (const bool convert : {false, true}) {
        const char* via = convert ? ", convert" : "";
        QTest::addRow("named pipe%s", via) << "fifo" << convert << "It is a named pipe.";
        QTest::addRow("device node%s", via) << "device" << convert << "It is a device.";
        QTest::addRow("symlink to a device%s", via) << "link to device" << convert << "It is a device.";
    }
}

void TestSafeSave::neverWritesDevicesOrPipes() {
    QFETCH(QString, kind);
    QFETCH(bool, throughConvert);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("node.txt"));
    const QByteArray name = QFile::encodeName(node);
    if (kind == QLatin1String("fifo")) {
        // Opening a pipe for writing normally waits until somebody reads from it, and nobody does
        // here. A writer that opened the target before looking at its type could hang the test.
        QVERIFY(::mkfifo(name.constData(), 0666) == 0);
    } else if (kind == QLatin1String("device")) {
        // A second node of the null device: harmless should it ever be written.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
    } else {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), node));
    }
    // Remembered before the save. For the row with the link this is the link type, so the later
    // comparison also proves that the link was not replaced.
    const mode_t type = statOf(node).st_mode & S_IFMT;
    QString err;
    if (throughConvert) {
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        writeAll(in, "text");
        // The input is an ordinary readable file, which leaves the target as the reason for the
        // refusal.
        err = documentio::convert(in, node);
    } else {
        err = documentio::writeFileSafely(node, "text");
    }
    // For a link the message names the link as the caller gave it, not /dev/null.
    QCOMPARE(err, QStringLiteral("Cannot create file %1. %2").arg(node, reason));
    QCOMPARE(statOf(node).st_mode & S_IFMT, type);
    // A save that followed the link and renamed a new file over its target would, as root, replace
    // the system's null device with a regular file.
    QCOMPARE(statOf(QStringLiteral("/dev/null")).st_mode & S_IFMT, mode_t(S_IFCHR));
    // The filter leaves out in.txt, which only the convert rows create, and still catches a
    // leftover whose name contains that of the target.
    QCOMPARE(entries(dir.path()).filter(QStringLiteral("node")), QStringList{QStringLiteral("node.txt")});
}

void TestSafeSave::fullDiskInPlace_data() {
    QTest::addColumn<bool>("hardLink");
    // There are two ways into the in-place method: the caller asks for it, or a second hard link
    // forces it although Rename was requested.
    QTest::newRow("asked for") << false;
    QTest::newRow("second hard link") << true;
}

void TestSafeSave::fullDiskInPlace() {
    QFETCH(bool, hardLink);
    QTemporaryDir dir;
    Mount mount(dir.path(), QStringLiteral("size=64k"));
    if (!mount.ok())
        QSKIP("cannot mount a tmpfs here (needs root)");
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    QByteArray old;
    // The numbered lines add up to 10 * 9 + 90 * 10 + 300 * 11 = 4290 bytes. As no two lines are
    // alike, a lost, moved or partly overwritten piece can't go unnoticed.
    for (int i = 0; i < 400; ++i)
        old += "riadok " + QByteArray::number(i) + '\n';
    writeAll(path, old);
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("link.txt"))).constData()) == 0);
    const QStringList before = entries(dir.path());
    FileWriter::Method used;
    const QString err =
        FileWriter::write(path, QByteArray(1024 * 1024, 'x'),
                          hardLink ? FileWriter::Method::Rename : FileWriter::Method::InPlace, &used);
    // The method is reported even when the write fails.
    QCOMPARE(used, FileWriter::Method::InPlace);
    QCOMPARE(err, QStringLiteral("Failed to Save Stream. No space left on device"));
    // Writing in place leaves no untouched original to fall back on. A writer that truncated the
    // file or overwrote its start before running out of space would lose this text.
    QCOMPARE(readAll(path), old);
    QCOMPARE(entries(dir.path()), before);
    // What fits is still written in place.
    QCOMPARE(FileWriter::write(path, "small", FileWriter::Method::InPlace), QString());
    QCOMPARE(readAll(path), QByteArray("small"));
}

void TestSafeSave::asOrdinaryUser_data() {
    // Modes are octal digits kept as text, and an empty fileMode means that the file doesn't exist
    // beforehand. The outcome is searched for in the child's output: a method name after success,
    // the system's reason after a refusal.
    QTest::addColumn<QString>("folderMode");
    QTest::addColumn<QString>("fileMode");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("outcome");
    // The folder and the file belong to root; nobody writes.
    QTest::newRow("writable file, closed folder") << "755"
                                                  << "666" << true << "in place";
    // The open folder would allow a rename, but the replacement would belong to nobody, who can't
    // give it back to root. Writing in place keeps the owner.
    QTest::newRow("another's file, open folder") << "777"
                                                 << "666" << true << "in place";
    // The folder's mode alone would let nobody replace this file by a rename. The save must
    // respect the file's own mode and refuse.
    QTest::newRow("read-only file, open folder") << "777"
                                                 << "644" << false << "Permission denied";
    // Nobody can't create an entry in the folder, and there is no existing file to write into.
    QTest::newRow("new file, closed folder") << "755"
                                             << "" << false << "Permission denied";
}

void TestSafeSave::asOrdinaryUser() {
    QFETCH(QString, folderMode);
    QFETCH(QString, fileMode);
    QFETCH(bool, written);
    QFETCH(QString, outcome);
    QTemporaryDir top;
    const QString dir = top.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(dir));
    // QTemporaryDir makes its folder accessible to the owner only. Without this, nobody couldn't
    // reach the inner folder and every row would end in a refusal.
    QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
    const QString path = dir + QStringLiteral("/doc.txt");
    if (!fileMode.isEmpty()) {
        writeAll(path, "old");
        // Set explicitly because the umask takes bits away from a newly created file. The text is
        // read in base 8, so "666" becomes 0666.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), fileMode.toUInt(nullptr, 8)) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(dir).constData(), folderMode.toUInt(nullptr, 8)) == 0);
    const QString result = writeAsNobody(path, "new");
    if (result.startsWith(QLatin1Char('<')))
        QSKIP(qPrintable(QStringLiteral("no ordinary user to write as: ") + result));
    QVERIFY2(result.contains(outcome), qPrintable(result));
    if (fileMode.isEmpty()) {
        QVERIFY(!QFileInfo::exists(path));
    } else {
        QCOMPARE(readAll(path), written ? QByteArray("new") : QByteArray("old"));
        // A replacement created by the child would belong to user 65534; owner 0 shows that the
        // original file is still there.
        QCOMPARE(statOf(path).st_uid, uid_t(0));
        QCOMPARE(statOf(path).st_mode & 07777, mode_t(fileMode.toUInt(nullptr, 8)));
    }
    // One entry at most: no temporary file stays behind in the folder, even where nobody was
    // allowed to create one.
    QCOMPARE(entries(dir).size(), fileMode.isEmpty() ? 0 : 1);
}

void TestSafeSave::stampNoticesChanges() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    writeAll(path, "one");
    const FileStamp first = FileStamp::of(path);
    QVERIFY(first.exists);
    // Two stamps of an untouched file must be equal, or a program comparing them would report
    // changes that never happened.
    QCOMPARE(FileStamp::of(path), first);
    // Same size, same second: the nanoseconds or the inode still tell.
    QCOMPARE(FileWriter::write(path, "two"), QString());
    QVERIFY(FileStamp::of(path) != first);
    QVERIFY(QFile::remove(path));
    // A missing file still yields a stamp, one whose exists flag is false.
    QVERIFY(!FileStamp::of(path).exists);
}

// One write as the child process of asOrdinaryUser: prints the method or the error.
static int writeAsChild(const QString& path, const QByteArray& bytes) {
    FileWriter::Method used;
    const QString err = FileWriter::write(path, bytes, FileWriter::Method::Rename, &used);
    // used is read only after a success. The output has no line end, which doesn't matter to the
    // parent, as it looks for a substring.
    std::fputs(qPrintable(err.isEmpty() ? QString::fromLatin1(methodName(used)) : err), stdout);
    return 0;
}

int main(int argc, char** argv) {
    // Checked before Qt Test sees the arguments, since it would take them for options and test
    // names of its own. The count of four is the program, the flag, the path and the text.
    if (argc == 4 && qstrcmp(argv[1], "--write-as-child") == 0)
        return writeAsChild(QFile::decodeName(argv[2]), QByteArray(argv[3]));
    // writeAsNobody asks the application object for the path of this program in order to start it
    // again, so the object must exist before the tests run.
    QCoreApplication app(argc, argv);
    TestSafeSave test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_safesave.moc"
