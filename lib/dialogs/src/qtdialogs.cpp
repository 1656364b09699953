#include "brimlox/qtdialogs.h"

#include "brimlox/filename.h"
#include "brimlox/fontchoice.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>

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
    // A platform dialog answers with a URL that keeps a name's bytes also where they are not UTF-8.
    const QList<QUrl> urls = dlg.selectedUrls();
    const QString chosen = urls.isEmpty() ? QString() : filename::fromUrl(urls.constFirst());
    answer.fileName = chosen.isEmpty() ? QFileInfo(dlg.selectedFiles().constFirst()).absoluteFilePath()
                                       : filename::absolute(chosen);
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

namespace {

// The colours the font dialog offers, as the classic font dialog did: the sixteen basic ones.
struct NamedColor {
    QRgb rgb;
    const char* name;
};
const NamedColor kFontColors[] = {
    {0x000000, "Čierna"},     {0x800000, "Gaštanová"},    {0x008000, "Zelená"}, {0x808000, "Olivová"},
    {0x000080, "Tmavomodrá"}, {0x800080, "Purpurová"},    {0x008080, "Modrozelená"}, {0x808080, "Sivá"},
    {0xC0C0C0, "Strieborná"}, {0xFF0000, "Červená"},      {0x00FF00, "Žltozelená"}, {0xFFFF00, "Žltá"},
    {0x0000FF, "Modrá"},      {0xFF00FF, "Fuchsiová"},    {0x00FFFF, "Azúrová"}, {0xFFFFFF, "Biela"},
};

QIcon swatch(const QColor& color) {
    QPixmap pm(16, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::gray);
    if (color.isValid())
        p.setBrush(color);
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

// Shows the names of a list's items through a function of the name (the item keeps its
// name, which the dialog looks fonts up by).
class CaptionDelegate : public QStyledItemDelegate {
public:
    CaptionDelegate(std::function<QString(const QString&)> caption, QObject* parent)
        : QStyledItemDelegate(parent), m_caption(std::move(caption)) {}
    QString displayText(const QVariant& value, const QLocale&) const override {
        return m_caption(value.toString());
    }

private:
    std::function<QString(const QString&)> m_caption;
};

// A read-only line of the dialog that shows the selected item's name: it shows the caption
// instead.
void showCaptionIn(QLineEdit* edit, std::function<QString(const QString&)> caption) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, caption](const QString& text) {
        const QString shown = caption(text);
        if (shown != text)
            edit->setText(shown);
    });
    edit->setText(caption(edit->text()));
}

// Qt's font dialog adjusted: faces installed twice show once and without their foundry, the
// style names are Slovak, and choosing another face keeps the style chosen (the nearest
// style of the new face) instead of whatever style the face lists first.
class FontDialogParts : public QObject {
public:
    FontDialogParts(QFontDialog* dialog, const QFont& shown) : QObject(dialog) {
        // The dialog's lists and the lines above them, in the order the dialog makes them:
        // face, style, size.
        const auto lists = dialog->findChildren<QListView*>();
        const auto edits = dialog->findChildren<QLineEdit*>();
        if (lists.size() < 3 || edits.size() < 3)
            return;
        m_families = lists[0];
        m_styles = lists[1];
        m_bold = FontChoice::isBold(shown);
        m_italic = shown.italic();

        const auto family = [](const QString& name) { return FontChoice::withoutFoundry(name); };
        m_families->setItemDelegate(new CaptionDelegate(family, m_families));
        showCaptionIn(edits[0], family);
        m_styles->setItemDelegate(new CaptionDelegate(&FontChoice::styleCaption, m_styles));
        showCaptionIn(edits[1], &FontChoice::styleCaption);

        hideSecondCopies();
        connect(m_families->model(), &QAbstractItemModel::modelReset, this, &FontDialogParts::hideSecondCopies);
        m_family = currentText(m_families);
        // Connected after the dialog's own handlers, so these run once the dialog has updated.
        connect(m_families->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &FontDialogParts::familyChanged);
        connect(m_styles->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &FontDialogParts::styleChanged);
    }

    // Whether the user picked a style himself (not only another face).
    bool stylePicked() const { return m_stylePicked; }

private:
    static QString currentText(QListView* list) {
        return list->currentIndex().data(Qt::DisplayRole).toString();
    }

