// The program's own implementation of the dialogs seam, with Qt's real message box and
// file dialog answered by keys and clicks as a user would. Smoke tests: everything else
// drives the window through the scripted seam.

#include "application.h"
#include "commandline.h"
#include "brimlox/qtdialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <functional>

using Button = brimlox::Dialogs::Button;
using Icon = brimlox::Dialogs::Icon;

namespace {

// Runs f on the next modal window (other than except) as soon as it is up.
void whenModal(std::function<void(QWidget*)> f, QWidget* except = nullptr) {
    // The timer polls from inside an event loop, so call this just before the blocking call that
    // opens the dialog. The dialog's own nested loop then delivers the ticks, and f acts on the
    // window while the test is still waiting for its answer.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f, except] {
        QWidget* w = QApplication::activeModalWidget();
        // A window counts only once it is visible, since keys and paints need it on screen. except
        // lets a caller wait for a second window opened from a dialog that is itself already
        // modal.
        if (!w || !w->isVisible() || w == except)
            return;
        // Stop before calling f, because f may spin the event loop itself, as a qWait does, and a
        // running timer would then call it again. The deletion is deferred because this lambda,
        // with its copy of f, belongs to the timer's connection and is still running.
        timer->stop();
        timer->deleteLater();
        f(w);
    });
    timer->start();
}

// What the simulated user does to a message box. The values travel through the test table as ints.
enum Action { PressEsc, PressEnter, PressAltN, CloseBox };

// The label of entry index (from 1) of a "Label|pattern|..." filter.
QString filterLabel(const QString& filter, int index) {
    // Labels sit at the even positions of the split list and patterns at the odd ones. For "Formát
    // RTF|*.rtf|Textové súbory|*.txt", index 2 reads element 2 * (2 - 1) = 2, "Textové súbory". An
    // index past the end gives an empty string.
    return filter.split(QLatin1Char('|')).value(2 * (index - 1));
}

// Installed before every real translation, so it is asked only for the texts no other
// translator knows: what it hears is what the user would see in English.
class UntranslatedTexts : public QTranslator {
public:
    // A text looked up many times is kept once. The set goes on growing as long as the translator
    // is installed, so a test clears it before the part it wants to judge.
    QSet<QString> heard;
    // A translator with no loaded catalogue reports itself empty, and Qt then does not announce it
    // as a language change. This one has no catalogue but still wants to be treated as a working
    // translator.
    bool isEmpty() const override { return false; }
    // Qt asks translators one after another until one returns a text. The null string returned on
    // every path means "not known here", so Qt falls back to the source text and listening changes
    // nothing on screen.
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int) const override {
        const QString text = QString::fromUtf8(source);
        // Texts without a word (numbers, "1 (1x1)", "%1") read the same in every language.
        if (!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
            return {};
        // Key names are looked up whenever a shortcut is parsed; the dialogs do not show them.
        if (qstrcmp(context, "QShortcut") == 0)
            return {};
        // QTranslator declares translate() const, yet the lookup has to be recorded. The cast is
        // legitimate because the object is created non-const in initTestCase().
        auto& self = const_cast<UntranslatedTexts&>(*this);
        // The three strings are passed to one arg() call, which fills all places in a single pass.
        // A source text that itself holds "%1" therefore stays as it is: context "QFileDialog"
        // with "%1 bytes" is recorded as "QFileDialog | %1 bytes".
        self.heard.insert(
            QStringLiteral("%1 | %2%3")
                .arg(QString::fromUtf8(context), text,
                     disambiguation ? QStringLiteral(" | ") + QString::fromUtf8(disambiguation) : QString()));
        return {};
    }
};

// Set in initTestCase(), before any test reads it. Qt does not take ownership of an installed
// translator, so the object must stay alive for the whole run.
UntranslatedTexts* untranslated = nullptr;

// Texts Qt takes from elsewhere than a translation (the font database's style names) or that a
// translation gives back unchanged ("Letter / ANSI A" = "Letter / ANSI A") pass the check
// above: the items the dialogs list are read as shown instead, and none may hold an English
// word of their kind.
const QStringList kEnglishWords = {
    // paper
    "Letter", "Legal", "Executive", "Ledger", "Tabloid", "Statement", "Note", "Architect", "Envelope",
    "Custom", "Postcard", "Folio", "Fan-fold", "Small", "Big", "Double", "Invite", "Personal",
    // font styles
    "Regular", "Normal", "Bold", "Italic", "Oblique", "Condensed", "Book", "Light", "Medium", "Black",
    "Thin", "Narrow", "Semibold", "SemiBold", "Demi", "Heavy", "Roman"};

// Slips of Qt's Slovak catalogue that the program's own translation corrects.
const QStringList kSlips = {"nová priečinok"};

