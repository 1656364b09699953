// Character and paragraph formatting, and the toolbar's sync with the selection.
#include "notes.h"

#include "ui_notes.h"

#include <QPalette>

using brimlox::ParaAlignment;
using brimlox::TextStyle;

namespace {

// Clears a flag when the scope ends, also when it ends by an exception.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

constexpr int kIndentStep = 20; // points
constexpr int kIndentMax = 300; // points

} // namespace

// ---------------------------------------------------------------------------------------
// Character formatting

void TForm1::mnuFontClick() {
    // The dialog opens on the selection's own font; only what the user changes there is
    // applied, so OK on an untouched dialog changes nothing.
    if (ui->mnuTXT->isChecked()) {
        // Plain text has one format: the chosen font goes to the whole text, always in black.
        RichEdit1->selectAll();
        FontDialog1Color = QColor(Qt::black);
        FontDialog1Font = RichEdit1->selFont();
        if (const auto font = m_dialogs->chooseFont(this, FontDialog1Font, FontDialog1Effects)) {
            const QFont before = FontDialog1Font;
            FontDialog1Font = *font;
            if (FontDialog1Font != before)
                RichEdit1->applyFontChanges(before, FontDialog1Font, FontDialog1Color);
        }
        RichEdit1->setCaret(0);
        return;
    }
    FontDialog1Font = RichEdit1->selFont();
    FontDialog1Color = RichEdit1->selColor();
    QColor color = FontDialog1Color;
    if (const auto font = m_dialogs->chooseFont(this, FontDialog1Font, FontDialog1Effects,
                                                FontDialog1Effects ? &color : nullptr)) {
        const QFont before = FontDialog1Font;
        FontDialog1Font = *font;
        // A colour left as it was is not applied: a selection of several colours keeps them.
        const bool colorChanged = color != FontDialog1Color;
        FontDialog1Color = color;
        RichEdit1->applyFontChanges(before, FontDialog1Font, colorChanged ? color : QColor());
        // The automatic colour is no colour to apply: it is set on its own.
        if (colorChanged && !color.isValid())
            RichEdit1->setSelColor(QColor());
    }
}

void TForm1::mnuFarbaClick() {
    // The automatic colour opens the dialog on the colour it is drawn in.
    const QColor current = RichEdit1->selColor();
    ColorDialog1Color = current.isValid() ? current : RichEdit1->palette().color(QPalette::Text);
    if (const auto color = m_dialogs->chooseColor(this, ColorDialog1Color)) {
        ColorDialog1Color = *color;
        // The window-text colour stands for the automatic colour, which follows the desktop.
        const bool automatic = ColorDialog1Color == RichEdit1->palette().color(QPalette::Text);
        RichEdit1->setSelColor(automatic ? QColor() : ColorDialog1Color);
    }
}

// The whole style set is written back, so the other flags as reported for the selection
// reach every character of it too.
void TForm1::toggleStyle(TextStyle flag, QAction* button) {
    const brimlox::TextStyles withFlag = RichEdit1->selStyle() | flag;
    if (RichEdit1->selStyle() == withFlag) {
        RichEdit1->setSelStyle(RichEdit1->selStyle() & ~brimlox::TextStyles(flag));
        button->setChecked(false);
    } else {
        RichEdit1->setSelStyle(RichEdit1->selStyle() | flag);
        button->setChecked(true);
    }
}

void TForm1::mnuTucneClick() {
    toggleStyle(TextStyle::Bold, ui->btnTucne);
}

void TForm1::mnuKurzivaClick() {
    toggleStyle(TextStyle::Italic, ui->btnKurziva);
}

void TForm1::mnuPodciarknuteClick() {
    toggleStyle(TextStyle::Underline, ui->btnPodciarknute);
}

// ---------------------------------------------------------------------------------------
// Selection sync

void TForm1::ZmenaVyberu() {
    FlagGuard syncing(SyncingSelection);
    ui->btnTucne->setChecked(RichEdit1->selStyle().testFlag(TextStyle::Bold));
    ui->btnKurziva->setChecked(RichEdit1->selStyle().testFlag(TextStyle::Italic));
    ui->btnPodciarknute->setChecked(RichEdit1->selStyle().testFlag(TextStyle::Underline));
    ui->btnZoznam->setChecked(RichEdit1->paraBullet());
    setAlignmentButtons(RichEdit1->paraAlignment());
    ShowCaretPos();
}

void TForm1::setAlignmentButtons(ParaAlignment a) {
    switch (a) {
    case ParaAlignment::Left:
        ui->btnVlavo->setChecked(true);
        ui->btnCentrovat->setChecked(false);
        ui->btnVpravo->setChecked(false);
        break;
    case ParaAlignment::Right:
        ui->btnVpravo->setChecked(true);
        ui->btnVlavo->setChecked(false);
        ui->btnCentrovat->setChecked(false);
        break;
    case ParaAlignment::Center:
        ui->btnCentrovat->setChecked(true);
        ui->btnVlavo->setChecked(false);
        ui->btnVpravo->setChecked(false);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Paragraph formatting

namespace {

// A checkable tool button toggles itself before its command runs; a command that declines
// to act puts the look back, so that the buttons keep showing the text.
void revertAutoToggle(QObject* sender) {
    auto* action = qobject_cast<QAction*>(sender);
    if (action && action->isCheckable()) {
        const QSignalBlocker block(action);
        action->setChecked(!action->isChecked());
    }
}

} // namespace

void TForm1::btnVlavoClick() {
    if (SyncingSelection) {
        revertAutoToggle(sender());
        return;
    }
    RichEdit1->setParaAlignment(ParaAlignment::Left);
    setAlignmentButtons(ParaAlignment::Left);
}

void TForm1::btnCentrovatClick() {
    if (SyncingSelection) {
        revertAutoToggle(sender());
        return;
    }
    RichEdit1->setParaAlignment(ParaAlignment::Center);
    setAlignmentButtons(ParaAlignment::Center);
}

void TForm1::btnVpravoClick() {
    if (SyncingSelection) {
        revertAutoToggle(sender());
        return;
    }
    RichEdit1->setParaAlignment(ParaAlignment::Right);
    setAlignmentButtons(ParaAlignment::Right);
}

void TForm1::btnZoznamClick() {
    if (SyncingSelection) {
        revertAutoToggle(sender());
        return;
    }
    // The button follows the text at the next sync, which the change of the paragraph runs.
    RichEdit1->setParaBullet(!RichEdit1->paraBullet());
}

void TForm1::btnZmensitClick() {
    // The limit is tested before the step and the result is not clamped, so an indent that
    // is not a multiple of the step keeps its remainder.
    if (RichEdit1->paraFirstIndent() > 0)
        RichEdit1->setParaFirstIndent(RichEdit1->paraFirstIndent() - kIndentStep);
}

void TForm1::btnZvacsitClick() {
    if (RichEdit1->paraFirstIndent() < kIndentMax)
        RichEdit1->setParaFirstIndent(RichEdit1->paraFirstIndent() + kIndentStep);
}
