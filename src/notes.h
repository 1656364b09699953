#pragma once
// The main window: owns the editor, the preview face, every command handler and the
// document state. Handlers are spread over notes_*.cpp by subsystem; each stays a short
// sequence of steps, the real work lives in the editor and preview libraries.

#include "brimlox/dialogs.h"
#include "brimlox/richedit.h"

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace Ui {
class TForm1;
}
class QLabel;
class QTimer;
class QAction;
class QMenu;
class QPrinter;
class TfrmAbout;
class FindDialog;
class ReplaceDialog;
namespace brimlox {
class SpellHighlighter;
class SpellContextMenu;
} // namespace brimlox

// Replace state: set by the Replace command and the replace dialog's searches.
extern bool ReplaceEnd;
extern int ReplaceCount;

// The persistent settings of a file dialog, mirrored between uses.
struct FileDialogSettings {
    QString filter;
    int filterIndex = 1;
    QString initialDir;
    QString fileName;
    QString defaultExt;
    bool overwritePrompt = false;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The view's zoom as the hint panel shows it for a while after it changed.
    static inline const QString kZoomHintPrefix = QStringLiteral(" Zväčšenie zobrazenia: ");
    static constexpr int kZoomHintMs = 2500;

    // args: the command-line arguments after the program name (the first is the document).
    TForm1(brimlox::Dialogs* dialogs, const QStringList& args, QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1* ui;
    brimlox::RichEdit* RichEdit1 = nullptr;
    TfrmAbout* frmAbout = nullptr;

    // --- Document state -------------------------------------------------------------
    QString FileName;
    bool Modified = false;
    brimlox::TextStyles DefaultStyle;
    bool SyncingSelection = false;

    // --- Dialog state kept between uses ---------------------------------------------
    FileDialogSettings OpenDialog1;
    FileDialogSettings SaveDialog1;
    QFont FontDialog1Font;
    QColor FontDialog1Color;         // invalid = automatic (window-text) colour
    bool FontDialog1Effects = true;  // strike-out, underline and colour offered
    QColor ColorDialog1Color;
    brimlox::Dialogs::PrintRequest PrintDialog1;
    FindDialog* FindDialog1 = nullptr;
    // Where help from disk is looked for, in this order.
    QStringList HelpFolders;
    ReplaceDialog* ReplaceDialog1 = nullptr;

    // --- Spell checking (marks in the editor's view, suggestions in its pop-up menu) --
    brimlox::SpellHighlighter* Speller1 = nullptr;
    brimlox::SpellContextMenu* SpellMenu1 = nullptr;

    // --- Status bar -------------------------------------------------------------------
    QLabel* statusPanel(int index) const;
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

    // --- Routines ---------------------------------------------------------------------
    void FormCreate(const QStringList& args);
    void SetEditRect();
    void SetRtfMode();
    void SetTxtMode();
    void SetTxtModeKeepExt();
    void ConvertToPlainText();
    void ShowCaretPos();
    void ShowHintText(const QString& hint);
    void setWindowTitleText(const QString& title);
    bool isRtfMode() const;

    bool SaveDocument();
    bool SaveDocumentAs();
    bool AskSaveChanges();
    bool Dotaz(); // the close query: true when the window may close
    // A document dropped onto the window: opened as Open does, the save query first; the
    // extension chooses the mode as the Open dialog's filters do.
    void OpenDroppedFile(const QString& path);

    void RebuildPreview();
    void AddPageNumbers();
    bool isPreviewShown() const;

    brimlox::Dialogs* dialogs() const { return m_dialogs; }
    // The application's standard error box for a failure a handler does not catch.
    void showError(const QString& message);

    // Splits "short | long" hints: the part before the first bar, and the part after it.
    static QString shortHint(const QString& hint);
    static QString longHint(const QString& hint);
    // "name.ext" -> "name" + newExt, or appended when there is no extension.
    static QString replaceExtension(const QString& fileName, const QString& newExt);
    static QString extensionOf(const QString& fileName);

public slots:
    // Files
    void mnuNovyClick();
    void mnuOtvoritClick();
    void mnuUlozitClick();
    void mnuUlozitAkoClick();
    void mnuKoniecClick();
    // Editing
    void btnKrokSpatClick();
    void btnVystrihnutClick();
    void btnKopirovatClick();
    void btnVlozitClick();
    void mnuVybratVsetkoClick();
    void mnuDatumClick();
    void mnuCasClick();
    void mnuDatumCasClick();
    void mnuVelkeClick();
    void mnuMaleClick();
    void mnuDiaClick();
    // Spelling
    void mnuKontrolaPriPisaniClick();
    void mnuSlovnikClick();
    void RichEdit1ContextPopup(const QPoint& pos);
    // Find and replace
    void btnHladatClick();
    void btnNahraditClick();
    void FindDialog1Find();
    void ReplaceDialog1Find();
    void ReplaceDialog1Replace(bool replaceAll);
    // Character and paragraph formatting
    void mnuFontClick();
    void mnuFarbaClick();
    void mnuTucneClick();
    void mnuKurzivaClick();
    void mnuPodciarknuteClick();
    void ZmenaVyberu();
    void btnVlavoClick();
    void btnCentrovatClick();
    void btnVpravoClick();
    void btnZoznamClick();
    void btnZmensitClick();
    void btnZvacsitClick();
    // Modes
    void mnuRTFClick();
    void mnuTXTClick();
    // Preview and printing
    void mnuUkazkaClick();
    void btnZavriUkazkuClick();
    void ZoomComboBoxChange(int index);
    void btnLupaVClick();
    void btnLupaMClick();
    void btnPrvyClick();
    void btnPredClick();
    void btnDalsiClick();
    void btnPoslednyClick();
    void CheckBox1Click();
    void OrientaciaClick();
    void btnTlacitClick();
    void btnTlacit2Click();
    // Help
    void mnuPomocnikClick();
    void mnuOnLineClick();
    void mnuOAplikaciiClick();
    // Status bar
    void RichEdit1Change();

    // No menu of tool bars and docks: the one tool bar is not the user's to hide.
    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupStatusBar();
    void setupCommands();
    void setupHints();
    void setupPreviewPanel();
    void setupFindDialogs();
    void setupSpelling();
    void setupDesktopIntegration();
    // Loads path in the mode the Open dialog's filter filterIndex stands for (1 RTF, 2 TXT,
    // 3 TXT keeping the extension).
    void openDocument(const QString& path, int filterIndex);
    void toggleStyle(brimlox::TextStyle flag, QAction* button);
    void setAlignmentButtons(brimlox::ParaAlignment a);
    bool loadIntoEditor(const QString& path);
    void forgetFailedFile();
    bool confirmOverwriteChanged();
    void keepSpellingOnDisk(const QString& asGiven);
    // Shows the view's zoom in the hint panel for a moment, then what the panel said before.
    void showZoom(int percent);

    brimlox::Dialogs* m_dialogs;
    QList<QLabel*> m_panels;
    QString m_hint;
    QTimer* m_zoomHintTimer = nullptr;
    QString m_textBeforeZoom;
    std::unique_ptr<QPrinter> m_printer;
    bool m_outerSizeSet = false;
};

// The global reference to the main window, through which the formatting switches reach its controls.
extern TForm1* Form1;
