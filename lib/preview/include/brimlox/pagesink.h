#pragma once
// Where printed pages go: a printer, a PDF file, or a recorder in tests. The page set
// paints each page onto the painter a sink hands out, so every output shares one engine.

#include <QPageLayout>
#include <QString>

class QPainter;

namespace brimlox {

class PageSink {
public:
    virtual ~PageSink();
    // Starts the sheet for pageNumber with the given paper and orientation and returns the
    // painter to draw it with (origin at the sheet's top-left corner), or nullptr when the
    // job cannot go on; finish() then tells why.
    virtual QPainter* startPage(int pageNumber, const QPageLayout& layout) = 0;
    // Device pixels per millimetre of the painter startPage returned.
    virtual qreal pixelsPerMm() const = 0;
    // Ends the job (also after a failure). Returns "" or the error.
    virtual QString finish() = 0;
};

} // namespace brimlox
