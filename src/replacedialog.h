#pragma once
// The modeless replace dialog: search and replacement boxes, the whole-word and match-case
// options, and Find Next, Replace and Replace All. Values set from code wait for the next
// opening; an open dialog keeps what its boxes show and reports that with every press.

#include <QDialog>

namespace Ui {
class ReplaceDialog;
}

class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* parent = nullptr);
    ~ReplaceDialog() override;

    QString findText() const { return m_findText; }
    void setFindText(const QString& text);
    QString replaceText() const { return m_replaceText; }
    void setReplaceText(const QString& text);
    bool matchCase() const { return m_matchCase; }
    void setMatchCase(bool on);
    bool wholeWord() const { return m_wholeWord; }
    void setWholeWord(bool on);

    // Opens the dialog filled with the stored values, or only brings an open one to the front.
    void execute();

signals:
    void find();
    // replaceAll: the Replace All button, otherwise Replace.
    void replace(bool replaceAll);

private:
    void takeControls();
    void updateButtons();

    Ui::ReplaceDialog* ui;
    QString m_findText;
    QString m_replaceText;
    bool m_matchCase = false;
    bool m_wholeWord = false;
};
