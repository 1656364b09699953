#pragma once
// The modeless replace dialog: the search and replacement boxes, the options, and Find Next,
// Replace and Replace All.

#include "searchdialog.h"

namespace Ui {
class ReplaceDialog;
}

class ReplaceDialog : public SearchDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* parent = nullptr);
    ~ReplaceDialog() override;

    QString replaceText() const { return m_replaceText; }
    void setReplaceText(const QString& text);

signals:
    // replaceAll: the Replace All button, otherwise Replace.
    void replace(bool replaceAll);

protected:
    void takeControls() override;
    void fillControls() override;

private:
    Ui::ReplaceDialog* ui;
    QString m_replaceText;
};
