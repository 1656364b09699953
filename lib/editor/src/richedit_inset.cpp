#include "brimlox/richedit.h"

namespace brimlox {

void RichEdit::setTextInset(int px)
{
    // The inset is part of the writing surface, so it takes the text background.
    setViewportMargins(px, px, px, px);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    setAutoFillBackground(true);
}

} // namespace brimlox
