// What the editor cannot show is kept: pictures, footnotes, fields, shapes and objects stand in
// the text as one object each, document groups (headers, footers, information, page settings,
// style sheet) go back before the body, links stay links; and saving writes all of it back.

#include "brimlox/keptcontent.h"
#include "brimlox/richedit.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"
#include "rtftokenizer.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

using namespace brimlox;

namespace {

QByteArray hexOf(const QByteArray& bytes) {
    return bytes.toHex();
}

// Encodes a solid red picture in memory. The plain colour lets a drawing test look for red, and
// the real encoder makes the size in the header agree with the pixels.
QByteArray imageBytes(const char* format, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// The goals are in twips, 1440 to the inch, so the defaults mean 72 by 36 pt. The space before the
// data ends the last control word: without it \\pichgoal720 would swallow the leading hex digits
// as part of its number.
QByteArray pngPict(int goalW = 1440, int goalH = 720, const char* extra = "") {
    return "{\\pict\\pngblip\\picw40\\pich20\\picwgoal" + QByteArray::number(goalW) + "\\pichgoal" +
           QByteArray::number(goalH) + extra + " " + hexOf(imageBytes("PNG", QSize(40, 20))) + "}";
}

// Wraps a body in a small complete file. Font 0 is Arial, font 1 is Times New Roman and colour 1
// is red, and tests refer to these numbers. The header argument lands after the tables and before
// the first paragraph.
QByteArray doc(const QByteArray& body, const QByteArray& header = "") {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
           "{\\colortbl;\\red255\\green0\\blue0;}" +
           header + "\\pard\\f0\\fs24 " + body + "\\par}";
}

// One kept object as read back from its character format. An invalid imageSize means that there is
// no image to draw.
struct Found {
    kept::Kind kind;
    QString text;
    QSizeF sizePt;
    QSize imageSize;
};

// imageSize: the image a picture is drawn with on a 96-dpi screen (not the picture's own pixels).
QList<Found> itemsOf(QTextDocument& d) {
    kept::install(&d);
    QList<Found> out;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!kept::isKept(f))
                continue;
            // Neighbours with equal formats share one fragment, so each character of it counts as
            // an item of its own.
            for (int i = 0; i < it.fragment().length(); ++i) {
                const QSizeF sizePt(f.doubleProperty(kept::WidthProperty),
                                    f.doubleProperty(kept::HeightProperty));
                // Points become pixels at 96 dpi, so 72 pt is asked for as 96 pixels.
                const QImage image = kept::shownImage(&d, f, sizePt * 96.0 / 72.0);
                out.append({kept::Kind(f.intProperty(kept::KindProperty)),
                            f.stringProperty(kept::TextProperty), sizePt,
                            image.isNull() ? QSize() : image.size()});
            }
        }
    }
    return out;
}

// Folds the items into one line for comparing. Marks and results carry their text, so two first
// notes read "mark:1 mark:1". Without a default case, the compiler can warn when a new kind is not
// handled.
QString kinds(const QList<Found>& items) {
    QStringList out;
    for (const Found& f : items) {
        switch (f.kind) {
        case kept::Kind::Picture:
            out << QStringLiteral("picture");
            break;
        case kept::Kind::Box:
            out << QStringLiteral("box");
            break;
        case kept::Kind::Mark:
            out << QStringLiteral("mark:") + f.text;
            break;
        case kept::Kind::Result:
            out << QStringLiteral("result:") + f.text;
            break;
        case kept::Kind::Comment:
            out << QStringLiteral("comment");
            break;
        }
    }
    return out.join(u' ');
}

// Each item stands in the text as one U+FFFC, and taking those out leaves what a reader sees as
// words.
QString visibleText(const QTextDocument& d) {
    QString t = d.toPlainText();
    t.remove(QChar::ObjectReplacementCharacter);
    return t;
}

} // namespace

class TestKeptContent : public QObject {
    Q_OBJECT
private slots:
    void itemsInText_data();
    void itemsInText();
    void pictureSizes_data();
    void pictureSizes();
    void decodeSizes_data();
    void decodeSizes();
    void bigPictureShownSmallSavedExactly_data();
    void bigPictureShownSmallSavedExactly();
    void damagedPictureDataDrawnAsBox();
    void documentGroupsKeptWithTheirFonts();
    void sectionsKeepTheirGroups_data();
    void sectionsKeepTheirGroups();
    void links_data();
    void links();
    void deletingAnItemDeletesIt();
    void copyWithinTheDocumentKeepsItems();
    void plainTextDropsItems();
    void ctrlClickOpensOnlyAddresses_data();
    void ctrlClickOpensOnlyAddresses();
    void hostileInput_data();
    void hostileInput();
};

