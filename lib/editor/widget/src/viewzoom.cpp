/*
 * Zooms a text editor by changing the resolution its document is laid out for, so text sized in
 * points grows or shrinks without being edited. Keys, wheel turns and the step methods all end in
 * setPercent, which clamps the value, stops if nothing changed, and otherwise runs apply before it
 * signals. The two event handlers return true only for input they used up.
 */
#include "brimlox/viewzoom.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace brimlox {

namespace {

// The steps users know from other programs' zoom.
constexpr std::array<int, 13> Steps = {50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

constexpr double MetresPerInch = 0.0254;

} // namespace

ViewZoom::ViewZoom(QTextEdit* editor)
    : QObject(editor), m_editor(editor), m_device(1, 1, QImage::Format_RGB32) {}

void ViewZoom::setPercent(int percent) {
    percent = std::clamp(percent, MinPercent, MaxPercent);
    if (percent == m_percent)
        return;
    m_percent = percent;
    apply();
    emit percentChanged(m_percent);
}

void ViewZoom::zoomIn() {
    // The first step strictly above the current value: 100 gives 110, and so does 105. Both
    // searches need Steps in ascending order.
    const auto next = std::upper_bound(Steps.begin(), Steps.end(), m_percent);
    setPercent(next == Steps.end() ? MaxPercent : *next);
}

void ViewZoom::zoomOut() {
    // The step before the first one that is not below the current value: 100 gives 90, 105 gives
    // 100.
    const auto below = std::lower_bound(Steps.begin(), Steps.end(), m_percent);
    setPercent(below == Steps.begin() ? MinPercent : *(below - 1));
}

void ViewZoom::reset() {
    setPercent(100);
}

void ViewZoom::apply() {
    QTextDocument* doc = m_editor->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    if (m_percent == 100) {
        layout->setPaintDevice(nullptr);
    } else {
        const double dpiX = m_editor->logicalDpiX() * m_percent / 100.0;
        const double dpiY = m_editor->logicalDpiY() * m_percent / 100.0;
        // An image keeps its resolution in whole dots per metre: 96 dpi at 150 % is 144 dpi,
        // stored as 5669.
        m_device.setDotsPerMeterX(int(std::lround(dpiX / MetresPerInch)));
        m_device.setDotsPerMeterY(int(std::lround(dpiY / MetresPerInch)));
        layout->setPaintDevice(&m_device);
    }
    // A new resolution means a new layout; the content itself is not touched (no undo step,
    // no change notification).
    doc->markContentsDirty(0, doc->characterCount());
    m_editor->ensureCursorVisible();
    m_editor->viewport()->update();
}

bool ViewZoom::handleKey(QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier) || (e->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // the plus key without Shift on most layouts
        zoomIn();
        break;
    case Qt::Key_Minus:
        zoomOut();
        break;
    case Qt::Key_0:
        reset();
        break;
    default:
        return false;
    }
    e->accept();
    return true;
}

bool ViewZoom::handleWheel(QWheelEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier))
        return false;
    // One notch is 120; touchpads send smaller parts that add up to a step.
    m_wheelRest += e->angleDelta().y();
    // The remainder carries over between events: three deltas of 50 zoom in once, on the third,
    // and leave 30.
    while (m_wheelRest >= 120) {
        m_wheelRest -= 120;
        zoomIn();
    }
    while (m_wheelRest <= -120) {
        m_wheelRest += 120;
        zoomOut();
    }
    e->accept();
    return true;
}

} // namespace brimlox
