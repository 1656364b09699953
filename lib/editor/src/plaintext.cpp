/*
 * Converts between raw file bytes and a QTextDocument's text, keeping the file's encoding and byte
 * order mark as dynamic properties on the document. Reading tries UTF-8 strictly and falls back to
 * Windows1250, then stores the choice; writing looks it up so that the file keeps its encoding
 * where the text allows. In memory lines end in LF, on disk in CR LF.
 */
#include "brimlox/plaintext.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>

namespace brimlox::plaintext {

namespace {

const char* const EncodingProperty = "brimloxEncoding";
const char* const BomProperty = "brimloxBom";

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

// CR LF, a lone CR and a lone LF each end a line.
QString normalizeLineEnds(QString text) {
    if (!text.contains(QLatin1Char('\r')))
        return text;
    // Pairs go first: with the order reversed, "a\r\nb" would become "a\n\nb" and gain an empty
    // line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

Decoded decode(const QByteArray& bytes) {
    Decoded d;
    QByteArrayView body(bytes);
    if (body.startsWith(Utf8Bom)) {
        d.bom = true;
        body = body.sliced(3);
    }
    // Stateless makes a sequence cut off at the end of the input count as an error, not as data
    // awaiting another call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(body);
    // Meaningful only after decode() has run. Empty or pure ASCII input passes, so it is recorded
    // as UTF-8.
    if (!utf8.hasError()) {
        d.encoding = Utf8;
        d.text = normalizeLineEnds(std::move(text));
        return d;
    }
    // Not UTF-8: the bytes are the Central European 8-bit code page, BOM bytes included.
    d.bom = false;
    QStringDecoder cp1250(Windows1250, QStringConverter::Flag::Stateless);
    d.text = normalizeLineEnds(cp1250.decode(bytes));
    d.encoding = Windows1250;
    return d;
}

QString read(const QByteArray& bytes, QTextDocument* doc) {
    Decoded d = decode(bytes);
    doc->setPlainText(d.text);
    remember(doc, d.encoding, d.bom);
    return {};
}

QString textOf(const QTextDocument* doc, QStringView sep) {
    QString out;
    // An upper bound: characterCount() already counts one character per block, so only the rest of
    // sep is added. "ab" and "c" with CR LF reserve 5 + 2 * 1 = 7 and use 5.
    out.reserve(doc->characterCount() + doc->blockCount() * (sep.size() - 1));
    bool lineBreaks = false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin())
            out += sep;
        const QString t = b.text();
        const qsizetype start = out.size();
        out += t;
        // Structure markers (images, frames) have no text form.
        QChar* w = out.data() + start;
        for (const QChar c : t) {
            const char16_t u = c.unicode();
            if (u == QChar::ObjectReplacementCharacter || u == 0xFDD0 || u == 0xFDD1)
                continue;
            lineBreaks = lineBreaks || u == QChar::LineSeparator;
            *w++ = c;
        }
        out.truncate(w - out.constData());
    }
    // A line break inside a paragraph ends a line in the file as well.
    if (lineBreaks)
        out.replace(QChar(QChar::LineSeparator), sep.toString());
    return out;
}

QByteArray write(const QTextDocument* doc) {
    const QString text = textOf(doc, u"\r\n");
    const QByteArray encoding = encodingOf(doc);
    if (encoding != Utf8) {
        QStringEncoder enc(encoding.constData(), QStringConverter::Flag::Stateless);
        if (enc.isValid()) {
            QByteArray bytes = enc.encode(text);
            // One unencodable character sends the whole text to the UTF-8 path, never a file with
            // substitutes in it.
            if (!enc.hasError())
                return bytes;
        }
        // Characters the 8-bit encoding cannot hold: UTF-8 keeps them all.
    }
    QByteArray bytes = hasBom(doc) ? Utf8Bom : QByteArray();
    bytes += text.toUtf8();
    return bytes;
}

QByteArray encodingOf(const QTextDocument* doc) {
    const QVariant v = doc->property(EncodingProperty);
    // A document with no stored encoding is written as UTF-8, and hasBom() likewise yields false
    // for it.
    return v.isValid() ? v.toByteArray() : QByteArray(Utf8);
}

bool hasBom(const QTextDocument* doc) {
    return doc->property(BomProperty).toBool();
}

void remember(QTextDocument* doc, const QByteArray& encoding, bool bom) {
    doc->setProperty(EncodingProperty, encoding);
    doc->setProperty(BomProperty, bom);
}

void forget(QTextDocument* doc) {
    // Setting an invalid QVariant removes a dynamic property, which brings back those defaults.
    doc->setProperty(EncodingProperty, QVariant());
    doc->setProperty(BomProperty, QVariant());
}

} // namespace brimlox::plaintext