// The kinds column lists the objects expected in order, and text what is left without them. An
// empty kinds value means that everything became ordinary text.
void TestKeptContent::itemsInText_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("keptBytes"); // must come back verbatim

    const QByteArray png = pngPict();
    QTest::newRow("png") << "A " + png + " B"
                         << "picture"
                         << "A  B" << png;
    const QByteArray jpeg =
        "{\\pict\\jpegblip\\picwgoal1000\\pichgoal500 " + hexOf(imageBytes("JPEG", QSize(8, 4))) + "}";
    QTest::newRow("jpeg") << "A" + jpeg << "picture"
                          << "A" << jpeg;
    // The metafile data is not decoded, so its size is all there is to show, and the group is
    // still written back whole.
    const QByteArray wmf = "{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal1134\\pichgoal567 0100090000}";
    QTest::newRow("metafile is a box") << wmf << "box"
                                       << "" << wmf;
    // Both groups describe one picture for different readers. They must give one item, not two,
    // and go back together.
    const QByteArray pair = "{\\*\\shppict" + png + "}";
    const QByteArray nonshppict = "{\\nonshppict{\\pict\\wmetafile8\\picw10\\pich10 0100}}";
    QTest::newRow("shppict taken, nonshppict kept beside it") << pair + nonshppict << "picture"
                                                              << "" << pair + nonshppict;
    // An enhanced metafile is not drawn here: the picture given beside it for other readers is.
    const QByteArray emf = "{\\*\\shppict{\\pict\\emfblip\\picwgoal1000\\pichgoal500 0100}}";
    const QByteArray pngBeside = "{\\nonshppict" + png + "}";
    // The line end between the two groups carries no meaning in RTF, so the pair is expected back
    // without it.
    QTest::newRow("enhanced metafile shown by the picture beside it") << emf + "\r\n" + pngBeside << "picture"
                                                                      << "" << emf + pngBeside;
    const QByteArray note = "{\\footnote\\pard\\plain{\\super\\chftn} The note.}";
    // The reference mark before the note is absorbed into the item, which shows the number itself,
    // so the visible text has no extra digit.
    QTest::newRow("footnote") << "Text{\\super\\chftn}" + note + " more"
                              << "mark:1"
                              << "Text more" << note;
    // Each kind of note has its own counter, so both marks are 1. A shared counter would give
    // mark:2 for the second.
    const QByteArray notes = "{\\super\\chftn}{\\footnote\\ftnalt end one}x{\\super\\chftn}{\\footnote two}";
    QTest::newRow("endnote and footnote numbered apart") << notes << "mark:1 mark:1"
                                                         << "x" << QByteArray("{\\footnote\\ftnalt end one}");
    // A field's result is text (found by searches, edited like text); the field goes around it.
    const QByteArray page = "{\\field\\flddirty{\\*\\fldinst { PAGE }}";
    // The opening of the field comes back byte for byte, while the result is written anew from the
    // document and so begins with \\plain.
    QTest::newRow("field shows its result") << "p. " + page + "{\\fldrslt {\\b 3}}} of"
                                            << ""
                                            << "p. 3 of" << page + "{\\fldrslt \\plain";
    const QByteArray toc = "{\\field{\\*\\fldinst TOC \\\\o}";
    // The result crosses a paragraph end. The expected bytes must occur once, so the writer may
    // not close the field and open a second one in the next paragraph.
    QTest::newRow("result across paragraphs is one field") << toc + "{\\fldrslt One\\par Two}}\\par After"
                                                           << ""
                                                           << "One\nTwo\nAfter" << toc + "{\\fldrslt ";
    const QByteArray picField = "{\\field{\\*\\fldinst INCLUDEPICTURE \"a.png\"}";
    // The picture is an item and the field still goes around it, so both have to be written, one
    // inside the other.
    QTest::newRow("field showing a picture") << picField + "{\\fldrslt " + png + "}}"
                                             << "picture"
                                             << "" << picField + "{\\fldrslt \\plain";
    const QByteArray empty = "{\\field{\\*\\fldinst NUMPAGES}}";
    // With no result there is no text to carry the field, so an item with an empty label holds its
    // place.
    QTest::newRow("field without result is one item") << "a" + empty << "result:"
                                                      << "a" << empty;
    const QByteArray shape =
        "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2880\\shpbottom1440{\\sp{\\sn pib}{\\sv " + png +
        "}}}{\\shprslt nothing}}";
    QTest::newRow("shape shows its picture") << shape << "picture"
                                             << "" << shape;
    // The class, the data and the result text all belong to the object, and none of them may leak
    // into the visible text.
    const QByteArray object = "{\\object\\objemb\\objw2000\\objh1000{\\*\\objclass Excel}{\\*\\objdata 0102}"
                              "{\\result text of it}}";
    QTest::newRow("object without picture is a box") << object << "box"
                                                     << "" << object;
    // Some writers leave an object open around ordinary paragraphs: they are text, not the object's.
    QTest::newRow("object left open around paragraphs")
        << QByteArray("A {\\object\\objemb\\objw180\\objh279 {\\b shown words\\par} more{\\*\\objdata 01}}")
        << ""
        << "A shown words\n more" << QByteArray("shown words");
}

