#pragma once
#include <QAbstractScrollArea>

namespace brimlox {

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
};

} // namespace brimlox
