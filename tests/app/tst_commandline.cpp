// The program's arguments: "--" ends the options, so documents whose names begin with "-"
// can be opened and converted; the built program is run for what only it can show.
#include "commandline.h"

#include "brimlox/filename.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using brimlox::CommandLine;

namespace {

// argv as main() gets it, from a list of arguments after the program name.
struct Argv {
    // Fills bytes first and takes the pointers in a second pass. The pointers lead into the
    // buffers of bytes, so the list must not change afterwards, and the Argv must live as long as
    // what argv() returned is in use.
    explicit Argv(const QStringList& args) {
        bytes << QByteArray("brimlox");
        for (const QString& a : args)
            bytes << QFile::encodeName(a);
        // The loop runs by non-const reference because argv is char**: data() on a non-const
        // QByteArray gives a writable buffer of that array's own, ended by a zero byte.
        for (QByteArray& b : bytes)
            pointers.push_back(b.data());
        // As for main(), argv[argc] is null. argc() counts bytes and not pointers, so this entry
        // is not counted: with {"a.txt"} argc() is 2 while pointers holds 3 entries.
        pointers.push_back(nullptr);
    }
    int argc() const { return int(bytes.size()); }
    char** argv() { return pointers.data(); }
    QList<QByteArray> bytes;
    std::vector<char*> pointers;
};

// Qt cannot remove what it cannot name: a folder holding names that are not UTF-8 is
// removed by its bytes.
void removeTree(const QByteArray& path) {
    ::nftw(
        path.constData(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// Removes the tree on every way out of a test function. QVERIFY and QCOMPARE return at once when
// they fail, so cleaning up in the last lines would be skipped then.
struct RemovedAtEnd {
    QByteArray path;
    ~RemovedAtEnd() { removeTree(path); }
};

// BRIMLOX_EXE must be a macro that expands to a string literal, since QStringLiteral takes nothing
// else. The tests start the program by this path.
QString programPath() {
    return QStringLiteral(BRIMLOX_EXE);
}

} // namespace

// The tests hold no shared state: the functions of CommandLine are called directly on made-up
// argument arrays, while what only a whole run shows (exit code, streams, files) is tested by
// starting the program. A slot ending in _data fills the table for the slot of the same name,
// which then runs once for each row.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void splitAtOptionsEnd_data();
    void splitAtOptionsEnd();
    void convertsDocumentsNamedLikeOptions_data();
    void convertsDocumentsNamedLikeOptions();
    void unknownOptionPointsToTheEndMarker();
    void helpDescribesTheEndMarker();
    void messagesSpeakSlovak_data();
    void messagesSpeakSlovak();
    void argumentsKeepBytes();
    void namesNotUtf8_data();
    void namesNotUtf8();
};

void TestCommandLine::splitAtOptionsEnd_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("optionCount"); // arguments before "--", the program name included
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<bool>("headless");
    // The count includes the program name, so no arguments at all give 1.
    QTest::newRow("no arguments") << QStringList{} << 1 << QStringList{} << false;
    // Without "--" the end equals argc, here 2, and there are no documents after it: a document
    // among the options is not reported by documentsAfterEnd.
    QTest::newRow("a document") << QStringList{"a.txt"} << 2 << QStringList{} << false;
    QTest::newRow("document after the end")
        << QStringList{"--", "-x.txt"} << 1 << QStringList{"-x.txt"} << false;
    QTest::newRow("option words after the end are documents")
        << QStringList{"--", "--help", "--convert"} << 1 << QStringList{"--help", "--convert"} << false;
    QTest::newRow("only the first end marker counts")
        << QStringList{"--", "--", "-v"} << 1 << QStringList{"--", "-v"} << false;
    // The marker is argv[2], after "brimlox" and "--convert", so the end is 2 and the documents
    // start at index 3.
    QTest::newRow("convert with dashed names") << QStringList{"--convert", "--", "-in.rtf", "-out.txt"} << 2
                                               << QStringList{"-in.rtf", "-out.txt"} << true;
    QTest::newRow("Qt option after the end")
        << QStringList{"--", "-reverse"} << 1 << QStringList{"-reverse"} << false;
    QTest::newRow("help before the end") << QStringList{"-h", "--"} << 2 << QStringList{} << true;
    QTest::newRow("slovak name") << QStringList{"--", "-kôň.txt"} << 1 << QStringList{"-kôň.txt"} << false;
}

void TestCommandLine::splitAtOptionsEnd() {
    QFETCH(QStringList, args);
    QFETCH(int, optionCount);
    QFETCH(QStringList, documents);
    QFETCH(bool, headless);
    Argv a(args);
    // The index found here is handed to both other functions. It bounds the search of
    // wantsHeadless, which is why "--convert" after the marker does not count as a wish to run
    // without a window.
    const int end = CommandLine::optionsEnd(a.argc(), a.argv());
    QCOMPARE(end, optionCount);
    QCOMPARE(CommandLine::documentsAfterEnd(a.argc(), a.argv(), end), documents);
    QCOMPARE(CommandLine::wantsHeadless(a.argv(), end), headless);
}

void TestCommandLine::convertsDocumentsNamedLikeOptions_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("leading dash") << QStringLiteral("-in.txt") << QStringLiteral("-out.rtf");
    QTest::newRow("option words") << QStringLiteral("--help") << QStringLiteral("--version");
    QTest::newRow("Qt's own option") << QStringLiteral("-reverse") << QStringLiteral("-style.rtf");
}

