#include "brimlox/qtdialogs.h"

#include "brimlox/fontchoice.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace brimlox {

namespace {

QMessageBox::StandardButton toStandard(Dialogs::Button b)
{
    switch (b) {
    case Dialogs::Button::Ok: return QMessageBox::Ok;
    case Dialogs::Button::Cancel: return QMessageBox::Cancel;
    case Dialogs::Button::Yes: return QMessageBox::Yes;
    case Dialogs::Button::No: return QMessageBox::No;
    case Dialogs::Button::None: break;
    }
    return QMessageBox::NoButton;
}

Dialogs::Button fromStandard(int b)
{
    switch (b) {
    case QMessageBox::Ok: return Dialogs::Button::Ok;
    case QMessageBox::Cancel: return Dialogs::Button::Cancel;
    case QMessageBox::Yes: return Dialogs::Button::Yes;
    case QMessageBox::No: return Dialogs::Button::No;
    default: return Dialogs::Button::Cancel;
    }
}

QMessageBox::Icon toIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::Question: return QMessageBox::Question;
    case Dialogs::Icon::Warning: return QMessageBox::Warning;
    case Dialogs::Icon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Dialogs::Button QtDialogs::message(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                                   const QList<Button>& buttons, Button defaultButton)
{
    QMessageBox box(toIcon(icon), caption, displayText(text), QMessageBox::NoButton, parent);
    // File names and messages are shown as written: "<b>x.txt" is a name, not markup.
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons set;
    for (Button b : buttons)
        set |= toStandard(b);
    box.setStandardButtons(set);
    if (defaultButton != Button::None)
        box.setDefaultButton(toStandard(defaultButton));
    if (buttons.contains(Button::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1)
        box.setEscapeButton(toStandard(buttons.first()));
    const int r = box.exec();
    if (box.clickedButton() == nullptr)
        return buttons.contains(Button::Cancel) ? Button::Cancel : defaultButton;
    return fromStandard(r);
}

QStringList QtDialogs::nameFilters(const QString& classicFilter)
{
    QStringList out;
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" stands for every file, as it always has; on this platform that is "*"
        // (names like README and Makefile have no dot). The label stays as written.
        for (QString& p : patterns) {
            if (p.trimmed() == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        out << QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
    }
    return out;
}

namespace {

Dialogs::FileAnswer runFileDialog(QWidget* parent, const Dialogs::FileRequest& req, bool save)
{
    QFileDialog dlg(parent, req.title);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::AnyFile);
    const QStringList filters = QtDialogs::nameFilters(req.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        const int idx = qBound(1, req.filterIndex, int(filters.size()));
        dlg.selectNameFilter(filters.at(idx - 1));
    }
    if (!req.initialDir.isEmpty())
        dlg.setDirectory(req.initialDir);
    if (!req.fileName.isEmpty())
        dlg.selectFile(req.fileName);
    dlg.setDefaultSuffix(req.defaultExt);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !req.overwritePrompt);
    Dialogs::FileAnswer answer;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.fileName = QFileInfo(dlg.selectedFiles().constFirst()).absoluteFilePath();
    answer.filterIndex = qMax(1, int(filters.indexOf(dlg.selectedNameFilter())) + 1);
    return answer;
}

} // namespace

Dialogs::FileAnswer QtDialogs::openFile(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, false);
}

Dialogs::FileAnswer QtDialogs::saveFile(QWidget* parent, const FileRequest& request)
{
    return runFileDialog(parent, request, true);
}

std::optional<QFont> QtDialogs::chooseFont(QWidget* parent, const QFont& initial, bool effects)
{
    // Qt's own dialog on every desktop: it can leave out the effects, and it gives back
    // exactly what it was opened on when the user changes nothing.
    const QFont shown = FontChoice::shown(initial);
    QFontDialog dlg(parent);
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    dlg.setCurrentFont(shown);
    if (!effects) {
        // Strike-out and underline are not offered where OK could not keep them.
        const auto boxes = dlg.findChildren<QCheckBox*>();
        for (QCheckBox* box : boxes) {
            if (auto* group = qobject_cast<QGroupBox*>(box->parentWidget()))
                group->hide();
            box->hide();
        }
    }
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    QFont selected = dlg.selectedFont();
    if (!effects) {
        selected.setUnderline(shown.underline());
        selected.setStrikeOut(shown.strikeOut());
    }
    return FontChoice::chosen(initial, shown, selected);
}

std::optional<QColor> QtDialogs::chooseColor(QWidget* parent, const QColor& initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool QtDialogs::print(QWidget* parent, QPrinter* printer, PrintRequest& request)
{
    QPrintDialog dlg(printer, parent);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    // Setting the page limits offers the page range again, so the limits go first.
    dlg.setMinMax(request.minPage, request.maxPage);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, request.minPage != request.maxPage);
    printer->setCopyCount(qMax(1, request.copies));
    printer->setPageOrder(request.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    printer->setCollateCopies(request.collate);
    // A list of pages ("1,3-5") would be printed as one span from its first to its last
    // page: only all pages or one range are offered. With a single page not even a range:
    // Qt's dialog would still offer one, to be cut out of the job by the print server.
    QStringList hidden = {QStringLiteral("pagesRadioButton"), QStringLiteral("pagesLineEdit")};
    if (request.minPage == request.maxPage)
        hidden << QStringLiteral("printRange") << QStringLiteral("from") << QStringLiteral("to")
               << QStringLiteral("label_3");
    for (const QString& name : std::as_const(hidden)) {
        if (QWidget* w = dlg.findChild<QWidget*>(name))
            w->hide();
    }
    if (request.fromPage > 0 && request.toPage > 0)
        printer->setFromTo(request.fromPage, request.toPage);
    printer->setPrintRange(request.pageRangeChosen ? QPrinter::PageRange : QPrinter::AllPages);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    request.pageRangeChosen = printer->printRange() == QPrinter::PageRange;
    if (request.pageRangeChosen) {
        request.fromPage = printer->fromPage();
        request.toPage = printer->toPage();
    }
    request.copies = qMax(1, printer->copyCount());
    request.reverse = printer->pageOrder() == QPrinter::LastPageFirst;
    request.collate = printer->collateCopies();
    // We send the copies and the pages in the chosen order ourselves, so the printer must
    // neither repeat nor reorder them.
    printer->setCopyCount(1);
    printer->setPageOrder(QPrinter::FirstPageFirst);
    printer->setCollateCopies(true);
    return true;
}

void QtDialogs::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace brimlox
