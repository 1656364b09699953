// Find and replace through the two modeless dialogs.
#include "notes.h"

#include "finddialog.h"
#include "replacedialog.h"
#include "ui_notes.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kFindEnded = QStringLiteral("Vyhľadávanie je ukončené.  Zadané slovo sa nenašlo.");
const QString kReplaceEnded =
    QStringLiteral("Vyhľadávanie/nahradzovanie je ukončené.  Ďalšie slovo sa nenašlo.");

// Replace All as one edit of the document: the selection (when there is one) is replaced,
// then every occurrence found from the end of the text just inserted, until none is left.
// One edit block makes it one undo step and one change notification, and keeps the layout
// and the window's handlers from running once per replacement. Returns the position after
// the last replacement (the caret position when nothing was replaced).
// A shown editor relays out the whole changed range synchronously when an edit block ends,
// seconds on a long text. With a null page size the layout ignores the edits; restoring the
// size announces one change of the whole document, which is laid out lazily (the visible
// part at once, the rest when idle). Below the threshold the synchronous relayout is cheaper.
class LayoutPause {
public:
    explicit LayoutPause(QTextDocument* doc) : m_doc(doc->characterCount() > kBulkChars ? doc : nullptr) {
        if (m_doc) {
            m_size = m_doc->pageSize();
            m_doc->setPageSize(QSizeF(0, 0));
        }
    }
    ~LayoutPause() {
        // A width the widget set meanwhile (its scroll bar came or went) holds.
        if (m_doc && m_doc->pageSize() == QSizeF(0, 0))
            m_doc->setPageSize(m_size);
    }
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    static constexpr int kBulkChars = 200000;
    QTextDocument* m_doc;
    QSizeF m_size;
};

int replaceAllFromSelection(brimlox::RichEdit* editor, const QString& text, const QString& replacement,
                            bool wholeWord, bool matchCase) {
    LayoutPause pause(editor->document());
    QTextCursor cursor = editor->textCursor();
    int count = 0;
    auto replaceSelected = [&] {
        if (count == 0)
            cursor.beginEditBlock();
        cursor.insertText(replacement);
        ++count;
    };
    if (cursor.hasSelection())
        replaceSelected();
    while (!text.isEmpty()) {
        const int from = cursor.position();
        const int at = editor->findText(text, from, editor->textLength() - from, wholeWord, matchCase);
        if (at < 0)
            break;
        cursor.setPosition(at);
        cursor.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
        replaceSelected();
    }
    if (count > 0)
        cursor.endEditBlock();
    return cursor.position();
}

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
            replaceAllFromSelection(RichEdit1, ReplaceDialog1->findText(), ReplaceDialog1->replaceText(),
                                    ReplaceDialog1->wholeWord(), ReplaceDialog1->matchCase());
        // The search after the last replacement finds nothing: the end message, caret at the top.
        replaceSearch(this, end);
    }
    ShowCaretPos();
}
