// File names are bytes: a name that is not valid UTF-8 (written on a Latin-2 system, say)
// travels through the program unchanged, is opened, saved over, saved through a link and
// written in place, and is shown with U+FFFD where its bytes are no text.
#include "brimlox/documentio.h"
#include "brimlox/filename.h"
#include "brimlox/filewriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brimlox;

namespace {

// The names in a folder, as the bytes they are.
QList<QByteArray> entriesOf(const QByteArray& dir) {
    QList<QByteArray> out;
    if (DIR* d = ::opendir(dir.constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                out << name;
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray readBytes(const QByteArray& path) {
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

// Qt cannot remove what it cannot name: a folder holding names that are not UTF-8 is
// removed by its bytes.
void removeTree(const QByteArray& path) {
    ::nftw(
        path.constData(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

struct RemovedAtEnd {
    QByteArray path;
    ~RemovedAtEnd() { removeTree(path); }
};

bool writeBytes(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

} // namespace

class TestFileNames : public QObject {
    Q_OBJECT
private slots:
    void bytesSurvive_data();
    void bytesSurvive();
    void urlKeepsBytes();
    void filesOnDisk();
};

void TestFileNames::bytesSurvive_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("/tmp/a b.rtf") << QStringLiteral("/tmp/a b.rtf");
    QTest::newRow("slovak in UTF-8") << QByteArray("k\xc3\xb4\xc5\x88.txt") << QStringLiteral("kôň.txt");
    QTest::newRow("four-byte character")
        << QByteArray("\xf0\x9f\x98\x80.txt") << QStringLiteral("\U0001F600.txt");
    QTest::newRow("latin-2 bytes") << QByteArray("sub\xe9/caf\xe9.rtf")
                                   << QStringLiteral("sub\uFFFD/caf\uFFFD.rtf");
    QTest::newRow("byte after a four-byte character")
        << QByteArray("\xf0\x9f\x98\x80\xe9") << QStringLiteral("\U0001F600\uFFFD");
    QTest::newRow("cut sequence at the end") << QByteArray("a\xc3") << QStringLiteral("a\uFFFD");
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << QStringLiteral("a\uFFFD\uFFFD");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xa9") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("beyond unicode") << QByteArray("\xf4\x90\x80\x80")
                                    << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("replacement character itself") << QByteArray("\xef\xbf\xbd") << QStringLiteral("\uFFFD");
    QTest::newRow("every high byte alone") << [] {
        QByteArray b;
        for (int c = 0x80; c <= 0xFF; ++c)
            b += char(c);
        return b;
    }() << QString(128, QChar::ReplacementCharacter);
}

void TestFileNames::bytesSurvive() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString name = filename::fromBytes(bytes);
    QCOMPARE(filename::toBytes(name), bytes);
    QCOMPARE(filename::shown(name), shown);
    // Valid UTF-8 reads as Qt reads it, so names from Qt and from here are interchangeable.
    if (!shown.contains(QChar::ReplacementCharacter) || bytes == "\xef\xbf\xbd") {
        QCOMPARE(name, QFile::decodeName(bytes));
        QCOMPARE(filename::toBytes(name), QFile::encodeName(name));
    }
}

void TestFileNames::urlKeepsBytes() {
    // As a platform dialog or a drop names the file: percent-encoded bytes.
    QCOMPARE(filename::toBytes(filename::fromUrl(QUrl(QStringLiteral("file:///tmp/sub%E9/caf%E9.rtf")))),
             QByteArray("/tmp/sub\xe9/caf\xe9.rtf"));
    QCOMPARE(filename::fromUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/kôň a.txt"))),
             QStringLiteral("/tmp/kôň a.txt"));
    // Characters a URL escapes itself stay what they are in the name.
    QCOMPARE(filename::fromUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/50%E9 #1?.txt"))),
             QStringLiteral("/tmp/50%E9 #1?.txt"));
    QCOMPARE(filename::fromUrl(QUrl(QStringLiteral("https://example.com/a.rtf"))), QString());
}

void TestFileNames::filesOnDisk() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray root = QFile::encodeName(tmp.path());
    const RemovedAtEnd removed{root};
    const QByteArray dir = root + "/sub\xe9";
    QCOMPARE(::mkdir(dir.constData(), 0755), 0);
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Caf\\'e9\\par}";
    QVERIFY(writeBytes(dir + "/caf\xe9.rtf", rtf));
    const QString name = filename::fromBytes(dir + "/caf\xe9.rtf");

    QVERIFY(filename::isFile(name));
    QVERIFY(!filename::isFile(filename::fromBytes(dir)));
    QVERIFY(filename::exists(filename::fromBytes(dir)));
    QVERIFY(FileStamp::of(name).exists);

    // Opened, then saved over itself and to a new name beside it, as RTF and as text.
    QTextDocument doc;
    QCOMPARE(documentio::loadFile(name, false, &doc), QString());
    QCOMPARE(doc.toPlainText(), QStringLiteral("Café"));
    QCOMPARE(documentio::saveFile(name, false, &doc), QString());
    const QString text = filename::fromBytes(dir + "/nov\xe9.txt");
    QCOMPARE(documentio::saveFile(text, true, &doc), QString());
    QCOMPARE(readBytes(dir + "/nov\xe9.txt"), QByteArray("Caf\xc3\xa9"));
    QVERIFY(readBytes(dir + "/caf\xe9.rtf").startsWith("{\\rtf1"));
    // Nothing else appeared: no name with U+FFFD, no temporary file left.
    QCOMPARE(entriesOf(dir), (QList<QByteArray>{"caf\xe9.rtf", "nov\xe9.txt"}));

    // Through a symbolic link whose target is named in bytes: the link stays a link.
    QCOMPARE(::symlink("sub\xe9/caf\xe9.rtf", (root + "/odkaz\xe1.rtf").constData()), 0);
    const QString link = filename::fromBytes(root + "/odkaz\xe1.rtf");
    doc.setPlainText(QStringLiteral("Linked"));
    QCOMPARE(documentio::saveFile(link, true, &doc), QString());
    QCOMPARE(readBytes(dir + "/caf\xe9.rtf"), QByteArray("Linked"));
    struct stat st;
    QCOMPARE(::lstat((root + "/odkaz\xe1.rtf").constData(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));

    // A second name (hard link) makes the save write in place.
    QCOMPARE(::link((dir + "/nov\xe9.txt").constData(), (dir + "/druh\xfd.txt").constData()), 0);
    doc.setPlainText(QStringLiteral("In place"));
    FileWriter::Method used = FileWriter::Method::Rename;
    QCOMPARE(FileWriter::write(filename::fromBytes(dir + "/druh\xfd.txt"), "In place",
                               FileWriter::Method::Rename, &used),
             QString());
    QCOMPARE(used, FileWriter::Method::InPlace);
    QCOMPARE(readBytes(dir + "/nov\xe9.txt"), QByteArray("In place"));

    // Relative names resolve against the current folder, itself not UTF-8.
    const QString before = filename::absolute(QStringLiteral("."));
    QVERIFY(filename::setCurrent(filename::fromBytes(dir)));
    QCOMPARE(filename::toBytes(filename::absolute(filename::fromBytes("caf\xe9.rtf"))), dir + "/caf\xe9.rtf");
    QCOMPARE(filename::toBytes(filename::folder(name)), dir);
    QCOMPARE(filename::toBytes(filename::lastPart(name)), QByteArray("caf\xe9.rtf"));
    QCOMPARE(documentio::loadFile(filename::fromBytes("nov\xe9.txt"), true, &doc), QString());
    QCOMPARE(doc.toPlainText(), QStringLiteral("In place"));
    QVERIFY(filename::setCurrent(before));

    // A missing one is reported with the name as people can read it.
    QCOMPARE(documentio::loadFile(filename::fromBytes(dir + "/chýba\xe9.rtf"), false, &doc),
             QStringLiteral("Cannot open file ") + QString::fromUtf8(tmp.path().toUtf8()) +
                 QStringLiteral("/sub\uFFFD/chýba\uFFFD.rtf"));
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
