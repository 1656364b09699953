/*
 * Turns 8-bit text into Unicode by code page number and maps RTF charset numbers to those code
 * pages. A run of plain ASCII is appended directly; other runs go through a converter that is made
 * on first use and then kept in a hash by code page. A number with no usable converter shares the
 * one for Windows-1252, and if that is missing too the bytes are read as Latin-1. Converters are
 * stateless, so a double-byte character must not be split between two calls.
 */
#include "rtfcodepage.h"

namespace brimlox::rtf {

namespace {

// A number without a row gives nullptr, which decoderFor answers with the Windows-1252 converter.
const char* nameOf(int cp) {
    switch (cp) {
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1252:
        return "windows-1252";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 860:
        return "IBM860";
    case 862:
        return "IBM862";
    case 863:
        return "IBM863";
    case 865:
        return "IBM865";
    case 866:
        return "IBM866";
    case 10000:
        return "macintosh";
    case 10001:
        return "Shift_JIS";
    case 10002:
        return "Big5";
    case 10003:
        return "EUC-KR";
    case 10008:
        return "GB2312";
    case 10081:
        return "x-mac-turkish";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-centraleurope";
    case 20866:
        return "KOI8-R";
    case 28591:
        return "ISO-8859-1";
    case 28592:
        return "ISO-8859-2";
    case 28595:
        return "ISO-8859-5";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

} // namespace

int CodePages::fromCharset(int charset, int ansiCodePage) {
    switch (charset) {
    case 0:
        // The document's code page counts here only within 1250 to 1258: 1250 stays 1250, while
        // 932 gives 1252.
        return ansiCodePage >= 1250 && ansiCodePage <= 1258 ? ansiCodePage : 1252;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 79:
        return 10003;
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 84:
        return 10006;
    case 85:
        return 10081;
    case 87:
        return 10029;
    case 88:
        return 10007;
    case 89:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return ansiCodePage; // 1 default, 2 symbol and the rest
    }
}

// The hash owns the decoder behind the returned pointer, and several code pages may share one, so
// callers must not delete it.
QStringDecoder* CodePages::decoderFor(int codePage) {
    auto it = m_decoders.find(codePage);
    if (it != m_decoders.end())
        return it->get();
    std::shared_ptr<QStringDecoder> dec;
    if (const char* name = nameOf(codePage)) {
        dec = std::make_shared<QStringDecoder>(name, QStringDecoder::Flag::Stateless);
        if (!dec->isValid())
            dec.reset();
    }
    // The test against 1252 ends the recursion: the inner call for 1252 cannot come back here.
    if (!dec && codePage != 1252) {
        decoderFor(1252);
        dec = m_decoders.value(1252); // an unknown code page reads as Windows-1252
    }
    // A null result is stored as well, so the search for a converter is not repeated for the next
    // run.
    m_decoders.insert(codePage, dec); // null: no converter at all, read as Latin-1
    return dec.get();
}

void CodePages::decode(int codePage, const char* data, qsizetype size, QString& out) {
    bool ascii = true;
    // One byte of 0x80 or above sends the whole run to the converter, since in double-byte code
    // pages a byte below 0x80 can be the second half of a character.
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out += QLatin1StringView(data, size);
        return;
    }
    // All code pages go through the converters of ICU behind QStringDecoder.
    if (QStringDecoder* dec = decoderFor(codePage)) {
        // The decoder is shared between runs; an error or leftover state from an earlier one must
        // not reach this one.
        dec->resetState();
        out += dec->decode(QByteArrayView(data, size));
        return;
    }
    out += QLatin1StringView(data, size);
}

} // namespace brimlox::rtf
