// The real font dialog on a machine where a face is installed twice, as with both
// fonts-liberation (which LibreOffice brings) and fonts-liberation2: the fonts come from a
// private fontconfig folder with two copies of Liberation Serif, the second from another
// foundry, and DejaVu Sans. Changing only the face keeps style and size, the faces show once
// and without foundry tags, the styles in Slovak; and the dialog offers the text's colour.

#include "brimlox/fontchoice.h"
#include "brimlox/qtdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>
#include <functional>

namespace {

// Allocated on the heap because the folder has to outlive setUpPrivateFonts() and stay in place
// while the tests run; main() deletes it afterwards, which also removes the files in it.
QTemporaryDir* fontDir = nullptr;
// Carries a setup failure over to initTestCase(), since the setup runs before QtTest is there to
// skip anything. Empty means the fonts are in place.
QString fontSetupProblem;

// Copies a TrueType file, giving the copy another foundry (the vendor tag in its OS/2 table),
// as a second package's build of the same face would have.
bool copyWithFoundry(const QString& from, const QString& to, const QByteArray& vendor) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    if (!vendor.isEmpty()) {
        // A TrueType file starts with a 12-byte header, with the table count as a big-endian
        // 16-bit number at byte 4. Table records of 16 bytes follow: the tag in the first four
        // bytes, the table's file offset at byte 8.
        const int tables = qFromBigEndian<quint16>(bytes.constData() + 4);
        for (int i = 0; i < tables; ++i) {
            const char* entry = bytes.constData() + 12 + 16 * i;
            // Checked before the record is read: record i ends at byte 12 + 16 * (i + 1), so
            // record 0 needs a file of at least 28 bytes.
            if (12 + 16 * (i + 1) > bytes.size())
                return false;
            if (QByteArray(entry, 4) == "OS/2") {
                const quint32 offset = qFromBigEndian<quint32>(entry + 8);
                // The vendor tag takes bytes 58 to 61 of the OS/2 table, so the file has to reach
                // offset + 62. A table at 400 needs at least 462 bytes.
                if (offset + 62 > quint32(bytes.size()))
                    return false;
                // The vendor passed in has to be four bytes, as "UKWN" is. A shorter one would
                // shrink the file and shift the data behind it away from the offsets in the table
                // records.
                bytes.replace(int(offset) + 58, 4, vendor.left(4));
            }
        }
    }
    QFile out(to);
    // A short write counts as a failure too, so a truncated font is not taken for a copied one.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// Runs before QApplication: fontconfig reads its configuration once.
void setUpPrivateFonts() {
    fontDir = new QTemporaryDir;
    const QDir dir(fontDir->path());
    dir.mkpath(QStringLiteral("first"));
    dir.mkpath(QStringLiteral("second"));
    dir.mkpath(QStringLiteral("cache"));
    // In order of preference: for each style the first folder that has the file supplies both
    // copies.
    const QStringList liberation = {QStringLiteral("/usr/share/fonts/truetype/liberation2"),
                                    QStringLiteral("/usr/share/fonts/truetype/liberation")};
    // Counts complete faces: four Liberation Serif styles, where a pair of copies adds one, and
    // four DejaVu Sans styles, eight in all.
    int copied = 0;
    for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        for (const QString& folder : liberation) {
            const QString file = folder + QStringLiteral("/LiberationSerif-") + QLatin1String(style) + QStringLiteral(".ttf");
            if (!QFile::exists(file))
                continue;
            const QString name = QFileInfo(file).fileName();
            // The bool adds 1 only if both copies were written. The empty vendor leaves the first
            // copy's foundry as it is; the second gets a different one, which is what makes the
            // face appear twice.
            copied += copyWithFoundry(file, dir.filePath(QStringLiteral("first/") + name), {}) &&
                      copyWithFoundry(file, dir.filePath(QStringLiteral("second/") + name), "UKWN");
            // Without this, a machine with both packages would count each style twice, and the
            // total would reach 12 instead of 8.
            break;
        }
    }
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                "DejaVuSans-BoldOblique.ttf"}) {
        const QString file = QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(name);
        // A missing file fails to open in copyWithFoundry() and adds 0, so it needs no check of
        // its own here.
        copied += copyWithFoundry(file, dir.filePath(QStringLiteral("first/") + QLatin1String(name)), {});
    }
    // Returning here leaves FONTCONFIG_FILE unset; the recorded problem then makes initTestCase()
    // skip the tests.
    if (copied != 8) {
        fontSetupProblem = QStringLiteral("Liberation Serif (fonts-liberation2) or DejaVu Sans (fonts-dejavu-core) missing");
        return;
    }
    // The configuration names just the two private folders and includes no other file, so the
    // fonts installed on the machine do not get into the lists. The cache has its own folder as
    // well.
    QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                              "  <dir>%1</dir>\n  <dir>%2</dir>\n  <cachedir>%3</cachedir>\n</fontconfig>\n")
                   .arg(dir.filePath(QStringLiteral("first")), dir.filePath(QStringLiteral("second")),
                        dir.filePath(QStringLiteral("cache")))
                   .toUtf8());
    // Closing flushes the text to disk before fontconfig is pointed at the file.
    conf.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf.fileName()));
}

