/*
 * Moves search values between stored fields and the boxes a derived dialog hands over in
 * bindControls(), which has to run before execute(). Opening a hidden dialog fills the boxes
 * through the virtual fillControls(); Find Next reads them back through takeControls() and then
 * emits find().
 */
#include "searchdialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

SearchDialog::SearchDialog(QWidget* parent) : QDialog(parent)
{
    setModal(false);
}

void SearchDialog::bindControls(QLineEdit* findEdit, QCheckBox* matchCase, QCheckBox* wholeWord,
                                QAbstractButton* findNext, QAbstractButton* close,
                                const QList<QAbstractButton*>& searchButtons)
{
    m_findEdit = findEdit;
    m_matchCaseBox = matchCase;
    m_wholeWordBox = wholeWord;
    m_searchButtons = searchButtons;
    m_findEdit->setMaxLength(MaxText);
    connect(m_findEdit, &QLineEdit::textChanged, this, &SearchDialog::updateButtons);
    connect(findNext, &QAbstractButton::clicked, this, [this] {
        // The virtual call reaches the derived override, so Find Next in the replace dialog stores
        // the replacement text as well.
        takeControls();
        emit find();
    });
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    // No textChanged has arrived yet, so the buttons get their first state here.
    updateButtons();
}

void SearchDialog::setFindText(const QString& text)
{
    m_findText = text.left(MaxText);
}

void SearchDialog::execute()
{
    if (!isVisible()) {
        fillControls();
        m_findEdit->selectAll();
        m_findEdit->setFocus();
        show();
    }
    raise();
    activateWindow();
}

void SearchDialog::takeControls()
{
    m_findText = m_findEdit->text();
    m_matchCase = m_matchCaseBox->isChecked();
    m_wholeWord = m_wholeWordBox->isChecked();
}

void SearchDialog::fillControls()
{
    m_findEdit->setText(m_findText);
    m_matchCaseBox->setChecked(m_matchCase);
    m_wholeWordBox->setChecked(m_wholeWord);
}

void SearchDialog::updateButtons()
{
    const bool hasText = !m_findEdit->text().isEmpty();
    for (QAbstractButton* b : std::as_const(m_searchButtons))
        b->setEnabled(hasText);
}