// Returns the shown texts that contain a known slip or an English word, once each, in the order
// found. An empty result means the dialog passed.
QStringList englishIn(const QStringList& shown) {
    QStringList found;
    for (const QString& text : shown) {
        for (const QString& slip : kSlips) {
            // Slips are matched as plain, case-sensitive substrings, so they are found inside
            // longer hints too.
            if (text.contains(slip))
                found << text;
        }
    }
    for (const QString& text : shown) {
        for (const QString& word : kEnglishWords) {
            // The word must stand alone between word boundaries: "Bold" is found in "Bold Italic"
            // but not in "Boldface". Escaping keeps any character of a listed word from acting as
            // pattern syntax.
            if (text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)))))
                found << text;
        }
    }
    // A text with several hits was added once for each: "Bold Italic" matches both "Bold" and
    // "Italic" but should be reported once.
    found.removeDuplicates();
    return found;
}

// What a window lists that Qt does not translate: the paper sizes, the font styles (not the
// printers' or the faces' own names).
QStringList listedTexts(QWidget* w) {
    // Gathers by object name and type, without caring which dialog was passed in: a window with no
    // paper box or font list simply adds its hints. Empty tool tips and accessible names are added
    // as well and match nothing later.
    QStringList texts;
    for (QComboBox* box : w->findChildren<QComboBox*>()) {
        // Only combo boxes whose object name mentions the page size or paper are read. Others may
        // list printer names, which are proper names and may well contain English words.
        if (!box->objectName().contains(QLatin1String("pageSize"), Qt::CaseInsensitive) &&
            !box->objectName().contains(QLatin1String("paper"), Qt::CaseInsensitive))
            continue;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
    }
    // Hints and what screen readers say, for the slips of Qt's own Slovak catalogue.
    for (QWidget* child : w->findChildren<QWidget*>())
        texts << child->toolTip() << child->accessibleName() << child->accessibleDescription();
    if (qobject_cast<QFontDialog*>(w)) {
        // The lists of faces, styles and sizes: the styles.
        if (QListView* styles = w->findChildren<QListView*>().value(1)) {
            // What the user reads is the delegate's output, which may differ from the model's
            // data. Taking the raw data while a delegate translates it would report English that
            // is never drawn. The raw data is used only when the view has no styled delegate.
            auto* delegate = qobject_cast<QStyledItemDelegate*>(styles->itemDelegate());
            for (int row = 0; row < styles->model()->rowCount(); ++row) {
                const QVariant data = styles->model()->index(row, 0).data();
                texts << (delegate ? delegate->displayText(data, QLocale()) : data.toString());
            }
        }
    }
    return texts;
}

QStringList listed; // filled by showStandardDialog

// Picks the case in showStandardDialog() and travels through the test table as an int.
// PrinterProperties is not opened directly: it is reached through the print dialog, so it shows
// two windows.
enum StandardDialog { ColourDialog, PrintDialog, PrinterProperties, FileDialog, FontDialog };

