#include "notes.h"

#include "about.h"
#include "helplocator.h"
#include "themeicons.h"
#include "tlacitka.h"
#include "ui_notes.h"

#include "brimlox/filename.h"
#include "brimlox/viewzoom.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPrinter>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

bool ReplaceEnd = false;
int ReplaceCount = 0;
TForm1* Form1 = nullptr;

namespace {

const QString kTitlePrefix = QStringLiteral(" Brimlox 1.0 - ");
const QString kUntitled = QStringLiteral("Bez názvu");
const QString kRtfFilter = QStringLiteral("Formát RTF|*.rtf");
const QString kTxtFilter = QStringLiteral("Textové súbory|*.txt|Ľubovolná prípona|*.*");

} // namespace

TForm1::TForm1(brimlox::Dialogs* dialogs, const QStringList& args, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::TForm1), m_dialogs(dialogs)
{
    Form1 = this;
    ui->setupUi(this);
    RichEdit1 = ui->RichEdit1;
    setupStatusBar();
    setupCommands();
    setupHints();
    setupPreviewPanel();
    setupFindDialogs();
    setupSpelling();
    setupDesktopIntegration();

    // Designed editor settings: Arial 16 px (12 pt at 96 dpi), tabs typed into the text, word wrap.
    QFont editorFont(QStringLiteral("Arial"));
    editorFont.setPointSize(12);
    RichEdit1->setFont(editorFont);
    RichEdit1->document()->setDefaultFont(editorFont);
    RichEdit1->setTabChangesFocus(false);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this, &TForm1::RichEdit1ContextPopup);
    // The first inset changes the document's own margin, which the editor reports as a
    // change: apply it before listening, or merely showing the window marks the document.
    SetEditRect();
    connect(RichEdit1, &brimlox::RichEdit::changed, this, &TForm1::RichEdit1Change);
    connect(RichEdit1, &brimlox::RichEdit::selectionChange, this, &TForm1::ZmenaVyberu);
    // A Ctrl+clicked link opens through the desktop, never through a shell.
    connect(RichEdit1, &brimlox::RichEdit::linkActivated, this, [this](const QUrl& url) { m_dialogs->openUrl(url); });
    ui->mnuUkazka2->menuAction()->setVisible(false);
    connect(RichEdit1->viewZoom(), &brimlox::ViewZoom::percentChanged, this, &TForm1::showZoom);

    FontDialog1Font = editorFont;
    HelpFolders = brimlox::HelpLocator::defaultFolders();
    // Logging out or shutting down asks the close query too; a refusal asks the desktop to
    // cancel the session's end where it allows that.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (manager.allowsInteraction()) {
            const bool mayEnd = Dotaz();
            manager.release();
            if (!mayEnd)
                manager.cancel();
        }
    });
    FormCreate(args);
    // The document is what the user works on: typing goes to it from the start.
    RichEdit1->setFocus();
}

TForm1::~TForm1()
{
    delete frmAbout;
    delete ui;
    if (Form1 == this)
        Form1 = nullptr;
}

// ---------------------------------------------------------------------------------------
// Start-up

void TForm1::FormCreate(const QStringList& args)
{
    resize(700, 500);
    if (const QScreen* screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(width() / 2, height() / 2));
    }
    ui->RichEdit1->raise();
    ui->ZoomComboBox->blockSignals(true);
    ui->ZoomComboBox->setCurrentIndex(1);
    ui->ZoomComboBox->blockSignals(false);

    if (args.isEmpty()) {
        FileName = kUntitled;
        DefaultStyle = RichEdit1->selStyle();
        setWindowTitleText(kTitlePrefix + kUntitled);
        const QString programDir = QCoreApplication::applicationDirPath();
        OpenDialog1.initialDir = programDir;
        SaveDialog1.initialDir = programDir;
        SaveDialog1.fileName = FileName;
        SaveDialog1.defaultExt = QStringLiteral("rtf");
        SaveDialog1.filter = kRtfFilter;
    } else {
        RichEdit1->setBusy(true);
        FileName = args.first();
        const QString ext = extensionOf(FileName).toLower();
        if (ext == QLatin1String(".rtf"))
            SetRtfMode();
        else if (ext == QLatin1String(".txt"))
            SetTxtMode();
        else
            SetTxtModeKeepExt();
        keepSpellingOnDisk(args.first());
        const bool loaded = loadIntoEditor(FileName);
        RichEdit1->setBusy(false);
        if (!loaded)
            return; // untitled and unchanged: nothing was read, so there is nothing to lose
        setWindowTitleText(kTitlePrefix + FileName);
        setPanelText(0, QStringLiteral(" Uložený"));
    }
    Modified = false;
    ShowCaretPos();
    ReplaceEnd = false;
}