// Checks four states with the same expectations: the document as read, the bytes saved from it,
// its clone, and the document read back from those bytes.
void TestKeptContent::itemsInText() {
    QFETCH(QByteArray, body);
    QFETCH(QString, kinds);
    QFETCH(QString, text);
    QFETCH(QByteArray, keptBytes);
    QTextDocument d;
    QVERIFY(RtfReader::read(doc(body), &d).isEmpty());
    // The column variable hides the helper of the same name, hence the global qualifier.
    QCOMPARE(::kinds(itemsOf(d)), kinds);
    QCOMPARE(visibleText(d), text);
    const QByteArray saved = RtfWriter::write(&d);
    // Counting rather than searching also catches an item that is written twice.
    QVERIFY2(saved.count(keptBytes) == 1, saved.constData());
    // The copy the pages are laid out from shows and keeps the same items.
    const std::unique_ptr<QTextDocument> copy(d.clone());
    QCOMPARE(::kinds(itemsOf(*copy)), kinds);
    QVERIFY(RtfWriter::write(copy.get()).contains(keptBytes));
    // Reading what was saved finds the same items and text.
    QTextDocument again;
    QVERIFY(RtfReader::read(saved, &again).isEmpty());
    QCOMPARE(::kinds(itemsOf(again)), kinds);
    QCOMPARE(visibleText(again), text);
}

void TestKeptContent::pictureSizes_data() {
    QTest::addColumn<QByteArray>("pict");
    QTest::addColumn<QSizeF>("sizePt");
    QTest::addColumn<QSize>("imageSize");
    // 1440 twips make 72 pt, or 96 screen pixels. The picture has just 40, so it is decoded at its
    // own size and not enlarged.
    QTest::newRow("goal size") << pngPict(1440, 720) << QSizeF(72, 36) << QSize(40, 20);
    // The scales apply to each side: 72 pt at 50 percent is 36, and 36 pt at 200 percent is 72.
    QTest::newRow("scaled") << pngPict(1440, 720, "\\picscalex50\\picscaley200") << QSizeF(36, 72)
                            << QSize(40, 20);
    // Without a goal the size comes from the pixels: 96 of them at 96 dpi are one inch, or 72 pt.
    QTest::newRow("no goal: pixels at 96 dpi")
        << "{\\pict\\pngblip " + hexOf(imageBytes("PNG", QSize(96, 48))) + "}" << QSizeF(72, 36)
        << QSize(96, 48);
    // A writer put 1632 x 1248 into \picw/\pich of a 96 x 48 picture scaled to a third.
    QTest::newRow("no goal: the picture's pixels, not picw")
        << "{\\pict\\jpegblip\\picscalex33\\picscaley33\\picw1632\\pich1248 " +
               hexOf(imageBytes("JPEG", QSize(96, 48))) + "}"
        << QSizeF(72 * 0.33, 36 * 0.33) << QSize(34, 17); // drawn at the shown size
    QTest::newRow("QuickDraw picture: picw in points")
        << QByteArray("{\\pict\\macpict\\picw200\\pich100 0000}") << QSizeF(200, 100) << QSize();
    // Two thousand million twips would be a hundred million points. Each side is cut to 1584 pt,
    // which is 22 inches.
    QTest::newRow("huge goal capped")
        << pngPict(2000000000, 2000000000) << QSizeF(1584, 1584) << QSize(40, 20);
    // A metafile gives its size in hundredths of a millimetre, 2540 to the inch. The number is
    // capped at 32768 before the conversion, which leaves about 929 pt.
    QTest::newRow("huge picw of a metafile capped")
        << QByteArray("{\\pict\\wmetafile8\\picw999999999\\pich999999999 01}")
        << QSizeF(32768 * 72.0 / 2540, 32768 * 72.0 / 2540) << QSize();
    // The PNG signature is there but no usable header follows, so the item becomes a box of the
    // goal size: 200 twips are 10 pt, 100 are 5.
    QTest::newRow("damaged png is a box")
        << QByteArray("{\\pict\\pngblip\\picwgoal200\\pichgoal100 89504e470d0a1a0a0000}") << QSizeF(10, 5)
        << QSize();
}

void TestKeptContent::pictureSizes() {
    QFETCH(QByteArray, pict);
    QFETCH(QSizeF, sizePt);
    QFETCH(QSize, imageSize);
    QTextDocument d;
    QVERIFY(RtfReader::read(doc(pict), &d).isEmpty());
    const QList<Found> items = itemsOf(d);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].sizePt, sizePt);
    QCOMPARE(items[0].imageSize, imageSize);
    // The expected kind follows from the expected image: a row that names no image size stands for
    // a box.
    QCOMPARE(items[0].kind, imageSize.isValid() ? kept::Kind::Picture : kept::Kind::Box);
}

