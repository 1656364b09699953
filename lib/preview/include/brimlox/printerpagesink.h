#pragma once
// A page sink that prints onto a QPrinter (a real printer or Qt's own PDF output) as one job.

#include "brimlox/pagesink.h"

#include <QPainter>

class QPrinter;

namespace brimlox {

class PrinterPageSink : public PageSink {
public:
    // jobName becomes the job's document name (shown in the printer's queue).
    PrinterPageSink(QPrinter* printer, const QString& jobName);
    ~PrinterPageSink() override;

    QPainter* startPage(int pageNumber, const QPageLayout& layout) override;
    qreal pixelsPerMm() const override;
    QString finish() override;

private:
    QPrinter* m_printer;
    QString m_jobName;
    QPainter m_painter;
    QString m_error;
    bool m_started = false;
};

} // namespace brimlox