// Shows one of Qt's standard dialogs through the program's seam, lets every part of it paint
// and closes it again. Returns how many windows were shown.
int showStandardDialog(StandardDialog which) {
    brimlox::QtDialogs dialogs;
    // Being static, the counter can be changed by the lambdas below without capturing it. It also
    // keeps its value between calls, which is why it is set back to 0 each time.
    static int shown;
    shown = 0;
    listed.clear();
    const auto paintAndClose = [](QWidget* w) {
        ++shown;
        // Some texts are looked up only while a widget paints. grab() renders the window with its
        // children, so those lookups reach the listening translator before the window closes.
        w->grab();
        listed << listedTexts(w);
        // The close is posted so that this callback returns first. With w as the context object,
        // the call is dropped if the window is gone by then.
        QTimer::singleShot(0, w, [w] { w->close(); });
    };
    switch (which) {
    case ColourDialog:
        whenModal(paintAndClose);
        dialogs.chooseColor(nullptr, Qt::red);
        break;
    case PrintDialog:
    case PrinterProperties: {
        QPrinter printer;
        // Three pages, so that the dialog has a range of pages to offer and shows the texts that
        // go with it.
        brimlox::Dialogs::PrintRequest request;
        request.minPage = 1;
        request.maxPage = 3;
        whenModal([which, paintAndClose](QWidget* w) {
            ++shown;
            // "&Options >>" unfolds the copies and layout choices.
            const auto buttons = w->findChildren<QPushButton*>();
            for (QPushButton* b : buttons) {
                // The button is recognised by its ">>" and not by its words, which are translated.
                // It is left folded for PrinterProperties, where only the way to the second window
                // matters.
                if (which == PrintDialog && b->text().contains(QLatin1String(">>")))
                    b->click();
            }
            w->grab();
            if (which == PrinterProperties) {
                if (auto* properties = w->findChild<QPushButton*>(QStringLiteral("properties"))) {
                    // Arm the wait for the second window before the click, and except the print
                    // dialog: it is still the active modal window and would otherwise be taken for
                    // the properties at the next tick.
                    whenModal(paintAndClose, w);
                    // Posted, not called, so that the closing timer below is already set when the
                    // properties window opens and takes over the event loop.
                    QTimer::singleShot(0, properties, &QPushButton::click);
                }
            }
            // Leaves time for the unfolded part to be laid out, or for the properties window to
            // come up, be painted and be closed, before the print dialog goes.
            QTimer::singleShot(200, w, [w] { w->close(); });
        });
        dialogs.print(nullptr, &printer, request);
        break;
    }
    case FontDialog:
        whenModal(paintAndClose);
        dialogs.chooseFont(nullptr, QFont(QStringLiteral("DejaVu Sans"), 12), true);
        break;
    case FileDialog: {
        QTemporaryDir dir;
        // Gives the listing one entry, so that the file view has a row to paint with its columns.
        // The temporary folder outlives the dialog because openFile() blocks until it is closed.
        QDir(dir.path()).mkdir(QStringLiteral("Listy"));
        brimlox::Dialogs::FileRequest req;
        req.filter = QStringLiteral("Všetky súbory [*.*]|*.*");
        req.initialDir = dir.path();
        whenModal([](QWidget* w) {
            ++shown;
            // The folder is read in the background: paint once it is listed.
            QTimer::singleShot(500, w, [w] {
                w->grab();
                listed << listedTexts(w);
                w->close();
            });
        });
        dialogs.openFile(nullptr, req);
        break;
    }
    }
    return shown;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() before the
// rest. A slot with a partner ending in _data runs once for each row that partner adds, and the
// columns are fetched by name and type.
class TestQtDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageAnswers_data();
    void messageAnswers();
    void messageShowsTextAndCaption();
    void messageShowsTextLiterally_data();
    void messageShowsTextLiterally();
    void nameFilters();
    void openReportsChosenFilter();
    void everyFileFilterListsNamesWithoutDot_data();
    void everyFileFilterListsNamesWithoutDot();
    void saveAppendsDefaultExtension();
    void fontOkUntouchedKeepsTheFont_data();
    void fontOkUntouchedKeepsTheFont();
    void fontAnotherFaceKeepsTheRest();
    void fontEffectsOfferedOnlyWhenAsked_data();
    void fontEffectsOfferedOnlyWhenAsked();
    void printOffersPageRangeOnlyForSeveralPages_data();
    void printOffersPageRangeOnlyForSeveralPages();
    void printReportsOrderAndCollation_data();
    void printReportsOrderAndCollation();
    void commandLineSpeaksSlovak();
    void standardDialogsSpeakSlovak_data();
    void standardDialogsSpeakSlovak();
};

void TestQtDialogs::initTestCase() {
    // The order matters. Qt asks the most recently installed translator first, so installing this
    // one before the program's translations makes it the last to be asked. The other way round it
    // would record every text, translated or not.
    untranslated = new UntranslatedTexts;
    QCoreApplication::installTranslator(untranslated);
    brimlox::installTranslations(*qApp);
}

void TestQtDialogs::messageAnswers_data() {
    QTest::addColumn<QList<Button>>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("expected");
    const QList<Button> ync{Button::Yes, Button::No, Button::Cancel};
    const QList<Button> okCancel{Button::Ok, Button::Cancel};
    const QList<Button> ok{Button::Ok};
    // Esc and the close button must give the answer that changes nothing: Cancel where there is
    // one. Enter gives the default button, Alt+N the No button.
    QTest::newRow("yes/no/cancel, Esc") << ync << int(Button::Yes) << int(PressEsc) << int(Button::Cancel);
    QTest::newRow("yes/no/cancel, Enter") << ync << int(Button::Yes) << int(PressEnter) << int(Button::Yes);
    QTest::newRow("yes/no/cancel, Alt+N") << ync << int(Button::Yes) << int(PressAltN) << int(Button::No);
    QTest::newRow("yes/no/cancel, closed") << ync << int(Button::Yes) << int(CloseBox) << int(Button::Cancel);
    QTest::newRow("ok/cancel, Esc") << okCancel << int(Button::Ok) << int(PressEsc) << int(Button::Cancel);
    QTest::newRow("ok/cancel, Enter") << okCancel << int(Button::Ok) << int(PressEnter) << int(Button::Ok);
    QTest::newRow("ok/cancel, closed") << okCancel << int(Button::Ok) << int(CloseBox) << int(Button::Cancel);
    // With Ok as the only button there is nothing to refuse, so Esc, Enter and closing all answer
    // Ok.
    QTest::newRow("ok, Esc") << ok << int(Button::Ok) << int(PressEsc) << int(Button::Ok);
    QTest::newRow("ok, Enter") << ok << int(Button::Ok) << int(PressEnter) << int(Button::Ok);
    QTest::newRow("ok, closed") << ok << int(Button::Ok) << int(CloseBox) << int(Button::Ok);
}