// The result depends on the picture's own pixels, the size it is shown at in points, and the
// pixels the device has for it. The last two differ in the printer rows, where the device offers
// more than is worth decoding.
void TestKeptContent::decodeSizes_data() {
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSizeF>("sizePt");
    QTest::addColumn<QSizeF>("devicePx");
    QTest::addColumn<QSize>("expected");
    // Sizes go up in quarter octaves of the natural size, so a zoom step or two reuses the image.
    QTest::newRow("screen, a tenth of the pixels")
        << QSize(400, 300) << QSizeF(30, 22.5) << QSizeF(40, 30) << QSize(43, 32);
    // 200 is exactly 400 halved, so it lies on a step already and must not be pushed to the next
    // larger one by rounding.
    QTest::newRow("exact quarter-octave step")
        << QSize(400, 400) << QSizeF(300, 300) << QSizeF(200, 200) << QSize(200, 200);
    // The device has room for 960 pixels, but decoding above the natural 40 would cost memory and
    // add no detail.
    QTest::newRow("never more than its own pixels")
        << QSize(40, 20) << QSizeF(72, 36) << QSizeF(960, 480) << QSize(40, 20);
    // 432 pt are 6 inches, so 300 dpi needs 1800 pixels although the device offers 7200. The
    // quarter-octave steps below 5600 pass 1980 and then 1665, and 1980 is the smallest that
    // suffices.
    QTest::newRow("printer: 300 dpi of the shown size")
        << QSize(5600, 5600) << QSizeF(432, 432) << QSizeF(7200, 7200) << QSize(1980, 1980);
    // 22 inches at 300 dpi would take 6600 pixels across. The result is cut to 5792 by 2896, just
    // under 2^24 pixels, and keeps the two to one shape.
    QTest::newRow("too many pixels: scaled into the budget")
        << QSize(8000, 4000) << QSizeF(1584, 792) << QSizeF(26400, 13200) << QSize(5792, 2896);
    // For 96 pixels the width stays at 100, since the next step is 84. The height needs 12, and
    // three halvings of 100 give 12.5, rounded to 13.
    QTest::newRow("stretched: each side on its own")
        << QSize(100, 100) << QSizeF(72, 9) << QSizeF(96, 12) << QSize(100, 13);
    // Zero and NaN must not end in a division or an endless search for a step. NaN fails every
    // ordinary comparison, so it can slip through a simple limit.
    QTest::newRow("no device size: the smallest step")
        << QSize(100, 100) << QSizeF(72, 72) << QSizeF(0, qQNaN()) << QSize(2, 2);
    // An unreadable header gives no natural size, and the answer is then an invalid size too.
    QTest::newRow("unreadable picture") << QSize() << QSizeF(72, 72) << QSizeF(96, 96) << QSize();
}

void TestKeptContent::decodeSizes() {
    QFETCH(QSize, natural);
    QFETCH(QSizeF, sizePt);
    QFETCH(QSizeF, devicePx);
    QFETCH(QSize, expected);
    QCOMPARE(kept::decodeSize(natural, sizePt, devicePx), expected);
}

// A picture of many more pixels than it is shown with: the document keeps its file's bytes,
// the screen and the printer draw it decoded at about the size they show it, and saving
// writes the original bytes back.
void TestKeptContent::bigPictureShownSmallSavedExactly_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << QByteArray("PNG");
    QTest::newRow("jpeg") << QByteArray("JPEG");
}

