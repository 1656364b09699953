#include "finddialog.h"

#include "ui_finddialog.h"

namespace {
// The search box holds at most this many characters, like the classic dialog's buffer.
constexpr int kMaxText = 255;
} // namespace

FindDialog::FindDialog(QWidget* parent) : QDialog(parent), ui(new Ui::FindDialog) {
    ui->setupUi(this);
    setModal(false);
    ui->editFindText->setMaxLength(kMaxText);
    connect(ui->editFindText, &QLineEdit::textChanged, this, &FindDialog::updateButtons);
    connect(ui->btnFindNext, &QPushButton::clicked, this, [this] {
        takeControls();
        emit find();
    });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

FindDialog::~FindDialog() {
    delete ui;
}

void FindDialog::setFindText(const QString& text) {
    m_findText = text.left(kMaxText);
}

void FindDialog::setMatchCase(bool on) {
    m_matchCase = on;
}

void FindDialog::setWholeWord(bool on) {
    m_wholeWord = on;
}

void FindDialog::execute() {
    if (!isVisible()) {
        ui->editFindText->setText(m_findText);
        ui->chkMatchCase->setChecked(m_matchCase);
        ui->chkWholeWord->setChecked(m_wholeWord);
        ui->editFindText->selectAll();
        ui->editFindText->setFocus();
        show();
    }
    raise();
    activateWindow();
}

void FindDialog::takeControls() {
    m_findText = ui->editFindText->text();
    m_matchCase = ui->chkMatchCase->isChecked();
    m_wholeWord = ui->chkWholeWord->isChecked();
}

void FindDialog::updateButtons() {
    ui->btnFindNext->setEnabled(!ui->editFindText->text().isEmpty());
}
