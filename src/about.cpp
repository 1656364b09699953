#include "about.h"

#include "brimlox/dialogs.h"
#include "buildconfig.h"
#include "ui_about.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrlQuery>

TfrmAbout::TfrmAbout(brimlox::Dialogs* dialogs, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmAbout), m_dialogs(dialogs)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAbout"));
    // The layout gives the window the size its texts need at the font and scale in use,
    // and keeps it fixed there.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // A helper window: closing the main window ends the program even while this one is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    ui->Image1->setPixmap(QIcon(QStringLiteral(":/icons/brimlox.svg")).pixmap(32, 32));
    ui->Image1->setAccessibleName(QStringLiteral("Brimlox"));
    ui->Comments->setText(QStringLiteral("Autor: ") + brimlox::authorName());
    ui->Label1->setText(brimlox::authorPlaceYear());
    ui->Label3->setText(brimlox::contactEmail());
    ui->Label6->setText(brimlox::homePageHost());
    for (QLabel* link : {ui->Label3, ui->Label6}) {
        // Links are drawn in the palette's link colour, underlined, so they stay readable
        // on light and dark desktops alike.
        link->setForegroundRole(QPalette::Link);
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
        link->setToolTip(link->statusTip().section(QLatin1Char('|'), 0, 0));
        link->setAccessibleName(link->text());
        link->setAccessibleDescription(link->toolTip().trimmed());
        link->installEventFilter(this);
    }
    connect(ui->OKButton, &QPushButton::clicked, this, &TfrmAbout::OKButtonClick);
}

TfrmAbout::~TfrmAbout()
{
    delete ui;
}

QUrl TfrmAbout::mailTarget()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(brimlox::contactEmail());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Správa autorovi Brimlox"));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("Tu napíšte text správy ..."));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void TfrmAbout::OKButtonClick()
{
    hide();
}

void TfrmAbout::Label3Click()
{
    m_dialogs->openUrl(mailTarget());
}

void TfrmAbout::Label6Click()
{
    m_dialogs->openUrl(QUrl(brimlox::homePageUrl()));
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    const bool click = event->type() == QEvent::MouseButtonRelease
                       && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    // A link that has the focus opens with Space or Enter (which would otherwise press OK).
    const int pressed = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    const bool key = pressed == Qt::Key_Space || pressed == Qt::Key_Return || pressed == Qt::Key_Enter;
    if (click || key) {
        if (watched == ui->Label3)
            Label3Click();
        else if (watched == ui->Label6)
            Label6Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
