// Clipboard, undo, date and time, case change and diacritics removal.
#include "notes.h"

#include "ui_notes.h"

void TForm1::btnKrokSpatClick() { RichEdit1->undo(); }
void TForm1::btnVystrihnutClick() { RichEdit1->cut(); }
void TForm1::btnKopirovatClick() { RichEdit1->copy(); }
void TForm1::btnVlozitClick() { RichEdit1->paste(); }
void TForm1::mnuVybratVsetkoClick() { RichEdit1->selectAll(); }
void TForm1::mnuDatumClick() {}
void TForm1::mnuCasClick() {}
void TForm1::mnuDatumCasClick() {}
void TForm1::mnuVelkeClick() {}
void TForm1::mnuMaleClick() {}
void TForm1::mnuDiaClick() {}
