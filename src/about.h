#pragma once
// The About window: shown modeless, one instance; Enter and Esc close it (Enter on a link
// that has the focus opens the link instead).

#include <QDialog>

namespace Ui {
class TfrmAbout;
}
namespace brimlox {
class Dialogs;
}

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(brimlox::Dialogs* dialogs, QWidget* parent = nullptr);
    ~TfrmAbout() override;

    Ui::TfrmAbout* ui;

    // The mail target with its subject and body percent-encoded, so the mail program gets them exactly.
    static QUrl mailTarget();

public slots:
    void OKButtonClick();
    void Label3Click();
    void Label6Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    brimlox::Dialogs* m_dialogs;
};
