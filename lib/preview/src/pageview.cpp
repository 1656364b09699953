#include "brimlox/pageview.h"

namespace brimlox {

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent) {}

} // namespace brimlox
