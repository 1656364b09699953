// File commands and the save-changes query.
#include "notes.h"

#include "ui_notes.h"
#include "saveerror.h"

#include "brimlox/filename.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

namespace {

// The name of a document that has no file yet. `isUntitled` compares against it, so any code that
// names a fresh document must use exactly this text, or Save will write to a file of that name
// without asking for one.
const QString kUntitled = QStringLiteral("Bez názvu");

// Compares the whole string, case included, so only the bare name counts, with or without one of
// the two extensions. A file really saved as "Bez názvu.txt" and held with its folder does not
// match and is saved in place.
bool isUntitled(const QString& name)
{
    return name == kUntitled || name == kUntitled + QLatin1String(".txt") || name == kUntitled + QLatin1String(".rtf");
}

// Hands the dialog a copy of the settings. The callers write the answer back only once it is
// accepted, so a cancelled dialog leaves the remembered filter index and folder alone.
brimlox::Dialogs::FileRequest requestFrom(const FileDialogSettings& s)
{
    brimlox::Dialogs::FileRequest r;
    r.filter = s.filter;
    r.filterIndex = s.filterIndex;
    r.initialDir = s.initialDir;
    r.fileName = s.fileName;
    r.defaultExt = s.defaultExt;
    r.overwritePrompt = s.overwritePrompt;
    return r;
}

} // namespace

void TForm1::mnuNovyClick()
{
    // False covers Cancel as well as a save that failed or was abandoned; in each case the old
    // text must stay, so this test comes before the clearing.
    if (Modified && !AskSaveChanges())
        return;
    RichEdit1->clearContent();
    // Only the four style flags go back to the default; the family and size last held in the
    // dialog font remain.
    FontDialog1Font.setBold(DefaultStyle.testFlag(brimlox::TextStyle::Bold));
    FontDialog1Font.setItalic(DefaultStyle.testFlag(brimlox::TextStyle::Italic));
    FontDialog1Font.setUnderline(DefaultStyle.testFlag(brimlox::TextStyle::Underline));
    FontDialog1Font.setStrikeOut(DefaultStyle.testFlag(brimlox::TextStyle::StrikeOut));
    RichEdit1->setDefaultStyle(DefaultStyle);
    Modified = false;
    // A new document keeps the mode ticked in the menu, whatever the previous file was.
    RichEdit1->setPlainTextMode(!ui->mnuRTF->isChecked());
    FileName = kUntitled;
    setWindowTitleText(QStringLiteral(" Brimlox 1.0 - Bez názvu"));
    setPanelText(0, QStringLiteral(" Prázdny"));
}

void TForm1::mnuOtvoritClick()
{
    if (Modified && !AskSaveChanges())
        return;
    OpenDialog1.filter = QStringLiteral("Formát RTF|*.rtf|Textové súbory|*.txt|Všetky súbory [*.*]|*.*");
    const auto answer = m_dialogs->openFile(this, requestFrom(OpenDialog1));
    if (!answer.accepted)
        return;
    OpenDialog1.filterIndex = answer.filterIndex;
    OpenDialog1.fileName = answer.fileName;
    OpenDialog1.initialDir = brimlox::filename::folder(brimlox::filename::absolute(answer.fileName));
    // The dialogs do not keep the current folder: like the platform's, they move it.
    brimlox::filename::setCurrent(OpenDialog1.initialDir);
    openDocument(answer.fileName, answer.filterIndex);
}

// Discards the current text without asking, so callers must settle unsaved changes first.
// `filterIndex` selects the mode: 1 is RTF, 2 is TXT, and any other value is text under its own
// extension.
void TForm1::openDocument(const QString& path, int filterIndex)
{
    RichEdit1->clearContent();
    RichEdit1->setBusy(true);
    FileName = path;
    switch (filterIndex) {
    case 1: SetRtfMode(); break;
    case 2: SetTxtMode(); break;
    default: SetTxtModeKeepExt(); break;
    }
    keepSpellingOnDisk(path);
    // Loads by `FileName`, not `path`, so the name left by the mode switch and
    // `keepSpellingOnDisk` is the one opened and later saved to.
    const bool loaded = loadIntoEditor(FileName);
    // Ends the busy state before the result is tested, so a failed load does not leave the editor
    // busy.
    RichEdit1->setBusy(false);
    if (!loaded)
        return;
    Modified = false;
    setWindowTitleText(QStringLiteral(" Brimlox 1.0 - ") + FileName);
    setPanelText(0, QStringLiteral(" Uložený"));
}

// Runs from the event loop after the drop has ended, so the preview is tested again here: it may
// have opened in between.
void TForm1::OpenDroppedFile(const QString& path)
{
    if (isPreviewShown())
        return;
    if (Modified && !AskSaveChanges())
        return;
    const QString ext = extensionOf(path).toLower();
    // Maps the extension to the Open dialog's filter numbers: "A.RTF" is lowered to ".rtf" and
    // gives 1, "a.txt" gives 2, and "a.log" or a name without extension gives 3.
    const int filterIndex = ext == QLatin1String(".rtf") ? 1 : ext == QLatin1String(".txt") ? 2 : 3;
    OpenDialog1.filterIndex = filterIndex;
    OpenDialog1.fileName = path;
    OpenDialog1.initialDir = brimlox::filename::folder(brimlox::filename::absolute(path));
    openDocument(path, filterIndex);
}

