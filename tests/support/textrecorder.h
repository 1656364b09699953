/*
 * A QPainter opened on RecordingDevice draws through the TextRecorder inside it. The painter
 * reports changes of its transform through updateState() and text through drawTextItem(), which
 * combines the two into a position; other drawing is dropped. Tests read the result with runs().
 */
#pragma once
// A paint device that keeps where text is drawn: each run of text with its baseline start in
// device pixels, for tests that compare where two drawings put the same words.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTransform>
#include <climits>

class TextRecorder : public QPaintEngine {
public:
    struct Run {
        QString text;
        QPointF at;
    };
    QList<Run> runs;

    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Earlier runs are not cleared, so painting twice on one device adds to the same list.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // With the painter moved by (10, 20), text drawn at (5, 12) is stored at (15, 32).
        runs.append({item.text(), m_transform.map(p)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<TextRecorder::Run> runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres must agree with the 96 dpi reported below: 960 pixels give 254 mm.
            return qRound(m_size.width() * 25.4 / 96);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / 96);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const yet has to hand out an engine that can be written to.
    mutable TextRecorder m_engine;
};