// Runs f on the font dialog as soon as it is up.
void whenDialog(std::function<void(QFontDialog*)> f) {
    // Has to be called before chooseFont(), which does not return until the dialog is closed: the
    // timer fires inside the dialog's own event loop. The function is copied, but the callers'
    // lambdas hold references to local variables, so the dialog has to come up before the calling
    // test returns.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        QWidget* w = QApplication::activeModalWidget();
        // Not up yet: the timer keeps running and looks again 10 ms later.
        if (!w || !w->isVisible())
            return;
        // Stopped before f runs, so f is called once even if it lets events through. deleteLater()
        // is needed because the timer is still emitting the signal that runs this lambda.
        timer->stop();
        timer->deleteLater();
        if (auto* dlg = qobject_cast<QFontDialog*>(w))
            f(dlg);
        else
            w->close();
    });
    timer->start();
}

// Goes by the order in which findChildren() returns the lists: the tests use 0 for the faces and 1
// for the styles. An index past the end gives a null pointer.
QListView* listAt(QFontDialog* dlg, int i) {
    return dlg->findChildren<QListView*>().value(i);
}

// What a list shows for each of its visible rows.
QStringList shownRows(QListView* list) {
    QStringList rows;
    // The delegate can turn the model's text into another one for display, so the text is taken
    // through it. With a delegate of another kind the model's own text is used.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        // A row can be in the model and yet hidden; counting it would report a face as shown twice
        // when the user sees it once.
        if (list->isRowHidden(row))
            continue;
        const QVariant data = list->model()->index(row, 0).data();
        rows << (delegate ? delegate->displayText(data, QLocale()) : data.toString());
    }
    return rows;
}

// Picks the visible row that shows text, as a click would.
bool pick(QListView* list, const QString& text) {
    // Compares with the displayed text, as shownRows() does, so callers pass the Slovak captions
    // and faces without foundry. The first visible match becomes current, which the dialog reacts
    // to as to a user's choice; with no match the selection stays as it was and the result is
    // false.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString shown = delegate ? delegate->displayText(index.data(), QLocale()) : index.data().toString();
        if (!list->isRowHidden(row) && shown == text) {
            list->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

// The point size has to be above zero. Weight is either Bold or Normal, so a test's expectations
// depend on two flags only.
QFont makeFont(const QString& family, int points, bool bold, bool italic) {
    QFont f(family);
    f.setFamilies({family});
    f.setPointSize(points);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    return f;
}

} // namespace

// QtTest runs initTestCase() first and feeds each slot the rows of the slot with the same name
// plus _data. The dialog tests follow one pattern: whenDialog() is armed, chooseFont() blocks
// while the lambda works the dialog, and the results are checked after it returns.
class TestFontDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void facesShowOnceWithoutFoundry();
    void anotherFaceKeepsStyleAndSize_data();
    void anotherFaceKeepsStyleAndSize();
    void styleChosenWithTheFaceIsApplied();
    void stylesSpeakSlovak();
    void styleCaptions_data();
    void styleCaptions();
    void colourOfferedWithEffects_data();
    void colourOfferedWithEffects();
    void colourChosen_data();
    void colourChosen();
};

