// The preview face of the window, page numbers and printing.
#include "notes.h"

#include "pagenumbers.h"
#include "ui_notes.h"

#include "brimlox/pageview.h"

#include <QApplication>
#include <QPrinter>
#include <QShortcut>

namespace {

const QString kPrintJobName = QStringLiteral("Brimlox - Tlač dokumentu");
// Zoom of each entry of ZoomComboBox, by index.
constexpr int kZoomEntries[] = {25, 50, 75, 100, 150, 200};

// The hourglass over the whole application for as long as the scope lasts, also when it is
// left by an exception.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

brimlox::PrintOrder printOrder(const brimlox::Dialogs::PrintRequest& request) {
    return {request.reverse, request.collate};
}

void enablePreviewEscape(QWidget* window, bool enabled) {
    if (auto* esc = window->findChild<QShortcut*>(QStringLiteral("previewEscape")))
        esc->setEnabled(enabled);
}

} // namespace

void TForm1::setupPreviewPanel() {
    // Without any printer installed Qt still offers its own PDF output, so the preview can
    // always lay out for the printer's resolution.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(kPrintJobName);

    // The panels are in front of the editor in preview mode and must hide it completely.
    ui->Panel1->setAutoFillBackground(true);
    ui->Panel2->setAutoFillBackground(true);

    brimlox::PageView* preview = ui->GmPreview1;
    preview->setTitle(kPrintJobName);
    preview->setZoom(50);
    ui->GmThumbnails1->setPreview(preview);
    ui->GmOrientationImage1->setPreview(preview);

    // `activated` answers only the user's choice, never the program's own setCurrentIndex.
    connect(ui->ZoomComboBox, &QComboBox::activated, this, &TForm1::ZoomComboBoxChange);
    connect(ui->btnLupaV, &QAbstractButton::clicked, this, &TForm1::btnLupaVClick);
    connect(ui->btnLupaM, &QAbstractButton::clicked, this, &TForm1::btnLupaMClick);
    connect(ui->btnPrvy, &QAbstractButton::clicked, this, &TForm1::btnPrvyClick);
    connect(ui->btnPred, &QAbstractButton::clicked, this, &TForm1::btnPredClick);
    connect(ui->btnDalsi, &QAbstractButton::clicked, this, &TForm1::btnDalsiClick);
    connect(ui->btnPosledny, &QAbstractButton::clicked, this, &TForm1::btnPoslednyClick);
    // `toggled`: the program's own unchecking must run the handler as a click would.
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(ui->btnTlacit2, &QAbstractButton::clicked, this, &TForm1::btnTlacit2Click);
    connect(ui->btnZavriUkazku, &QAbstractButton::clicked, this, &TForm1::btnZavriUkazkuClick);
    connect(ui->GmOrientationImage1, &brimlox::OrientationPicker::portraitClicked, this,
            &TForm1::OrientaciaClick);
    connect(ui->GmOrientationImage1, &brimlox::OrientationPicker::landscapeClicked, this,
            &TForm1::OrientaciaClick);

    // The close button answers Esc. The shortcut is enabled only while the preview shows, so
    // in edit mode Esc still reaches the editor and whatever else wants it.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName(QStringLiteral("previewEscape"));
    esc->setEnabled(false);
    connect(esc, &QShortcut::activated, ui->btnZavriUkazku, &QAbstractButton::click);
}

bool TForm1::isPreviewShown() const {
    return ui->mnuUkazka2->menuAction()->isVisible();
}

void TForm1::RebuildPreview() {
    WaitCursor wait;
    ui->GmPreview1->clear();
    ui->GmPreview1->layoutDocument(*RichEdit1->document(), m_printer->resolution());
}

void TForm1::AddPageNumbers() {
    WaitCursor wait;
    brimlox::PageView* preview = ui->GmPreview1;
    preview->firstPage();
    const int n = preview->pageCount();
    const QPointF at = brimlox::pageNumberPosition(preview->pageWidthMm(), preview->pageHeightMm());
    for (int i = 0; i < n; ++i) {
        const QString text =
            brimlox::PageSet::substitutePlaceholders(brimlox::kPageNumberTemplate, preview->currentPage());
        preview->writeText(text, at.x(), at.y());
        preview->redraw();
        preview->nextPage();
    }
}

