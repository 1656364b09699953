#pragma once
// Where the program writes page numbers on a preview page: shared by the window and the
// headless PDF output, so both put them in the same place.

#include <QPointF>
#include <QString>
#include <cmath>

namespace brimlox {

inline const QString kPageNumberTemplate = QStringLiteral("- {PAGE} -");

// The number's top-left corner in millimetres from the page's top-left corner: 5 mm left
// of the truncated half width, 20 mm above the bottom edge.
inline QPointF pageNumberPosition(qreal pageWidthMm, qreal pageHeightMm) {
    return QPointF(std::trunc(pageWidthMm / 2) - 5, pageHeightMm - 20);
}

} // namespace brimlox
