// The embedded images: every listed file exists in both resource lists, renders through Qt's own
// SVG reader (stricter than the tools used to draw them) and is a real picture; the preview
// panel's pictures show what their buttons mean.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

QString sourceDir() {
    return qEnvironmentVariable("BRIMLOX_SOURCE_DIR");
}

QString iconPath(const QString& name) {
    return sourceDir() + QStringLiteral("/resources/icons/") + name + QStringLiteral(".svg");
}

QStringList listed(const QString& file, const QString& pattern) {
    QFile f(sourceDir() + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    const QString text = QString::fromUtf8(f.readAll());
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

QImage render(const QString& path, int size) {
    QImageReader reader(path);
    reader.setScaledSize(QSize(size, size));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

struct Ink {
    int opaque = 0;
    int leftHalf = 0;
    int rightHalf = 0;
    double red = 0, green = 0, blue = 0; // mean of the opaque pixels
    QSet<QRgb> colours;
    QRect box; // bounding box of the opaque pixels
};

Ink inkOf(const QImage& img) {
    Ink ink;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            ++ink.opaque;
            (x < img.width() / 2 ? ink.leftHalf : ink.rightHalf) += 1;
            ink.red += qRed(p);
            ink.green += qGreen(p);
            ink.blue += qBlue(p);
            ink.colours.insert(p);
            ink.box |= QRect(x, y, 1, 1);
        }
    }
    if (ink.opaque > 0) {
        ink.red /= ink.opaque;
        ink.green /= ink.opaque;
        ink.blue /= ink.opaque;
    }
    return ink;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!sourceDir().isEmpty(), "BRIMLOX_SOURCE_DIR is not set");
        QVERIFY2(QImageReader::supportedImageFormats().contains("svg"),
                 "Qt's SVG image plugin is missing: the program would show no icons");
    }

    // The resource file and the CMake list are kept by hand; a name in one but not the other
    // is either missing from the program or breaks its build.
    void listsAgree() {
        const QStringList qrc = listed(QStringLiteral("/resources/resources.qrc"),
                                       QStringLiteral("<file>icons/([\\w-]+)\\.svg</file>"));
        const QStringList cmake =
            listed(QStringLiteral("/resources/icons.cmake"), QStringLiteral("icons/([\\w-]+)\\.svg"));
        QVERIFY(!qrc.isEmpty());
        QCOMPARE(QSet<QString>(qrc.begin(), qrc.end()), QSet<QString>(cmake.begin(), cmake.end()));
        // The program looks these up by name: the 26 command images, the six preview pictures and its icon.
        for (const char* name :
             {"indent-more", "font-color",    "font",         "find",     "copy",       "italic",
              "replace",     "new",           "bullets",      "open",     "underline",  "paste",
              "undo",        "print",         "bold",         "save",     "align-left", "align-right",
              "cut",         "indent-less",   "align-center", "exit",     "upper-case", "lower-case",
              "preview",     "close-preview", "zoom-in",      "zoom-out", "page-first", "page-previous",
              "page-next",   "page-last",     "brimlox"})
            QVERIFY2(qrc.contains(QLatin1String(name)), name);
    }

    void rendersAsPicture_data() {
        QTest::addColumn<QString>("name");
        const QStringList names = listed(QStringLiteral("/resources/resources.qrc"),
                                         QStringLiteral("<file>icons/([\\w-]+)\\.svg</file>"));
        for (const QString& n : names)
            QTest::newRow(qPrintable(n)) << n;
    }
    void rendersAsPicture() {
        QFETCH(QString, name);
        const QString path = iconPath(name);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        for (int size : {16, 32}) {
            const QImage img = render(path, size);
            QVERIFY2(!img.isNull(), qPrintable(QStringLiteral("Qt cannot read ") + path));
            QCOMPARE(img.size(), QSize(size, size));
            const Ink ink = inkOf(img);
            // A drawing covers a good part of its square and is not one flat block of colour
            // (a missing drawing used to be a single grey square).
            QVERIFY2(ink.opaque >= size * size / 8, qPrintable(QString::number(ink.opaque)));
            QVERIFY2(ink.colours.size() >= 2 || ink.opaque < ink.box.width() * ink.box.height(),
                     "a flat filled rectangle");
        }
    }

    void zoomButtonsAreBlackCircles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plus");
        QTest::newRow("zoom-in") << QStringLiteral("zoom-in") << true;
        QTest::newRow("zoom-out") << QStringLiteral("zoom-out") << false;
    }
    void zoomButtonsAreBlackCircles() {
        QFETCH(QString, name);
        QFETCH(bool, plus);
        const QImage img = render(iconPath(name), 16);
        const Ink ink = inkOf(img);
        QVERIFY2(ink.red + ink.green + ink.blue < 3 * 110, "mostly black");
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0); // round: the corners stay clear
        // The bar across the middle is light; only the plus has a light vertical bar too.
        QVERIFY(qGray(img.pixel(5, 8)) > 200);
        QCOMPARE(qGray(img.pixel(8, 5)) > 200, plus);
    }

    // The four page buttons are blue, the first and previous point left, and each right-hand
    // button is the mirror image of its left-hand partner.
    void pageButtonsPointTheirWay_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("previous/next") << QStringLiteral("page-previous") << QStringLiteral("page-next");
        QTest::newRow("first/last") << QStringLiteral("page-first") << QStringLiteral("page-last");
    }
    void pageButtonsPointTheirWay() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        const QImage l = render(iconPath(left), 16);
        const QImage r = render(iconPath(right), 16);
        for (const QImage& img : {l, r}) {
            const Ink ink = inkOf(img);
            QVERIFY2(ink.blue > ink.red + 60 && ink.blue > ink.green + 40, "blue");
        }
        // Antialiasing may round a mirrored edge differently, so allow a small difference.
        // Premultiplied, so that nearly transparent pixels cannot differ wildly in colour.
        const QImage mirror = l.mirrored(true, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage rp = r.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb a = rp.pixel(x, y), b = mirror.pixel(x, y);
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 48, qPrintable(QString::number(worst)));
        if (left == QLatin1String("page-previous")) {
            // A left-pointing triangle has its tip on the left and its broad base on the right.
            const Ink ink = inkOf(l);
            QVERIFY(ink.rightHalf > ink.leftHalf);
        }
    }

    // The desktop icons are pre-rendered from the program icon; a wrong size is ignored by
    // icon themes and leaves the menu entry without a picture.
    void packagedIconSizes_data() {
        QTest::addColumn<int>("size");
        for (int s : {16, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(s))) << s;
    }
    void packagedIconSizes() {
        QFETCH(int, size);
        const QString path = sourceDir() + QStringLiteral("/packaging/icons/%1x%1/brimlox.png").arg(size);
        const QImage img(path);
        QVERIFY2(!img.isNull(), qPrintable(path));
        QCOMPARE(img.size(), QSize(size, size));
        QVERIFY(img.hasAlphaChannel());
        QVERIFY(inkOf(img.convertToFormat(QImage::Format_ARGB32)).opaque >= size * size / 4);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