bool TForm1::loadIntoEditor(const QString& path)
{
    const QString error = RichEdit1->loadFromFile(path);
    if (error.isEmpty()) {
        // A loaded document is read from its start, whatever position the load left.
        RichEdit1->setCaret(0);
        if (RichEdit1->invalidBytesKept() > 0)
            setPanelText(2, QStringLiteral(" Súbor obsahuje neplatné bajty UTF-8, ponechajú sa nezmenené."));
        return true;
    }
    showError(error);
    forgetFailedFile();
    return false;
}

// The document never names a file it did not read: a save would replace that file with the
// empty editor. It becomes the untitled document of its mode, with nothing to lose.
void TForm1::forgetFailedFile()
{
    if (isRtfMode())
        FileName = kUntitled + QLatin1String(".rtf");
    else if (SaveDialog1.defaultExt == QLatin1String("txt"))
        FileName = kUntitled + QLatin1String(".txt");
    else
        FileName = kUntitled;
    SaveDialog1.fileName = FileName;
    setWindowTitleText(kTitlePrefix + FileName);
    Modified = false;
    setPanelText(0, QStringLiteral(" Prázdny"));
}

void TForm1::showError(const QString& message)
{
    // The platform's error box ends a message with a full stop unless it already ends in punctuation.
    QString text = brimlox::filename::shown(message);
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    m_dialogs->errorBox(isVisible() ? this : nullptr, text, QStringLiteral("Brimlox 1.0"));
}

void TForm1::setWindowTitleText(const QString& title)
{
    // A window title treats "[*]" as the place of the modified mark; doubled, it shows as written.
    QString literal = brimlox::filename::shown(title);
    literal.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(literal);
}

// Keep the text 20 px away from every edge of the editor.
void TForm1::SetEditRect()
{
    RichEdit1->setTextInset(20);
}

// The window is 700 x 500 including its frame. The frame is known only once the window
// exists, so the first show takes it off the client size (no frame known: no change).
void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_outerSizeSet || !windowHandle())
        return;
    m_outerSizeSet = true;
    const QMargins frame = windowHandle()->frameMargins();
    if (!frame.isNull())
        resize(700 - frame.left() - frame.right(), 500 - frame.top() - frame.bottom());
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    SetEditRect();
}

// ---------------------------------------------------------------------------------------
// Modes

bool TForm1::isRtfMode() const
{
    return ui->mnuRTF->isChecked();
}

QString TForm1::extensionOf(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const int sep = qMax(fileName.lastIndexOf(QLatin1Char('/')),
                         qMax(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char(':'))));
    if (sep > dot)
        return {};
    return fileName.mid(dot);
}

QString TForm1::replaceExtension(const QString& fileName, const QString& newExt)
{
    const QString ext = extensionOf(fileName);
    return fileName.left(fileName.size() - ext.size()) + newExt;
}

// The mode routines write the extension in lower case, which names the same file only on a
// file system that ignores case. Where it does not, and only the given spelling exists, keep
// that spelling so the file the user named is the one read and later written.
void TForm1::keepSpellingOnDisk(const QString& asGiven)
{
    if (FileName == asGiven || FileName.compare(asGiven, Qt::CaseInsensitive) != 0)
        return;
    if (brimlox::filename::exists(FileName) || !brimlox::filename::exists(asGiven))
        return;
    FileName = asGiven;
    SaveDialog1.fileName = FileName;
    setWindowTitleText(kTitlePrefix + FileName);
}

void TForm1::SetRtfMode()
{
    // A switch of mode ends the undo history: undo never crosses into the other mode.
    RichEdit1->document()->clearUndoRedoStacks();
    RichEdit1->setPlainTextMode(false);
    FontDialog1Effects = true;
    EnableFormatting();
    ui->mnuRTF->setChecked(true);
    ui->mnuTXT->setChecked(false);
    FileName = replaceExtension(FileName, QStringLiteral(".rtf"));
    SaveDialog1.fileName = FileName;
    setPanelText(1, QStringLiteral(" RTF"));
    SaveDialog1.defaultExt = QStringLiteral("rtf");
    SaveDialog1.filter = kRtfFilter;
    setWindowTitleText(kTitlePrefix + FileName);
}

void TForm1::ConvertToPlainText()
{
    RichEdit1->setPlainTextMode(true);
    FontDialog1Effects = false;
    DisableFormatting();
    ui->mnuRTF->setChecked(false);
    ui->mnuTXT->setChecked(true);
    // Select all, reset paragraphs and characters to one plain format, caret to the start.
    RichEdit1->resetToPlainFormatting();
}

