// Find and replace through the two modeless dialogs.
#include "notes.h"

#include "ui_notes.h"

void TForm1::setupFindDialogs() {}
void TForm1::btnHladatClick() {}
void TForm1::btnNahraditClick() {}
void TForm1::FindDialog1Find() {}
void TForm1::ReplaceDialog1Find() {}
void TForm1::ReplaceDialog1Replace(bool) {}