void TestQtDialogs::messageAnswers() {
    QFETCH(QList<Button>, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, action);
    QFETCH(int, expected);
    brimlox::QtDialogs dialogs;
    bool seen = false;
    // Capturing by reference works because message() does not return until the box is gone, so the
    // locals outlive the callback's use of them. seen proves that a real box was answered.
    whenModal([&](QWidget* w) {
        seen = true;
        switch (action) {
        case PressEsc:
            QTest::keyClick(w, Qt::Key_Escape);
            break;
        case PressEnter:
            QTest::keyClick(w, Qt::Key_Return);
            break;
        case PressAltN:
            // A mnemonic is a window shortcut: a key sent before the box is activated (late on
            // a loaded machine) would be lost.
            (void)QTest::qWaitForWindowActive(w, 2000);
            // Reaches the No button through its mnemonic, so the row also checks that the
            // translated label keeps N as its key.
            QTest::keyClick(w, Qt::Key_N, Qt::AltModifier);
            break;
        case CloseBox:
            w->close();
            break;
        }
        // Whatever the key did, never leave the test hanging on a box.
        QTimer::singleShot(2000, w, [w] { w->hide(); });
    });
    const Button answer = dialogs.message(nullptr, QStringLiteral("Otázka?"), QStringLiteral(" Overenie"),
                                          Icon::Question, buttons, Button(defaultButton));
    QVERIFY(seen);
    QCOMPARE(int(answer), expected);
}

void TestQtDialogs::messageShowsTextAndCaption() {
    brimlox::QtDialogs dialogs;
    QString text, title, yes, no, cancel;
    // The strings start empty and the icon at NoIcon, so the comparisons fail if the window turns
    // out not to be a QMessageBox.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            // The ampersand marks the mnemonic in a button label and is not shown as such, so it
            // is removed before comparing: "&Áno" becomes "Áno". button() gives null for a button
            // the box lacks, so the three read here must match the three requested below.
            yes = box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
            no = box->button(QMessageBox::No)->text().remove(QLatin1Char('&'));
            cancel = box->button(QMessageBox::Cancel)->text().remove(QLatin1Char('&'));
        }
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dialogs.message(nullptr, QStringLiteral("      Prvá veta.\n\rDruhá veta."), QStringLiteral(" Overenie"),
                    Icon::Question, {Button::Yes, Button::No, Button::Cancel}, Button::Yes);
    // A line feed followed by a carriage return is one line break on screen.
    QCOMPARE(text, QStringLiteral("      Prvá veta.\nDruhá veta."));
    // The leading space belongs to the caption and must arrive untrimmed, as must the leading
    // spaces of the text above.
    QCOMPARE(title, QStringLiteral(" Overenie"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(yes, QStringLiteral("Áno"));
    QCOMPARE(no, QStringLiteral("Nie"));
    QCOMPARE(cancel, QStringLiteral("Zrušiť"));
}

// File names and messages may look like HTML. With Qt's automatic format a label would render such
// text as markup and swallow the tags, so each row holds something that must stay visible
// character by character.
void TestQtDialogs::messageShowsTextLiterally_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("bold tag") << QStringLiteral("Súbor »<b>x.txt« bol zmenený.");
    QTest::newRow("whole markup") << QStringLiteral("<html><body><h1>a.txt</h1></body></html>");
    QTest::newRow("entity") << QStringLiteral("a &amp; b.txt");
}

void TestQtDialogs::messageShowsTextLiterally() {
    QFETCH(QString, text);
    brimlox::QtDialogs dialogs;
    QString shown;
    // Starts at the value that must not be found, so the final check fails if the label is
    // missing.
    Qt::TextFormat format = Qt::AutoText;
    whenModal([&](QWidget* w) {
        // The name Qt gives the text label inside its message box. The label is read because its
        // format decides what is drawn.
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown = label->text();
            format = label->textFormat();
        }
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dialogs.message(nullptr, text, QStringLiteral(" Overenie"), Icon::Information, {Button::Ok}, Button::Ok);
    // Both checks are needed: text() returns the source string even when the label renders it as
    // markup, so only the plain format proves that it is shown as written.
    QCOMPARE(shown, text);
    QCOMPARE(format, Qt::PlainText);
}

void TestQtDialogs::nameFilters() {
    // Pairs of label and pattern become Qt's "Label (patterns)". The pattern "*.*" turns into "*",
    // because Qt would take the dot literally and hide names such as README. The "[*.*]" inside
    // the label is only text and stays.
    QCOMPARE(brimlox::QtDialogs::nameFilters(
                 QStringLiteral("Formát RTF|*.rtf|Textové súbory|*.txt|Všetky súbory [*.*]|*.*")),
             QStringList({"Formát RTF (*.rtf)", "Textové súbory (*.txt)", "Všetky súbory [*.*] (*)"}));
    QCOMPARE(brimlox::QtDialogs::nameFilters(QStringLiteral("Textové súbory|*.txt|Ľubovolná prípona|*.*")),
             QStringList({"Textové súbory (*.txt)", "Ľubovolná prípona (*)"}));
    // Several patterns of one entry are separated by semicolons on the program's side and by
    // spaces on Qt's.
    QCOMPARE(brimlox::QtDialogs::nameFilters(QStringLiteral("Texty|*.txt;*.log")),
             QStringList({"Texty (*.txt *.log)"}));
    // An empty filter gives an empty list, not one entry with an empty label.
    QCOMPARE(brimlox::QtDialogs::nameFilters(QString()), QStringList());
}

void TestQtDialogs::openReportsChosenFilter() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    brimlox::QtDialogs dialogs;
    brimlox::Dialogs::FileRequest req;
    req.filter = QStringLiteral("Formát RTF|*.rtf|Textové súbory|*.txt|Všetky súbory [*.*]|*.*");
    // Filter indexes count from 1, so 2 must preselect "Textové súbory" when the dialog opens.
    req.filterIndex = 2;
    req.initialDir = dir.path();
    QString offeredFilter, offeredDir;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        if (!dlg) {
            // An unexpected window is closed so that the blocking call returns. The empty
            // offeredFilter then fails the test instead of leaving it hanging.
            w->close();
            return;
        }
        offeredFilter = dlg->selectedNameFilter();
        offeredDir = dlg->directory().absolutePath();
        // The user switches to the third filter, and the answer must report 3 and not the 2 that
        // was requested.
        dlg->selectNameFilter(QStringLiteral("Všetky súbory [*.*] (*)"));
        dlg->selectFile(QStringLiteral("nový súbor.log")); // need not exist
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        // It ends the dialog as the Open button would.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    const auto answer = dialogs.openFile(nullptr, req);
    QCOMPARE(offeredFilter, QStringLiteral("Textové súbory (*.txt)"));
    QCOMPARE(offeredDir, QDir(dir.path()).absolutePath());
    QVERIFY(answer.accepted);
    QCOMPARE(answer.filterIndex, 3);
    QCOMPARE(answer.fileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("nový súbor.log")));
}