void TestKeptContent::bigPictureShownSmallSavedExactly() {
    QFETCH(QByteArray, format);
    // Kept as the reference for both ends of the trip: the bytes held after the first reading and
    // those found after saving and reading again.
    const QByteArray bytes = imageBytes(format.constData(), QSize(400, 300));
    // Shown half an inch wide (\picwgoal720): 48 x 36 screen pixels.
    const QByteArray pict = "{\\pict\\" + format.toLower() +
                            "blip\\picw400\\pich300\\picwgoal720\\pichgoal540 " + hexOf(bytes) + "}";
    QTextDocument d;
    QVERIFY(RtfReader::read(doc("A " + pict + " B"), &d).isEmpty());
    kept::install(&d);
    QTextCharFormat f;
    // Takes the format of the item from the first paragraph. The text around it is in other
    // fragments, which isKept passes over.
    for (auto it = d.begin().begin(); !it.atEnd(); ++it)
        if (kept::isKept(it.fragment().charFormat()))
            f = it.fragment().charFormat();
    QCOMPARE(kept::Kind(f.intProperty(kept::KindProperty)), kept::Kind::Picture);
    // Held as the file's bytes, not as pixels.
    QCOMPARE(kept::bytesOf(&d, f.stringProperty(kept::ImageProperty)), bytes);

    // Drawn on a 96-dpi image: the picture's red fills its place.
    QImage screen(200, 100, QImage::Format_RGB32);
    // The background is white, so any red found later comes from the picture.
    screen.fill(Qt::white);
    {
        // The scope ends the painter before the pixels are read, since a QImage should not be
        // examined while it is being painted on.
        QPainter painter(&screen);
        d.drawContents(&painter);
    }
    // The limits are loose because JPEG and scaling do not bring back pure red exactly.
    bool red = false;
    for (int y = 0; y < screen.height() && !red; ++y)
        for (int x = 0; x < screen.width() && !red; ++x)
            red = qRed(screen.pixel(x, y)) > 200 && qGreen(screen.pixel(x, y)) < 60;
    QVERIFY(red);
    // 48 of 400 pixels lands on the step of an eighth, 50 by 38. The bound of 60 by 45 lets that
    // pass but not a decode at full size.
    const QImage shown = kept::shownImage(&d, f, QSizeF(48, 36));
    QVERIFY2(shown.width() <= 60 && shown.height() <= 45,
             qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
    // A 1200-dpi printer gets 300 dpi of the shown size (150 x 113), never the whole 400 x 300.
    const QImage printed = kept::shownImage(&d, f, QSizeF(600, 450));
    // 300 by 225 would be two steps too many: 150 pixels are needed, and the step that first
    // covers them is 168 by 126.
    QVERIFY(printed.width() >= 150 && printed.width() < 200);
    QVERIFY(printed.height() >= 113 && printed.height() < 150);

    // Saved and read again: the very same bytes.
    const QByteArray saved = RtfWriter::write(&d);
    // The whole group is compared, so the size words must come back unchanged along with the data.
    QCOMPARE(saved.count(pict), 1);
    QTextDocument again;
    QVERIFY(RtfReader::read(saved, &again).isEmpty());
    QTextCharFormat g;
    for (auto it = again.begin().begin(); !it.atEnd(); ++it)
        if (kept::isKept(it.fragment().charFormat()))
            g = it.fragment().charFormat();
    QCOMPARE(kept::bytesOf(&again, g.stringProperty(kept::ImageProperty)), bytes);
}

// Only a picture's header is read with the file: data damaged after it shows when the
// picture is drawn, as the box of its size, and the bytes are still saved as they came.
void TestKeptContent::damagedPictureDataDrawnAsBox() {
    QByteArray bytes = imageBytes("PNG", QSize(400, 300));
    // The header whole, the compressed pixels garbled.
    const qsizetype pixels = bytes.indexOf("IDAT") + 4;
    // The position is just after the chunk's name, so the chunk's data starts here. XOR with a
    // value other than zero changes each of the eight bytes for certain, and the size in the
    // earlier header chunk stays readable.
    for (qsizetype i = pixels; i < pixels + 8; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    const QByteArray pict = "{\\pict\\pngblip\\picwgoal720\\pichgoal540 " + hexOf(bytes) + "}";
    QTextDocument d;
    QVERIFY(RtfReader::read(doc("A " + pict + " B"), &d).isEmpty());
    const QList<Found> items = itemsOf(d);
    QCOMPARE(items.size(), 1);
    // 720 twips are 36 pt and 540 are 27, so the goal size holds whatever state the pixels are in.
    QCOMPARE(items[0].sizePt, QSizeF(36, 27));
    // The kind is settled from the header when the file is read, so it stays a picture even though
    // no image can be made from it.
    QCOMPARE(items[0].kind, kept::Kind::Picture);
    QCOMPARE(items[0].imageSize, QSize()); // nothing to draw but the box
    QImage screen(200, 100, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        // The result is not compared: drawing has to get through the damaged data without
        // crashing.
        d.drawContents(&painter);
    }
    QVERIFY(RtfWriter::write(&d).contains(pict));
}

void TestKeptContent::documentGroupsKeptWithTheirFonts() {
    const QByteArray header = "{\\header\\pard\\f1 Head of page\\par}";
    const QByteArray footer = "{\\footerl\\pard\\f1\\cf1 Left foot\\par}";
    const QByteArray info = "{\\info{\\title The title}{\\author Someone}}";
    const QByteArray styles = "{\\stylesheet{\\s0\\f1 Normal;}}";
    const QByteArray page = "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134";
    // The page settings stand before \\sectd and the header and footer after it, so document words
    // and section groups are both covered.
    const QByteArray rtf = doc("Body", styles + info + page + "\\sectd" + header + footer);
    QTextDocument d;
    QVERIFY(RtfReader::read(rtf, &d).isEmpty());
    QCOMPARE(d.toPlainText(), QStringLiteral("Body"));
    // A fresh cursor stands at position 0, so this changes the body in front and shows that an
    // edit does not cost the document its groups.
    QTextCursor(&d).insertText(QStringLiteral("New "));
    const QByteArray saved = RtfWriter::write(&d);
    for (const QByteArray& kept : {header, footer, info, styles, page})
        QVERIFY2(saved.contains(kept), kept.constData());
    // The groups name font 1 and colour 1: those numbers still mean Times New Roman and red.
    QVERIFY(saved.contains("{\\f1\\froman Times New Roman;}"));
    // The table's closing brace is left out on purpose, because the writer may add colours of its
    // own after the kept ones.
    QVERIFY(saved.contains("{\\colortbl;\\red255\\green0\\blue0;"));
    // The groups stand before the body, which is read as before.
    QVERIFY(saved.indexOf(header) < saved.indexOf("New Body"));
    QTextDocument again;
    QVERIFY(RtfReader::read(saved, &again).isEmpty());
    QCOMPARE(again.toPlainText(), QStringLiteral("New Body"));
    QVERIFY(RtfWriter::write(&again).contains(header));
}

// Each section's settings, headers and footers are written back after its break, in the order
// they came (a later \\sectd undoes what stood before it), on the first save and the next.
void TestKeptContent::sectionsKeepTheirGroups_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // The pieces must occur one after another in the saved bytes, with anything allowed in
    // between. The number of \\sect entries in the list is also the number of breaks expected.
    QTest::addColumn<QByteArrayList>("inOrder");
    // The \\titlepg setting and the first-page header are one piece, so nothing may be written
    // between them.
    QTest::newRow("each section its own header")
        << doc("One\\sect\\sectd\\titlepg{\\headerf Second first\\par}{\\header Second\\par}Two\\par"
               "\\sect\\sectd\\sbknone{\\footer Third\\par}Three",
               "\\sectd{\\header First\\par}")
        << QStringLiteral("One\nTwo\nThree")
        << QByteArrayList{"{\\header First\\par}",
                          "One",
                          "\\sect",
                          "\\sectd\\titlepg{\\headerf Second first\\par}",
                          "{\\header Second\\par}",
                          "Two",
                          "\\sect",
                          "\\sectd\\sbknone{\\footer Third\\par}",
                          "Three"};
    QTest::newRow("settings undone by a later reset")
        << doc("Body", "\\titlepg{\\headerl Left\\par}\\sectd\\sbknone") << QStringLiteral("Body")
        << QByteArrayList{"\\titlepg{\\headerl Left\\par}", "\\sectd\\sbknone", "Body"};
    QTest::newRow("break right after a table")
        << doc("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\sect\\sectd{\\header Next\\par}After")
        << QStringLiteral("\na\n\nAfter") // Qt keeps an empty paragraph before a table
        << QByteArrayList{"a\\cell", "\\row", "\\par", "\\sect", "{\\header Next\\par}", "After"};
    // The middle section has no paragraph and leaves no trace in the text, yet both breaks and its
    // header must be written.
    QTest::newRow("empty section")
        << doc("One\\sect\\sectd{\\header Empty\\par}\\sect\\sectd{\\header Last\\par}Two")
        << QStringLiteral("One\nTwo")
        << QByteArrayList{"One", "\\sect", "{\\header Empty\\par}", "\\sect", "{\\header Last\\par}", "Two"};
    // No paragraph comes before the break, so there is nothing to separate. The list has no
    // \\sect, and the save must then contain none.
    QTest::newRow("break before any paragraph")
        << doc("\\sect\\sectd{\\header Only\\par}Body") << QStringLiteral("Body")
        << QByteArrayList{"{\\header Only\\par}", "Body"};
}

void TestKeptContent::sectionsKeepTheirGroups() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QByteArrayList, inOrder);
    QTextDocument d;
    QVERIFY(RtfReader::read(rtf, &d).isEmpty());
    QCOMPARE(visibleText(d), text);
    QTextDocument again;
    // The order of the two matters: again is still empty here and is filled from the first save
    // during the first pass. The second pass then saves what was read back, so losses that need
    // two rounds also show.
    for (QTextDocument* read : {&d, &again}) {
        const QByteArray saved = RtfWriter::write(read);
        qsizetype at = 0;
        for (const QByteArray& part : inOrder) {
            const qsizetype found = saved.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part + " after " + saved.mid(at)));
            // Searching goes on behind the piece just found, which enforces the order and lets
            // "\\sect" be listed twice.
            at = found + part.size();
        }
        // The lookahead keeps longer words such as \\sectd from being counted as breaks.
        static const QRegularExpression breakWord(QStringLiteral("\\\\sect(?![a-z])"));
        QCOMPARE(QString::fromLatin1(saved).count(breakWord), inOrder.count("\\sect"));
        if (read == &d) {
            QVERIFY(RtfReader::read(saved, &again).isEmpty());
            QCOMPARE(visibleText(again), text);
        }
    }
    // Made plain, the document keeps no section of its own.
    kept::dropAll(&again);
    const QByteArray plain = RtfWriter::write(&again);
    // These are prefixes, so \\sectd, \\headerf and \\footerl are ruled out as well.
    QVERIFY2(!plain.contains("\\sect") && !plain.contains("\\header") && !plain.contains("\\footer"),
             plain.constData());
}