void TestCommandLine::convertsDocumentsNamedLikeOptions() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile in(dir.filePath(input));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("Ťažký kôň\n");
    in.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // The names are passed relative to the working directory set above. As full paths they would
    // begin with "/" and never look like options, and the test would prove nothing.
    p.start(programPath(), {QStringLiteral("--convert"), QStringLiteral("--"), input, output});
    QVERIFY(p.waitForFinished(60000));
    // Compared before the exit code, so that a failed conversion shows the program's message in
    // the test log and not just a number.
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), QString());
    QCOMPARE(p.exitCode(), 0);
    QFile out(dir.filePath(output));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray written = out.readAll();
    // Only an .rtf output has a fixed beginning to look for. The output named "--version" has no
    // such ending and is checked only for having content.
    if (output.endsWith(QLatin1String(".rtf")))
        QVERIFY(written.startsWith("{\\rtf"));
    else
        QVERIFY(!written.isEmpty());
}

// The same kind of dashed name without "--" is taken for an option. The message must quote it
// without its dash, as 'in.txt', and show the way of writing that works.
void TestCommandLine::unknownOptionPointsToTheEndMarker() {
    QProcess p;
    p.start(programPath(),
            {QStringLiteral("--convert"), QStringLiteral("-in.txt"), QStringLiteral("out.rtf")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(error.contains(QLatin1String("'in.txt'")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("brimlox -- -")), qPrintable(error));
}

void TestCommandLine::helpDescribesTheEndMarker() {
    QProcess p;
    p.start(programPath(), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(help.contains(QStringLiteral("[--] [súbor]")), qPrintable(help));
    QVERIFY2(help.contains(QLatin1String("brimlox -- -notes.txt")), qPrintable(help));
}

void TestCommandLine::messagesSpeakSlovak_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in the output, stdout and stderr together
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Použitie: ";
    QTest::newRow("help lists options") << QStringList{"--help"} << 0 << "Voľby:";
    QTest::newRow("unknown option") << QStringList{"--nonsense"} << 1 << "Neznáma voľba 'nonsense'.";
    // One name after --convert is too few, so the run must stop with 1 and name both expected
    // arguments.
    QTest::newRow("missing output") << QStringList{"--convert", "in.txt"} << 1 << "očakávaný VSTUP a VÝSTUP";
    // in.txt is created by the test, so the only thing in the way is the missing folder of the
    // output.
    QTest::newRow("output cannot be created")
        << QStringList{"--convert", "in.txt", "no/such/folder/out.rtf"} << 1
        << "Nemožno vytvoriť súbor no/such/folder/out.rtf. ";
    // The text the platform gives for a file it cannot open stays as it always was.
    QTest::newRow("input cannot be opened") << QStringList{"--convert", "missing.txt", "out.rtf"} << 1
                                            << "Cannot open file missing.txt";
}

// Whatever the system's language: the program's own words and the parser's are Slovak.
void TestCommandLine::messagesSpeakSlovak() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile in(dir.filePath(QStringLiteral("in.txt")));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("text\n");
    in.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // Starts from the inherited environment, so the program still finds what it needs to run, and
    // then replaces the language. LC_ALL takes precedence over LANG and the single LC_ variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(programPath(), args);
    QVERIFY(p.waitForFinished(60000));
    const QString output =
        QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(output.contains(expected), qPrintable(output));
    // One expected Slovak text does not show that the rest is translated, so English words of the
    // usual help and error texts must be absent too. "Cannot open file" is not among them because
    // the last row expects it.
    for (const char* english : {"Usage:", "Options:", "Arguments:", "Displays", "Unknown option", "Cannot create",
                                "expected INPUT", "goes after"})
        QVERIFY2(!output.contains(QLatin1String(english)), qPrintable(output));
}

// What main gives the option parser: the arguments as bytes, also where they are not UTF-8.
void TestCommandLine::argumentsKeepBytes() {
    // The byte E9 would open a three-byte sequence in UTF-8, but "/" and "." follow it, so a2 is
    // not valid UTF-8. a3 is: C3 B4 is "ô" and C5 88 is "ň".
    QByteArray a0("brimlox"), a1("--convert"), a2("sub\xe9/caf\xe9.rtf"), a3("k\xc3\xb4\xc5\x88.txt");
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    const QStringList args = CommandLine::arguments(4, argv);
    QCOMPARE(args.size(), 4);
    QCOMPARE(args[1], QStringLiteral("--convert"));
    QCOMPARE(brimlox::filename::toBytes(args[2]), a2);
    QCOMPARE(args[3], QStringLiteral("kôň.txt"));
    // With 1 as the end, the documents start at argv[2], whatever argv[1] holds. value(0) gives an
    // empty string for an empty list, so a failure shows as a mismatch and not as a crash.
    QCOMPARE(brimlox::filename::toBytes(CommandLine::documentsAfterEnd(4, argv, 1).value(0)), a2);
}

// The built program given names whose bytes are not UTF-8 (a Latin-2 "é"; the shell's printf
// makes the bytes, since QProcess would pass them as UTF-8): it reads and writes those very files.
void TestCommandLine::namesNotUtf8_data() {
    QTest::addColumn<QString>("options");   // before the input and the output
    QTest::addColumn<QString>("outPrintf"); // the output's name as printf writes it
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("starts");
    // printf turns the octal \351 into the byte E9, the same one the output column writes as \xe9.
    // The expected start is C3 A9, since the text file is written as UTF-8 whatever encoding its
    // name has.
    QTest::newRow("convert to text") << QStringLiteral("--convert") << QStringLiteral("sub\\351/caf\\351.txt")
                                     << QByteArray("caf\xe9.txt") << QByteArray("Caf\xc3\xa9");
    QTest::newRow("convert to RTF after the end marker")
        << QStringLiteral("--convert --") << QStringLiteral("sub\\351/caf\\351.rtf")
        << QByteArray("caf\xe9.rtf") << QByteArray("{\\rtf1");
    QTest::newRow("print to PDF") << QStringLiteral("--print-to-pdf")
                                  << QStringLiteral("sub\\351/caf\\351.pdf") << QByteArray("caf\xe9.pdf")
                                  << QByteArray("%PDF");
}

void TestCommandLine::namesNotUtf8() {
    QFETCH(QString, options);
    QFETCH(QString, outPrintf);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, starts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after dir and so destroyed before it: the tree with the odd names is already gone
    // when QTemporaryDir cleans up.
    const RemovedAtEnd removed{QFile::encodeName(dir.path())};
    const QByteArray folder = QFile::encodeName(dir.path()) + "/sub\xe9";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    {
        // The inner scope closes the file, and so writes out its buffer, before the program is
        // started to read it. The file is opened by descriptor because its name has to reach the
        // system as raw bytes; AutoCloseHandle makes f the owner of fd.
        QFile f;
        const int fd = ::open((folder + "/caf\xe9.rtf").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0 && f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Caf\\'e9\\par}");
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // In "sh -c" the argument after the script becomes $0, here the program's path. %1 stands
    // unquoted so that "--convert --" splits into two arguments, while the names are quoted. exec
    // replaces the shell, so the exit code read below is the program's own.
    const QString script =
        QStringLiteral("exec \"$0\" %1 \"$(printf 'sub\\351/caf\\351.rtf')\" \"$(printf '%2')\"")
            .arg(options, outPrintf);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, programPath()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), QString());
    QCOMPARE(p.exitCode(), 0);
    QFile out;
    const int fd = ::open((folder + "/" + output).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0 && out.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QVERIFY(out.readAll().startsWith(starts));

    // A missing one is named with U+FFFD where its bytes are no text.
    QProcess missing;
    // \375 is the byte FD, which is not valid in UTF-8 either. The whole of stderr is compared, so
    // each bad byte must give exactly one U+FFFD and nothing else may be printed.
    missing.setWorkingDirectory(dir.path());
    missing.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" --convert \"$(printf 'sub\\351/ch\\375ba.rtf')\" out.txt"),
                   programPath()});
    QVERIFY(missing.waitForFinished(60000));
    QCOMPARE(missing.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(missing.readAllStandardError()),
             QStringLiteral("brimlox: Cannot open file sub\uFFFD/ch\uFFFDba.rtf\n"));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