void TestQtDialogs::everyFileFilterListsNamesWithoutDot_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QStringList>("listed");
    const QString open = QStringLiteral("Formát RTF|*.rtf|Textové súbory|*.txt|Všetky súbory [*.*]|*.*");
    const QString save = QStringLiteral("Textové súbory|*.txt|Ľubovolná prípona|*.*");
    // Listed in the order of a case-sensitive sort, capitals before small letters, because the
    // names read from the view are sorted the same way before comparing.
    const QStringList all = {"Makefile", "README", "a.txt", "b.rtf", "c.tar.gz"};
    QTest::newRow("open, every file") << open << 3 << all;
    QTest::newRow("open, RTF") << open << 1 << QStringList{"b.rtf"};
    QTest::newRow("save, any extension") << save << 2 << all;
    QTest::newRow("save, text") << save << 1 << QStringList{"a.txt"};
}

void TestQtDialogs::everyFileFilterListsNamesWithoutDot() {
    QFETCH(QString, filter);
    QFETCH(int, filterIndex);
    // This local hides the file-level list of the same name: here it is the row's expected file
    // names.
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"README", "Makefile", "a.txt", "b.rtf", "c.tar.gz"})
        QVERIFY(QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly));
    brimlox::QtDialogs dialogs;
    brimlox::Dialogs::FileRequest req;
    req.filter = filter;
    req.filterIndex = filterIndex;
    req.initialDir = dir.path();
    QStringList shown;
    QString shownFilter;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        // The name of the list in Qt's own file dialog. A window without it is closed at once, and
        // the empty shownFilter then fails the test.
        auto* view = dlg ? dlg->findChild<QAbstractItemView*>(QStringLiteral("listView")) : nullptr;
        if (!view) {
            w->close();
            return;
        }
        shownFilter = dlg->selectedNameFilter();
        // The folder is read in the background: wait until the expected count shows.
        QElapsedTimer t;
        t.start();
        // Reads the rows below the view's root index, which is the folder on display. Sorting
        // makes the result independent of the order in which the dialog shows them.
        auto names = [view] {
            QStringList n;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                n << view->model()->index(r, 0, root).data().toString();
            n.sort();
            return n;
        };
        // Ends as soon as enough names are there, or after 5 seconds, so a filter that hides too
        // much shows up as a failed comparison and not as an endless wait.
        while (names().size() < listed.size() && t.elapsed() < 5000)
            QTest::qWait(20);
        QTest::qWait(100); // and nothing more arrives
        shown = names();
        w->close();
    });
    dialogs.openFile(nullptr, req);
    // The user still sees the program's own label.
    QVERIFY(shownFilter.startsWith(filterLabel(filter, filterIndex)));
    QCOMPARE(shown, listed);
}

