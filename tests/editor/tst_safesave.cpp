// Loss-free saving: the old file survives every failure, no temporary file stays behind,
// the error reaches the caller, and a successful save keeps the target's permissions.
#include "brimlox/documentio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace brimlox;

namespace {

// An unopenable file yields a marker instead of empty bytes, so a failed comparison tells a lost
// file from an emptied one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// QVERIFY returns from this helper alone, so the calling test is marked failed but goes on. The
// file is closed when f goes out of scope, which puts the bytes on disk before the next step.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden entries are included because a temporary file may start with a dot. Sorting by name makes
// two listings comparable as they are.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// True only for a program that started, ended by itself within ten seconds and returned 0. A
// missing program therefore counts as a failure, and Mount turns that into a skipped test.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A small tmpfs mounted for one test: the only honest way to get a full disk or a read-only
// folder when tests run as root. Skips the test where mounting is not allowed.
class Mount {
public:
    Mount(const QString& dir, const QString& options) : m_dir(dir) {
        m_ok = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                             QStringLiteral("-o"), options, QStringLiteral("tmpfs"), dir});
    }
    // Unmounts just what the constructor managed to mount. The guard must be declared after its
    // QTemporaryDir: locals are destroyed in reverse, so the mount goes before the folder under it
    // is removed.
    ~Mount() {
        if (m_ok)
            run(QStringLiteral("umount"), {m_dir});
    }
    bool ok() const { return m_ok; }
    // Changes the options of the live mount and keeps its files, so a test can fill the folder
    // first and make it read-only afterwards.
    bool remount(const QString& options) {
        return run(QStringLiteral("mount"),
                   {QStringLiteral("-o"), QStringLiteral("remount,") + options, m_dir});
    }

private:
    QString m_dir;
    bool m_ok = false;
};

} // namespace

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
};

void TestSafeSave::replacesAndKeepsPermissions() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    writeAll(path, "old");
    // Read and write for the owner plus read for the group is unlikely to be what a freshly
    // created file gets, so a save that forgets to copy permissions shows up.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(documentio::writeFileSafely(path, "new content"), QString());
    QCOMPARE(readAll(path), QByteArray("new content"));
    // The mask leaves out the 0x0700 bits, which tell what the current user may do and so depend
    // on who runs the test. Owner, group and other bits remain: 0x6040 is expected.
    QCOMPARE(QFile::permissions(path) & 0x7077,
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) & 0x7077);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("doc.rtf")});
}

void TestSafeSave::createsNewFile() {
    QTemporaryDir dir;
    // The name has a space and a letter outside ASCII, so the path must survive its conversion to
    // the file system's encoding.
    const QString path = dir.filePath(QStringLiteral("nový dokument.txt"));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("a\nb"));
    QCOMPARE(documentio::saveFile(path, true, &doc), QString());
    QCOMPARE(readAll(path), QByteArray("a\r\nb"));
}

void TestSafeSave::failures_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("path is a folder") << QStringLiteral("folder");
    QTest::newRow("folder does not exist") << QStringLiteral("missing/doc.rtf");
    QTest::newRow("parent is a file") << QStringLiteral("old.txt/doc.rtf");
}

// The folder and old.txt exist in every row, and each row aims at a different obstacle. The
// listing taken before the save must match the one after it, which catches both a stray temporary
// file and a removed entry.
void TestSafeSave::failures() {
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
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
    // The mount covers the temporary folder, so the limit applies to the target and to any file
    // created beside it.
    Mount mount(dir.path(), QStringLiteral("size=64k"));
    if (!mount.ok())
        QSKIP("cannot mount a tmpfs here");
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    writeAll(path, "old content");
    // One MiB is sixteen times the 64k of the mount, so the write must run out of space.
    const QByteArray big(1024 * 1024, 'x');
    const QString err = documentio::writeFileSafely(path, big);
    QVERIFY(!err.isEmpty());
    QCOMPARE(readAll(path), QByteArray("old content"));
    // A partial file left behind would also keep the space that the small save below needs.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("doc.rtf")});
    // After the failure a save that fits still works.
    QCOMPARE(documentio::writeFileSafely(path, "small"), QString());
    QCOMPARE(readAll(path), QByteArray("small"));
}

void TestSafeSave::readOnlyFolder() {
    QTemporaryDir dir;
    Mount mount(dir.path(), QStringLiteral("size=64k"));
    if (!mount.ok())
        QSKIP("cannot mount a tmpfs here");
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    writeAll(path, "old content");
    // The old file has to be written before this, since nothing can be created once the mount is
    // read-only.
    QVERIFY(mount.remount(QStringLiteral("ro")));
    const QString err = documentio::writeFileSafely(path, "new");
    QVERIFY(!err.isEmpty());
    // Just the start of the message is fixed, so whatever follows the path is free to vary.
    QVERIFY2(err.startsWith(QStringLiteral("Cannot create file ") + path), qPrintable(err));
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
    // Renaming a new file over the link would also make the new text readable through it. The link
    // must still be a link, and the real file must hold the text.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new"));
}

// No test here draws anything, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
