// Saving keeps what the files of the shared corpus hold: our reader reading our saved file finds
// as many tables, cells, pictures, list items, footnotes, headers, footers and links as reading
// the original. Counts per kind, summed over the corpus, are printed and compared.

#include "brimlox/documentio.h"
#include "brimlox/keptcontent.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

#include <array>

using namespace brimlox;

namespace {

// Loads each RTF file of the shared corpus, writes it, reads the result back in memory and counts
// the content of both documents. The enumerators index the counts and their printed names. Tables
// and cells come from the frame tree, headers and footers from a search in the kept RTF groups,
// and the rest from a walk over blocks and fragments. A drop in one file is noted as a loss, and
// the totals must match in the end.
enum Kind { Tables, Cells, Pictures, ListItems, Footnotes, Headers, Footers, Links, Fields, KindCount };
// Must follow the order of Kind; a name left out would leave a null pointer at the end for the
// printing below.
const std::array<const char*, KindCount> KindNames = {
    "tables", "cells", "pictures", "list items", "footnotes", "headers", "footers", "links", "fields"};

using Counts = std::array<qint64, KindCount>;

void countFrames(QTextFrame* frame, Counts& c) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            ++c[Tables];
            // Counts grid positions, so a 2 by 3 table gives 6 even with merged cells.
            c[Cells] += qint64(table->rows()) * table->columns();
        }
        // childFrames() returns direct children alone; the recursion reaches tables nested in
        // cells.
        countFrames(child, c);
    }
}

Counts countsOf(const QTextDocument& doc) {
    Counts c{};
    countFrames(doc.rootFrame(), c);
    QSet<QString> fields;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.textList())
            ++c[ListItems];
        QString link;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString fragLink = f.stringProperty(kept::InstructionProperty);
            // Neighbouring fragments with the same instruction are one link, for instance when
            // half of it is bold. Plain text in between or a new block starts the count afresh.
            if (!fragLink.isEmpty() && fragLink != link)
                ++c[Links];
            link = fragLink;
            // Fragments sharing a value are one field, wherever they stand, so a set collects
            // them.
            if (f.hasProperty(kept::FieldProperty))
                fields.insert(f.stringProperty(kept::FieldProperty));
            if (!kept::isKept(f))
                continue;
            // Neighbouring objects with equal formats merge into one fragment, so its length is
            // the number of objects.
            const int n = it.fragment().length();
            switch (kept::Kind(f.intProperty(kept::KindProperty))) {
            case kept::Kind::Picture:
            case kept::Kind::Box:
                c[Pictures] += n;
                break;
            case kept::Kind::Mark:
                c[Footnotes] += n;
                break;
            case kept::Kind::Result:
                c[Fields] += n;
                break;
            case kept::Kind::Comment:
                break;
            }
        }
    }
    c[Fields] += fields.size();
    QByteArray groups = kept::documentGroups(&doc).beforeBody;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        groups += kept::sectionBytes(b);
    // Accepts \\header and its l, r and f forms; the lookahead turns away longer words such as
    // \\headery.
    static const QRegularExpression header(QStringLiteral("\\{\\\\header[lrf]?(?![a-z])"));
    static const QRegularExpression footer(QStringLiteral("\\{\\\\footer[lrf]?(?![a-z])"));
    const QString g = QString::fromLatin1(groups);
    c[Headers] = g.count(header);
    c[Footers] = g.count(footer);
    return c;
}

} // namespace

class TestRichCorpus : public QObject {
    Q_OBJECT
private slots:
    void savingKeepsEveryKind();
};

void TestRichCorpus::savingKeepsEveryKind() {
    const QString shared = qEnvironmentVariable("BRIMLOX_SHARED");
    const QString corpus = shared + QStringLiteral("/corpus/rtf");
    // Without the variable the path would start at the root directory, so the empty case is
    // checked as well.
    if (shared.isEmpty() || !QDir(corpus).exists())
        QSKIP("the RTF corpus is not available");
    Counts original{}, saved{};
    QStringList losses;
    QDirIterator it(corpus, {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QTextDocument first;
        QVERIFY(documentio::loadFile(path, false, &first).isEmpty());
        QTextDocument second;
        QVERIFY(RtfReader::read(RtfWriter::write(&first), &second).isEmpty());
        const Counts a = countsOf(first), b = countsOf(second);
        for (int k = 0; k < KindCount; ++k) {
            original[k] += a[k];
            saved[k] += b[k];
            // Checked per file, since a gain in one file could hide a loss in another in the
            // totals.
            if (b[k] < a[k])
                losses << QStringLiteral("%1: %2 %3 of %4")
                              .arg(QDir(corpus).relativeFilePath(path), KindNames[k])
                              .arg(b[k])
                              .arg(a[k]);
        }
        ++files;
    }
    qInfo("%d files; per kind: found in the original / found in our saved file", files);
    for (int k = 0; k < KindCount; ++k)
        qInfo("  %-10s %8lld / %8lld", KindNames[k], original[k], saved[k]);
    QVERIFY2(losses.isEmpty(), qPrintable(losses.join(QStringLiteral("; "))));
    // With losses ruled out, this catches content that saving has multiplied.
    for (int k = 0; k < KindCount; ++k)
        QCOMPARE(saved[k], original[k]);
}

QTEST_MAIN(TestRichCorpus)
#include "tst_richcorpus.moc"
