#pragma once
#include <QWidget>

namespace brimlox {

class OrientationPicker : public QWidget {
    Q_OBJECT
public:
    explicit OrientationPicker(QWidget* parent = nullptr);
};

} // namespace brimlox