void TestQtDialogs::saveAppendsDefaultExtension() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    brimlox::QtDialogs dialogs;
    brimlox::Dialogs::FileRequest req;
    req.filter = QStringLiteral("Formát RTF|*.rtf");
    req.initialDir = dir.path();
    req.fileName = QStringLiteral("Bez názvu");
    req.defaultExt = QStringLiteral("rtf");
    // The folder starts empty, so asking for the prompt raises no second question here: the one
    // modal window to answer is the file dialog.
    req.overwritePrompt = true;
    QString proposed;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        if (!dlg) {
            w->close();
            return;
        }
        proposed = dlg->selectedFiles().value(0);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    const auto answer = dialogs.saveFile(nullptr, req);
    // completeBaseName() drops the last extension, so this holds whether or not the dialog already
    // shows ".rtf" behind the proposed name.
    QCOMPARE(QFileInfo(proposed).completeBaseName(), QStringLiteral("Bez názvu"));
    QVERIFY(answer.accepted);
    QCOMPARE(answer.fileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("Bez názvu.rtf")));
    QCOMPARE(answer.filterIndex, 1);

    // Cancelling gives no name.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!dialogs.saveFile(nullptr, req).accepted);
}

namespace {

QFont makeFont(const char* family, int points, bool bold, bool italic, bool underline = false,
               bool strike = false) {
    QFont f(QString::fromLatin1(family));
    f.setFamilies({QString::fromLatin1(family)});
    f.setPointSize(points);
    // Only these two weights are used, so they fall clearly on either side of the DemiBold limit
    // that describe() tests.
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    return f;
}

// Reduces a font to the properties the user can choose, so that fonts differing only in inner
// details such as a style name compare equal, and a failure prints readable text. An underlined
// plain Arial of 16 points gives "Arial 16pt underline".
QString describe(const QFont& f) {
    return QStringLiteral("%1 %2pt%3%4%5%6")
        .arg(f.family())
        .arg(f.pointSize())
        .arg(f.weight() >= QFont::DemiBold ? " bold" : "", f.italic() ? " italic" : "",
             f.underline() ? " underline" : "", f.strikeOut() ? " strike-out" : "");
}

} // namespace

void TestQtDialogs::fontOkUntouchedKeepsTheFont_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<bool>("effects");
    // Arial is only substituted here (by Liberation Sans): it keeps its name.
    QTest::newRow("Arial bold") << makeFont("Arial", 12, true, false) << true;
    QTest::newRow("Arial plain, text mode") << makeFont("Arial", 12, false, false) << false;
    QTest::newRow("DejaVu Sans bold italic") << makeFont("DejaVu Sans", 11, true, true) << true;
    QTest::newRow("Liberation Serif bold") << makeFont("Liberation Serif", 14, true, false) << true;
    QTest::newRow("Times New Roman italic") << makeFont("Times New Roman", 10, false, true) << true;
    QTest::newRow("Courier New, effects") << makeFont("Courier New", 9, false, false, true, true) << true;
    // Without effects the dialog does not offer underlining, yet the underline the font came with
    // must survive pressing OK.
    QTest::newRow("underline kept without effects") << makeFont("Arial", 16, false, false, true) << false;
    QTest::newRow("face not installed at all") << makeFont("Brimlox Missing Face", 12, true, false) << true;
}

void TestQtDialogs::fontOkUntouchedKeepsTheFont() {
    QFETCH(QFont, font);
    QFETCH(bool, effects);
    brimlox::QtDialogs dialogs;
    QString shownFamily, shownStyle;
    whenModal([&](QWidget* w) {
        if (auto* dlg = qobject_cast<QFontDialog*>(w)) {
            // What the dialog shows is recorded apart from what chooseFont() returns: the shown
            // face must really be installed, while the returned one keeps the requested name.
            shownFamily = dlg->currentFont().family();
            shownStyle = QFontDatabase::styleString(dlg->currentFont());
            QMetaObject::invokeMethod(dlg, "accept");
        } else {
            w->close();
        }
    });
    const std::optional<QFont> answer = dialogs.chooseFont(nullptr, font, effects);
    QVERIFY(answer.has_value());
    QCOMPARE(describe(*answer), describe(font));
    // The dialog showed an installed face, in a style of that face.
    QVERIFY2(QFontDatabase::families().contains(shownFamily), qPrintable(shownFamily));
    QVERIFY2(QFontDatabase::styles(shownFamily).contains(shownStyle),
             qPrintable(shownFamily + ": " + shownStyle));
}

