// Help from disk, on-line help and the About window.
#include "notes.h"

#include "about.h"
#include "buildconfig.h"
#include "helplocator.h"
#include "ui_notes.h"

#include <QFileInfo>
#include <QUrl>

void TForm1::mnuPomocnikClick()
{
    if (Modified && !AskSaveChanges())
        return;
    const QString help = brimlox::HelpLocator::find(HelpFolders);
    if (help.isEmpty()) {
        m_dialogs->message(this,
                           QStringLiteral("Na disku som nenašiel súbor pomocníka »brimlox.rtf«.\n\r\n\r"
                                          "Prosím, použite on-line pomocníka na stránke autora."),
                           QStringLiteral(" Brimlox"), brimlox::Dialogs::Icon::Information,
                           {brimlox::Dialogs::Button::Ok}, brimlox::Dialogs::Button::Ok);
        return;
    }
    RichEdit1->clearContent();
    RichEdit1->setBusy(true);
    FileName = QStringLiteral("brimlox");
    SetRtfMode();
    // The document keeps its relative name wherever it was found: Save writes the user's
    // copy into the current folder, where the next F1 finds it first.
    const bool loaded = loadIntoEditor(help);
    RichEdit1->setBusy(false);
    if (!loaded)
        return;
    Modified = false;
    setPanelText(0, QStringLiteral(" Uložený"));
}

void TForm1::mnuOnLineClick()
{
    m_dialogs->openUrl(QUrl(brimlox::onlineHelpUrl()));
}

void TForm1::mnuOAplikaciiClick()
{
    if (!frmAbout)
        frmAbout = new TfrmAbout(m_dialogs);
    frmAbout->show();
    frmAbout->raise();
    frmAbout->activateWindow();
}
