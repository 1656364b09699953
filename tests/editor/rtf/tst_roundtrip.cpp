// What the writer writes the reader reads back identically: random documents built from
// every attribute the editor supports, and the real-world corpus (text after load, save, load).
#include "brimlox/documentio.h"
#include "brimlox/paraformat.h"
#include "brimlox/plaintext.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"
#include "docstructure.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>

using namespace brimlox;

namespace {

// Checks that the RTF writer and reader undo each other, by writing a document, reading it back
// and comparing the two. Documents come from a seeded generator, from fixtures and from the shared
// corpus. The helpers turn formats into plain values or strings, so that two documents can be
// compared and a failure printed. Several tests also write the second document and expect the same
// bytes, which shows that saving again changes nothing. The last tests send files through
// documentio::convert().
struct CharAttrs {
    QString family;
    // Half points keep sizes such as 10.5 whole, as 21, so they compare without rounding trouble.
    int halfPoints = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    QRgb color = 0;
    // Tells a text explicitly coloured black from one with no colour of its own; color is 0 in
    // both cases.
    bool hasColor = false;
    // Compares all members, so a new one takes part by itself, but attrsOf() has to fill it and
    // describe() has to print it.
    bool operator==(const CharAttrs&) const = default;
};

QString describe(const CharAttrs& a) {
    return QStringLiteral("%1 %2 b%3 i%4 u%5 s%6 c%7")
        .arg(a.family)
        .arg(a.halfPoints)
        .arg(a.bold)
        .arg(a.italic)
        .arg(a.underline)
        .arg(a.strike)
        .arg(a.hasColor ? QString::number(a.color & 0xFFFFFF, 16) : QStringLiteral("auto"));
}

CharAttrs attrsOf(const QTextCharFormat& f, const QTextDocument& doc) {
    CharAttrs a;
    // Whatever the format leaves unset is taken from the document's default font. A run without a
    // size thus equals one that states the default size.
    const QFont font = f.font().resolve(doc.defaultFont());
    a.family = font.family();
    a.halfPoints = qRound(font.pointSizeF() * 2);
    // RTF's bold is on or off, so the weights are reduced to the same two cases.
    a.bold = font.weight() >= QFont::DemiBold;
    a.italic = font.italic();
    a.underline = font.underline();
    a.strike = font.strikeOut();
    a.hasColor = f.hasProperty(QTextFormat::ForegroundBrush);
    // The mask takes off the alpha byte, leaving the red, green and blue that describe() prints.
    a.color = a.hasColor ? f.foreground().color().rgb() & 0xFFFFFF : 0;
    return a;
}

// Every character of a block with its attributes.
QList<QPair<QChar, CharAttrs>> charsOf(const QTextBlock& b, const QTextDocument& doc) {
    // Works per character because the same text may be cut into fragments differently after
    // reading. One fragment "ab" and two fragments "a" and "b" with equal formats give the same
    // list.
    QList<QPair<QChar, CharAttrs>> out;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const CharAttrs a = attrsOf(it.fragment().charFormat(), doc);
        for (const QChar c : it.fragment().text())
            out.append({c, a});
    }
    return out;
}

QString paraOf(const QTextBlock& b) {
    const QTextBlockFormat f = b.blockFormat();
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // Tests single bits, so the AlignAbsolute flag set by randomBlockFormat() does not matter:
    // right with or without it gives 1. Left, and no alignment at all, give 0.
    const int align = (a & Qt::AlignHCenter) ? 2 : (a & Qt::AlignRight) ? 1 : (a & Qt::AlignJustify) ? 3 : 0;
    return QStringLiteral("align %1 first %2 offset %3 right %4 bullet %5")
        .arg(align)
        .arg(paraformat::firstIndent(f))
        .arg(paraformat::offset(f))
        .arg(paraformat::rightIndent(f))
        .arg(paraformat::isBulleted(b));
}

