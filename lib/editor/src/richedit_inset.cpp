#include "brimlox/richedit.h"

namespace brimlox {

void RichEdit::setTextInset(int px)
{
    // The inset is part of the writing surface, so it takes the text background.
    setViewportMargins(px, px, px, px);
    // The inset alone sets the distance: no extra margin inside the document.
    document()->setDocumentMargin(0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);
}

} // namespace brimlox