void TestFontDialog::initTestCase() {
    // A skip in initTestCase() skips the remaining tests as well.
    if (!fontSetupProblem.isEmpty())
        QSKIP(qPrintable(fontSetupProblem));
    // The face is there twice: the font database tells the copies apart by their foundry.
    int copies = 0;
    // Guards the premise of the other tests: if the database listed the face once, a dialog that
    // does nothing about duplicates would pass them.
    for (const QString& f : QFontDatabase::families())
        copies += brimlox::FontChoice::withoutFoundry(f) == QLatin1String("Liberation Serif");
    QCOMPARE(copies, 2);
}

void TestFontDialog::facesShowOnceWithoutFoundry() {
    brimlox::QtDialogs dialogs;
    QStringList families;
    QString familyLine;
    whenDialog([&](QFontDialog* dlg) {
        families = shownRows(listAt(dlg, 0));
        // The first line edit holds the chosen face and the second, used further down, the style.
        // It is separate from the list, so it is checked for the foundry tag on its own.
        familyLine = dlg->findChildren<QLineEdit*>().value(0)->text();
        dlg->reject();
    });
    // The lambda rejects the dialog, so no font may come back.
    QVERIFY(!dialogs.chooseFont(nullptr, makeFont(QStringLiteral("Liberation Serif"), 12, false, false), true));
    QCOMPARE(families.count(QStringLiteral("Liberation Serif")), 1);
    QVERIFY2(families.contains(QStringLiteral("DejaVu Sans")), qPrintable(families.join(u'|')));
    for (const QString& f : std::as_const(families))
        QVERIFY2(!f.contains(QLatin1Char('[')), qPrintable(f));
    QCOMPARE(familyLine, QStringLiteral("Liberation Serif"));
}

// The sizes differ from row to row, so a dialog falling back to one fixed size would fail. The
// rows go both ways between a face with Italic styles and one with Oblique styles, where matching
// by style name alone would not be enough.
void TestFontDialog::anotherFaceKeepsStyleAndSize_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("other");
    QTest::newRow("Liberation Serif bold italic to DejaVu Sans")
        << makeFont(QStringLiteral("Liberation Serif"), 13, true, true) << "DejaVu Sans";
    QTest::newRow("Liberation Serif bold to DejaVu Sans")
        << makeFont(QStringLiteral("Liberation Serif"), 15, true, false) << "DejaVu Sans";
    QTest::newRow("DejaVu Sans regular to Liberation Serif")
        << makeFont(QStringLiteral("DejaVu Sans"), 11, false, false) << "Liberation Serif";
    QTest::newRow("DejaVu Sans bold oblique to Liberation Serif")
        << makeFont(QStringLiteral("DejaVu Sans"), 9, true, true) << "Liberation Serif";
    QTest::newRow("DejaVu Sans italic to Liberation Serif")
        << makeFont(QStringLiteral("DejaVu Sans"), 20, false, true) << "Liberation Serif";
}

void TestFontDialog::anotherFaceKeepsStyleAndSize() {
    QFETCH(QFont, font);
    QFETCH(QString, other);
    brimlox::QtDialogs dialogs;
    bool picked = false;
    QString styleShown;
    whenDialog([&](QFontDialog* dlg) {
        picked = pick(listAt(dlg, 0), other);
        // Read after the face has changed and before accepting, to catch the style the dialog
        // settled on for the new face.
        styleShown = dlg->findChildren<QLineEdit*>().value(1)->text();
        dlg->accept();
    });
    const std::optional<QFont> answer = dialogs.chooseFont(nullptr, font, true);
    QVERIFY(picked);
    QVERIFY(answer.has_value());
    QCOMPARE(answer->family(), other);
    QCOMPARE(answer->pointSize(), font.pointSize());
    QCOMPARE(brimlox::FontChoice::isBold(*answer), brimlox::FontChoice::isBold(font));
    QCOMPARE(answer->italic(), font.italic());
    // What the dialog showed is what the text gets.
    const QString expected = font.italic() ? (brimlox::FontChoice::isBold(font) ? "Tučná kurzíva" : "Kurzíva")
                                           : (brimlox::FontChoice::isBold(font) ? "Tučné" : "Normálne");
    QCOMPARE(styleShown, expected);
}

