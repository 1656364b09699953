#include "headless.h"

#include "pagenumbers.h"

#include "brimlox/documentio.h"
#include "brimlox/pageset.h"
#include "brimlox/printerpagesink.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTextDocument>

namespace brimlox {

QString printToPdf(const QString& input, const QString& output, bool landscape, bool pageNumbers) {
    auto doc = std::make_unique<QTextDocument>();
    // The editor's designed font, so a plain-text file comes out as the window shows it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    const QString readError = documentio::loadFile(input, !documentio::isRtfPath(input), doc.get());
    if (!readError.isEmpty())
        return readError;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);

    PageSet pages;
    pages.setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
    // The document is ours alone: lay it out in place instead of copying 10 MB of text.
    pages.layoutTaking(std::move(doc), printer.resolution());
    if (pageNumbers) {
        const QSizeF mm = pages.pageSizeMm();
        const QPointF at = pageNumberPosition(mm.width(), mm.height());
        for (int page = 1; page <= pages.pageCount(); ++page)
            pages.addText(page, PageSet::substitutePlaceholders(kPageNumberTemplate, page), at);
    }
    PrinterPageSink sink(&printer, QStringLiteral("Brimlox - Tlač dokumentu"));
    const QString error = pages.print(sink, 1, pages.pageCount(), 1);
    if (!error.isEmpty())
        return QStringLiteral("Cannot write %1: %2").arg(QFileInfo(output).filePath(), error);
    return {};
}

} // namespace brimlox
