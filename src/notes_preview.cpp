// The preview face of the window, page numbers and printing.
#include "notes.h"

#include "ui_notes.h"

#include <QPrinter>

void TForm1::setupPreviewPanel() {}

bool TForm1::isPreviewShown() const
{
    return ui->mnuUkazka2->menuAction()->isVisible();
}

void TForm1::RebuildPreview() {}
void TForm1::AddPageNumbers() {}
void TForm1::mnuUkazkaClick() {}
void TForm1::btnZavriUkazkuClick() {}
void TForm1::ZoomComboBoxChange(int) {}
void TForm1::btnLupaVClick() {}
void TForm1::btnLupaMClick() {}
void TForm1::btnPrvyClick() {}
void TForm1::btnPredClick() {}
void TForm1::btnDalsiClick() {}
void TForm1::btnPoslednyClick() {}
void TForm1::CheckBox1Click() {}
void TForm1::OrientaciaClick() {}
void TForm1::btnTlacitClick() {}
void TForm1::btnTlacit2Click() {}
