#pragma once
// Turns 8-bit RTF text into Unicode by Windows code page number, keeping one decoder per
// code page. Runs of \'xx bytes are decoded together so double-byte code pages work.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>

#include <memory>

namespace brimlox::rtf {

class CodePages {
public:
    // Windows code page for an RTF \fcharset value; ansiCodePage for the "default" sets.
    static int fromCharset(int charset, int ansiCodePage);
    // Appends the decoded bytes to out. Code pages without a converter are read as Windows-1252.
    void decode(int codePage, const char* data, qsizetype size, QString& out);

private:
    QStringDecoder* decoderFor(int codePage); // null when there is no converter
    QHash<int, std::shared_ptr<QStringDecoder>> m_decoders;
};

} // namespace brimlox::rtf
