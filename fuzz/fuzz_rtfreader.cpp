// Feeds arbitrary bytes to the RTF reader and writes the document back. Any crash, sanitizer
// report, hang or runaway allocation is a finding; the result itself is not checked beyond
// basic sanity: what is written back (kept groups included) must be RTF whose braces balance.

#include "brimlox/plaintext.h"
#include "brimlox/rtfreader.h"
#include "brimlox/rtfwriter.h"
#include "rtftokenizer.h"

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
    if (!err.isEmpty())
        return 0;
    // Whatever was read can be written back, as RTF and as plain text (tables as rows).
    (void)brimlox::plaintext::textOf(&doc, u"\n");
    const QByteArray saved = brimlox::RtfWriter::write(&doc);
    long depth = 0;
    brimlox::rtf::Tokenizer tok(std::string_view(saved.constData(), static_cast<std::size_t>(saved.size())));
    for (brimlox::rtf::Token t = tok.next(); t.kind != brimlox::rtf::Token::End; t = tok.next()) {
        if (t.kind == brimlox::rtf::Token::GroupOpen)
            ++depth;
        else if (t.kind == brimlox::rtf::Token::GroupClose && --depth < 0)
            std::abort();
    }
    if (depth != 0)
        std::abort();
    return 0;
}
