#include "brimlox/plaintext.h"

#include "brimlox/paraformat.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>

namespace brimlox::plaintext {

namespace {

const char* const EncodingProperty = "brimloxEncoding";
const char* const BomProperty = "brimloxBom";
const char* const LineEndProperty = "brimloxLineEnd";
const char* const InvalidBytesProperty = "brimloxInvalidBytes";
const char* const JoinedProperty = "brimloxJoinedLines";

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);
const QByteArray Utf16LeBom("\xFF\xFE", 2);
const QByteArray Utf16BeBom("\xFE\xFF", 2);

// An invalid byte b of a UTF-8 file is held as the lone surrogate U+DC00 + b, which no valid
// text contains, and written back as the byte it was.
constexpr char16_t EscapeBase = 0xDC00;
bool isEscape(char16_t u) {
    return u >= 0xDC80 && u <= 0xDCFF;
}

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when the byte at p does not
// start one.
int utf8SequenceLength(const uchar* p, const uchar* end) {
    const uchar b = *p;
    if (b < 0x80)
        return 1;
    int len;
    uchar lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (end - p < len || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return len;
}

struct Utf8Census {
    qsizetype multiByte = 0; // well-formed sequences of two bytes or more
    qsizetype invalid = 0;   // bytes that start no well-formed sequence
};

Utf8Census census(QByteArrayView bytes) {
    Utf8Census c;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* end = p + bytes.size();
    while (p < end) {
        const int len = utf8SequenceLength(p, end);
        if (len == 0) {
            ++c.invalid;
            ++p;
        } else {
            c.multiByte += len > 1;
            p += len;
        }
    }
    return c;
}

// UTF-8 with every invalid byte kept as its escape; the valid runs between them are
// decoded whole.
QString decodeWithEscapes(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* end = p + bytes.size();
    const uchar* run = p;
    auto flush = [&](const uchar* upTo) {
        if (upTo > run)
            out += QString::fromUtf8(reinterpret_cast<const char*>(run), upTo - run);
    };
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int len = utf8SequenceLength(p, end);
        if (len > 0) {
            p += len;
            continue;
        }
        flush(p);
        out += QChar(char16_t(EscapeBase + *p));
        run = ++p;
    }
    flush(end);
    return out;
}

// UTF-8, the escapes back as the bytes they stand for.
QByteArray encodeWithEscapes(const QString& text) {
    const auto escapeAt = [&](qsizetype i) {
        return isEscape(text[i].unicode()) && (i == 0 || !text[i - 1].isHighSurrogate());
    };
    bool any = false;
    for (qsizetype i = 0; i < text.size() && !any; ++i)
        any = escapeAt(i);
    if (!any)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() + text.size() / 2);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!escapeAt(i))
            continue;
        out += QStringView(text).sliced(from, i - from).toUtf8();
        out += char(text[i].unicode() - EscapeBase);
        from = i + 1;
    }
    out += QStringView(text).sliced(from).toUtf8();
    return out;
}

