#pragma once
// The modeless find dialog: the search box, the options and Find Next.

#include "searchdialog.h"

namespace Ui {
class FindDialog;
}

class FindDialog : public SearchDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);
    ~FindDialog() override;

private:
    Ui::FindDialog* ui;
};
