// Find and replace through the two modeless dialogs.
#include "notes.h"

#include "finddialog.h"
#include "replacedialog.h"
#include "ui_notes.h"


namespace {

const QString kFindEnded = QStringLiteral("Vyhľadávanie je ukončené.  Zadané slovo sa nenašlo.");
const QString kReplaceEnded =
    QStringLiteral("Vyhľadávanie/nahradzovanie je ukončené.  Ďalšie slovo sa nenašlo.");

// The replace dialog's search from start: selects the match, or reports the end and puts
// the caret at the top so that the next search starts there.
void replaceSearch(TForm1* form, int start) {
    brimlox::RichEdit* editor = form->RichEdit1;
    const QString text = form->ReplaceDialog1->findText();
    const int at = editor->findText(text, start, editor->textLength() - start,
                                    form->ReplaceDialog1->wholeWord(), form->ReplaceDialog1->matchCase());
    if (at < 0) {
        form->dialogs()->message(form, kReplaceEnded, QStringLiteral(" Brimlox"),
                                 brimlox::Dialogs::Icon::Information, {brimlox::Dialogs::Button::Ok},
                                 brimlox::Dialogs::Button::Ok);
        ReplaceEnd = true;
        editor->setCaret(0);
    } else {
        editor->setFocus();
        editor->selectRange(at, int(text.size()));
        ReplaceEnd = false;
    }
}

} // namespace

void TForm1::setupFindDialogs() {
    FindDialog1 = new FindDialog(this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    ReplaceDialog1 = new ReplaceDialog(this);
    ReplaceDialog1->setObjectName(QStringLiteral("ReplaceDialog1"));
    connect(FindDialog1, &FindDialog::find, this, &TForm1::FindDialog1Find);
    connect(ReplaceDialog1, &ReplaceDialog::find, this, &TForm1::ReplaceDialog1Find);
    connect(ReplaceDialog1, &ReplaceDialog::replace, this, &TForm1::ReplaceDialog1Replace);
}

void TForm1::btnHladatClick() {
    FindDialog1->execute();
}

void TForm1::btnNahraditClick() {
    ReplaceDialog1->setFindText(QString());
    ReplaceDialog1->setReplaceText(QString());
    ReplaceDialog1->setMatchCase(false);
    ReplaceDialog1->setWholeWord(false);
    ReplaceDialog1->execute();
    RichEdit1->setCaret(0);
    ReplaceEnd = false;
    ReplaceCount = 0;
}

void TForm1::FindDialog1Find() {
    // Without a selection the search starts at the top, wherever the caret is.
    const int start = RichEdit1->selLength() == 0 ? 0 : RichEdit1->selStart() + RichEdit1->selLength();
    const QString text = FindDialog1->findText();
    const int at = RichEdit1->findText(text, start, RichEdit1->textLength() - start, FindDialog1->wholeWord(),
                                       FindDialog1->matchCase());
    if (at < 0) {
        m_dialogs->message(this, kFindEnded, QStringLiteral(" Brimlox"), brimlox::Dialogs::Icon::Information,
                           {brimlox::Dialogs::Button::Ok}, brimlox::Dialogs::Button::Ok);
    } else {
        RichEdit1->setFocus();
        RichEdit1->selectRange(at, int(text.size()));
    }
    // The open dialog keeps its box; a dialog opened anew starts empty.
    FindDialog1->setFindText(QString());
}

void TForm1::ReplaceDialog1Find() {
    replaceSearch(this, RichEdit1->selStart() + RichEdit1->selLength());
}

void TForm1::ReplaceDialog1Replace(bool replaceAll) {
    // The modeless dialog stays open beside the preview; the document behind it does not change
    // there, or the preview would show pages of a text that is gone.
    if (isPreviewShown())
        return;
    // The first press after the Replace command first selects the first match from the top.
    if (ReplaceCount == 0) {
        ReplaceDialog1Find();
        ReplaceCount = 1;
    }
    if (!replaceAll && !ReplaceEnd) {
        // An empty selection (the user clicked into the text) is not replaced: that would
        // insert the replacement where nothing was found.
        if (RichEdit1->selLength() > 0)
            RichEdit1->replaceSelection(ReplaceDialog1->replaceText());
        ReplaceDialog1Find();
    }
    if (replaceAll && !ReplaceEnd) {
        const int end =
            RichEdit1->replaceAllFromSelection(ReplaceDialog1->findText(), ReplaceDialog1->replaceText(),
                                              ReplaceDialog1->wholeWord(), ReplaceDialog1->matchCase());
        // The search after the last replacement finds nothing: the end message, caret at the top.
        replaceSearch(this, end);
    }
    ShowCaretPos();
}