// CR LF, a lone CR and a lone LF each end a line. The file's own style is the one it uses
// throughout; none, CR LF or a mix of styles give CR LF.
QString normalizeLineEnds(QString text, QByteArray* style) {
    *style = QByteArrayLiteral("\r\n");
    if (!text.contains(QLatin1Char('\r'))) {
        if (text.contains(QLatin1Char('\n')))
            *style = QByteArrayLiteral("\n");
        return text;
    }
    if (!text.contains(QLatin1Char('\n')))
        *style = QByteArrayLiteral("\r");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

static_assert(LiteralProperty == QTextFormat::UserProperty + 0x1B0);

bool isStructural(char16_t u) {
    return u == QChar::ObjectReplacementCharacter || u == QChar::LineSeparator ||
           u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1;
}

Decoded decode(const QByteArray& bytes) {
    Decoded d;
    QByteArrayView body(bytes);
    const bool le = body.startsWith(Utf16LeBom);
    if (le || body.startsWith(Utf16BeBom)) {
        d.bom = true;
        d.encoding = le ? Utf16Le : Utf16Be;
        QStringDecoder utf16(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringConverter::Flag::Stateless);
        d.text = normalizeLineEnds(utf16.decode(body.sliced(2)), &d.lineEnd);
        return d;
    }
    if (body.startsWith(Utf8Bom)) {
        d.bom = true;
        body = body.sliced(3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) {
        d.encoding = Utf8;
        d.text = normalizeLineEnds(std::move(text), &d.lineEnd);
        return d;
    }
    // A few invalid bytes among well-formed UTF-8 letters: a UTF-8 file with a flaw, kept as
    // it is. Text in the 8-bit code page has (almost) no well-formed multi-byte sequences.
    const Utf8Census c = census(body);
    if (c.multiByte > 0 && c.invalid <= c.multiByte) {
        d.encoding = Utf8;
        d.invalidBytes = c.invalid;
        d.text = normalizeLineEnds(decodeWithEscapes(body), &d.lineEnd);
        return d;
    }
    // Not UTF-8: the bytes are the Central European 8-bit code page, BOM bytes included.
    d.bom = false;
    QStringDecoder cp1250(Windows1250, QStringConverter::Flag::Stateless);
    d.text = normalizeLineEnds(cp1250.decode(bytes), &d.lineEnd);
    d.encoding = Windows1250;
    return d;
}

std::vector<int> joinLines(QString& text) {
    std::vector<int> counts;
    if (text.count(QLatin1Char('\n')) < JoinLinesAbove)
        return counts;
    counts.reserve(text.size() / (JoinedLines * 16) + 1);
    QChar* c = text.data();
    const qsizetype size = text.size();
    qsizetype paragraphStart = 0;
    int lines = 1;
    for (qsizetype i = 0; i < size; ++i) {
        if (c[i] != QLatin1Char('\n'))
            continue;
        if (lines < JoinedLines && i - paragraphStart < JoinedChars) {
            c[i] = QChar::LineSeparator;
            ++lines;
        } else {
            counts.push_back(lines);
            lines = 1;
            paragraphStart = i + 1;
        }
    }
    counts.push_back(lines);
    return counts;
}

bool hasJoinedLines(const QTextDocument* doc) {
    return doc->property(JoinedProperty).toBool();
}

void setJoinedLines(QTextDocument* doc, bool joined) {
    doc->setProperty(JoinedProperty, joined ? QVariant(true) : QVariant());
}

QString read(const QByteArray& bytes, QTextDocument* doc, bool forDisplay) {
    Decoded d = decode(bytes);
    // Characters the document would take for structure (a paragraph or frame boundary, an
    // object, a line break inside a paragraph) are held by a stand-in that remembers them.
    QList<std::pair<qsizetype, char16_t>> literals;
    for (qsizetype i = 0; i < d.text.size(); ++i) {
        const char16_t u = d.text[i].unicode();
        if (isStructural(u)) {
            literals.append({i, u});
            d.text[i] = QChar(QChar::ObjectReplacementCharacter);
        }
    }
    // Lines are joined after the stand-ins are in: a line break the file holds is a stand-in
    // then, and every line break in the document is a joined line end.
    const std::vector<int> counts = forDisplay ? joinLines(d.text) : std::vector<int>();
    doc->setPlainText(d.text);
    d.text = QString(); // the document holds its own copy
    // The text has one position per character and per line end, as the document has.
    for (const auto& [pos, u] : literals) {
        QTextCursor c(doc);
        c.setPosition(int(pos));
        c.setPosition(int(pos) + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setProperty(LiteralProperty, int(u));
        c.mergeCharFormat(f);
    }
    remember(doc, d.encoding, d.bom);
    doc->setProperty(LineEndProperty, d.lineEnd);
    doc->setProperty(InvalidBytesProperty, d.invalidBytes);
    setJoinedLines(doc, !counts.empty());
    // Lines that do not wrap are one display line each: a layout that counts lines without
    // laying every paragraph out starts from these.
    if (!counts.empty() && int(counts.size()) == doc->blockCount()) {
        QTextBlock b = doc->begin();
        for (int n : counts) {
            b.setLineCount(n);
            b = b.next();
        }
    }
    return {};
}

namespace {

// Appends text without the structure markers (images, frames: no text form), a line break
// inside a paragraph as a line end.
void appendText(QString& out, QStringView text, QStringView sep) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u != QChar::ObjectReplacementCharacter && u != 0xFDD0 && u != 0xFDD1 && u != QChar::LineSeparator)
            continue;
        out += text.sliced(from, i - from);
        if (u == QChar::LineSeparator)
            out += sep;
        from = i + 1;
    }
    out += text.sliced(from);
}

// One paragraph: stand-ins give back the character they hold; objects have no text form.
// The number of a numbered list item is written before it, as the reader shows it.
void appendBlock(QString& out, const QTextBlock& b, QStringView sep) {
    if (paraformat::isNumbered(b)) {
        out += b.textList()->itemText(b);
        out += u' ';
    }
    const QString t = b.text();
    if (!t.contains(QChar(QChar::ObjectReplacementCharacter))) {
        appendText(out, t, sep);
        return;
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QVariant literal = f.charFormat().property(LiteralProperty);
        const QString ft = f.text();
        if (!literal.isValid()) {
            appendText(out, ft, sep);
            continue;
        }
        qsizetype from = 0;
        for (qsizetype i = 0; i < ft.size(); ++i) {
            if (ft[i] != QChar(QChar::ObjectReplacementCharacter))
                continue;
            appendText(out, QStringView(ft).sliced(from, i - from), sep);
            out += QChar(char16_t(literal.toInt()));
            from = i + 1;
        }
        appendText(out, QStringView(ft).sliced(from), sep);
    }
}

void appendFrame(QString& out, QTextFrame::iterator it, QStringView sep, bool first);

// A table row is one line, its cells separated by tabs; the paragraphs of a cell (and the
// cells of a table inside it) are joined by blanks so that the row stays one line.
void appendTable(QString& out, QTextTable* t, QStringView sep, bool nested) {
    for (int r = 0; r < t->rows(); ++r) {
        if (r > 0)
            out += nested ? QStringView(u" ") : sep;
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            if (c > 0)
                out += u'\t';
            appendFrame(out, cell.begin(), u" ", true);
        }
    }
}