    // A face installed from two foundries is listed twice ("X [1ASC]", "X [UKWN]"): the
    // first copy stands for both.
    void hideSecondCopies() {
        QSet<QString> seen;
        QAbstractItemModel* model = m_families->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = FontChoice::withoutFoundry(model->index(row, 0).data().toString()).toLower();
            const bool second = seen.contains(name);
            seen.insert(name);
            if (second && m_families->currentIndex().row() != row)
                m_families->setRowHidden(row, true);
        }
    }

    void familyChanged() {
        const QString family = currentText(m_families);
        if (family == m_family)
            return;
        m_family = family;
        // The dialog kept the style only when the new face has one of the same name;
        // otherwise it took the face's first. Take the nearest to the style chosen instead.
        const QString style = FontChoice::nearestStyle(family, m_bold, m_italic);
        QAbstractItemModel* model = m_styles->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data().toString() == style && row != m_styles->currentIndex().row()) {
                m_adjusting = true;
                m_styles->setCurrentIndex(index);
                m_adjusting = false;
                break;
            }
        }
    }

    void styleChanged() {
        // A style the dialog changed along with the face, or one set here, is not the user's.
        if (m_adjusting || currentText(m_families) != m_family)
            return;
        const QFont probe = QFontDatabase::font(m_family, currentText(m_styles), 12);
        m_bold = FontChoice::isBold(probe);
        m_italic = probe.italic();
        m_stylePicked = true;
    }

    QListView* m_families = nullptr;
    QListView* m_styles = nullptr;
    QString m_family;
    bool m_bold = false;
    bool m_italic = false;
    bool m_adjusting = false;
    bool m_stylePicked = false;
};

// The colour choice on the dialog's effects group: the automatic colour, the basic colours,
// and the colour it opened on when that is none of them.
QComboBox* addColorChoice(QFontDialog* dialog, QGroupBox* effects, const QColor& initial) {
    auto* layout = effects ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr;
    if (!layout)
        return nullptr;
    auto* label = new QLabel(QStringLiteral("&Farba:"), effects);
    auto* box = new QComboBox(effects);
    box->setObjectName(QStringLiteral("fontColor"));
    label->setBuddy(box);
    box->addItem(swatch(QColor()), QStringLiteral("Automatická"), QColor());
    for (const NamedColor& c : kFontColors)
        box->addItem(swatch(QColor(c.rgb)), QString::fromUtf8(c.name), QColor(c.rgb));
    int index = 0;
    if (initial.isValid()) {
        index = box->findData(QColor(initial.rgb()));
        if (index < 0) {
            box->addItem(swatch(initial), QStringLiteral("Vlastná"), initial);
            index = box->count() - 1;
        }
    }
    box->setCurrentIndex(index);
    layout->addWidget(label);
    layout->addWidget(box);
    // The sample shows the colour too.
    QLineEdit* sample = nullptr;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (qobject_cast<QGroupBox*>(edit->parentWidget()) && edit->parentWidget() != effects)
            sample = edit;
    }
    if (sample) {
        const QColor automatic = sample->palette().color(QPalette::Text);
        const auto paint = [sample, box, automatic] {
            QPalette pal = sample->palette();
            const QColor c = box->currentData().value<QColor>();
            pal.setColor(QPalette::Text, c.isValid() ? c : automatic);
            sample->setPalette(pal);
        };
        QObject::connect(box, &QComboBox::currentIndexChanged, sample, paint);
        paint();
    }
    return box;
}

} // namespace

std::optional<QFont> QtDialogs::chooseFont(QWidget* parent, const QFont& initial, bool effects, QColor* color)
{
    // Qt's own dialog on every desktop: it can leave out the effects, and it gives back
    // exactly what it was opened on when the user changes nothing.
    const QFont shown = FontChoice::shown(initial);
    QFontDialog dlg(parent);
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    dlg.setCurrentFont(shown);
    auto* parts = new FontDialogParts(&dlg, shown);
    QComboBox* colorBox = nullptr;
    const auto boxes = dlg.findChildren<QCheckBox*>();
    if (!effects) {
        // Strike-out and underline are not offered where OK could not keep them.
        for (QCheckBox* box : boxes) {
            if (auto* group = qobject_cast<QGroupBox*>(box->parentWidget()))
                group->hide();
            box->hide();
        }
    } else if (color && !boxes.isEmpty()) {
        colorBox = addColorChoice(&dlg, qobject_cast<QGroupBox*>(boxes.first()->parentWidget()), *color);
    }
    const int colorOpenedOn = colorBox ? colorBox->currentIndex() : -1;
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    QFont selected = dlg.selectedFont();
    if (!effects) {
        selected.setUnderline(shown.underline());
        selected.setStrikeOut(shown.strikeOut());
    }
    if (!parts->stylePicked()) {
        // Only the face (or the size) changed: the style stays the document's.
        selected.setWeight(shown.weight());
        selected.setItalic(shown.italic());
    }
    // Left as it opened, the colour stays exactly as it was.
    if (colorBox && colorBox->currentIndex() != colorOpenedOn)
        *color = colorBox->currentData().value<QColor>();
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
