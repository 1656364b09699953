// Clipboard, undo, date and time, case change and diacritics removal.
#include "notes.h"

#include "textcommands.h"
#include "ui_notes.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

namespace tc = brimlox::textcommands;
using Button = brimlox::Dialogs::Button;

void TForm1::btnKrokSpatClick() {
    RichEdit1->undo();
}

void TForm1::btnVystrihnutClick() {
    RichEdit1->cut();
}

void TForm1::btnKopirovatClick() {
    RichEdit1->copy();
}

void TForm1::btnVlozitClick() {
    RichEdit1->paste();
}

void TForm1::mnuVybratVsetkoClick() {
    RichEdit1->selectAll();
}

// ---------------------------------------------------------------------------------------
// Date and time: the text goes through the clipboard, which keeps it afterwards, so that
// a later Paste inserts it again.

namespace {

void pasteThroughClipboard(brimlox::RichEdit* editor, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    editor->paste();
}

} // namespace

void TForm1::mnuDatumClick() {
    pasteThroughClipboard(RichEdit1, tc::dateText(QDate::currentDate(), tc::regionalSettings()));
}

void TForm1::mnuCasClick() {
    pasteThroughClipboard(RichEdit1, tc::timeText(QTime::currentTime(), tc::regionalSettings()));
}

void TForm1::mnuDatumCasClick() {
    const QDate date = QDate::currentDate();
    const QTime time = QTime::currentTime();
    pasteThroughClipboard(RichEdit1, tc::dateTimeText(date, time, tc::regionalSettings()));
}

// ---------------------------------------------------------------------------------------
// Case change: the selection goes back as plain text of the same length, not undoable,
// with the caret behind it.

void TForm1::mnuVelkeClick() {
    if (RichEdit1->selLength() == 0)
        return;
    RichEdit1->mapSelectedText(&tc::toUpperKeepLength, false);
}

void TForm1::mnuMaleClick() {
    if (RichEdit1->selLength() == 0)
        return;
    RichEdit1->mapSelectedText(&tc::toLowerKeepLength, false);
}

// ---------------------------------------------------------------------------------------
// Diacritics removal

void TForm1::mnuDiaClick() {
    const QString caption = QStringLiteral(" Overenie");
    const QList<Button> okCancel = {Button::Ok, Button::Cancel};
    if (ui->mnuRTF->isChecked()) {
        const QString question = QStringLiteral("           Odstrániť diakritiku z textu?\n\r"
                                                "Formátovacie vlastnosti textu sa tiež stratia!");
        if (m_dialogs->message(this, question, caption, brimlox::Dialogs::Icon::Question, okCancel,
                               Button::Ok) != Button::Ok)
            return;
        FileName = QStringLiteral("Bez názvu");
        SetTxtMode();
        Modified = true;
    } else {
        if (m_dialogs->message(this, QStringLiteral("Odstrániť diakritiku z textu?"), caption,
                               brimlox::Dialogs::Icon::Question, okCancel, Button::Ok) != Button::Ok)
            return;
    }
    // One pass that rewrites only the letters that change, as one edit: the work does not
    // grow with the table, and a font set for the whole text stays on it.
    RichEdit1->setBusy(true);
    RichEdit1->mapCharacters(&tc::removeDiacritic);
    RichEdit1->setBusy(false);
}