void TestKeptContent::links_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text");
    QTest::newRow("web") << QByteArray("{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\"}"
                                       "{\\fldrslt {\\ul\\cf1 the site}}}")
                         << "https://example.org/a?b=1"
                         << "the site";
    // The instruction is the joined text of its groups: HYPER and LINK make one word, and the
    // formatting word between them is ignored.
    QTest::newRow("instruction in pieces")
        << QByteArray("{\\field{\\*\\fldinst {\\rtlch HYPER}{LINK \"mailto:a@b.sk\" }}{\\fldrslt mail}}")
        << "mailto:a@b.sk"
        << "mail";
    // In the file the backslash of the \\l switch is itself escaped. A bookmark becomes a target
    // that starts with #, which tells it from an outside address.
    QTest::newRow("bookmark") << QByteArray(
                                     "{\\field{\\*\\fldinst HYPERLINK \\\\l \"_Toc1\"}{\\fldrslt Chapter}}")
                              << "#_Toc1"
                              << "Chapter";
}

void TestKeptContent::links() {
    QFETCH(QByteArray, field);
    QFETCH(QString, target);
    QFETCH(QString, text);
    QTextDocument d;
    QVERIFY(RtfReader::read(doc("See " + field + " now"), &d).isEmpty());
    QCOMPARE(d.toPlainText(), "See " + text + " now");
    QTextCursor c(&d);
    // A cursor describes the character before it. "See " fills 0 to 3, so position 5 looks at the
    // first letter of the link and position 3, further down, at plain text.
    c.setPosition(5);
    QVERIFY(c.charFormat().isAnchor());
    QCOMPARE(c.charFormat().anchorHref(), target);
    c.setPosition(3);
    QVERIFY(!c.charFormat().isAnchor());
    // Written back as a field whose result is the same text, read back as the same link.
    QTextDocument again;
    QVERIFY(RtfReader::read(RtfWriter::write(&d), &again).isEmpty());
    QCOMPARE(again.toPlainText(), d.toPlainText());
    QTextCursor a(&again);
    a.setPosition(5);
    QCOMPARE(a.charFormat().anchorHref(), target);
    // Looks at the n of "now": with "mail" this is position 10, behind character 9. The link must
    // not spread over the text that follows its field.
    a.setPosition(5 + int(text.size()) + 1);
    QVERIFY(!a.charFormat().isAnchor());
}