void TForm1::mnuUkazkaClick() {
    setPanelText(3, QString());
    setPanelText(4, QString());
    RebuildPreview();
    RichEdit1->lower();
    RichEdit1->setEnabled(false);
    ui->ToolBar1->hide();
    for (QMenu* menu : {ui->mnuSubor, ui->mnuUpravy, ui->mnuFormat, ui->mnuSpecialne, ui->mnuPomoc})
        menu->menuAction()->setVisible(false);
    ui->mnuUkazka2->menuAction()->setVisible(true);
    enablePreviewEscape(this, true);
    // Keys (arrows, page keys) go to the pages, not to the hidden editor.
    ui->GmPreview1->setFocus();
}

void TForm1::btnZavriUkazkuClick() {
    ui->GmPreview1->clear();
    ui->CheckBox1->setChecked(false);
    RichEdit1->raise();
    RichEdit1->setEnabled(true);
    ui->ToolBar1->show();
    RichEdit1->setFocus();
    for (QMenu* menu : {ui->mnuSubor, ui->mnuUpravy, ui->mnuFormat, ui->mnuSpecialne, ui->mnuPomoc})
        menu->menuAction()->setVisible(true);
    ui->mnuUkazka2->menuAction()->setVisible(false);
    enablePreviewEscape(this, false);
}

void TForm1::ZoomComboBoxChange(int index) {
    if (index >= 0 && index < int(std::size(kZoomEntries)))
        ui->GmPreview1->setZoom(kZoomEntries[index]);
}

void TForm1::btnLupaVClick() {
    ui->ZoomComboBox->setCurrentIndex(-1);
    ui->GmPreview1->zoomIn();
}

void TForm1::btnLupaMClick() {
    ui->ZoomComboBox->setCurrentIndex(-1);
    ui->GmPreview1->zoomOut();
}

void TForm1::btnPrvyClick() {
    ui->GmPreview1->firstPage();
}

void TForm1::btnPredClick() {
    ui->GmPreview1->previousPage();
}

void TForm1::btnDalsiClick() {
    ui->GmPreview1->nextPage();
}

void TForm1::btnPoslednyClick() {
    ui->GmPreview1->lastPage();
}

void TForm1::CheckBox1Click() {
    if (ui->CheckBox1->isChecked())
        AddPageNumbers();
    else
        RebuildPreview();
    ui->GmPreview1->firstPage();
}

void TForm1::OrientaciaClick() {
    ui->CheckBox1->setChecked(false);
    RebuildPreview();
}

void TForm1::btnTlacitClick() {
    if (ui->GmPreview1->isPrinting())
        return;
    if (!m_dialogs->print(this, m_printer.get(), PrintDialog1))
        return;
    // A fresh layout for the printer just chosen: never the numbers or the range of the preview.
    ui->GmPreview1->clear();
    ui->GmPreview1->layoutDocument(*RichEdit1->document(), m_printer->resolution());
    const QString error = ui->GmPreview1->print(m_printer.get(), 1, ui->GmPreview1->pageCount(),
                                                PrintDialog1.copies, printOrder(PrintDialog1));
    if (!error.isEmpty())
        showError(error);
}

void TForm1::btnTlacit2Click() {
    brimlox::PageView* preview = ui->GmPreview1;
    // A job processes window events between pages; a second one must not start inside it.
    if (preview->isPrinting())
        return;
    PrintDialog1.minPage = 1;
    PrintDialog1.maxPage = preview->pageCount();
    PrintDialog1.fromPage = 1;
    PrintDialog1.toPage = preview->pageCount();
    PrintDialog1.pageRangeChosen = false;
    if (!m_dialogs->print(this, m_printer.get(), PrintDialog1))
        return;
    QString error;
    {
        WaitCursor wait;
        if (PrintDialog1.pageRangeChosen)
            error = preview->print(m_printer.get(), PrintDialog1.fromPage, PrintDialog1.toPage,
                                   PrintDialog1.copies, printOrder(PrintDialog1));
        else
            error = preview->print(m_printer.get(), 1, preview->pageCount(), PrintDialog1.copies,
                                   printOrder(PrintDialog1));
    }
    if (!error.isEmpty())
        showError(error);
}
