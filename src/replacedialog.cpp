/*
 * Adds a replacement box and two replace buttons to the shared search dialog. Either button stores
 * every box through takeControls() before emitting replace(), so a connected slot reads current
 * values from the getters.
 */
#include "replacedialog.h"

#include "ui_replacedialog.h"

ReplaceDialog::ReplaceDialog(QWidget* parent) : SearchDialog(parent), ui(new Ui::ReplaceDialog)
{
    ui->setupUi(this);
    ui->editReplaceText->setMaxLength(MaxText);
    // Needs the widgets setupUi() has just created; btnFindNext is listed too, so an empty search
    // box disables all three.
    bindControls(ui->editFindText, ui->chkMatchCase, ui->chkWholeWord, ui->btnFindNext, ui->btnClose,
                 {ui->btnFindNext, ui->btnReplace, ui->btnReplaceAll});
    connect(ui->btnReplace, &QPushButton::clicked, this, [this] {
        takeControls();
        emit replace(false);
    });
    connect(ui->btnReplaceAll, &QPushButton::clicked, this, [this] {
        takeControls();
        emit replace(true);
    });
}

ReplaceDialog::~ReplaceDialog()
{
    delete ui;
}

void ReplaceDialog::setReplaceText(const QString& text)
{
    m_replaceText = text.left(MaxText);
}

void ReplaceDialog::takeControls()
{
    SearchDialog::takeControls();
    m_replaceText = ui->editReplaceText->text();
}

void ReplaceDialog::fillControls()
{
    SearchDialog::fillControls();
    ui->editReplaceText->setText(m_replaceText);
}
