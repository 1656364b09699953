#include "brimlox/printerpagesink.h"

#include <QPrinter>

namespace brimlox {

PageSink::~PageSink() = default;

PrinterPageSink::PrinterPageSink(QPrinter* printer, const QString& jobName)
    : m_printer(printer), m_jobName(jobName) {}

PrinterPageSink::~PrinterPageSink() {
    if (m_painter.isActive())
        m_painter.end();
}

QPainter* PrinterPageSink::startPage(int, const QPageLayout& layout) {
    if (!m_error.isEmpty())
        return nullptr;
    // The page's own layout is the paper: positions on a page are measured from the sheet's
    // corner, so the printer's unprintable margins must not shift the origin.
    m_printer->setFullPage(true);
    m_printer->setPageSize(layout.pageSize());
    m_printer->setPageOrientation(layout.orientation());
    if (!m_started) {
        m_printer->setDocName(m_jobName);
        m_started = true;
        if (!m_painter.begin(m_printer)) {
            m_error = QStringLiteral("Tlačiareň nie je pripravená");
            return nullptr;
        }
    } else if (!m_printer->newPage()) {
        m_error = QStringLiteral("Tlač bola prerušená");
        return nullptr;
    }
    return &m_painter;
}

qreal PrinterPageSink::pixelsPerMm() const {
    return m_printer->resolution() / 25.4;
}

QString PrinterPageSink::finish() {
    if (m_painter.isActive() && !m_painter.end() && m_error.isEmpty())
        m_error = QStringLiteral("Tlač bola prerušená");
    if (m_error.isEmpty() && m_printer->printerState() == QPrinter::Error)
        m_error = QStringLiteral("Tlač bola prerušená");
    return m_error;
}

} // namespace brimlox
