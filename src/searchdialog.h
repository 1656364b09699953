#pragma once
// What the find and replace dialogs share: a modeless dialog with a search box (255
// characters at most) and the whole-word and match-case options. Values set from code wait
// for the next opening; an open dialog keeps what its boxes show and reports that with every
// button press. The buttons that search are enabled only while the search box holds text.

#include <QDialog>
#include <QList>

class QAbstractButton;
class QCheckBox;
class QLineEdit;

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // The search text reported by the last button press, or set since.
    QString findText() const { return m_findText; }
    void setFindText(const QString& text);
    bool matchCase() const { return m_matchCase; }
    void setMatchCase(bool on) { m_matchCase = on; }
    bool wholeWord() const { return m_wholeWord; }
    void setWholeWord(bool on) { m_wholeWord = on; }

    // Opens the dialog filled with the stored values, or only brings an open one to the front.
    void execute();

signals:
    void find();

protected:
    static constexpr int MaxText = 255;

    explicit SearchDialog(QWidget* parent);
    // Called once the form is set up. searchButtons need a search text; findNext emits find().
    void bindControls(QLineEdit* findEdit, QCheckBox* matchCase, QCheckBox* wholeWord,
                      QAbstractButton* findNext, QAbstractButton* close,
                      const QList<QAbstractButton*>& searchButtons);
    // Copies the boxes into the stored values; subclasses add their own boxes.
    virtual void takeControls();
    // Fills the boxes from the stored values when the dialog opens.
    virtual void fillControls();

private:
    void updateButtons();

    QLineEdit* m_findEdit = nullptr;
    QCheckBox* m_matchCaseBox = nullptr;
    QCheckBox* m_wholeWordBox = nullptr;
    QList<QAbstractButton*> m_searchButtons;
    QString m_findText;
    bool m_matchCase = false;
    bool m_wholeWord = false;
};
