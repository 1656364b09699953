// Character and paragraph formatting, and the toolbar's sync with the selection.
#include "notes.h"

#include "ui_notes.h"

void TForm1::mnuFontClick() {}
void TForm1::mnuFarbaClick() {}
void TForm1::mnuTucneClick() {}
void TForm1::mnuKurzivaClick() {}
void TForm1::mnuPodciarknuteClick() {}

void TForm1::ZmenaVyberu()
{
    SyncingSelection = true;
    ShowCaretPos();
    SyncingSelection = false;
}

void TForm1::btnVlavoClick() {}
void TForm1::btnCentrovatClick() {}
void TForm1::btnVpravoClick() {}
void TForm1::btnZoznamClick() {}
void TForm1::btnZmensitClick() {}
void TForm1::btnZvacsitClick() {}