// Compares text, character attributes and paragraph attributes; returns "" or the first difference.
QString difference(const QTextDocument& a, const QTextDocument& b) {
    // Has to come first: the loop below checks x alone for its end and moves y along with it.
    if (a.blockCount() != b.blockCount())
        return QStringLiteral("blocks %1 vs %2").arg(a.blockCount()).arg(b.blockCount());
    QTextBlock x = a.begin(), y = b.begin();
    for (int n = 0; x.isValid(); ++n, x = x.next(), y = y.next()) {
        // Equal texts also make the two character lists equally long, which the index into cy
        // relies on.
        if (x.text() != y.text())
            return QStringLiteral("block %1 text '%2' vs '%3'").arg(n).arg(x.text(), y.text());
        if (paraOf(x) != paraOf(y))
            return QStringLiteral("block %1 para '%2' vs '%3'").arg(n).arg(paraOf(x), paraOf(y));
        const auto cx = charsOf(x, a), cy = charsOf(y, b);
        for (qsizetype i = 0; i < cx.size(); ++i) {
            if (!(cx[i].second == cy[i].second))
                return QStringLiteral("block %1 char %2 '%3': %4 vs %5")
                    .arg(n)
                    .arg(i)
                    .arg(cx[i].first)
                    .arg(describe(cx[i].second), describe(cy[i].second));
        }
    }
    return {};
}

QString randomText(QRandomGenerator& rng) {
    // Mixes letters inside and outside the Central European code page, a surrogate pair, and text
    // that looks like RTF: single braces and backslashes, and whole control words. Joined at
    // random, they also put digits, quotes and question marks right behind a backslash or an
    // escaped character, where weak escaping would show.
    static const QStringList pieces = {QStringLiteral("slovo"),     QStringLiteral(" "),
                                       QStringLiteral("Ťažký kôň"), QStringLiteral("ľščťžýáíéúäô"),
                                       QStringLiteral("ŐRÜLT Ű ő"), QStringLiteral("\\"),
                                       QStringLiteral("{"),         QStringLiteral("}"),
                                       QStringLiteral("\t"),        QString(QChar(QChar::LineSeparator)),
                                       QStringLiteral("αβγ"),       QStringLiteral("中文"),
                                       QStringLiteral("가"),        QStringLiteral("😀"),
                                       QStringLiteral("€"),         QStringLiteral("\u00a0"),
                                       QStringLiteral("łą"),        QStringLiteral("ß"),
                                       QStringLiteral("123"),       QStringLiteral(";"),
                                       QStringLiteral("?"),         QStringLiteral("\\par"),
                                       QStringLiteral("{\\b x}"),   QStringLiteral("'")};
    QString s;
    // The upper bound is exclusive, so a run has one to five pieces.
    const int n = rng.bounded(1, 6);
    for (int i = 0; i < n; ++i)
        s += pieces.at(rng.bounded(int(pieces.size())));
    return s;
}

QTextCharFormat randomCharFormat(QRandomGenerator& rng) {
    static const QStringList families = {QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                                         QStringLiteral("Courier New"), QStringLiteral("Ťažký Font")};
    // 10.5 is there for the half-point sizes. The bound 7 used below is the length of this array
    // and has to change with it.
    static const double sizes[] = {8, 10, 10.5, 12, 14, 24, 72};
    QTextCharFormat f;
    // The fourth family has letters outside ASCII, so font names must survive the font table as
    // well.
    f.setFontFamilies({families.at(rng.bounded(int(families.size())))});
    f.setFontPointSize(sizes[rng.bounded(7)]);
    f.setFontWeight(rng.bounded(2) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(rng.bounded(2));
    f.setFontUnderline(rng.bounded(2));
    f.setFontStrikeOut(rng.bounded(2));
    // About two runs in three keep no colour, so that "auto" is tested next to explicit colours.
    if (rng.bounded(3) == 0)
        f.setForeground(QColor(rng.bounded(256), rng.bounded(256), rng.bounded(256)));
    return f;
}

QTextBlockFormat randomBlockFormat(QRandomGenerator& rng, bool bulleted) {
    // AlignAbsolute keeps left and right from being swapped in right-to-left paragraphs.
    static const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignAbsolute,
                                           Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignHCenter};
    QTextBlockFormat f;
    f.setAlignment(aligns[rng.bounded(3)]);
    // A third of the values are exactly zero, which random numbers from the range would hardly
    // ever hit. First and offset may be negative; right may not.
    const int first = rng.bounded(3) == 0 ? 0 : rng.bounded(-400, 6000);
    const int offset = rng.bounded(3) == 0 ? 0 : rng.bounded(-200, 1000);
    const int right = rng.bounded(3) == 0 ? 0 : rng.bounded(0, 2000);
    paraformat::setIndents(f, first, offset, right, bulleted);
    return f;
}

