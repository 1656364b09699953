#pragma once
// A portrait/landscape selector for a PageView: two grouped buttons (portrait above,
// landscape below) and a miniature page showing a large "P" or "L". Choosing the other
// orientation turns the linked preview first and then announces the click; choosing the
// orientation already in force does nothing.

#include "brimlox/pageset.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace brimlox {

class PageView;

class OrientationPicker : public QWidget {
    Q_OBJECT
public:
    explicit OrientationPicker(QWidget* parent = nullptr);
    ~OrientationPicker() override;

    void setPreview(PageView* view);
    PageView* preview() const { return m_view; }

    PageOrientation orientation() const;
    QToolButton* portraitButton() const { return m_portrait; }
    QToolButton* landscapeButton() const { return m_landscape; }

signals:
    void portraitClicked();
    void landscapeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(PageOrientation orientation);
    void syncButtons();

    QPointer<PageView> m_view;
    PageOrientation m_orientation = PageOrientation::Portrait; // used while no preview is linked
    QToolButton* m_portrait;
    QToolButton* m_landscape;
};

} // namespace brimlox
