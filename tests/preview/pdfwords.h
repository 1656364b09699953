#pragma once
// Reads a PDF back with pdftotext -bbox: the words of every page with their boxes in millimetres.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

// Words of a PDF page as pdftotext -bbox reports them: text and box in millimetres.
struct PdfWord {
    QString text;
    QRectF boxMm;
};

inline QList<QList<PdfWord>> pdfWords(const QString& pdf) {
    QProcess proc;
    proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!proc.waitForFinished(60000))
        return {};
    const QString html = QString::fromUtf8(proc.readAllStandardOutput());
    QList<QList<PdfWord>> pages;
    static const QRegularExpression pageRe(QStringLiteral("<page "));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QStringList chunks = html.split(pageRe);
    for (int i = 1; i < chunks.size(); ++i) {
        QList<PdfWord> words;
        auto it = wordRe.globalMatch(chunks[i]);
        while (it.hasNext()) {
            const auto m = it.next();
            const qreal k = 25.4 / 72.0;
            words.append(
                {m.captured(5), QRectF(QPointF(m.captured(1).toDouble() * k, m.captured(2).toDouble() * k),
                                       QPointF(m.captured(3).toDouble() * k, m.captured(4).toDouble() * k))});
        }
        pages.append(words);
    }
    return pages;
}
