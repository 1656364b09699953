#include "brimlox/thumbnailstrip.h"

namespace brimlox {

ThumbnailStrip::ThumbnailStrip(QWidget* parent) : QAbstractScrollArea(parent) {}

} // namespace brimlox
