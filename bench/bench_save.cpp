// Benchmark of saving (not a test): a 10 MB document written over an existing file by the
// rename (temporary file beside it, synced, renamed, folder synced) and in place (space
// reserved, overwritten, truncated, synced), and the plain-text decoding of a UTF-8 file
// with a few invalid bytes beside a clean one.
//
// bench_save [DIR] [MB]   DIR: where the files go (default: a temporary folder; pick the
//                         disk that matters, a tmpfs measures no disk at all); MB: size (10).
#include "brimlox/filewriter.h"
#include "brimlox/plaintext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace brimlox;

namespace {

struct Figures {
    double best = 0, median = 0;
};

Figures measure(int runs, const std::function<void()>& fn) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2]};
}

// Slovak-like lines, about size bytes of UTF-8.
QByteArray text(qint64 size, char variant) {
    const QByteArray line = QStringLiteral("Ťažký kôň úpel v ďalekej krajine, kde žijú čierne líšky %1.\n")
                                .arg(QChar(QLatin1Char(variant)))
                                .toUtf8();
    QByteArray out;
    out.reserve(size + line.size());
    while (out.size() < size)
        out += line;
    return out;
}

void report(const char* what, const Figures& f) {
    std::printf("%-58s best %8.1f ms   median %8.1f ms\n", what, f.best, f.median);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const qint64 mb = argc > 2 ? QByteArray(argv[2]).toLongLong() : 10;
    const QString path = dir + QStringLiteral("/bench_save.txt");
    const QByteArray a = text(mb << 20, 'a'), b = text(mb << 20, 'b');
    std::printf("document: %lld bytes in %s\n", qlonglong(a.size()), qPrintable(dir));
    const int runs = 7;

    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(a) != a.size())
            return std::fprintf(stderr, "cannot write %s\n", qPrintable(path)), 1;
    }
    int turn = 0;
    auto save = [&](FileWriter::Method m) {
        FileWriter::Method used;
        const QString err = FileWriter::write(path, (turn++ % 2) ? a : b, m, &used);
        if (!err.isEmpty() || used != m)
            std::fprintf(stderr, "save failed: %s\n", qPrintable(err)), std::exit(1);
    };
    report("rename: temporary file, fsync, rename, folder fsync",
           measure(runs, [&] { save(FileWriter::Method::Rename); }));
    report("in place: fallocate, overwrite, truncate, fsync",
           measure(runs, [&] { save(FileWriter::Method::InPlace); }));
    QFile::remove(path);

    QByteArray flawed = a;
    for (qsizetype i = 1000; i < flawed.size(); i += flawed.size() / 5)
        flawed[i] = char(0xFF);
    report("plain-text decode, clean UTF-8", measure(runs, [&] { (void)plaintext::decode(a); }));
    report("plain-text decode, UTF-8 with 5 invalid bytes (escapes)",
           measure(runs, [&] { (void)plaintext::decode(flawed); }));
    return 0;
}
