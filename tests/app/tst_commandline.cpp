// The program's arguments: "--" ends the options, so documents whose names begin with "-"
// can be opened and converted; the built program is run for what only it can show.
#include "commandline.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using brimlox::CommandLine;

namespace {

// argv as main() gets it, from a list of arguments after the program name.
struct Argv {
    explicit Argv(const QStringList& args) {
        bytes << QByteArray("brimlox");
        for (const QString& a : args)
            bytes << QFile::encodeName(a);
        for (QByteArray& b : bytes)
            pointers.push_back(b.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return int(bytes.size()); }
    char** argv() { return pointers.data(); }
    QList<QByteArray> bytes;
    std::vector<char*> pointers;
};

QString programPath() {
    return QStringLiteral(BRIMLOX_EXE);
}

} // namespace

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
};

void TestCommandLine::splitAtOptionsEnd_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("optionCount"); // arguments before "--", the program name included
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<bool>("headless");
    QTest::newRow("no arguments") << QStringList{} << 1 << QStringList{} << false;
    QTest::newRow("a document") << QStringList{"a.txt"} << 2 << QStringList{} << false;
    QTest::newRow("document after the end")
        << QStringList{"--", "-x.txt"} << 1 << QStringList{"-x.txt"} << false;
    QTest::newRow("option words after the end are documents")
        << QStringList{"--", "--help", "--convert"} << 1 << QStringList{"--help", "--convert"} << false;
    QTest::newRow("only the first end marker counts")
        << QStringList{"--", "--", "-v"} << 1 << QStringList{"--", "-v"} << false;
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
    p.start(programPath(), {QStringLiteral("--convert"), QStringLiteral("--"), input, output});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), QString());
    QCOMPARE(p.exitCode(), 0);
    QFile out(dir.filePath(output));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray written = out.readAll();
    if (output.endsWith(QLatin1String(".rtf")))
        QVERIFY(written.startsWith("{\\rtf"));
    else
        QVERIFY(!written.isEmpty());
}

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
    QTest::newRow("missing output") << QStringList{"--convert", "in.txt"} << 1 << "očakávaný VSTUP a VÝSTUP";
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
    for (const char* english : {"Usage:", "Options:", "Arguments:", "Displays", "Unknown option", "Cannot create",
                                "expected INPUT", "goes after"})
        QVERIFY2(!output.contains(QLatin1String(english)), qPrintable(output));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
