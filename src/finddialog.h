#pragma once
// The modeless find dialog: a search box and the whole-word and match-case options.
// Values set from code wait for the next opening; an open dialog keeps what its boxes
// show and reports that with every press of Find Next.

#include <QDialog>

namespace Ui {
class FindDialog;
}

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);
    ~FindDialog() override;

    // The search text reported by the last button press, or set since.
    QString findText() const { return m_findText; }
    void setFindText(const QString& text);
    bool matchCase() const { return m_matchCase; }
    void setMatchCase(bool on);
    bool wholeWord() const { return m_wholeWord; }
    void setWholeWord(bool on);

    // Opens the dialog filled with the stored values, or only brings an open one to the front.
    void execute();

signals:
    void find();

private:
    void takeControls();
    void updateButtons();

    Ui::FindDialog* ui;
    QString m_findText;
    bool m_matchCase = false;
    bool m_wholeWord = false;
};