void TestQtDialogs::fontAnotherFaceKeepsTheRest() {
    const QFont font = makeFont("Arial", 13, true, true);
    brimlox::QtDialogs dialogs;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFontDialog*>(w);
        if (!dlg) {
            w->close();
            return;
        }
        // Starts from the dialog's current font and changes the face alone, as a click in the list
        // of faces would.
        QFont other = dlg->currentFont();
        other.setFamily(QStringLiteral("Liberation Serif"));
        other.setFamilies({QStringLiteral("Liberation Serif")});
        // A style name left over from the old face can take precedence over weight and italic when
        // Qt matches a font, so it is cleared to let those two decide.
        other.setStyleName(QString());
        dlg->setCurrentFont(other);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    const std::optional<QFont> answer = dialogs.chooseFont(nullptr, font, true);
    QVERIFY(answer.has_value());
    QCOMPARE(answer->family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(answer->pointSize(), 13);
    // The new face may call its bold weight something other than exactly Bold, so any weight from
    // DemiBold up counts.
    QVERIFY(answer->weight() >= QFont::DemiBold);
    QVERIFY(answer->italic());
}

void TestQtDialogs::fontEffectsOfferedOnlyWhenAsked_data() {
    QTest::addColumn<bool>("effects");
    QTest::newRow("rich text") << true;
    QTest::newRow("plain text") << false;
}

void TestQtDialogs::fontEffectsOfferedOnlyWhenAsked() {
    QFETCH(bool, effects);
    brimlox::QtDialogs dialogs;
    // A count of -1 matches neither expected value, so the test also fails if no window ever
    // appears.
    int visibleBoxes = -1;
    whenModal([&](QWidget* w) {
        visibleBoxes = 0;
        for (QCheckBox* box : w->findChildren<QCheckBox*>())
            visibleBoxes += box->isVisibleTo(w) ? 1 : 0;
        w->close();
    });
    QVERIFY(!dialogs.chooseFont(nullptr, makeFont("Arial", 12, false, false), effects).has_value());
    // The two boxes are strike-out and underline; in plain text mode neither may be offered.
    QCOMPARE(visibleBoxes, effects ? 2 : 0);
}

void TestQtDialogs::printOffersPageRangeOnlyForSeveralPages_data() {
    QTest::addColumn<int>("minPage");
    QTest::addColumn<int>("maxPage");
    QTest::addColumn<bool>("offered");
    QTest::newRow("one page") << 1 << 1 << false;
    QTest::newRow("five pages") << 1 << 5 << true;
    // A range of 0 to 0 stands for an unknown page count and must be treated like a single page.
    QTest::newRow("no pages known yet") << 0 << 0 << false;
}

void TestQtDialogs::printOffersPageRangeOnlyForSeveralPages() {
    QFETCH(int, minPage);
    QFETCH(int, maxPage);
    QFETCH(bool, offered);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file keeps the test independent of the printers set up on the machine. The
    // file lies in the temporary folder and goes away with it.
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    brimlox::QtDialogs dialogs;
    brimlox::Dialogs::PrintRequest request;
    request.minPage = minPage;
    request.maxPage = maxPage;
    request.fromPage = minPage;
    request.toPage = maxPage;
    // The flags start at true so that the rows expecting false fail unless the dialog was really
    // read. For the five-page row, where true is expected, seen does that job.
    bool seen = false, optionSet = true, rangeEnabled = true, pageListOffered = true;
    whenModal([&](QWidget* w) {
        if (auto* dlg = qobject_cast<QPrintDialog*>(w)) {
            seen = true;
            optionSet = dlg->testOption(QAbstractPrintDialog::PrintPageRange);
            // The choices sit on the dialog's options part, which the user unfolds.
            auto* range = dlg->findChild<QRadioButton*>(QStringLiteral("printRange"));
            // The radio button must exist, be enabled and not be hidden itself. isHidden() is
            // asked because isVisible() would be false for anything on the part that is still
            // folded.
            rangeEnabled = range && range->isEnabled() && !range->isHidden();
            // A list of pages ("1,3-5") is not printed as such: it is not offered.
            auto* pages = dlg->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
            pageListOffered = pages && !pages->isHidden();
        }
        w->close();
    });
    // Closing the dialog must be reported as not printing.
    QVERIFY(!dialogs.print(nullptr, &printer, request));
    QVERIFY(seen);
    QCOMPARE(optionSet, offered);
    QCOMPARE(rangeEnabled, offered);
    QVERIFY(!pageListOffered);
}

void TestQtDialogs::printReportsOrderAndCollation_data() {
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("collate");
    QTest::newRow("first page first, collated") << false << true;
    QTest::newRow("last page first, collated") << true << true;
    QTest::newRow("first page first, uncollated") << false << false;
    QTest::newRow("last page first, uncollated") << true << false;
}

void TestQtDialogs::printReportsOrderAndCollation() {
    QFETCH(bool, reverse);
    QFETCH(bool, collate);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    brimlox::QtDialogs dialogs;
    brimlox::Dialogs::PrintRequest request;
    request.minPage = 1;
    request.maxPage = 3;
    // The previous job's choices are offered again.
    request.reverse = !reverse;
    // The request starts with the opposite of what the row selects. The dialog must show these
    // values first and report the changed ones afterwards, so neither check can pass by a value
    // just staying put.
    request.collate = !collate;
    // Starts at the values that must not be offered, so the comparisons below fail if the boxes
    // were never read.
    bool offeredReverse = reverse, offeredCollate = collate;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QPrintDialog*>(w);
        auto* reverseBox = dlg ? dlg->findChild<QCheckBox*>(QStringLiteral("reverse")) : nullptr;
        auto* collateBox = dlg ? dlg->findChild<QCheckBox*>(QStringLiteral("collate")) : nullptr;
        auto* copies = dlg ? dlg->findChild<QSpinBox*>(QStringLiteral("copies")) : nullptr;
        if (!reverseBox || !collateBox || !copies) {
            w->close();
            return;
        }
        offeredReverse = reverseBox->isChecked();
        offeredCollate = collateBox->isChecked();
        // Collation has a meaning only with more than one copy: three pages twice come out as
        // 1,2,3,1,2,3 collated and as 1,1,2,2,3,3 uncollated.
        copies->setValue(2);
        reverseBox->setChecked(reverse);
        collateBox->setChecked(collate);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    QVERIFY(dialogs.print(nullptr, &printer, request));
    QCOMPARE(offeredReverse, !reverse);
    QCOMPARE(offeredCollate, !collate);
    // The choices come back in the request itself, which print() takes as both input and output.
    QCOMPARE(request.reverse, reverse);
    QCOMPARE(request.collate, collate);
    QCOMPARE(request.copies, 2);
    // The job sends pages and copies itself in that order: the printer must not redo it.
    QCOMPARE(printer.copyCount(), 1);
    QCOMPARE(printer.pageOrder(), QPrinter::FirstPageFirst);
    QVERIFY(printer.collateCopies());
}

void TestQtDialogs::standardDialogsSpeakSlovak_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("windows");
    QTest::newRow("colour dialog") << int(ColourDialog) << 1;
    QTest::newRow("print dialog") << int(PrintDialog) << 1;
    // The print dialog and the properties window opened from it count as one each.
    QTest::newRow("printer properties") << int(PrinterProperties) << 2;
    QTest::newRow("file dialog") << int(FileDialog) << 1;
    QTest::newRow("font dialog") << int(FontDialog) << 1;
}

