#include "brimlox/rtfwriter.h"

#include "brimlox/keptcontent.h"
#include "brimlox/plaintext.h"

#include "brimlox/paraformat.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <array>

namespace brimlox {

namespace {

// Unicode → Windows-1250 byte (0 = not in the code page), built once from the decoder so
// that writing needs no per-character encoder calls.
class Cp1250Table {
public:
    Cp1250Table() {
        m_bytes.fill(0);
        QStringDecoder dec("windows-1250", QStringConverter::Flag::Stateless);
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            const QString s = dec.decode(QByteArrayView(&byte, 1));
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter && s.at(0).unicode() >= 0x80)
                m_bytes[s.at(0).unicode()] = uchar(b);
        }
    }
    uchar byteFor(char16_t c) const { return m_bytes[c]; }

private:
    std::array<uchar, 0x10000> m_bytes;
};

const Cp1250Table& cp1250() {
    static const Cp1250Table table;
    return table;
}

const char Hex[] = "0123456789abcdef";

void appendHexByte(QByteArray& out, uchar b) {
    out += "\\'";
    out += Hex[b >> 4];
    out += Hex[b & 15];
}

// Appends text as 7-bit RTF. Line breaks inside a paragraph become \line; the markers Qt
// uses for objects and frames have no text and are dropped.
void appendText(QByteArray& out, QStringView text) {
    const Cp1250Table& table = cp1250();
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c < 0x80) {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += char(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (c < 0x20) {
            // As a character, not a byte: readers drop control bytes (old files pad with NULs).
            out += "\\u" + QByteArray::number(int(c)) + '?';
        } else if (c == QChar::ObjectReplacementCharacter || c == 0xFDD0 || c == 0xFDD1) {
            continue;
        } else if (const uchar b = table.byteFor(c)) {
            appendHexByte(out, b);
        } else {
            // Signed 16-bit value; a character beyond 16 bits arrives here as its two
            // surrogates, each written on its own. One '?' each for readers without \u.
            out += "\\u";
            out += QByteArray::number(int(qint16(c)));
            out += '?';
        }
    }
}

// Text whose stand-ins hold characters the document would take for structure: those are
// written as the characters they hold.
void appendLiterals(QByteArray& out, QStringView text, char16_t literal) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QChar(QChar::ObjectReplacementCharacter))
            continue;
        appendText(out, text.sliced(from, i - from));
        out += "\\u" + QByteArray::number(int(qint16(literal))) + '?';
        from = i + 1;
    }
    appendText(out, text.sliced(from));
}

struct CharKey {
    int font = 0;
    int halfPoints = 24;
    int color = 0; // 0 = automatic colour
    bool bold = false, italic = false, underline = false, strike = false;
    bool operator==(const CharKey&) const = default;
};

class Writer {
public:
    explicit Writer(const QTextDocument* doc) : m_doc(doc) {
        m_defaultFamily = doc->defaultFont().family();
        if (m_defaultFamily.isEmpty())
            m_defaultFamily = QStringLiteral("Arial");
        m_defaultSize = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 12.0;
        m_groups = kept::documentGroups(doc);
    }

    QByteArray run() {
        collectTables();
        QByteArray out;
        out.reserve(qsizetype(m_doc->characterCount()) * 5 / 4 + 4096);
        writeHeader(out);
        // Every paragraph ends with \par, the last one too, as rich edit controls write it;
        // readers take the last \par as the end of the last paragraph, not as a new one.
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            writeBlock(out, b);
            // A field whose result goes on in the next paragraph stays open across the break.
            const QTextBlock next = b.next();
            if (!m_wrapper.isEmpty() && !(next.isValid() && wrapperAtStart(next) == m_wrapper))
                closeWrapper(out);
            out += "\\par\r\n";
        }
        closeWrapper(out);
        out += "}\r\n";
        return out;
    }

