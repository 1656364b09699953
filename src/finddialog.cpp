/*
 * Builds the form first, because bindControls is handed the widgets that setupUi creates.
 */
#include "finddialog.h"

#include "ui_finddialog.h"

FindDialog::FindDialog(QWidget* parent) : SearchDialog(parent), ui(new Ui::FindDialog)
{
    ui->setupUi(this);
    bindControls(ui->editFindText, ui->chkMatchCase, ui->chkWholeWord, ui->btnFindNext, ui->btnClose,
                 {ui->btnFindNext});
}

FindDialog::~FindDialog()
{
    delete ui;
}