// Every text Qt's standard dialogs ask a translation for has a Slovak one, from Qt's own
// catalogue or from ours.
void TestQtDialogs::standardDialogsSpeakSlovak() {
    QFETCH(int, dialog);
    QFETCH(int, windows);
    // Texts heard while other tests ran must not be charged to this dialog, so the set is emptied
    // right before it is shown.
    untranslated->heard.clear();
    // The count proves that every window of the case really came up. Without it, a dialog that
    // never opened would have no untranslated texts and pass.
    QCOMPARE(showStandardDialog(StandardDialog(dialog)), windows);
    QStringList heard(untranslated->heard.cbegin(), untranslated->heard.cend());
    // A set has no fixed order; sorting keeps the warnings the same from run to run.
    heard.sort();
    for (const QString& h : std::as_const(heard))
        qWarning().noquote() << "untranslated:" << h;
    QVERIFY2(heard.isEmpty(), qPrintable(QStringLiteral("%1 texts in English").arg(heard.size())));
    if (dialog == PrinterProperties || dialog == FontDialog)
        QVERIFY2(!listed.isEmpty(), "no paper sizes or font styles found to read");
    // The second half of the check covers texts that never pass through a translator, or pass it
    // unchanged, and so leave no trace in heard.
    const QStringList english = englishIn(listed);
    for (const QString& e : english)
        qWarning().noquote() << "listed in English or misspelt:" << e;
    QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("%1 items in English or misspelt").arg(english.size())));
}

// The program's --help and the option parser's errors: the parser's own words come from the
// translations, the program's descriptions are written in Slovak.
void TestQtDialogs::commandLineSpeaksSlovak() {
    untranslated->heard.clear();
    QCommandLineParser parser;
    brimlox::CommandLine::describe(parser);
    // The help text is put together here, and the parser's own words are looked up as it is built,
    // so the set must be cleared before this point.
    const QString help = parser.helpText();
    // parse() expects the program name as the first argument. It returns false for an unknown
    // option, and errorText() then words the error.
    QVERIFY(!parser.parse({QStringLiteral("brimlox"), QStringLiteral("--nonsense")}));
    const QString error = parser.errorText();
    // Two unknown options, because Qt words the error for several differently from that for one,
    // and each wording needs its own translation.
    QVERIFY(!parser.parse({QStringLiteral("brimlox"), QStringLiteral("--nonsense"), QStringLiteral("--other")}));
    const QString errors = parser.errorText();
    // A value given to an option that takes none leads to yet another message of the parser.
    QVERIFY(!parser.parse({QStringLiteral("brimlox"), QStringLiteral("--landscape=yes")}));
    const QString value = parser.errorText();
    QStringList heard(untranslated->heard.cbegin(), untranslated->heard.cend());
    for (const QString& h : std::as_const(heard))
        qWarning().noquote() << "untranslated:" << h;
    // A failure prints the help and all three errors together, to show where the English text
    // stands.
    QVERIFY2(heard.isEmpty(), qPrintable(help + error + errors + value));
    QVERIFY2(help.contains(QStringLiteral("Použitie: ")), qPrintable(help));
    // The program's own descriptions need not pass through a translator, so heard cannot vouch for
    // them. Pieces of English wording are searched for in the finished help instead.
    for (const char* english : {"Convert", "Lay ", "With ", "The document", "every argument", "[file]"})
        QVERIFY2(!help.contains(QLatin1String(english)), qPrintable(help));
}

// Supplies main() with the QApplication that the dialogs and qApp in initTestCase() need. The
// include after it brings in the generated meta-object code, required because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
