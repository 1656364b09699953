// Spelling: the "Kontrola pravopisu" submenu, and the suggestions on top of the editor's
// pop-up menu. Checking itself lives in the spell library. The chosen language and whether
// checking is on are remembered between runs; the user's own words live in the library's
// per-language files.

#include "notes.h"
#include "ui_notes.h"

#include "brimlox/dictionaries.h"
#include "brimlox/paraformat.h"
#include "brimlox/spellcontextmenu.h"
#include "brimlox/spellhighlighter.h"

#include <QActionGroup>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCharFormat>

namespace {

// Where the RTF reader keeps a run's language (\lang: a Windows language id) and its "do not
// check" flag (\noproof) in the run's character format; the writer writes them back.
constexpr int RunLanguageProperty = brimlox::paraformat::CharLanguage;
constexpr int RunNoProofProperty = brimlox::paraformat::CharNoProof;

const QString kLanguageKey = QStringLiteral("pravopis/jazyk");
const QString kCheckingKey = QStringLiteral("pravopis/kontrolovat");

// The program's settings file, looked up anew each time so a test's own configuration folder
// (XDG_CONFIG_HOME, or Qt's test mode) is followed.
QString settingsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("brimlox/brimlox.conf"));
}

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
    Speller1->setRunLanguage(RunLanguageProperty, RunNoProofProperty);
    SpellMenu1 = new brimlox::SpellContextMenu(Speller1, ui->PopupMenu1);
    connect(SpellMenu1, &brimlox::SpellContextMenu::addFailed, this, [this](const QString& file, const QString& reason) {
        showError(QStringLiteral("Slovo sa nedá uložiť do súboru %1: %2").arg(QDir::toNativeSeparators(file), reason));
    });
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    const QString saved = settings.value(kLanguageKey).toString();
    QAction* chosen = nullptr;
    QAction* savedItem = nullptr;
    for (const brimlox::DictionaryInfo& d : brimlox::dictionaries::known()) {
        QAction* item = dictionaryItem(ui, d.code);
        item->setVisible(d.installed());
        item->setData(d.affPath);
        item->setProperty("code", d.code);
        if (d.installed() && (!chosen || d.code == brimlox::dictionaries::DefaultCode))
            chosen = item;
        if (d.installed() && d.code == saved)
            savedItem = item;
    }
    if (savedItem)
        chosen = savedItem;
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
    const bool checking = settings.value(kCheckingKey, true).toBool();
    ui->mnuKontrolaPriPisani->setChecked(checking);
    Speller1->setEnabled(checking);
    // A dictionary that cannot be read is taken out of the choice.
    connect(Speller1, &brimlox::SpellHighlighter::dictionaryFailed, this, [this](const QString& path) {
        for (QAction* item : ui->SlovnikGroup->actions())
            if (item->data().toString() == path)
                item->setEnabled(false);
    });
    Speller1->setDictionary(chosen->data().toString());
}

void TForm1::mnuKontrolaPriPisaniClick() {
    const bool on = ui->mnuKontrolaPriPisani->isChecked();
    Speller1->setEnabled(on);
    QSettings(settingsPath(), QSettings::IniFormat).setValue(kCheckingKey, on);
}

void TForm1::mnuSlovnikClick() {
    QAction* item = ui->SlovnikGroup->checkedAction();
    if (!item)
        return;
    // The chosen language checks the text without a language of its own, and is the
    // language of what is typed next (a saved RTF keeps it).
    Speller1->setDictionary(item->data().toString());
    const QString code = item->property("code").toString();
    if (!RichEdit1->textCursor().hasSelection()) {
        QTextCharFormat language;
        language.setProperty(RunLanguageProperty, brimlox::dictionaries::lcidForCode(code));
        language.setProperty(RunNoProofProperty, false);
        RichEdit1->mergeCurrentCharFormat(language);
    }
    QSettings(settingsPath(), QSettings::IniFormat).setValue(kLanguageKey, code);
}

void TForm1::RichEdit1ContextPopup(const QPoint& pos) {
    SpellMenu1->prepare(pos);
    ui->PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(pos));
}
