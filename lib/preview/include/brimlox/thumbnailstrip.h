#pragma once
#include <QAbstractScrollArea>

namespace brimlox {

class ThumbnailStrip : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailStrip(QWidget* parent = nullptr);
};

} // namespace brimlox