void TestKeptContent::deletingAnItemDeletesIt() {
    const QByteArray note = "{\\footnote gone}";
    QTextDocument d;
    QVERIFY(RtfReader::read(doc("ab{\\super\\chftn}" + note + "cd"), &d).isEmpty());
    QCOMPARE(itemsOf(d).size(), 1);
    QTextCursor c(&d);
    // The item is one character between b and c, so a single deletion takes the whole note.
    c.setPosition(2);
    c.deleteChar();
    QCOMPARE(d.toPlainText(), QStringLiteral("abcd"));
    QVERIFY(!RtfWriter::write(&d).contains("gone"));
    d.undo();
    // Undo brings back the character, and the bytes it refers to must still be there. They may not
    // be thrown away at the moment of deletion.
    QVERIFY(RtfWriter::write(&d).contains(note));
}

void TestKeptContent::copyWithinTheDocumentKeepsItems() {
    RichEdit edit;
    edit.resize(400, 300);
    const QByteArray png = pngPict();
    const QByteArray page = "{\\field{\\*\\fldinst PAGE}";
    QVERIFY(RtfReader::read(doc("x" + png + page + "{\\fldrslt 7}}y"), edit.document()).isEmpty());
    edit.selectRange(0, 4); // x, picture, the field's result, y
    edit.copy();
    QTextCursor c = edit.textCursor();
    // Moving the caret also clears the selection. Otherwise the paste would replace what was
    // copied and leave one set.
    c.movePosition(QTextCursor::End);
    edit.setTextCursor(c);
    edit.paste();
    // The field's result is text, so just the two pictures count as items. The field is looked for
    // in the saved bytes below.
    QCOMPARE(kinds(itemsOf(*edit.document())), QStringLiteral("picture picture"));
    QCOMPARE(visibleText(*edit.document()), QStringLiteral("x7yx7y"));
    const QByteArray saved = RtfWriter::write(edit.document());
    QCOMPARE(saved.count(png), 2);
    // Each copy of the 7 needs a field around it, although both come from a single one in the
    // file.
    QCOMPARE(saved.count(page), 2);
    // Text from elsewhere still pastes as text.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    edit.paste();
    QVERIFY(edit.document()->toPlainText().endsWith(QStringLiteral("plain")));
}

void TestKeptContent::plainTextDropsItems() {
    RichEdit edit;
    const QByteArray rtf =
        doc("a" + pngPict() + "{\\field{\\*\\fldinst HYPERLINK \"http://x.sk\"}{\\fldrslt link}}b",
            "{\\header head}\\paperw12000");
    QVERIFY(RtfReader::read(rtf, edit.document()).isEmpty());
    edit.resetToPlainFormatting();
    // The picture goes without a trace, while the words of the link stay as plain text.
    QCOMPARE(edit.document()->toPlainText(), QStringLiteral("alinkb"));
    QVERIFY(itemsOf(*edit.document()).isEmpty());
    QTextCursor c(edit.document());
    // Looks at the first letter of the former link, since the cursor reports the character before
    // it.
    c.setPosition(2);
    QVERIFY(!c.charFormat().isAnchor());
    const QByteArray saved = RtfWriter::write(edit.document());
    QVERIFY(!saved.contains("header"));
    QVERIFY(!saved.contains("paperw"));
    QVERIFY(!saved.contains("fldinst"));
}

void TestKeptContent::ctrlClickOpensOnlyAddresses_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opens");
    QTest::newRow("web") << "https://example.org/" << true;
    QTest::newRow("mail") << "mailto:a@b.sk" << true;
    QTest::newRow("bookmark inside") << "#_Toc1" << false;
    // A bare name could be taken for a local file, and opening it might start a program, so a
    // target without a scheme is not followed.
    QTest::newRow("no scheme") << "subor.exe" << false;
    QTest::newRow("command scheme") << "javascript:alert(1)" << false;
}

