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

void RichEdit::setBusy(bool busy)
{
    // Setting the text pointer explicitly: an unset cursor would show the window's arrow.
    viewport()->setCursor(busy ? Qt::WaitCursor : Qt::IBeamCursor);
}

} // namespace brimlox