void buildRandom(QTextDocument& doc, QRandomGenerator& rng) {
    QTextCursor c(&doc);
    const int blocks = rng.bounded(1, 9);
    // The list that the previous paragraph belongs to, or null after a paragraph without a bullet.
    QTextList* list = nullptr;
    for (int b = 0; b < blocks; ++b) {
        const bool bullet = rng.bounded(3) == 0;
        // A new document already has one empty block, which serves as the first paragraph.
        if (b > 0)
            c.insertBlock();
        // insertBlock() carries over the format of the paragraph before, so the whole format is
        // set anew for each block.
        c.setBlockFormat(randomBlockFormat(rng, bullet));
        if (bullet) {
            if (list) {
                list->add(c.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                // A list format starts with an indent of 1, which would come on top of the indents
                // set on the paragraph itself.
                lf.setIndent(0);
                list = c.createList(lf);
            }
        } else {
            // Ends the run: bullets, plain, bullets gives two separate lists.
            list = nullptr;
        }
        // May be 0, which leaves an empty paragraph, with or without a bullet.
        const int runs = rng.bounded(0, 5);
        for (int r = 0; r < runs; ++r)
            c.insertText(randomText(rng), randomCharFormat(rng));
    }
}

QString corpusDir() {
    const QByteArray shared = qgetenv("BRIMLOX_SHARED");
    return shared.isEmpty() ? QString() : QString::fromLocal8Bit(shared) + QStringLiteral("/corpus/rtf");
}

// Text as the user sees it: object and frame markers have no text in either format.
QString visibleText(const QTextDocument& doc) {
    // toRawText() keeps no-break spaces and line separators that toPlainText() would replace, so a
    // change in them is noticed.
    QString t = doc.toRawText();
    t.remove(QChar(QChar::ObjectReplacementCharacter));
    t.remove(QChar(0xFDD0));
    t.remove(QChar(0xFDD1));
    return t;
}

QByteArray fixture(const QString& name) {
    QFile f(qEnvironmentVariable("BRIMLOX_SOURCE_DIR") + QStringLiteral("/tests/editor/rtf/data/") + name);
    // An unreadable file yields an empty array instead of stopping here; the failure shows in the
    // calling test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Widths, spans, borders and shading of every table, depth first.
void describeTables(QTextFrame* frame, QStringList& out, bool widths) {
    for (QTextFrame* child : frame->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(child);
        // Frames that are not tables are passed over together with what they contain.
        if (!t)
            continue;
        QStringList columns;
        // Scaling by 15 and rounding to whole numbers keeps tiny floating-point differences out of
        // the comparison: 96 becomes 1440.
        for (const QTextLength& l : t->format().columnWidthConstraints())
            columns << QString::number(qRound(l.rawValue() * 15));
        // Empties the list of widths alone; row and column counts, padding and cells are still
        // compared.
        if (!widths)
            columns.clear();
        out << QStringLiteral("table %1x%2 widths %3 padding %4")
                   .arg(t->rows())
                   .arg(t->columns())
                   .arg(columns.join(QLatin1Char(',')))
                   .arg(qRound(t->format().cellPadding() * 15));
        for (int r = 0; r < t->rows(); ++r) {
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                // cellAt() returns the same merged cell for all positions it covers. A cell at 0,0
                // spanning two columns also comes back for 0,1, where its column is still 0, so it
                // is described once, at its top left corner.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                // A border style of -1 means the property is not set, which is not the same as a
                // style set to "none".
                out << QStringLiteral(" cell %1,%2 span %3x%4 top %5/%6/%7 bottom %8 bg %9 valign %10")
                           .arg(r)
                           .arg(c)
                           .arg(cell.rowSpan())
                           .arg(cell.columnSpan())
                           .arg(qRound(f.topBorder() * 15))
                           .arg(f.hasProperty(QTextFormat::TableCellTopBorderStyle) ? int(f.topBorderStyle())
                                                                                    : -1)
                           .arg(f.topBorderBrush().color().name())
                           .arg(f.hasProperty(QTextFormat::TableCellBottomBorderStyle)
                                    ? int(f.bottomBorderStyle())
                                    : -1)
                           .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                            : QStringLiteral("none"))
                           .arg(int(f.verticalAlignment()));
            }
        }
        // Tables nested in the cells follow their outer table, so the order of the lines reflects
        // the nesting.
        describeTables(t, out, widths);
    }
}