// Drops onto the tool bar, status bar or frame; the editor takes those onto the text itself.
void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event)
{
    if (!isPreviewShown() && !brimlox::RichEdit::droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    // The path is copied out now and captured by value below, because the event is gone when the
    // timer fires.
    const QString path = brimlox::RichEdit::droppedFile(event->mimeData());
    if (path.isEmpty() || isPreviewShown())
        return;
    event->acceptProposedAction();
    // The save query must not run inside the drop: the program the file came from waits
    // for the drop to finish.
    QTimer::singleShot(0, this, [this, path] { OpenDroppedFile(path); });
}

void TForm1::mnuUlozitClick()
{
    if (Modified)
        SaveDocument();
}

void TForm1::mnuUlozitAkoClick()
{
    SaveDocumentAs();
}

void TForm1::mnuKoniecClick()
{
    close();
}

namespace {

// The fixed text, and the system's reason on a second line.
void showWriteError(brimlox::Dialogs* dialogs, QWidget* parent, const QString& error, const QString& path)
{
    dialogs->message(parent, brimlox::saveerror::windowText(error, path), QStringLiteral(" Chyba zápisu"),
                     brimlox::Dialogs::Icon::Error, {brimlox::Dialogs::Button::Ok}, brimlox::Dialogs::Button::Ok);
}

} // namespace

// Returns true only when the text was written; `AskSaveChanges` passes the result on, so false
// stops the command that would discard the document.
bool TForm1::SaveDocument()
{
    if (isUntitled(FileName))
        return SaveDocumentAs();
    if (RichEdit1->changedOnDisk(FileName) && !confirmOverwriteChanged())
        return false;
    // An empty string means success. On an error `Modified` stays set, so the next command still
    // asks about the changes.
    if (const QString error = RichEdit1->saveToFile(FileName); !error.isEmpty()) {
        showWriteError(m_dialogs, this, error, FileName);
        return false;
    }
    Modified = false;
    setPanelText(0, QStringLiteral(" Uložený"));
    return true;
}

bool TForm1::SaveDocumentAs()
{
    SaveDialog1.fileName = FileName;
    SaveDialog1.overwritePrompt = true;
    const auto answer = m_dialogs->saveFile(this, requestFrom(SaveDialog1));
    if (!answer.accepted)
        return false;
    SaveDialog1.filterIndex = answer.filterIndex;
    SaveDialog1.initialDir = brimlox::filename::folder(brimlox::filename::absolute(answer.fileName));
    brimlox::filename::setCurrent(SaveDialog1.initialDir);
    // In TXT mode the first filter stands for ".txt" names, the second for any extension;
    // the choice governs the dialog's next opening.
    if (!isRtfMode())
        SaveDialog1.defaultExt = answer.filterIndex == 1 ? QStringLiteral("txt") : QString();
    FileName = answer.fileName;
    if (const QString error = RichEdit1->saveToFile(FileName); !error.isEmpty()) {
        showWriteError(m_dialogs, this, error, FileName);
        return false;
    }
    Modified = false;
    setWindowTitleText(QStringLiteral("Brimlox 1.0 - ") + FileName);
    setPanelText(0, QStringLiteral(" Uložený"));
    return true;
}

// Another program changed the file since it was loaded or saved: its change would be lost.
bool TForm1::confirmOverwriteChanged()
{
    using B = brimlox::Dialogs::Button;
    const QString text = QStringLiteral(" Súbor %1 bol medzitým zmenený iným programom.\n\rPrepísať ho?")
                             .arg(brimlox::filename::shown(FileName));
    // No is the default button and anything but Yes counts as a refusal, so a stray Enter does not
    // overwrite the other program's change.
    return m_dialogs->message(this, text, QStringLiteral(" Overenie"), brimlox::Dialogs::Icon::Question,
                              {B::Yes, B::No}, B::No) == B::Yes;
}

// True means the caller may discard the text: the user chose No, or chose Yes and the save
// succeeded. Yes on an untitled document leads to the Save As dialog, and cancelling that gives
// false too.
bool TForm1::AskSaveChanges()
{
    using B = brimlox::Dialogs::Button;
    const B answer = m_dialogs->message(
        this,
        QStringLiteral("Aktuálny dokument »") + brimlox::filename::shown(FileName) +
            QStringLiteral("« bol zmenený. Uložiť zmeny?"),
        QStringLiteral(" Overenie"), brimlox::Dialogs::Icon::Question, {B::Yes, B::No, B::Cancel}, B::Yes);
    switch (answer) {
    case B::Yes: return SaveDocument();
    case B::No: return true;
    default: return false;
    }
}

// Unlike `AskSaveChanges`, which always shows its question, this lets an unmodified document pass
// silently.
bool TForm1::Dotaz()
{
    if (!Modified)
        return true;
    return AskSaveChanges();
}