void TForm1::SetTxtMode()
{
    ConvertToPlainText();
    FileName = replaceExtension(FileName, QStringLiteral(".txt"));
    SaveDialog1.fileName = FileName;
    setPanelText(1, QStringLiteral(" TXT"));
    SaveDialog1.defaultExt = QStringLiteral("txt");
    SaveDialog1.filter = kTxtFilter;
    setWindowTitleText(kTitlePrefix + FileName);
}

void TForm1::SetTxtModeKeepExt()
{
    ConvertToPlainText();
    SaveDialog1.fileName = FileName;
    SaveDialog1.defaultExt.clear();
    setPanelText(1, QStringLiteral(" TXT"));
    SaveDialog1.filter = kTxtFilter;
    setWindowTitleText(kTitlePrefix + FileName);
}

void TForm1::mnuRTFClick()
{
    if (!ui->mnuTXT->isChecked()) {
        ui->mnuRTF->setChecked(true); // a click on a checked item must not uncheck it
        return;
    }
    m_dialogs->message(this,
                       QStringLiteral("       Program Brimlox bude prepnutý do režimu RTF.\n\r"
                                      "Teraz môžete využívať všetky formátovacie vlastnosti textu."),
                       QStringLiteral(" Brimlox"), brimlox::Dialogs::Icon::Information,
                       {brimlox::Dialogs::Button::Ok}, brimlox::Dialogs::Button::Ok);
    FileName = kUntitled;
    SetRtfMode();
    Modified = true;
}

void TForm1::mnuTXTClick()
{
    if (!ui->mnuRTF->isChecked()) {
        ui->mnuTXT->setChecked(true);
        return;
    }
    // Qt toggled the check mark already; only the mode routines may change it.
    ui->mnuTXT->setChecked(false);
    const auto answer = m_dialogs->message(
        this,
        QStringLiteral("      Prepnúť do textového režimu?\n\rFormátovacie vlastnosti textu sa stratia!"),
        QStringLiteral(" Overenie"), brimlox::Dialogs::Icon::Question,
        {brimlox::Dialogs::Button::Ok, brimlox::Dialogs::Button::Cancel}, brimlox::Dialogs::Button::Ok);
    if (answer != brimlox::Dialogs::Button::Ok)
        return;
    FileName = kUntitled;
    SetTxtMode();
    Modified = true;
}

// ---------------------------------------------------------------------------------------
// Status bar

void TForm1::setupStatusBar()
{
    static const int widths[] = {70, 35, 200, 50, 40};
    static const char* const texts[] = {" Prázdny", " RTF", "", "", "", ""};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromUtf8(texts[i]), ui->StatusBar1);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        if (i < 5)
            label->setFixedWidth(widths[i]);
        ui->StatusBar1->addWidget(label, i == 5 ? 1 : 0);
        m_panels.append(label);
    }
    setPanelText(0, QStringLiteral(" Prázdny"));
}

QLabel* TForm1::statusPanel(int index) const
{
    return m_panels.value(index);
}

QString TForm1::panelText(int index) const
{
    return m_panels.value(index) ? m_panels[index]->text() : QString();
}

void TForm1::setPanelText(int index, const QString& text)
{
    QLabel* label = m_panels.value(index);
    label->setText(text);
    label->setAccessibleName(text.trimmed());
}

void TForm1::ShowCaretPos()
{
    const int p = RichEdit1->selStart();
    const int line = RichEdit1->lineFromChar(p);
    const int start = RichEdit1->lineIndex(line);
    setPanelText(3, QString::asprintf("R: %3d", line + 1));
    setPanelText(4, QString::asprintf("S: %3d", p - start + 1));
}