// Widths are left out for files whose tables have none: written, they get the widths that
// were shown.
QString tablesOf(const QTextDocument& doc, bool widths = true) {
    QStringList out;
    describeTables(doc.rootFrame(), out, widths);
    return out.join(QLatin1Char('\n'));
}

// Spacing, tab stops and the character attributes beyond the editor's own, per paragraph.
QString richAttributesOf(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        QStringList tabs;
        // Position and type go into one entry, so two stops that swap their types are seen as
        // different.
        for (const QTextOption::Tab& t : f.tabPositions())
            tabs << QStringLiteral("%1:%2").arg(qRound(t.position * 15)).arg(int(t.type));
        // Leaders are kept as a list of their own on the block format. Without the property the
        // list is empty and adds nothing.
        const QList<int> kinds = f.property(paraformat::TabLeaders).value<QList<int>>();
        for (int k : kinds)
            tabs << QString::number(k);
        out << QStringLiteral("sb %1 sa %2 line %3/%4 tabs %5")
                   .arg(qRound(f.topMargin() * 15))
                   .arg(qRound(f.bottomMargin() * 15))
                   .arg(f.lineHeightType())
                   .arg(f.lineHeight())
                   .arg(tabs.join(QLatin1Char(' ')));
        // Unlike charsOf(), this lists whole fragments with their text, so a different division
        // into fragments counts as a difference.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat c = it.fragment().charFormat();
            out << QStringLiteral(" '%1' v%2 bg %3 shading %4")
                       .arg(it.fragment().text())
                       .arg(int(c.verticalAlignment()))
                       .arg(c.hasProperty(QTextFormat::BackgroundBrush) ? c.background().color().name()
                                                                        : QStringLiteral("none"))
                       .arg(c.boolProperty(paraformat::CharShading));
        }
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Slots run in the order declared. Each builds its own documents and directories, so none relies
// on another having run.
class TestRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void randomDocuments();
    void tables_data();
    void tables();
    void spacingTabsAndCharacterAttributes();
    void numberedLists();
    void emptyDocument();
    void plainTextRandom();
    void corpus_data();
    void corpus();
    void convert_data();
    void convert();
    void convertErrors();
    void charactersSurviveTxtRtfTxt_data();
    void charactersSurviveTxtRtfTxt();
};

void TestRoundTrip::randomDocuments() {
    // The fixed seed gives the same documents on every run, so the number in a failure message can
    // be looked up again. An extra call to the generator in the build functions changes the
    // documents that follow.
    QRandomGenerator rng(20261216);
    for (int i = 0; i < 400; ++i) {
        QTextDocument doc;
        buildRandom(doc, rng);
        const QByteArray rtf = RtfWriter::write(&doc);
        QTextDocument back;
        QCOMPARE(RtfReader::read(rtf, &back), QString());
        const QString diff = difference(doc, back);
        // Reports the document's number, the first difference and the whole RTF, since a random
        // document has no file to look at afterwards.
        if (!diff.isEmpty())
            QFAIL(
                qPrintable(QStringLiteral("document %1: %2\n%3").arg(i).arg(diff, QString::fromLatin1(rtf))));
        // Writing what was read gives the same bytes.
        QCOMPARE(RtfWriter::write(&back), rtf);
    }
}

