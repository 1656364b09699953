// Speed of the RTF reader: the tokenizer alone and the full read into a QTextDocument, on the
// generated 1 MB and 10 MB documents.
// Usage: bench_rtfreader [DIR]   DIR holds doc1m.rtf and doc10m.rtf; without it they are
// generated with gen_docs.py from the shared tools folder (BRIMLOX_SHARED or ../shared).

#include "brimlox/rtfreader.h"
#include "rtftokenizer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <ctime>

namespace {

// An unreadable file and an empty one both give an empty array, which main() reports as missing.
QByteArray load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Writes one document into dir by running the generator script, and returns false if python3 can't
// start, takes over five minutes or exits with a non-zero code.
bool generate(const QString& dir, const QString& name, const QString& size) {
    QString shared = qEnvironmentVariable("BRIMLOX_SHARED");
    if (shared.isEmpty())
        shared = QStringLiteral(BRIMLOX_SOURCE_DIR "/../shared");
    QProcess p;
    p.start(QStringLiteral("python3"),
            {shared + QStringLiteral("/tools/gen_docs.py"), QStringLiteral("--size"), size,
             QStringLiteral("--out"), dir, QStringLiteral("--name"), name});
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

// Other jobs share this machine, so wall time says little; the thread's CPU time is measured.
qint64 cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Whole nanoseconds in 64 bits: 1 s and 5 ns give 1000000005. Work done on other threads is
    // not included.
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// MB here means 10^6 bytes: 10000000 bytes in 50000000 ns is 10 / 0.05 = 200 MB/s. A zero duration
// gives 0 instead of a division by zero.
double mbPerSecond(qint64 bytes, qint64 nanoseconds) {
    return nanoseconds > 0 ? (bytes / 1e6) / (nanoseconds / 1e9) : 0.0;
}

void benchTokenizer(const char* name, const QByteArray& bytes) {
    // Enough rounds for about 100 MB of input, at least 3.
    const int rounds = qMax(3, static_cast<int>(100'000'000 / qMax<qsizetype>(1, bytes.size())));
    qint64 best = -1;
    std::size_t tokens = 0;
    for (int r = 0; r < rounds; ++r) {
        const qint64 start = cpuNow();
        // The view borrows the bytes without copying, so the array must outlive the tokenizer.
        brimlox::rtf::Tokenizer tok(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        std::size_t n = 0;
        // The End token stops the loop and is not counted.
        while (tok.next().kind != brimlox::rtf::Token::End)
            ++n;
        const qint64 ns = cpuNow() - start;
        tokens = n;
        // The fastest round is kept because disturbances only add time; -1 means no round has
        // finished yet.
        if (best < 0 || ns < best)
            best = ns;
    }
    std::printf("tokenizer  %-8s %10lld bytes %9zu tokens  best %8.2f ms CPU  %8.1f MB/s\n", name,
                static_cast<long long>(bytes.size()), tokens, best / 1e6, mbPerSecond(bytes.size(), best));
}

void benchRead(const char* name, const QByteArray& bytes, int rounds) {
    qint64 best = -1;
    int chars = 0;
    for (int r = 0; r < rounds; ++r) {
        // Each round reads into a fresh document, built and destroyed outside the timed span.
        QTextDocument doc;
        const qint64 start = cpuNow();
        const QString err = brimlox::RtfReader::read(bytes, &doc);
        const qint64 ns = cpuNow() - start;
        // The first failed read ends this benchmark without a result line.
        if (!err.isEmpty()) {
            std::printf("read %s failed: %s\n", name, qPrintable(err));
            return;
        }
        chars = doc.characterCount();
        if (best < 0 || ns < best)
            best = ns;
    }
    std::printf("full read  %-8s %10lld bytes %9d chars   best %8.2f ms CPU  %8.1f MB/s\n", name,
                static_cast<long long>(bytes.size()), chars, best / 1e6, mbPerSecond(bytes.size(), best));
}

} // namespace

int main(int argc, char** argv) {
    // Set before the application object, which loads the platform plugin; this replaces any value
    // from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Lives until main() returns, so generated files stay available throughout and are then
    // removed.
    QTemporaryDir tmp;
    QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (dir.isEmpty()) {
        dir = tmp.path();
        // If the first document fails, the second is not attempted.
        if (!generate(dir, QStringLiteral("doc1m"), QStringLiteral("1M")) ||
            !generate(dir, QStringLiteral("doc10m"), QStringLiteral("10M"))) {
            std::printf("could not generate the documents (python3 and gen_docs.py needed)\n");
            return 1;
        }
    }
    const QByteArray doc1 = load(QDir(dir).filePath(QStringLiteral("doc1m.rtf")));
    const QByteArray doc10 = load(QDir(dir).filePath(QStringLiteral("doc10m.rtf")));
    if (doc1.isEmpty() || doc10.isEmpty()) {
        std::printf("doc1m.rtf or doc10m.rtf missing in %s\n", qPrintable(dir));
        return 1;
    }
    benchTokenizer("1 MB", doc1);
    benchTokenizer("10 MB", doc10);
    benchRead("1 MB", doc1, 5);
    benchRead("10 MB", doc10, 3);
    return 0;
}