QString TForm1::shortHint(const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString TForm1::longHint(const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void TForm1::ShowHintText(const QString& hint)
{
    setPanelText(2, longHint(hint));
}

void TForm1::showZoom(int percent)
{
    // Nothing else shows the zoom, and it is not kept: a moment in the hint panel is enough.
    if (!m_zoomHintTimer) {
        m_zoomHintTimer = new QTimer(this);
        m_zoomHintTimer->setSingleShot(true);
        m_zoomHintTimer->setInterval(kZoomHintMs);
        connect(m_zoomHintTimer, &QTimer::timeout, this, [this] {
            // A hint that came meanwhile stays.
            if (panelText(2).startsWith(kZoomHintPrefix))
                setPanelText(2, m_textBeforeZoom);
        });
    }
    if (!panelText(2).startsWith(kZoomHintPrefix))
        m_textBeforeZoom = panelText(2);
    setPanelText(2, kZoomHintPrefix + QString::number(percent) + QStringLiteral(" %"));
    m_zoomHintTimer->start();
}

void TForm1::RichEdit1Change()
{
    Modified = true;
    setPanelText(0, QStringLiteral(" Zmenený"));
    ZmenaVyberu();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Hints of every control and menu item arrive as status tips; the status bar shows
    // only the long part, in panel 2, and only when it changes.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip != m_hint) {
            m_hint = tip;
            ShowHintText(tip);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Commands: every door of a command calls its one handler.

void TForm1::setupCommands()
{
    struct Door {
        QAction* action;
        void (TForm1::*handler)();
    };
    Ui::TForm1* u = ui;
    const Door doors[] = {
        {u->mnuNovy, &TForm1::mnuNovyClick},           {u->btnNovy, &TForm1::mnuNovyClick},
        {u->mnuOtvorit, &TForm1::mnuOtvoritClick},     {u->btnOtvorit, &TForm1::mnuOtvoritClick},
        {u->mnuUlozit, &TForm1::mnuUlozitClick},       {u->btnUlozit, &TForm1::mnuUlozitClick},
        {u->mnuUlozitAko, &TForm1::mnuUlozitAkoClick}, {u->mnuUkazka, &TForm1::mnuUkazkaClick},
        {u->btnUkazka, &TForm1::mnuUkazkaClick},       {u->mnuTlacit, &TForm1::btnTlacitClick},
        {u->btnTlacit, &TForm1::btnTlacitClick},       {u->mnuKoniec, &TForm1::mnuKoniecClick},
        {u->mnuKrokSpat, &TForm1::btnKrokSpatClick},   {u->btnKrokSpat, &TForm1::btnKrokSpatClick},
        {u->mnuVystrihnut, &TForm1::btnVystrihnutClick}, {u->btnVystrihnut, &TForm1::btnVystrihnutClick},
        {u->pmnuVystrihnut, &TForm1::btnVystrihnutClick}, {u->mnuKopirovat, &TForm1::btnKopirovatClick},
        {u->btnKopirovat, &TForm1::btnKopirovatClick}, {u->pmnuKopirovat, &TForm1::btnKopirovatClick},
        {u->mnuPrilepit, &TForm1::btnVlozitClick},     {u->btnVlozit, &TForm1::btnVlozitClick},
        {u->pmnuPrilepit, &TForm1::btnVlozitClick},    {u->mnuVybratVsetko, &TForm1::mnuVybratVsetkoClick},
        {u->pmnuVybratVsetko, &TForm1::mnuVybratVsetkoClick}, {u->mnuHladat, &TForm1::btnHladatClick},
        {u->btnHladat, &TForm1::btnHladatClick},       {u->mnuNahradit, &TForm1::btnNahraditClick},
        {u->btnNahradit, &TForm1::btnNahraditClick},   {u->mnuFont, &TForm1::mnuFontClick},
        {u->btnFont, &TForm1::mnuFontClick},           {u->pmnuFont, &TForm1::mnuFontClick},
        {u->mnuFarba, &TForm1::mnuFarbaClick},         {u->btnFarba, &TForm1::mnuFarbaClick},
        {u->pmnuFarba, &TForm1::mnuFarbaClick},        {u->mnuTucne, &TForm1::mnuTucneClick},
        {u->btnTucne, &TForm1::mnuTucneClick},         {u->pmnuTucne, &TForm1::mnuTucneClick},
        {u->mnuKurziva, &TForm1::mnuKurzivaClick},     {u->btnKurziva, &TForm1::mnuKurzivaClick},
        {u->pmnuKurziva, &TForm1::mnuKurzivaClick},    {u->mnuPodciarknute, &TForm1::mnuPodciarknuteClick},
        {u->btnPodciarknute, &TForm1::mnuPodciarknuteClick}, {u->pmnuPodciarknute, &TForm1::mnuPodciarknuteClick},
        {u->mnuVlavo, &TForm1::btnVlavoClick},         {u->btnVlavo, &TForm1::btnVlavoClick},
        {u->mnuCentrovat, &TForm1::btnCentrovatClick}, {u->btnCentrovat, &TForm1::btnCentrovatClick},
        {u->mnuVpravo, &TForm1::btnVpravoClick},       {u->btnVpravo, &TForm1::btnVpravoClick},
        {u->mnuOdrazky, &TForm1::btnZoznamClick},      {u->btnZoznam, &TForm1::btnZoznamClick},
        {u->mnuZmensit, &TForm1::btnZmensitClick},     {u->btnZmensit, &TForm1::btnZmensitClick},
        {u->mnuZvacsit, &TForm1::btnZvacsitClick},     {u->btnZvacsit, &TForm1::btnZvacsitClick},
        {u->mnuRTF, &TForm1::mnuRTFClick},             {u->mnuTXT, &TForm1::mnuTXTClick},
        {u->mnuDatum, &TForm1::mnuDatumClick},         {u->mnuCas, &TForm1::mnuCasClick},
        {u->mnuDatumCas, &TForm1::mnuDatumCasClick},   {u->mnuDia, &TForm1::mnuDiaClick},
        {u->mnuKontrolaPriPisani, &TForm1::mnuKontrolaPriPisaniClick},
        {u->mnuSlovencina, &TForm1::mnuSlovnikClick},  {u->mnuCestina, &TForm1::mnuSlovnikClick},
        {u->mnuMagyar, &TForm1::mnuSlovnikClick},      {u->mnuEnglish, &TForm1::mnuSlovnikClick},
        {u->mnuVelke, &TForm1::mnuVelkeClick},         {u->pmnuVelke, &TForm1::mnuVelkeClick},
        {u->mnuMale, &TForm1::mnuMaleClick},           {u->pmnuMale, &TForm1::mnuMaleClick},
        {u->mnuPomocnik, &TForm1::mnuPomocnikClick},   {u->mnuOnLine, &TForm1::mnuOnLineClick},
        {u->mnuOAplikacii, &TForm1::mnuOAplikaciiClick}, {u->mnuTlacit2, &TForm1::btnTlacit2Click},
        {u->mnuZavrietUkazku, &TForm1::btnZavriUkazkuClick},
    };
    // Exit closes the window, which runs the close query: it acts in the preview as well.
    const QList<QAction*> previewCommands = {u->mnuTlacit2, u->mnuZavrietUkazku, u->mnuKoniec};
    QList<QKeySequence> reserved;
    for (const Door& d : doors) {
        const bool previewCommand = previewCommands.contains(d.action);
        connect(d.action, &QAction::triggered, this, [this, d, previewCommand] {
            // While the preview shows, the document's commands (hidden with their menus)
            // do not act: the preview would show a layout of a document that is gone.
            if (!previewCommand && isPreviewShown())
                return;
            (this->*d.handler)();
        });
        if (!d.action->shortcut().isEmpty())
            reserved.append(d.action->shortcut());
    }
    // Alt+F4 reaches Exit through the window's own close, which runs the close query. The
    // window holds the action too, so its key still works while the preview hides the menu.
    u->mnuKoniec->setShortcutContext(Qt::WindowShortcut);
    addAction(u->mnuKoniec);
    RichEdit1->setReservedShortcuts(reserved);
    addActions(ui->PopupMenu1->actions());
}

void TForm1::setupHints()
{
    // Tool buttons and preview controls show the short part of their hint as tooltip and
    // announce it as their accessible name; the long part goes to the status bar.
    const auto toolActions = ui->ToolBar1->actions();
    for (QAction* a : toolActions) {
        if (a->isSeparator())
            continue;
        const QString hint = a->statusTip();
        a->setToolTip(shortHint(hint));
        if (QWidget* button = ui->ToolBar1->widgetForAction(a)) {
            button->setObjectName(a->objectName());
            button->setAccessibleName(shortHint(hint).trimmed());
        }
    }
    const auto panelControls = ui->Panel2->findChildren<QWidget*>();
    for (QWidget* w : panelControls) {
        const QString hint = w->statusTip();
        if (hint.isEmpty())
            continue;
        w->setToolTip(shortHint(hint));
        if (w->accessibleName().isEmpty())
            w->setAccessibleName(shortHint(hint).trimmed());
    }
    ui->GmThumbnails1->setAccessibleName(longHint(ui->GmThumbnails1->statusTip()).trimmed());
    RichEdit1->setAccessibleName(QStringLiteral("Dokument"));
    qApp->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------
// Desktop: icons from the desktop's theme, files dropped onto the window

void TForm1::setupDesktopIntegration()
{
    ThemeIcons::apply(this);
    setAcceptDrops(true);
    // Queued: the save query must not run inside the drop, while the program the file came
    // from waits for the drop to finish.
    connect(RichEdit1, &brimlox::RichEdit::fileDropped, this, &TForm1::OpenDroppedFile, Qt::QueuedConnection);
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A new palette (dark or light) or a new icon theme: icons to match.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        ThemeIcons::apply(this);
}

// ---------------------------------------------------------------------------------------
// Closing

QMenu* TForm1::createPopupMenu()
{
    return nullptr;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (Dotaz())
        event->accept();
    else
        event->ignore();
}
