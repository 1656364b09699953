#pragma once
// Enlarges or reduces the editor's view of its document without touching the document.
// The document is laid out for a paint device whose resolution is the screen's times the
// zoom factor, so every point size, indent, tab stop and image grows together, while the
// sizes held in the document (and written to its file) stay exactly as they are.

#include <QImage>
#include <QObject>

class QKeyEvent;
class QTextEdit;
class QWheelEvent;

namespace brimlox {

class ViewZoom : public QObject {
    Q_OBJECT
public:
    explicit ViewZoom(QTextEdit* editor);

    static constexpr int MinPercent = 50;
    static constexpr int MaxPercent = 400;

    int percent() const { return m_percent; }
    // Clamped to MinPercent..MaxPercent.
    void setPercent(int percent);
    void zoomIn();  // next step up (110, 125, 150, ...)
    void zoomOut(); // next step down
    void reset();   // back to 100 %
    // The editor gave its document a new layout: lay it out again at the zoom shown.
    void layoutReplaced() {
        if (m_percent != 100)
            apply();
    }

    // The view's zoom keys (Ctrl+plus, Ctrl+minus, Ctrl+0, also on the keypad) and
    // Ctrl+wheel. Return true when the event was a zoom gesture and has been handled.
    bool handleKey(QKeyEvent* e);
    bool handleWheel(QWheelEvent* e);

signals:
    void percentChanged(int percent);

private:
    void apply();

    QTextEdit* m_editor;
    int m_percent = 100;
    int m_wheelRest = 0; // wheel angle not yet turned into a step (fine-grained wheels)
    QImage m_device;     // resolution carrier for the layout; never painted on
};

} // namespace brimlox
