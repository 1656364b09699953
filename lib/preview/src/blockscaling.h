#pragma once
// Paragraph lengths on pages. A QTextDocument keeps block margins and the first-line indent
// in 96-dpi pixels, and its layout takes the side margins and the indent as device pixels as
// they are: on a 1200-dpi page an indent would shrink to 96/1200 of its size. Frames, tables,
// images, line heights, tab positions and the space between paragraphs the layout scales
// itself. This brings the side margins and indents of a document laid out for pages to the
// device, so the pages show what the editor shows, in the same millimetres.

class QTextDocument;

namespace brimlox {

// Multiplies the side margins and first-line indent of every paragraph of doc by factor
// (device dpi / 96).
void scaleBlockLengths(QTextDocument* doc, double factor);

} // namespace brimlox
