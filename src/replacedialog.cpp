#include "replacedialog.h"

#include "ui_replacedialog.h"

namespace {
// Each box holds at most this many characters, like the classic dialog's buffers.
constexpr int kMaxText = 255;
} // namespace

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent), ui(new Ui::ReplaceDialog) {
    ui->setupUi(this);
    setModal(false);
    ui->editFindText->setMaxLength(kMaxText);
    ui->editReplaceText->setMaxLength(kMaxText);
    connect(ui->editFindText, &QLineEdit::textChanged, this, &ReplaceDialog::updateButtons);
    connect(ui->btnFindNext, &QPushButton::clicked, this, [this] {
        takeControls();
        emit find();
    });
    connect(ui->btnReplace, &QPushButton::clicked, this, [this] {
        takeControls();
        emit replace(false);
    });
    connect(ui->btnReplaceAll, &QPushButton::clicked, this, [this] {
        takeControls();
        emit replace(true);
    });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

ReplaceDialog::~ReplaceDialog() {
    delete ui;
}

void ReplaceDialog::setFindText(const QString& text) {
    m_findText = text.left(kMaxText);
}

void ReplaceDialog::setReplaceText(const QString& text) {
    m_replaceText = text.left(kMaxText);
}

void ReplaceDialog::setMatchCase(bool on) {
    m_matchCase = on;
}

void ReplaceDialog::setWholeWord(bool on) {
    m_wholeWord = on;
}

void ReplaceDialog::execute() {
    if (!isVisible()) {
        ui->editFindText->setText(m_findText);
        ui->editReplaceText->setText(m_replaceText);
        ui->chkMatchCase->setChecked(m_matchCase);
        ui->chkWholeWord->setChecked(m_wholeWord);
        ui->editFindText->selectAll();
        ui->editFindText->setFocus();
        show();
    }
    raise();
    activateWindow();
}

void ReplaceDialog::takeControls() {
    m_findText = ui->editFindText->text();
    m_replaceText = ui->editReplaceText->text();
    m_matchCase = ui->chkMatchCase->isChecked();
    m_wholeWord = ui->chkWholeWord->isChecked();
}

void ReplaceDialog::updateButtons() {
    const bool hasText = !ui->editFindText->text().isEmpty();
    ui->btnFindNext->setEnabled(hasText);
    ui->btnReplace->setEnabled(hasText);
    ui->btnReplaceAll->setEnabled(hasText);
}