void TestFontDialog::styleChosenWithTheFaceIsApplied() {
    brimlox::QtDialogs dialogs;
    bool picked = false;
    whenDialog([&](QFontDialog* dlg) {
        // The order matters: the style list belongs to the current face, so the face is picked
        // first, and && leaves the style alone if that fails. The font starts as italic and not
        // bold, so a bold upright answer can only come from the style picked here.
        picked = pick(listAt(dlg, 0), QStringLiteral("DejaVu Sans")) && pick(listAt(dlg, 1), QStringLiteral("Tučné"));
        dlg->accept();
    });
    const auto answer = dialogs.chooseFont(nullptr, makeFont(QStringLiteral("Liberation Serif"), 12, false, true), true);
    QVERIFY(picked);
    QVERIFY(answer.has_value());
    QCOMPARE(answer->family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(brimlox::FontChoice::isBold(*answer));
    QVERIFY(!answer->italic());
}

void TestFontDialog::stylesSpeakSlovak() {
    brimlox::QtDialogs dialogs;
    QStringList styles;
    whenDialog([&](QFontDialog* dlg) {
        // Both faces are visited because one names its slanted styles Oblique and the other
        // Italic; the captions must not differ.
        for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Serif")}) {
            pick(listAt(dlg, 0), family);
            styles << shownRows(listAt(dlg, 1));
        }
        dlg->reject();
    });
    dialogs.chooseFont(nullptr, makeFont(QStringLiteral("DejaVu Sans"), 12, false, false), true);
    // Four styles from each of two faces make eight rows, which come down to four captions.
    // Sorting goes by character code, so "Tučná kurzíva" precedes "Tučné": á comes before é.
    styles.removeDuplicates();
    styles.sort();
    QCOMPARE(styles, (QStringList{"Kurzíva", "Normálne", "Tučná kurzíva", "Tučné"}));
}

void TestFontDialog::styleCaptions_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Regular") << "Regular" << "Normálne";
    QTest::newRow("Book") << "Book" << "Normálne";
    QTest::newRow("Bold") << "Bold" << "Tučné";
    QTest::newRow("Italic") << "Italic" << "Kurzíva";
    QTest::newRow("Oblique") << "Oblique" << "Kurzíva";
    QTest::newRow("Bold Italic") << "Bold Italic" << "Tučná kurzíva";
    QTest::newRow("Bold Oblique") << "Bold Oblique" << "Tučná kurzíva";
    QTest::newRow("Condensed") << "Condensed" << "Zúžené";
    // Words in front of "kurzíva" take the feminine ending and only the first is capitalised:
    // "Zúžené" and "Tučné" on their own become "Zúžená tučná kurzíva" together.
    QTest::newRow("Condensed Bold Oblique") << "Condensed Bold Oblique" << "Zúžená tučná kurzíva";
    QTest::newRow("ExtraLight") << "ExtraLight" << "Veľmi svetlé";
    QTest::newRow("SemiBold Italic") << "SemiBold Italic" << "Polotučná kurzíva";
    // Weight names occur both joined, as in "SemiBold", and as two words; both forms have to give
    // the same caption.
    QTest::newRow("Semi Bold") << "Semi Bold" << "Polotučné";
    QTest::newRow("Medium") << "Medium" << "Stredné";
    // A word without a translation stays as it is and keeps its place, while the known word after
    // it is translated in lower case.
    QTest::newRow("word of the face's own") << "Display Bold" << "Display tučné";
}

void TestFontDialog::styleCaptions() {
    QFETCH(QString, style);
    QTEST(brimlox::FontChoice::styleCaption(style), "caption");
}

// The colour is offered only when effects are allowed and the caller passes a colour to fill;
// either one missing is enough to leave it out.
void TestFontDialog::colourOfferedWithEffects_data() {
    QTest::addColumn<bool>("effects");
    QTest::addColumn<bool>("withColour");
    QTest::addColumn<bool>("offered");
    QTest::newRow("rich text") << true << true << true;
    QTest::newRow("plain text") << false << true << false;
    QTest::newRow("no colour asked for") << true << false << false;
}

