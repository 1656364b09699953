#include "brimlox/orientationpicker.h"

namespace brimlox {

OrientationPicker::OrientationPicker(QWidget* parent) : QWidget(parent) {}

} // namespace brimlox
