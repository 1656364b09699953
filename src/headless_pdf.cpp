#include "headless.h"

#include "pagenumbers.h"

#include "brimlox/documentio.h"
#include "brimlox/filewriter.h"
#include "brimlox/pageset.h"
#include "brimlox/printerpagesink.h"
#include "brimlox/textdocument.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>

namespace brimlox {

QString printToPdf(const QString& input, const QString& output, bool landscape, bool pageNumbers) {
    // The editor's kind of document: a long numbered list costs no more than plain text.
    auto doc = std::make_unique<TextDocument>();
    // The editor's designed font, so a plain-text file comes out as the window shows it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    // Printing over the document itself would replace it with its own picture.
    const FileStamp in = FileStamp::of(input);
    const FileStamp out = FileStamp::of(output);
    if (in.exists && out.exists && in.device == out.device && in.inode == out.inode)
        return QStringLiteral("Nemožno zapísať %1: je to vstupný súbor").arg(QFileInfo(output).filePath());
    const QString readError = documentio::loadFile(input, !documentio::isRtfPath(input), doc.get());
    if (!readError.isEmpty())
        return readError;

    // The printer writes a file of its own; it goes to a scratch file first and reaches the
    // output through the same loss-free write as a saved document, so a full disk or a
    // failure halfway never leaves an existing PDF cut short.
    QTemporaryFile scratch(QDir::tempPath() + QStringLiteral("/brimlox-XXXXXX.pdf"));
    if (!scratch.open())
        return QStringLiteral("Nemožno zapísať %1: %2").arg(QFileInfo(output).filePath(), scratch.errorString());
    scratch.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch.fileName());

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
        return QStringLiteral("Nemožno zapísať %1: %2").arg(QFileInfo(output).filePath(), error);
    if (!scratch.open())
        return QStringLiteral("Nemožno zapísať %1: %2").arg(QFileInfo(output).filePath(), scratch.errorString());
    const QByteArray pdf = scratch.readAll();
    if (scratch.error() != QFile::NoError)
        return QStringLiteral("Nemožno zapísať %1: %2").arg(QFileInfo(output).filePath(), scratch.errorString());
    return FileWriter::write(output, pdf);
}

} // namespace brimlox