void TestKeptContent::ctrlClickOpensOnlyAddresses() {
    QFETCH(QString, target);
    QFETCH(bool, opens);
    RichEdit edit;
    edit.resize(500, 200);
    edit.show();
    // The click goes to a place computed from the layout, so the window must be on screen with its
    // final size first.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QByteArray field =
        "{\\field{\\*\\fldinst HYPERLINK \"" + target.toUtf8() + "\"}{\\fldrslt LINKLINKLINK}}";
    QVERIFY(RtfReader::read(doc(field), edit.document()).isEmpty());
    // Must be connected before the first click, since the spy records only what is emitted from
    // then on.
    QSignalSpy spy(&edit, &RichEdit::linkActivated);
    QTextCursor c(edit.document());
    c.setPosition(3);
    // cursorRect answers in viewport coordinates, which is why the clicks are sent to the viewport
    // and not to the editor.
    const QPoint at = edit.cursorRect(c).center();
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(spy.count(), 0); // a plain click only moves the caret
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QCOMPARE(spy.count(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(spy.at(0).at(0).toUrl(), QUrl(target));
}

void TestKeptContent::hostileInput_data() {
    QTest::addColumn<QByteArray>("rtf");
    QByteArray deep;
    for (int i = 0; i < 20000; ++i)
        deep += "{\\footnote ";
    // The wrapper closes a single group, so thousands stay open at the end. Code that called
    // itself once per level could run out of stack here.
    QTest::newRow("footnotes nested 20000 deep, unclosed") << doc("a" + deep);
    QTest::newRow("unclosed field") << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE}{\\fldrslt {\\b 3");
    QTest::newRow("field cut off after a backslash")
        << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE}{\\fldrslt {\\hich\\");
    // A hex escape takes two digits and the input ends after one, so reading the second would go
    // past the end.
    QTest::newRow("field cut off in a hex escape")
        << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE}{\\fldrslt {\\'4");
    // \\bin50 announces fifty raw bytes and two follow. The count has to be limited to what is
    // left of the input.
    QTest::newRow("field cut off in binary data")
        << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE}{\\fldrslt {\\*\\x \\bin50 ab");
    QTest::newRow("field instruction cut off in binary data")
        << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE \\bin40 ab");
    // The four bytes after \\bin4 are data. Taken as braces they would close the colour table
    // early and unbalance every group after it.
    QTest::newRow("colour table with braces in binary data")
        << QByteArray("{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\bin4 }}{{\\red9;}{\\header x\\par}a\\par}");
    QTest::newRow("font table with braces in binary data")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\bin3 {{{ Times;}}a\\par}");
    QTest::newRow("unclosed picture") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47");
    // The inner field sits in the result of the outer one, so the two must be written nested or
    // merged without losing the x.
    QTest::newRow("field in field") << doc(
        "{\\field{\\*\\fldinst A}{\\fldrslt {\\field{\\*\\fldinst B}{\\fldrslt x}}}}");
    // Width and height are both 0x8000, or 32768, which makes 2^30 pixels and 4 GiB at four bytes
    // each. The size in the header must not lead to such an allocation.
    QTest::newRow("picture claiming 2^30 pixels")
        << doc("{\\pict\\pngblip 89504e470d0a1a0a0000000d4948445200008000000080000806000000}");
    // The eight bytes are braces that do not balance, and the x after them is outside the counted
    // data. Copying the group back calls for keeping the count and the bytes together.
    QTest::newRow("binary picture data") << doc("{\\pict\\pngblip\\bin8 }}}{{{{}x");
    // The header word is not in a group of its own, so its group is the whole file and there is no
    // smaller one to keep.
    QTest::newRow("header in the outer group") << QByteArray("{\\rtf1\\header x\\par}");
    // Groups that would be kept elsewhere sit inside an unknown optional destination, which is
    // skipped together with its contents.
    QTest::newRow("kept group in a skipped one") << doc("{\\*\\unknown{\\header a}{\\pict\\pngblip 00}}b");
    QTest::newRow("section break in a field result, unclosed header after it")
        << QByteArray("{\\rtf1 a\\par{\\field{\\*\\fldinst PAGE}{\\fldrslt b\\sect\\sectd{\\header x");
    // Puts breaks where a paragraph cannot simply end: inside a table cell, twice in a row, and at
    // the very end after a list item.
    QTest::newRow("section breaks in cells and lists")
        << doc("\\trowd\\cellx900\\pard\\intbl a\\sect b\\cell\\row\\sect\\sect\\pard{\\pntext "
               "1.}{\\*\\pn\\pnlvlbody}c\\sect");
}

void TestKeptContent::hostileInput() {
    QFETCH(QByteArray, rtf);
    QTextDocument d;
    // Damaged input is still accepted: read reports no error for any of these rows and makes what
    // it can of them.
    QVERIFY(RtfReader::read(rtf, &d).isEmpty());
    // What is written back is sound RTF: its braces balance and it reads again.
    const QByteArray saved = RtfWriter::write(&d);
    int depth = 0;
    // The tokenizer looks into saved without copying it, so saved must stay alive and unchanged.
    // Counting raw brace characters instead would trip over escaped braces and binary data.
    rtf::Tokenizer tok(std::string_view(saved.constData(), size_t(saved.size())));
    for (rtf::Token t = tok.next(); t.kind != rtf::Token::End; t = tok.next()) {
        if (t.kind == rtf::Token::GroupOpen)
            ++depth;
        else if (t.kind == rtf::Token::GroupClose)
            QVERIFY(--depth >= 0);
    }
    // Zero here, with no close before its open on the way, means that every group is closed
    // exactly once.
    QCOMPARE(depth, 0);
    QTextDocument again;
    QVERIFY(RtfReader::read(saved, &again).isEmpty());
    // Any loss or gain in a second reading would mean that the first save did not say what the
    // document showed.
    QCOMPARE(visibleText(again), visibleText(d));
}

// RichEdit is a widget and one test uses the clipboard, so a full application is needed rather
// than a core one.
QTEST_MAIN(TestKeptContent)
#include "tst_keptcontent.moc"
