// Spelling: the "Kontrola pravopisu" submenu, and the suggestions on top of the editor's
// pop-up menu. Checking itself lives in the spell library.

#include "notes.h"
#include "ui_notes.h"

#include "brimlox/dictionaries.h"
#include "brimlox/spellcontextmenu.h"
#include "brimlox/spellhighlighter.h"

#include <QActionGroup>
#include <QMenu>

namespace {

// The radio item of each dictionary, by its code.
QAction* dictionaryItem(Ui::TForm1* ui, const QString& code) {
    if (code == QLatin1String("sk_SK"))
        return ui->mnuSlovencina;
    if (code == QLatin1String("cs_CZ"))
        return ui->mnuCestina;
    if (code == QLatin1String("hu_HU"))
        return ui->mnuMagyar;
    if (code == QLatin1String("en_US"))
        return ui->mnuEnglish;
    return nullptr;
}

} // namespace

void TForm1::setupSpelling() {
    Speller1 = new brimlox::SpellHighlighter(RichEdit1);
    SpellMenu1 = new brimlox::SpellContextMenu(Speller1, ui->PopupMenu1);
    QAction* chosen = nullptr;
    for (const brimlox::DictionaryInfo& d : brimlox::dictionaries::known()) {
        QAction* item = dictionaryItem(ui, d.code);
        item->setVisible(d.installed());
        item->setData(d.affPath);
        if (d.installed() && (!chosen || d.code == brimlox::dictionaries::DefaultCode))
            chosen = item;
    }
    if (!chosen) {
        // Nothing to check with: the items stay in view, disabled, and say what to install.
        const QString hint = QStringLiteral(" Chýba slovník - nainštalujte balík ") +
                             brimlox::dictionaries::find(brimlox::dictionaries::DefaultCode).package;
        // Disabled items cannot be highlighted, so the submenu carries the hint as well.
        ui->mnuPravopis->menuAction()->setStatusTip(hint);
        for (QAction* item : {ui->mnuKontrolaPriPisani, ui->mnuSlovencina}) {
            item->setVisible(true);
            item->setChecked(false);
            item->setEnabled(false);
            item->setStatusTip(hint);
        }
        Speller1->setEnabled(false);
        return;
    }
    chosen->setChecked(true);
    ui->mnuKontrolaPriPisani->setChecked(true);
    // A dictionary that cannot be read is taken out of the choice.
    connect(Speller1, &brimlox::SpellHighlighter::dictionaryFailed, this, [this](const QString& path) {
        for (QAction* item : ui->SlovnikGroup->actions())
            if (item->data().toString() == path)
                item->setEnabled(false);
    });
    Speller1->setDictionary(chosen->data().toString());
}

void TForm1::mnuKontrolaPriPisaniClick() {
    Speller1->setEnabled(ui->mnuKontrolaPriPisani->isChecked());
}

void TForm1::mnuSlovnikClick() {
    if (QAction* item = ui->SlovnikGroup->checkedAction())
        Speller1->setDictionary(item->data().toString());
}

void TForm1::RichEdit1ContextPopup(const QPoint& pos) {
    SpellMenu1->prepare(pos);
    ui->PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(pos));
}