void appendFrame(QString& out, QTextFrame::iterator it, QStringView sep, bool first) {
    const bool inCell = sep == u" ";
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(f)) {
                if (!first)
                    out += sep;
                appendTable(out, t, sep, inCell);
                first = false;
            }
            continue;
        }
        const QTextBlock b = it.currentBlock();
        // The empty paragraph Qt keeps before a table at the start of a frame is no line.
        if (first && b.length() == 1) {
            auto next = it;
            ++next;
            if (!next.atEnd() && qobject_cast<QTextTable*>(next.currentFrame()))
                continue;
        }
        if (!first)
            out += sep;
        appendBlock(out, b, sep);
        first = false;
    }
}

} // namespace

QString tableText(QTextTable* table, QStringView sep) {
    QString out;
    appendTable(out, table, sep, false);
    return out;
}

QString textOf(const QTextDocument* doc, QStringView sep) {
    QString out;
    if (!doc->rootFrame()->childFrames().isEmpty()) {
        appendFrame(out, doc->rootFrame()->begin(), sep, true);
        return out;
    }
    out.reserve(doc->characterCount() + doc->blockCount() * (sep.size() - 1));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin())
            out += sep;
        appendBlock(out, b, sep);
    }
    return out;
}

QByteArray write(const QTextDocument* doc) {
    const QString text = textOf(doc, QString::fromLatin1(lineEndOf(doc)));
    const QByteArray encoding = encodingOf(doc);
    if (encoding == Utf16Le || encoding == Utf16Be) {
        QStringEncoder enc(encoding == Utf16Le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           QStringConverter::Flag::Stateless);
        return (encoding == Utf16Le ? Utf16LeBom : Utf16BeBom) + QByteArray(enc.encode(text));
    }
    if (encoding != Utf8) {
        QStringEncoder enc(encoding.constData(), QStringConverter::Flag::Stateless);
        if (enc.isValid()) {
            QByteArray bytes = enc.encode(text);
            if (!enc.hasError())
                return bytes;
        }
        // Characters the 8-bit encoding cannot hold: UTF-8 keeps them all.
    }
    QByteArray bytes = hasBom(doc) ? Utf8Bom : QByteArray();
    bytes += encodeWithEscapes(text);
    return bytes;
}

QByteArray encodingOf(const QTextDocument* doc) {
    const QVariant v = doc->property(EncodingProperty);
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
    doc->setProperty(EncodingProperty, QVariant());
    doc->setProperty(BomProperty, QVariant());
    doc->setProperty(LineEndProperty, QVariant());
    doc->setProperty(InvalidBytesProperty, QVariant());
    setJoinedLines(doc, false);
}

QByteArray lineEndOf(const QTextDocument* doc) {
    const QVariant v = doc->property(LineEndProperty);
    return v.isValid() ? v.toByteArray() : QByteArrayLiteral("\r\n");
}

qsizetype invalidBytesOf(const QTextDocument* doc) {
    return doc->property(InvalidBytesProperty).value<qsizetype>();
}

} // namespace brimlox::plaintext
