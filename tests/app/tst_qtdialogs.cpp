// The program's own implementation of the dialogs seam, with Qt's real message box and
// file dialog answered by keys and clicks as a user would. Smoke tests: everything else
// drives the window through the scripted seam.

#include "application.h"
#include "brimlox/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using Button = brimlox::Dialogs::Button;
using Icon = brimlox::Dialogs::Icon;

namespace {

// Runs f on the next modal window as soon as it is up.
void whenModal(std::function<void(QWidget*)> f) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        f(w);
    });
    timer->start();
}

enum Action { PressEsc, PressEnter, PressAltN, CloseBox };

} // namespace

class TestQtDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageAnswers_data();
    void messageAnswers();
    void messageShowsTextAndCaption();
    void nameFilters();
    void openReportsChosenFilter();
    void saveAppendsDefaultExtension();
};

void TestQtDialogs::initTestCase() {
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
    QTest::newRow("yes/no/cancel, Esc") << ync << int(Button::Yes) << int(PressEsc) << int(Button::Cancel);
    QTest::newRow("yes/no/cancel, Enter") << ync << int(Button::Yes) << int(PressEnter) << int(Button::Yes);
    QTest::newRow("yes/no/cancel, Alt+N") << ync << int(Button::Yes) << int(PressAltN) << int(Button::No);
    QTest::newRow("yes/no/cancel, closed") << ync << int(Button::Yes) << int(CloseBox) << int(Button::Cancel);
    QTest::newRow("ok/cancel, Esc") << okCancel << int(Button::Ok) << int(PressEsc) << int(Button::Cancel);
    QTest::newRow("ok/cancel, Enter") << okCancel << int(Button::Ok) << int(PressEnter) << int(Button::Ok);
    QTest::newRow("ok/cancel, closed") << okCancel << int(Button::Ok) << int(CloseBox) << int(Button::Cancel);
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
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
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
    QCOMPARE(title, QStringLiteral(" Overenie"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(yes, QStringLiteral("Áno"));
    QCOMPARE(no, QStringLiteral("Nie"));
    QCOMPARE(cancel, QStringLiteral("Zrušiť"));
}

void TestQtDialogs::nameFilters() {
    QCOMPARE(brimlox::QtDialogs::nameFilters(
                 QStringLiteral("Formát RTF|*.rtf|Textové súbory|*.txt|Všetky súbory [*.*]|*.*")),
             QStringList({"Formát RTF (*.rtf)", "Textové súbory (*.txt)", "Všetky súbory [*.*] (*.*)"}));
    QCOMPARE(brimlox::QtDialogs::nameFilters(QStringLiteral("Textové súbory|*.txt|Ľubovolná prípona|*.*")),
             QStringList({"Textové súbory (*.txt)", "Ľubovolná prípona (*.*)"}));
    QCOMPARE(brimlox::QtDialogs::nameFilters(QString()), QStringList());
}

void TestQtDialogs::openReportsChosenFilter() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    brimlox::QtDialogs dialogs;
    brimlox::Dialogs::FileRequest req;
    req.filter = QStringLiteral("Formát RTF|*.rtf|Textové súbory|*.txt|Všetky súbory [*.*]|*.*");
    req.filterIndex = 2;
    req.initialDir = dir.path();
    QString offeredFilter, offeredDir;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        if (!dlg) {
            w->close();
            return;
        }
        offeredFilter = dlg->selectedNameFilter();
        offeredDir = dlg->directory().absolutePath();
        dlg->selectNameFilter(QStringLiteral("Všetky súbory [*.*] (*.*)"));
        dlg->selectFile(QStringLiteral("nový súbor.log")); // need not exist
        QMetaObject::invokeMethod(dlg, "accept");
    });
    const auto answer = dialogs.openFile(nullptr, req);
    QCOMPARE(offeredFilter, QStringLiteral("Textové súbory (*.txt)"));
    QCOMPARE(offeredDir, QDir(dir.path()).absolutePath());
    QVERIFY(answer.accepted);
    QCOMPARE(answer.filterIndex, 3);
    QCOMPARE(answer.fileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("nový súbor.log")));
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
    QCOMPARE(QFileInfo(proposed).completeBaseName(), QStringLiteral("Bez názvu"));
    QVERIFY(answer.accepted);
    QCOMPARE(answer.fileName, QDir(dir.path()).absoluteFilePath(QStringLiteral("Bez názvu.rtf")));
    QCOMPARE(answer.filterIndex, 1);

    // Cancelling gives no name.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!dialogs.saveFile(nullptr, req).accepted);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