private:
    int fontIndex(const QString& family) {
        auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.constEnd())
            return *it;
        const int i = int(m_fonts.size());
        m_fonts.append(family);
        m_fontIndex.insert(family, i);
        return i;
    }

    int colorIndex(QRgb rgb) {
        rgb &= 0xFFFFFF;
        auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.constEnd())
            return *it;
        m_colors.append(rgb);
        // Entry 0 is the automatic colour; kept content keeps the original entries first.
        const int i = int(m_colors.size()) - 1 + m_colourBase;
        m_colorIndex.insert(rgb, i);
        return i;
    }

    CharKey keyOf(const QTextCharFormat& f) {
        CharKey k;
        const QStringList families = f.fontFamilies().toStringList();
        k.font =
            fontIndex(families.isEmpty() || families.first().isEmpty() ? m_defaultFamily : families.first());
        const double pt = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
                              ? f.fontPointSize()
                              : m_defaultSize;
        k.halfPoints = qMax(1, qRound(pt * 2));
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            k.color = colorIndex(f.foreground().color().rgb());
        k.bold = f.fontWeight() >= QFont::DemiBold;
        k.italic = f.fontItalic();
        k.underline = f.fontUnderline();
        k.strike = f.fontStrikeOut();
        return k;
    }

    void collectTables() {
        // Kept groups and items name fonts and colours by the original numbers: those entries
        // are written first, unchanged, and the document's own ones after them.
        bool kept = !m_groups.isEmpty();
        for (QTextBlock b = m_doc->begin(); b.isValid() && !kept; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd() && !kept; ++it)
                kept = kept::isKept(it.fragment().charFormat());
        }
        if (kept) {
            m_keepTables = true;
            m_fontBase = m_groups.fontCount;
            m_colourBase = qMax(1, m_groups.colourEntries.isEmpty() ? 1 : m_groups.colourCount);
        }
        fontIndex(m_defaultFamily); // \deff0
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            m_bullets = m_bullets || paraformat::isBulleted(b);
            keyOf(b.charFormat());
            for (auto it = b.begin(); !it.atEnd(); ++it)
                keyOf(it.fragment().charFormat());
        }
        if (m_bullets)
            m_symbolFont = int(m_fonts.size()) + m_fontBase;
    }

    void writeHeader(QByteArray& out) {
        const int deff = m_keepTables && m_groups.defaultFont >= 0 ? m_groups.defaultFont : m_fontBase;
        out += "{\\rtf1\\ansi\\ansicpg1250\\deff" + QByteArray::number(deff) + "\\deflang1051{\\fonttbl";
        if (m_keepTables)
            out += m_groups.fontEntries;
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i + m_fontBase) + "\\fnil\\fcharset238 ";
            QString name = m_fonts.at(i);
            name.remove(QLatin1Char(';'));
            appendText(out, name);
            out += ";}";
        }
        if (m_bullets)
            out += "{\\f" + QByteArray::number(m_symbolFont) + "\\fnil\\fcharset2 Symbol;}";
        out += "}\r\n{\\colortbl";
        out += m_keepTables && !m_groups.colourEntries.isEmpty() ? m_groups.colourEntries : QByteArray(" ;");
        for (const QRgb c : std::as_const(m_colors)) {
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
                   "\\blue" + QByteArray::number(qBlue(c)) + ';';
        }
        out += "}\r\n";
        out += m_groups.beforeBody;
        out += "\\viewkind4\\uc1";
    }

    void writeCharFormat(QByteArray& out, const CharKey& k) {
        out += "\\plain\\f" + QByteArray::number(k.font + m_fontBase) + "\\fs" +
               QByteArray::number(k.halfPoints);
        if (k.color)
            out += "\\cf" + QByteArray::number(k.color);
        if (k.bold)
            out += "\\b";
        if (k.italic)
            out += "\\i";
        if (k.underline)
            out += "\\ul";
        if (k.strike)
            out += "\\strike";
        out += ' ';
    }

    void writeParaFormat(QByteArray& out, const QTextBlock& b) {
        const QTextBlockFormat f = b.blockFormat();
        out += "\\pard";
        const bool bullet = paraformat::isBulleted(b);
        if (bullet) {
            const QByteArray sym = QByteArray::number(m_symbolFont);
            out += "{\\pntext\\f" + sym + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + sym +
                   "\\pnindent0{\\pntxtb\\'b7}}";
        }
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        // RTF measures the first line from the left indent of the other lines.
        const int first = paraformat::firstIndent(f);
        const int offset = paraformat::offset(f);
        const int right = paraformat::rightIndent(f);
        if (offset != 0)
            out += "\\fi" + QByteArray::number(-offset);
        if (first + offset != 0)
            out += "\\li" + QByteArray::number(first + offset);
        if (right != 0)
            out += "\\ri" + QByteArray::number(right);
    }

    void writeBlock(QByteArray& out, const QTextBlock& b) {
        writeParaFormat(out, b);
        auto it = b.begin();
        if (it.atEnd()) {
            // An empty paragraph keeps the format that text typed into it gets.
            writeCharFormat(out, keyOf(b.charFormat()));
            return;
        }
        bool first = true;
        CharKey current;
        for (; !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            const QString wrapper = wrapperOf(cf);
            if (wrapper != m_wrapper) {
                closeWrapper(out);
                if (!wrapper.isEmpty())
                    openWrapper(out, cf, wrapper);
                first = true; // the result group starts with its own format
            }
            const CharKey k = keyOf(cf);
            if (first || !(k == current)) {
                writeCharFormat(out, k);
                current = k;
                first = false;
            }
            if (kept::isKept(cf)) {
                writeKept(out, cf, frag.length());
                continue;
            }
            const QVariant literal = cf.property(plaintext::LiteralProperty);
            if (literal.isValid())
                appendLiterals(out, frag.text(), char16_t(literal.toInt()));
            else
                appendText(out, frag.text());
        }
    }

    // Text that is a field's result is written inside that field: links by their instruction,
    // other fields by their original bytes up to the result.
    static QString wrapperOf(const QTextCharFormat& f) {
        if (f.hasProperty(kept::FieldProperty))
            return f.stringProperty(kept::FieldProperty);
        const QString link = linkInstruction(f);
        return link.isEmpty() ? QString() : QStringLiteral("link:") + link;
    }

    static QString wrapperAtStart(const QTextBlock& b) {
        const auto it = b.begin();
        return it.atEnd() ? QString() : wrapperOf(it.fragment().charFormat());
    }

    void openWrapper(QByteArray& out, const QTextCharFormat& f, const QString& wrapper) {
        QByteArray start;
        if (f.hasProperty(kept::FieldProperty))
            start = kept::bytesOf(m_doc, wrapper);
        if (start.isEmpty()) {
            const QString link = linkInstruction(f);
            if (link.isEmpty())
                return;
            start = "{\\field{\\*\\fldinst ";
            appendText(start, link);
            start += '}';
        }
        out += start;
        out += "{\\fldrslt ";
        m_wrapper = wrapper;
    }

    void closeWrapper(QByteArray& out) {
        if (m_wrapper.isEmpty())
            return;
        out += "}}";
        m_wrapper.clear();
    }

    static QString linkInstruction(const QTextCharFormat& f) {
        if (!f.hasProperty(kept::LinkProperty))
            return {};
        QString instruction = f.stringProperty(kept::InstructionProperty);
        if (instruction.isEmpty()) {
            QString target = f.stringProperty(kept::LinkProperty);
            target.remove(u'"');
            instruction = QStringLiteral("HYPERLINK \"%1\"").arg(target);
        }
        return instruction;
    }

    // Each object character of the fragment is one copy of the item.
    void writeKept(QByteArray& out, const QTextCharFormat& f, int count) {
        const QByteArray rtf = kept::rtfOf(m_doc, f);
        if (rtf.isEmpty())
            return;
        const QByteArray prefix = f.property(kept::PrefixProperty).toByteArray();
        for (int i = 0; i < count; ++i) {
            out += prefix;
            out += rtf;
        }
    }

    const QTextDocument* m_doc;
    QString m_defaultFamily;
    double m_defaultSize = 12;
    QList<QString> m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    bool m_bullets = false;
    int m_symbolFont = -1;
    kept::DocumentGroups m_groups;
    QString m_wrapper; // the field being written around the text, "" = none
    bool m_keepTables = false;
    int m_fontBase = 0;   // number of the first font of the document's own
    int m_colourBase = 1; // number of the first colour of the document's own
};

} // namespace

QByteArray RtfWriter::write(const QTextDocument* doc) {
    return Writer(doc).run();
}

} // namespace brimlox
