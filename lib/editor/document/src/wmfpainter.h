#pragma once
// Windows metafiles (the \wmetafile pictures of RTF) and QuickDraw pictures drawn with a
// QPainter: text as text, lines, rectangles, ellipses and polygons with their pens and brushes.
// Charts and formulas written as metafiles hold their words as text records; drawn this way
// the words are on the page (and in a PDF) as text, not as a grey box. Bitmaps inside a
// metafile are not drawn.

#include <QByteArray>
#include <QRectF>

class QPainter;

namespace brimlox::kept::wmf {

// Draws a metafile scaled into target; false when the bytes are not a metafile this can draw
// (nothing is drawn then).
bool draw(QPainter* painter, const QByteArray& metafile, const QRectF& target);

// The same for QuickDraw pictures (\macpict, version 2), as old equation editors wrote them:
// their text, lines and rectangles.
bool drawMacPicture(QPainter* painter, const QByteArray& picture, const QRectF& target);

} // namespace brimlox::kept::wmf