void TestRoundTrip::tables_data() {
    QTest::addColumn<QString>("file");
    for (const char* f : {"table-row.rtf", "table-empty-cell.rtf", "table-two-paragraphs-in-cell.rtf",
                          "table-nested-itap.rtf", "table-merged-horizontal.rtf", "table-merged-vertical.rtf",
                          "table-widths-borders-shading.rtf", "table-row-with-fewer-cells.rtf",
                          "table-definitions-after-cells.rtf"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void TestRoundTrip::tables() {
    // Read, write, read: the same cells, spans, widths, borders and shading; a second write
    // gives the same bytes as the first.
    QFETCH(QString, file);
    QTextDocument first;
    QCOMPARE(RtfReader::read(fixture(file), &first), QString());
    // Without this check, a fixture read without its table would compare two empty descriptions
    // and pass.
    QVERIFY(docstructure::firstTable(first));
    const QByteArray rtf = RtfWriter::write(&first);
    QTextDocument second;
    QCOMPARE(RtfReader::read(rtf, &second), QString());
    QCOMPARE(docstructure::of(second), docstructure::of(first));
    // docstructure::of() and tablesOf() are both compared; the second adds the widths, spans,
    // borders and shading described above.
    QCOMPARE(tablesOf(second), tablesOf(first));
    QCOMPARE(RtfWriter::write(&second), rtf);
}

void TestRoundTrip::spacingTabsAndCharacterAttributes() {
    // The paragraphs differ in how \\sl is meant: 360 with \\slmult1 is one and a half lines, a
    // negative value is an exact height, and a positive one with \\slmult0 is a minimum. In the
    // colour table the empty first entry is number 0, so \\highlight1 is the yellow and \\chcbpat2
    // the green.
    const QByteArray in = "{\\rtf1{\\colortbl;\\red255\\green255\\blue0;\\red0\\green128\\blue0;}\\deftab425"
                          "\\pard\\sb240\\sa120\\sl360\\slmult1\\tx1440\\tqr\\tldot\\tx5040 a\\tab b\\par"
                          "\\pard\\sl-280\\slmult0\\tqc\\tx3000\\tqdec\\tlhyph\\tx6000\\tb7000 "
                          "x{\\super 2}{\\sub i}{\\highlight1 h}{\\chcbpat2 s}\\par"
                          "\\pard\\sl300\\slmult0 m\\par}";
    QTextDocument first;
    QCOMPARE(RtfReader::read(in, &first), QString());
    const QByteArray rtf = RtfWriter::write(&first);
    QTextDocument second;
    QCOMPARE(RtfReader::read(rtf, &second), QString());
    QCOMPARE(richAttributesOf(second), richAttributesOf(first));
    // The distance from \\deftab belongs to the whole document, so the per-paragraph description
    // does not contain it.
    QCOMPARE(second.defaultTextOption().tabStopDistance(), first.defaultTextOption().tabStopDistance());
    QCOMPARE(RtfWriter::write(&second), rtf);
}

void TestRoundTrip::numberedLists() {
    // Styles, text around the numbers, levels, first numbers and which items share a list.
    const auto describe = [](const QTextDocument& doc) {
        QStringList out;
        QList<QTextList*> lists;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QTextList* l = b.textList();
            // Lists are numbered by first appearance because their pointers differ between two
            // documents. Items of lists A, A, B give 0, 0, 1, and a paragraph without a list gives
            // -1.
            if (l && !lists.contains(l))
                lists << l;
            // itemText() is the number as shown, with the text around it, so a wrong start or a
            // broken count is visible here.
            out << QStringLiteral("%1 list %2 '%3' style %4 level %5 start %6")
                       .arg(b.text())
                       .arg(lists.indexOf(l))
                       .arg(l ? l->itemText(b) : QString())
                       .arg(l ? int(l->format().style()) : 0)
                       .arg(l ? l->format().intProperty(paraformat::ListLevel) : -1)
                       .arg(l ? l->format().intProperty(paraformat::ListStart) : -1);
        }
        return out.join(QLatin1Char('\n'));
    };
    QTextDocument first;
    QCOMPARE(RtfReader::read(fixture(QStringLiteral("numbered-lists.rtf")), &first), QString());
    const QByteArray rtf = RtfWriter::write(&first);
    QTextDocument second;
    QCOMPARE(RtfReader::read(rtf, &second), QString());
    QCOMPARE(describe(second), describe(first));
    QCOMPARE(RtfWriter::write(&second), rtf);
}

void TestRoundTrip::emptyDocument() {
    QTextDocument doc;
    QTextDocument back;
    QCOMPARE(RtfReader::read(RtfWriter::write(&doc), &back), QString());
    QCOMPARE(back.toPlainText(), QString());
    // Guards against a trip through RTF adding an empty paragraph to an empty document.
    QCOMPARE(back.blockCount(), 1);
}

void TestRoundTrip::plainTextRandom() {
    QRandomGenerator rng(7);
    for (int i = 0; i < 200; ++i) {
        QTextDocument doc;
        buildRandom(doc, rng);
        // About half the documents are marked as windows-1250. Many contain letters outside that
        // code page, so the writer's change to UTF-8 is covered along with the code page itself.
        const bool cp1250 = rng.bounded(2);
        if (cp1250)
            plaintext::remember(&doc, plaintext::Windows1250, false);
        const QByteArray bytes = plaintext::write(&doc);
        QTextDocument back;
        plaintext::read(bytes, &back);
        // Compares text, not blocks: a line break inside a paragraph is written like a paragraph
        // end, and reading cannot tell them apart. Giving both sides the same line end leaves the
        // style of the file out of it.
        QCOMPARE(plaintext::textOf(&back, u"\n"), plaintext::textOf(&doc, u"\n"));
    }
}

void TestRoundTrip::corpus_data() {
    QTest::addColumn<QString>("path");
    const QString dir = corpusDir();
    // Skipping in the data slot skips corpus() as well, so the test does not fail where the corpus
    // is absent.
    if (dir.isEmpty() || !QFileInfo::exists(dir))
        QSKIP("corpus not present");
    QDirIterator it(dir, {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // The directory iterator promises no order; sorting keeps the rows the same from run to run.
    files.sort();
    // The row is named by the path below the corpus directory; the 1 steps over the slash.
    for (const QString& f : files)
        QTest::newRow(qPrintable(f.mid(dir.size() + 1))) << f;
}

void TestRoundTrip::corpus() {
    QFETCH(QString, path);
    QTextDocument first;
    if (!documentio::loadFile(path, false, &first).isEmpty())
        return; // unreadable files are the reader's matter
    const QByteArray rtf = RtfWriter::write(&first);
    QTextDocument second;
    QCOMPARE(RtfReader::read(rtf, &second), QString());
    // The text is compared first, because a difference there is easier to understand than one in
    // the structure.
    QCOMPARE(visibleText(second), visibleText(first));
    QCOMPARE(docstructure::of(second), docstructure::of(first));
    QCOMPARE(tablesOf(second, false), tablesOf(first, false));
}

void TestRoundTrip::convert_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("out");
    // A prefix is enough for RTF output, whose full header is of no interest here.
    QTest::addColumn<QByteArray>("expected"); // start of the output
    const QByteArray rtf(
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\f0 \\'8da\\'9ek\\'fd\\par k\\'f4\\'f2\\par}");
    // Text taken from RTF has no file encoding to keep, so it is written as UTF-8 with CR LF
    // although the RTF itself declares code page 1250.
    QTest::newRow("rtf to text") << "a.rtf" << rtf << "b.txt" << QStringLiteral("Ťažký\r\nkôň").toUtf8();
    // The extension is recognised whatever its case.
    QTest::newRow("RTF in capitals") << "a.RTF" << rtf << "b.txt" << QStringLiteral("Ťažký\r\nkôň").toUtf8();
    QTest::newRow("rtf to rtf") << "a.rtf" << rtf << "b.rtf" << QByteArray("{\\rtf1\\ansi\\ansicpg1250");
    // For a .txt file the extension decides, not the content, so the markup comes out untouched.
    QTest::newRow("rtf markup in a .txt stays text") << "a.txt" << rtf << "b.txt" << rtf.left(20);
    // Plain text keeps its own line ends.
    QTest::newRow("text in a .rtf falls back")
        << "a.rtf" << QByteArray("just text\n") << "b.txt" << QByteArray("just text\n");
    QTest::newRow("text with CR LF in a .rtf falls back")
        << "a.rtf" << QByteArray("just text\r\nmore") << "b.txt" << QByteArray("just text\r\nmore");
    // The encoding found on reading is carried over to the output file, not just used for
    // decoding.
    QTest::newRow("cp1250 text stays cp1250")
        << "a.txt" << QByteArray("\x9a\x9d") << "b.txt" << QByteArray("\x9a\x9d");
    QTest::newRow("text to rtf") << "a.txt" << QByteArray("x{y}") << "b.rtf" << QByteArray("{\\rtf1");
}

void TestRoundTrip::convert() {
    QFETCH(QString, in);
    QFETCH(QByteArray, content);
    QFETCH(QString, out);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QFile f(dir.filePath(in));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing writes the buffered content out before convert() opens the same path.
    f.close();
    QCOMPARE(documentio::convert(dir.filePath(in), dir.filePath(out)), QString());
    QFile o(dir.filePath(out));
    QVERIFY(o.open(QIODevice::ReadOnly));
    const QByteArray bytes = o.readAll();
    QVERIFY2(bytes.startsWith(expected), bytes.constData());
}

void TestRoundTrip::convertErrors() {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.rtf"));
    // The message names the input path, which tells the user which of the two files failed.
    QCOMPARE(documentio::convert(missing, dir.filePath(QStringLiteral("x.txt"))),
             QStringLiteral("Cannot open file %1").arg(missing));
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // Here the input is fine and the output folder does not exist. The test asks just for some
    // message, not for its wording.
    QVERIFY(!documentio::convert(f.fileName(), dir.filePath(QStringLiteral("no/such/folder.txt"))).isEmpty());
}

// Characters the editor would otherwise take for structure, NUL and control characters: a
// text file converted to RTF and back is the same file, each of them written as \\uN.
void TestRoundTrip::charactersSurviveTxtRtfTxt_data() {
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QByteArray>("inRtf");
    QTest::newRow("object replacement U+FFFC") << QString(QChar(0xFFFC)) << QByteArray("\\u-4?");
    QTest::newRow("U+FDD0") << QString(QChar(0xFDD0)) << QByteArray("\\u-560?");
    QTest::newRow("U+FDD1") << QString(QChar(0xFDD1)) << QByteArray("\\u-559?");
    // 0x2028 is 8232, below the sign limit, so it stays positive.
    QTest::newRow("line separator U+2028") << QString(QChar(0x2028)) << QByteArray("\\u8232?");
    QTest::newRow("paragraph separator U+2029") << QString(QChar(0x2029)) << QByteArray("\\u8233?");
    QTest::newRow("NUL") << QString(QChar(0)) << QByteArray("\\brimloxchar0 ");
    QTest::newRow("SOH") << QString(QChar(1)) << QByteArray("\\brimloxchar1 ");
    QTest::newRow("escape") << QString(QChar(0x1B)) << QByteArray("\\brimloxchar27 ");
    QTest::newRow("vertical tab, form feed")
        << QString(QChar(0x0B)) + QChar(0x0C) << QByteArray("\\brimloxchar11 \\brimloxchar12 ");
    // The expected bytes run one character into the second repetition, which shows that the
    // escapes also follow each other correctly across the seam.
    QTest::newRow("all at once, twice")
        << (QString(QChar(0xFFFC)) + QChar(0xFDD0) + QChar(0xFDD1) + QChar(0x2028) + QChar(0x2029) +
            QChar(0) + QChar(1))
               .repeated(2)
        << QByteArray("\\u-4?\\u-560?\\u-559?\\u8232?\\u8233?\\brimloxchar0 \\brimloxchar1 \\u-4?");
}

void TestRoundTrip::charactersSurviveTxtRtfTxt() {
    QFETCH(QString, characters);
    QFETCH(QByteArray, inRtf);
    QTemporaryDir dir;
    // The space before "po" tests the delimiter: after \\brimloxchar0 the RTF has two spaces, and
    // the reader may take just one of them. UTF-8 and CR LF are what text from RTF is written
    // with, so the file can come back byte for byte.
    const QByteArray text =
        (QStringLiteral("pred ") + characters + QStringLiteral(" po\r\nďalší riadok")).toUtf8();
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    QCOMPARE(
        documentio::convert(dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("b.rtf"))),
        QString());
    QFile rtf(dir.filePath(QStringLiteral("b.rtf")));
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    const QByteArray rtfBytes = rtf.readAll();
    // Looks at the RTF in between, because a writer and reader sharing the same mistake could
    // still return the right text.
    QVERIFY2(rtfBytes.contains(inRtf), rtfBytes.constData());
    QCOMPARE(
        documentio::convert(dir.filePath(QStringLiteral("b.rtf")), dir.filePath(QStringLiteral("c.txt"))),
        QString());
    QFile back(dir.filePath(QStringLiteral("c.txt")));
    QVERIFY(back.open(QIODevice::ReadOnly));
    // Compares all bytes, so a change of encoding or line ends fails as surely as a lost
    // character.
    QCOMPARE(back.readAll(), text);
}

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