void TestFontDialog::colourOfferedWithEffects() {
    QFETCH(bool, effects);
    QFETCH(bool, withColour);
    QFETCH(bool, offered);
    brimlox::QtDialogs dialogs;
    bool shown = false;
    whenDialog([&](QFontDialog* dlg) {
        auto* box = dlg->findChild<QComboBox*>(QStringLiteral("fontColor"));
        // Missing and hidden both count as not offered. isVisibleTo() asks about the box within
        // the dialog, whether or not the dialog itself is on screen.
        shown = box && box->isVisibleTo(dlg);
        dlg->reject();
    });
    QColor colour(Qt::red);
    dialogs.chooseFont(nullptr, makeFont(QStringLiteral("DejaVu Sans"), 12, false, false), effects,
                       withColour ? &colour : nullptr);
    QCOMPARE(shown, offered);
    // The dialog was rejected, so the caller's red has to be unchanged in each row.
    QCOMPARE(colour, QColor(Qt::red));
}

void TestFontDialog::colourChosen_data() {
    QTest::addColumn<QColor>("initial");     // invalid: the automatic colour
    QTest::addColumn<QString>("choice");     // the entry picked; empty: left as it opened
    QTest::addColumn<QString>("openedOn");   // the entry shown when the dialog opened
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<bool>("accept");
    QTest::newRow("automatic to red") << QColor() << "Červená" << "Automatická" << QColor(255, 0, 0) << true;
    QTest::newRow("blue to automatic") << QColor(0, 0, 255) << "Automatická" << "Modrá" << QColor() << true;
    // This value has no entry of its own and opens on "Vlastná"; accepting untouched has to give
    // back exactly the same colour.
    QTest::newRow("untouched custom colour") << QColor(0x12, 0x34, 0x56) << "" << "Vlastná" << QColor(0x12, 0x34, 0x56)
                                             << true;
    QTest::newRow("untouched automatic") << QColor() << "" << "Automatická" << QColor() << true;
    // Red is picked before the dialog is rejected, so this row shows that a choice reaches the
    // caller only on accepting.
    QTest::newRow("cancel keeps the colour") << QColor(0, 128, 0) << "Červená" << "Zelená" << QColor(0, 128, 0) << false;
}

void TestFontDialog::colourChosen() {
    QFETCH(QColor, initial);
    QFETCH(QString, choice);
    QFETCH(QString, openedOn);
    QFETCH(QColor, expected);
    QFETCH(bool, accept);
    brimlox::QtDialogs dialogs;
    QString opened;
    // With nothing to pick there is nothing that can fail, so such rows start out as picked.
    bool picked = choice.isEmpty();
    whenDialog([&](QFontDialog* dlg) {
        auto* box = dlg->findChild<QComboBox*>(QStringLiteral("fontColor"));
        if (box) {
            opened = box->currentText();
            if (!choice.isEmpty()) {
                // An entry that is not found gives -1, which clears the box's selection; picked
                // turns false and fails the test after the dialog has closed.
                const int i = box->findText(choice);
                picked = i >= 0;
                box->setCurrentIndex(i);
            }
        }
        accept ? dlg->accept() : dlg->reject();
    });
    // chooseFont() writes the result through the pointer, so it gets a copy and the row's initial
    // value stays as fetched.
    QColor colour = initial;
    const QFont font = makeFont(QStringLiteral("DejaVu Sans"), 12, false, false);
    const auto answer = dialogs.chooseFont(nullptr, font, true, &colour);
    QCOMPARE(opened, openedOn);
    QVERIFY(picked);
    QCOMPARE(answer.has_value(), accept);
    QCOMPARE(colour, expected);
    if (answer) // the font itself untouched
        QCOMPARE(*answer, font);
}

int main(int argc, char** argv) {
    setUpPrivateFonts();
    QApplication app(argc, argv);
    TestFontDialog test;
    // The result is the number of failed tests and becomes the exit code, so zero means success.
    const int rc = QTest::qExec(&test, argc, argv);
    // Deleted only after the run, as the fonts in use lie in this folder.
    delete fontDir;
    return rc;
}

#include "tst_fontdialog.moc"
