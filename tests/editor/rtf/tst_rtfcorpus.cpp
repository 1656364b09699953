// Reads every file of the shared corpus of RTF written by other programs and compares the text
// with an independent reader's output stored beside it, scored by the shared word-level scorer.

#include "brimlox/documentio.h"
#include "brimlox/plaintext.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <algorithm>

class TestRtfCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusMatchesReference();
};

void TestRtfCorpus::corpusMatchesReference() {
    const QString shared = qEnvironmentVariable("BRIMLOX_SHARED");
    const QString corpus = shared + QStringLiteral("/corpus/rtf");
    const QString scorer = shared + QStringLiteral("/tools/rtf_text_score.py");
    if (shared.isEmpty() || !QDir(corpus).exists())
        QSKIP("the RTF corpus is not available");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty() || !QFile::exists(scorer))
        QSKIP("python3 or the scorer is not available");

    // BRIMLOX_CORPUS_OUT keeps the texts for inspection; otherwise a temporary folder.
    QTemporaryDir tmp;
    QString out = qEnvironmentVariable("BRIMLOX_CORPUS_OUT");
    if (out.isEmpty()) {
        QVERIFY(tmp.isValid());
        out = tmp.path();
    }
    QDir outDir(out);

    int files = 0;
    QDirIterator it(corpus, {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(corpus).relativeFilePath(path);
        const QString stem = rel.chopped(4);
        QTextDocument doc;
        QElapsedTimer timer;
        timer.start();
        const QString err = brimlox::documentio::loadFile(path, false, &doc);
        // Every file must load, and none may take long (a hang shows up here).
        QVERIFY2(err.isEmpty(), qPrintable(rel + QStringLiteral(": ") + err));
        QVERIFY2(timer.elapsed() < 20000, qPrintable(rel));
        QVERIFY(outDir.mkpath(QFileInfo(outDir.filePath(rel)).path()));
        // The scorer pairs <name>.ours.txt with <name>.ref.txt next to a <name>.rtf.
        QFile rtf(outDir.filePath(rel));
        QVERIFY(rtf.open(QIODevice::WriteOnly));
        rtf.close();
        QFile text(outDir.filePath(stem + QStringLiteral(".ours.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The text as it is saved as plain text: with the numbers of numbered lists.
        text.write(brimlox::plaintext::textOf(&doc, u"\n").toUtf8());
        text.close();
        const QString ref = corpus + QLatin1Char('/') + stem + QStringLiteral(".ref.txt");
        const QString refCopy = outDir.filePath(stem + QStringLiteral(".ref.txt"));
        QFile::remove(refCopy);
        if (QFile::exists(ref))
            QVERIFY(QFile::copy(ref, refCopy));
        ++files;
    }
    QVERIFY(files > 0);

    QProcess proc;
    proc.start(python, {scorer, QStringLiteral("--corpus"), out, QStringLiteral("ours")});
    QVERIFY(proc.waitForFinished(600000));
    const QString report = QString::fromUtf8(proc.readAllStandardOutput());
    QCOMPARE(proc.exitCode(), 0);
    QVERIFY2(report.contains(QLatin1String("mean=")), qPrintable(report));
    // The bar holds over the files whose reference has words; the others (pictures only,
    // empty tables, text the reference program drops) carry no signal.
    double sum = 0;
    int scored = 0;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 2 || parts[0] == QLatin1String("missing") || parts[0].startsWith(u'#'))
            continue;
        const double score = parts[0].toDouble();
        QFile ref(outDir.filePath(parts[1].chopped(4) + QStringLiteral(".ref.txt")));
        QVERIFY(ref.open(QIODevice::ReadOnly));
        const QString refText = QString::fromUtf8(ref.readAll());
        const bool hasWords = std::any_of(refText.begin(), refText.end(),
                                          [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
        if (!hasWords)
            continue;
        if (score < 0.9)
            qInfo("below 0.9: %s", qPrintable(line));
        sum += score;
        ++scored;
    }
    QVERIFY(scored > 0);
    const double mean = sum / scored;
    qInfo("files read: %d, scored with words in the reference: %d, mean score: %.4f", files, scored, mean);
    QVERIFY2(mean >= 0.97, qPrintable(QStringLiteral("mean %1 below 0.97").arg(mean)));
}

QTEST_MAIN(TestRtfCorpus)
#include "tst_rtfcorpus.moc"
