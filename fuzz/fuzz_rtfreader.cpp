// Feeds arbitrary bytes to the RTF reader. Any crash, sanitizer report, hang or runaway
// allocation is a finding; the result itself is not checked beyond basic sanity.

#include "brimlox/plaintext.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QTextDocument formats need a GUI application; one is kept for the whole run.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    const QString err = brimlox::RtfReader::read(bytes, &doc);
    if (err.isEmpty() != brimlox::RtfReader::looksLikeRtf(bytes))
        std::abort(); // the reader must accept exactly what it claims to recognise
    (void)doc.toPlainText();
    // Whatever was read can be written back, as RTF and as plain text (tables as rows).
    (void)brimlox::RtfWriter::write(&doc);
    (void)brimlox::plaintext::textOf(&doc, u"\n");
    return 0;
}
