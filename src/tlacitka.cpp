/*
 * Switches all text formatting commands on or off together through one list of actions, so tool
 * bar, menu and pop-up stay in step. A new formatting command has to be added to that list to
 * follow.
 */
#include "tlacitka.h"

#include "notes.h"
#include "ui_notes.h"

namespace {

// The 24 formatting controls, in their fixed order: tool buttons, main-menu items, pop-up items.
void setFormattingEnabled(bool on)
{
    // Both public functions go through the global Form1, so the window and its ui must exist
    // first.
    Ui::TForm1* ui = Form1->ui;
    QAction* const controls[] = {
        ui->btnTucne,  ui->btnKurziva,      ui->btnPodciarknute, ui->btnVlavo,         ui->btnCentrovat,
        ui->btnVpravo, ui->btnZoznam,       ui->btnZmensit,      ui->btnZvacsit,       ui->btnFarba,
        ui->mnuFarba,  ui->mnuTucne,        ui->mnuKurziva,      ui->mnuPodciarknute,  ui->mnuVlavo,
        ui->mnuCentrovat, ui->mnuVpravo,    ui->mnuOdrazky,      ui->mnuZmensit,       ui->mnuZvacsit,
        ui->pmnuTucne, ui->pmnuKurziva,     ui->pmnuPodciarknute, ui->pmnuFarba,
    };
    for (QAction* a : controls)
        a->setEnabled(on);
}

} // namespace

void EnableFormatting()
{
    setFormattingEnabled(true);
}

void DisableFormatting()
{
    setFormattingEnabled(false);
}
