#include "brimlox/rtfwriter.h"

#include "brimlox/keptcontent.h"
#include "brimlox/plaintext.h"

#include "brimlox/paraformat.h"
#include "rtfdocumentbuilder.h"
#include "rtftablewriter.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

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
            // A control character (kept from a plain text file) in a word of our own: other
            // readers ignore the word, as they drop control characters, and ours gives it back.
            out += "\\brimloxchar" + QByteArray::number(int(c)) + ' ';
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

// A list level's label text (\leveltext): its length and the placeholders of the level
// numbers are control characters; any other character beyond ASCII goes as \u, so the label
// does not depend on the code page of the font it is drawn in (a symbol font's bullet).
void appendLevelText(QByteArray& out, QStringView text) {
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x20) {
            appendHexByte(out, uchar(c));
        } else if (c < 0x80) {
            if (c == '\\' || c == '{' || c == '}' || c == ';')
                appendHexByte(out, uchar(c));
            else
                out += char(c);
        } else {
            out += "\\u" + QByteArray::number(int(qint16(c))) + " ?";
        }
    }
}

// The \levelnumbers of a \leveltext: where in it the level numbers stand.
QByteArray levelNumbers(QStringView text) {
    QByteArray out;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].unicode() < 9)
            appendHexByte(out, uchar(i));
    return out;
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
    bool bold = false, italic = false, underline = false, strike = false, strikeDouble = false;
    signed char vertical = 0; // 1 superscript, -1 subscript
    int raise = 0;            // half-points up (> 0) or down (< 0), 0 = \super, \sub
    int background = 0;       // colour index, 0 = none
    bool shading = false;     // background written as shading instead of highlight
    bool hidden = false;
    bool noproof = false;
    int lang = 0;
    int underlineKind = 0; // which \ul word, see rtf::underlineWords
    QByteArray kept;       // words read with the run that nothing here interprets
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
        m_keptStyles = m_groups.beforeBody.contains("{\\stylesheet");
    }

    QByteArray run() {
        collectTables();
        // Every paragraph ends with \par, the last one too, as rich edit controls write it;
        // readers take the last \par as the end of the last paragraph, not as a new one.
        // The body goes first: tables add the colours of their borders and shading while
        // they are written, and the colour table in the header must hold them.
        QByteArray body;
        body.reserve(qsizetype(m_doc->characterCount()) * 5 / 4 + 4096);
        writeFrame(body, m_doc->rootFrame(), 0);
        closeWrapper(body);
        writeBookmarkRanges(body, {});
        QByteArray out;
        writeHeader(out);
        out.reserve(out.size() + body.size() + 4);
        out += body;
        out += "}\r\n";
        return out;
    }

private:
    // The number a font is written with: a kept entry of the same name that can carry the
    // text, else one of the document's own after the kept ones. Reusing kept entries keeps a
    // saved file's tables as they are when it is saved again.
    int fontIndex(const QString& family) {
        auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.constEnd())
            return *it;
        if (m_keepTables) {
            if (const auto kept = m_groups.fontNumbers.constFind(family);
                kept != m_groups.fontNumbers.constEnd()) {
                m_fontIndex.insert(family, *kept);
                return *kept;
            }
        }
        const int i = int(m_fonts.size()) + m_fontBase;
        m_fonts.append(family);
        m_fontIndex.insert(family, i);
        return i;
    }

    int colorIndex(QRgb rgb) {
        rgb &= 0xFFFFFF;
        auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.constEnd())
            return *it;
        if (m_keepTables) {
            if (const auto kept = m_groups.colourNumbers.constFind(rgb);
                kept != m_groups.colourNumbers.constEnd()) {
                m_colorIndex.insert(rgb, *kept);
                return *kept;
            }
        }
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
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            k.vertical = 1;
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            k.vertical = -1;
        // An amount read with the text, while it still goes the same way.
        if (const int raise = f.intProperty(paraformat::CharRaise); raise * k.vertical > 0)
            k.raise = raise;
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
            k.background = colorIndex(f.background().color().rgb());
            k.shading = f.boolProperty(paraformat::CharShading);
        }
        k.strikeDouble = k.strike && f.boolProperty(paraformat::CharStrikeDouble);
        k.hidden = f.boolProperty(paraformat::CharHidden);
        k.noproof = f.boolProperty(paraformat::CharNoProof);
        k.lang = f.intProperty(paraformat::CharLanguage);
        if (k.underline)
            k.underlineKind = qBound(0, f.intProperty(paraformat::CharUnderlineKind),
                                     int(std::size(rtf::underlineWords)) - 1);
        k.kept = f.property(paraformat::CharKeptWords).toByteArray();
        return k;
    }

    void collectTables() {
        // Kept groups and items name fonts and colours by the original numbers: those entries
        // are written first, unchanged, and the document's own ones after them.
        bool kept = !m_groups.isEmpty();
        // Kept words may name fonts and colours too (\cbpat3, \af2).
        for (QTextBlock b = m_doc->begin(); b.isValid() && !kept; b = b.next()) {
            kept = kept::isSectionEnd(b) || b.blockFormat().hasProperty(paraformat::ParaKeptWords);
            for (auto it = b.begin(); !it.atEnd() && !kept; ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                kept = kept::isKept(f) || f.hasProperty(paraformat::CharKeptWords);
            }
        }
        if (kept) {
            m_keepTables = true;
            m_fontBase = m_groups.fontCount;
            m_colourBase = qMax(1, m_groups.colourEntries.isEmpty() ? 1 : m_groups.colourCount);
        }
        fontIndex(m_defaultFamily); // \deff0
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            if (paraformat::isBulleted(b))
                collectBullet(b);
            if (paraformat::isNumbered(b) || paraformat::isUnlabelled(b))
                collectNumbered(b.textList());
            keyOf(b.charFormat());
            for (auto it = b.begin(); !it.atEnd(); ++it)
                keyOf(it.fragment().charFormat());
        }
        if (!m_bulletLevels.isEmpty()) {
            for (auto& levels : m_bulletLevels)
                for (BulletLevel& level : levels)
                    if (!level.font.isEmpty() && !isSymbol(level.font))
                        level.fontIndex = fontIndex(level.font);
            m_symbolFont = m_keepTables && m_groups.symbolFont >= 0 ? m_groups.symbolFont
                                                                    : int(m_fonts.size()) + m_fontBase;
            m_bulletList = int(m_listLevels.size()) + 1;
            for (auto& levels : m_bulletLevels)
                for (BulletLevel& level : levels)
                    if (isSymbol(level.font))
                        level.fontIndex = m_symbolFont;
        }
    }

    void writeHeader(QByteArray& out) {
        const int deff = m_keepTables && m_groups.defaultFont >= 0 ? m_groups.defaultFont : m_fontBase;
        // Slovak unless the file said otherwise.
        const int lang = m_groups.defaultLanguage > 0 ? m_groups.defaultLanguage : 1051;
        out += "{\\rtf1\\ansi\\ansicpg1250\\deff" + QByteArray::number(deff) + "\\deflang" +
               QByteArray::number(lang) + "{\\fonttbl";
        if (m_keepTables)
            out += m_groups.fontEntries;
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i + m_fontBase) + "\\fnil\\fcharset238 ";
            QString name = m_fonts.at(i);
            name.remove(QLatin1Char(';'));
            appendText(out, name);
            out += ";}";
        }
        if (!m_bulletLevels.isEmpty() && m_symbolFont >= m_fontBase + int(m_fonts.size()))
            out += "{\\f" + QByteArray::number(m_symbolFont) + "\\fnil\\fcharset2 Symbol;}";
        out += "}\r\n{\\colortbl";
        out += m_keepTables && !m_groups.colourEntries.isEmpty() ? m_groups.colourEntries : QByteArray(" ;");
        for (const QRgb c : std::as_const(m_colors)) {
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
                   "\\blue" + QByteArray::number(qBlue(c)) + ';';
        }
        out += "}\r\n";
        writeListTables(out);
        out += m_groups.beforeBody;
        out += "\\viewkind4\\uc1";
        // Qt's own default (80 px) is not a document setting; one read from a file is.
        const double tab = m_doc->defaultTextOption().tabStopDistance();
        if (tab > 0 && tab != 80.0)
            out += "\\deftab" + QByteArray::number(twips(tab));
    }

    // Numbered lists: one RTF list (\lsN) per list read from a file, whose levels are separate
    // QTextLists; any other numbered QTextList is a list of its own.
    static int levelOf(const QTextListFormat& f) {
        return f.hasProperty(paraformat::ListLevel) ? qBound(0, f.intProperty(paraformat::ListLevel), 8)
                                                    : qBound(0, f.indent() - 1, 8);
    }

    // A bullet level: its label as the file's list table wrote it, or the private-use Symbol
    // bullet that word processors write.
    struct BulletLevel {
        QString text;
        QString font;
        int fontIndex = -1;
        bool operator==(const BulletLevel& o) const { return text == o.text && font == o.font; }
    };

    static bool isSymbol(const QString& family) {
        return family.compare(u"Symbol", Qt::CaseInsensitive) == 0;
    }

    static BulletLevel symbolBullet(int fontIndex = -1) {
        return {QStringLiteral("\x01\uF0B7"), QStringLiteral("Symbol"), fontIndex};
    }

    static BulletLevel bulletLevelOf(const QTextBlockFormat& f) {
        const QString text = f.stringProperty(paraformat::ListLevelText);
        if (text.isEmpty())
            return symbolBullet();
        return {text, f.stringProperty(paraformat::ListLevelFont)};
    }

    // Bulleted paragraphs go to the first bullet list whose level has their label or none yet:
    // one list while every level keeps one label.
    void collectBullet(const QTextBlock& b) {
        const QTextBlockFormat f = b.blockFormat();
        const int level = qBound(0, f.intProperty(paraformat::BulletLevel), 8);
        const BulletLevel label = bulletLevelOf(f);
        qsizetype list = 0;
        for (; list < m_bulletLevels.size(); ++list) {
            const BulletLevel& there = m_bulletLevels[list][size_t(level)];
            if (there.text.isEmpty() || there == label)
                break;
        }
        if (list == m_bulletLevels.size())
            m_bulletLevels.append(std::array<BulletLevel, 9>());
        m_bulletLevels[list][size_t(level)] = label;
        if (list > 0)
            m_bulletListOf.insert(b.blockNumber(), int(list));
    }

    void collectNumbered(QTextList* list) {
        if (m_listNumbers.contains(list))
            return;
        const QTextListFormat f = list->format();
        const int read = f.intProperty(paraformat::ListNumber);
        int ls = 0;
        if (read > 0 && m_readLists.contains(read)) {
            ls = m_readLists.value(read);
        } else {
            m_listLevels.append(std::array<QTextListFormat, 9>());
            ls = int(m_listLevels.size());
            if (read > 0)
                m_readLists.insert(read, ls);
        }
        m_listNumbers.insert(list, ls);
        auto& levels = m_listLevels[ls - 1];
        const int level = levelOf(f);
        if (!levels[size_t(level)].hasProperty(QTextFormat::ListStyle))
            levels[size_t(level)] = f;
    }

    static int levelNfc(QTextListFormat::Style s) {
        switch (s) {
        case QTextListFormat::ListUpperRoman:
            return 1;
        case QTextListFormat::ListLowerRoman:
            return 2;
        case QTextListFormat::ListUpperAlpha:
            return 3;
        case QTextListFormat::ListLowerAlpha:
            return 4;
        case QTextListFormat::ListStyleUndefined:
            return 255; // no label
        default:
            return 0;
        }
    }

    void writeListTables(QByteArray& out) {
        if (m_listLevels.isEmpty() && m_bulletLevels.isEmpty())
            return;
        out += "{\\*\\listtable";
        for (qsizetype i = 0; i < m_listLevels.size(); ++i) {
            out += "{\\list\\listtemplateid" + QByteArray::number(i + 1);
            for (int level = 0; level < 9; ++level) {
                QTextListFormat f = m_listLevels[i][size_t(level)];
                if (!f.hasProperty(QTextFormat::ListStyle)) { // a level no paragraph uses
                    f.setStyle(QTextListFormat::ListDecimal);
                    f.setNumberSuffix(QStringLiteral("."));
                }
                const int nfc = levelNfc(f.style());
                const int start =
                    f.hasProperty(paraformat::ListStart) ? f.intProperty(paraformat::ListStart) : 1;
                const QString prefix = f.numberPrefix(), suffix = f.numberSuffix();
                out += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" +
                       QByteArray::number(nfc) + "\\leveljc0\\levelfollow0\\levelstartat" +
                       QByteArray::number(start) + "{\\leveltext";
                const QString levelText = f.stringProperty(paraformat::ListLevelText);
                if (nfc == 255) {
                    out += "\\'00;}{\\levelnumbers;}"; // nothing shown
                } else if (!levelText.isEmpty()) {
                    appendLevelText(out, levelText);
                    out += ";}{\\levelnumbers" + levelNumbers(levelText) + ";}";
                } else {
                    appendHexByte(out, uchar(qMin<qsizetype>(prefix.size() + suffix.size() + 1, 255)));
                    appendText(out, prefix);
                    appendHexByte(out, uchar(level));
                    appendText(out, suffix);
                    out += ";}{\\levelnumbers";
                    appendHexByte(out, uchar(qMin<qsizetype>(prefix.size() + 1, 255)));
                    out += ";}";
                }
                out += "\\fi-360\\li" + QByteArray::number(720 * (level + 1)) + "}";
            }
            out += "\\listid" + QByteArray::number(i + 1) + "}";
        }
        // Bullets: lists of their own, each level with its label (by default a Symbol bullet).
        for (qsizetype i = 0; i < m_bulletLevels.size(); ++i) {
            const QByteArray id = QByteArray::number(m_bulletList + i);
            out += "{\\list\\listtemplateid" + id;
            for (int level = 0; level < 9; ++level) {
                BulletLevel label = m_bulletLevels[i][size_t(level)];
                if (label.text.isEmpty())
                    label = symbolBullet(m_symbolFont);
                out += "{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\levelfollow0\\levelstartat1"
                       "{\\leveltext";
                appendLevelText(out, label.text);
                out += ";}{\\levelnumbers;}";
                if (label.fontIndex >= 0)
                    out += "\\f" + QByteArray::number(label.fontIndex);
                out += "\\fi-360\\li" + QByteArray::number(720 * (level + 1)) + "}";
            }
            out += "\\listid" + id + "}";
        }
        out += "}\r\n{\\*\\listoverridetable";
        const qsizetype lists = m_listLevels.size() + m_bulletLevels.size();
        for (qsizetype i = 0; i < lists; ++i)
            out += "{\\listoverride\\listid" + QByteArray::number(i + 1) + "\\listoverridecount0\\ls" +
                   QByteArray::number(i + 1) + "}";
        out += "}\r\n";
    }

    void writeCharFormat(QByteArray& out, const CharKey& k) {
        out += "\\plain\\f" + QByteArray::number(k.font) + "\\fs" + QByteArray::number(k.halfPoints);
        if (k.color)
            out += "\\cf" + QByteArray::number(k.color);
        if (k.bold)
            out += "\\b";
        if (k.italic)
            out += "\\i";
        if (k.underline) {
            out += '\\';
            out += rtf::underlineWords[k.underlineKind];
        }
        if (k.strike)
            out += k.strikeDouble ? "\\striked1" : "\\strike";
        if (k.raise > 0)
            out += "\\up" + QByteArray::number(k.raise);
        else if (k.raise < 0)
            out += "\\dn" + QByteArray::number(-k.raise);
        else if (k.vertical)
            out += k.vertical > 0 ? "\\super" : "\\sub";
        if (k.background)
            out += (k.shading ? "\\chcbpat" : "\\highlight") + QByteArray::number(k.background);
        if (k.hidden)
            out += "\\v";
        if (k.lang > 0)
            out += "\\lang" + QByteArray::number(k.lang);
        if (k.noproof)
            out += "\\noproof";
        out += k.kept;
        out += ' ';
    }

    // The blocks and tables of a frame (the document, a table cell) in order. Qt keeps a block
    // before a table that starts its frame; it is not the user's paragraph and is left out, as
    // the reader recreates it.
    void writeFrame(QByteArray& out, QTextFrame* frame, int level) {
        bool first = true;
        for (auto it = frame->begin(); !it.atEnd(); ++it, first = false) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(out, table, level + 1);
                else
                    writeFrame(out, child, level);
                continue;
            }
            const QTextBlock b = it.currentBlock();
            if (isTablePlaceholder(it, first))
                continue;
            writeBlock(out, b, level);
            if (level == 0 && kept::isSectionEnd(b)) {
                // The break and what the next section begins with, as they were read.
                closeWrapper(out);
                out += "\\par\r\n\\sect\r\n";
                out += kept::sectionBytes(b);
                out += "\r\n";
                continue;
            }
            endParagraph(out, b.next());
        }
    }

    // A field whose result began in an earlier paragraph ends after this paragraph's mark:
    // the paragraph then ends inside the result, in the properties written for it there.
    void endParagraph(QByteArray& out, const QTextBlock& next) {
        closeInner(out);
        if (!m_openRanges.isEmpty()) {
            // A bookmark whose text does not go on in the next paragraph ends with this one.
            QStringList going;
            if (next.isValid() && !next.begin().atEnd()) {
                const QStringList there = next.begin()
                                              .fragment()
                                              .charFormat()
                                              .property(paraformat::CharBookmarkRanges)
                                              .toStringList();
                for (const QString& name : std::as_const(m_openRanges))
                    if (there.contains(name))
                        going.append(name);
            }
            writeBookmarkRanges(out, going);
        }
        const bool continues = !m_wrapper.isEmpty() && next.isValid() && wrapperAtStart(next) == m_wrapper;
        if (m_wrapperSpans && !continues) {
            out += "\\par";
            closeWrapper(out);
            out += "\r\n";
            return;
        }
        closeWrapperBefore(out, next);
        out += "\\par\r\n";
        m_wrapperSpans = continues;
    }

    // A field whose result goes on in the next paragraph stays open across the break; it
    // never goes on past a cell's or a table's end.
    void closeWrapperBefore(QByteArray& out, const QTextBlock& next) {
        if (!m_wrapper.isEmpty() && !(next.isValid() && wrapperAtStart(next) == m_wrapper))
            closeWrapper(out);
    }

    // Qt keeps an empty paragraph before a table that opens a frame (the document or a cell);
    // the reader makes it again, so writing it would add an empty paragraph on every save.
    static bool isTablePlaceholder(const QTextFrame::iterator& it, bool first) {
        if (!first || it.currentBlock().length() != 1)
            return false;
        auto next = it;
        ++next;
        return !next.atEnd() && qobject_cast<QTextTable*>(next.currentFrame());
    }

    void writeCell(QByteArray& out, const QTextTableCell& cell, int level) {
        const QByteArray mark = level > 1 ? "\\nestcell" : "\\cell";
        for (auto it = cell.begin(); !it.atEnd();) {
            const bool first = it == cell.begin();
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    writeTable(out, table, level + 1);
                else
                    writeFrame(out, child, level);
                ++it;
                continue;
            }
            const QTextBlock b = it.currentBlock();
            if (isTablePlaceholder(it, first)) {
                ++it;
                continue;
            }
            writeBlock(out, b, level);
            ++it;
            if (it.atEnd())
                closeWrapper(out);
            else
                closeWrapperBefore(out, b.next());
            out += it.atEnd() ? mark : QByteArray("\\par");
            out += "\r\n";
        }
    }

    void writeTable(QByteArray& out, QTextTable* table, int level) {
        closeWrapper(out);
        const rtf::TableWriter rows(table, [this](QRgb c) { return colorIndex(c); });
        for (int r = 0; r < table->rows(); ++r) {
            if (level == 1)
                out += rows.rowDefinition(r) + "\r\n";
            for (const rtf::TableWriter::Cell& c : rows.cells(r)) {
                if (!c.origin()) {
                    out += "\\pard\\intbl";
                    if (level > 1)
                        out += "\\itap" + QByteArray::number(level);
                    out += level > 1 ? "\\nestcell\r\n" : "\\cell\r\n";
                } else {
                    writeCell(out, c.cell, level);
                }
            }
            if (level == 1)
                out += "\\row\r\n";
            else
                out += "{\\*\\nesttableprops" + rows.rowDefinition(r) + "\\nestrow}{\\nonesttables\\par}\r\n";
        }
    }

    void writeParaFormat(QByteArray& out, const QTextBlock& b, int level) {
        const QTextBlockFormat f = b.blockFormat();
        out += "\\pard";
        if (level > 0) {
            out += "\\intbl";
            if (level > 1)
                out += "\\itap" + QByteArray::number(level);
        }
        const bool bullet = paraformat::isBulleted(b);
        if (bullet) {
            // As a list of the list table: readers that know lists do not take the old-style
            // form for more items of a numbered list just before it.
            const int level = qBound(0, f.intProperty(paraformat::BulletLevel), 8);
            const int list = m_bulletListOf.value(b.blockNumber(), 0);
            const BulletLevel& label = m_bulletLevels[list][size_t(level)];
            out += "{\\listtext";
            if (label.fontIndex >= 0)
                out += "\\f" + QByteArray::number(label.fontIndex);
            out += ' ';
            appendLevelText(out, QStringView(label.text).sliced(qMin<qsizetype>(1, label.text.size())));
            out +=
                "\\tab}\\ls" + QByteArray::number(m_bulletList + list) + "\\ilvl" + QByteArray::number(level);
        }
        if (paraformat::isNumbered(b) || paraformat::isUnlabelled(b)) {
            QTextList* list = b.textList();
            if (paraformat::isNumbered(b)) {
                out += "{\\listtext ";
                appendText(out, list->itemText(b));
                out += "\\tab}";
            }
            out += "\\ls" + QByteArray::number(m_listNumbers.value(list)) + "\\ilvl" +
                   QByteArray::number(levelOf(list->format()));
        }
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        // RTF measures the first line from the left indent of the other lines. A list paragraph
        // always says where it stands: otherwise its list level's indents would apply.
        const int first = paraformat::firstIndent(f);
        const int offset = paraformat::offset(f);
        const int right = paraformat::rightIndent(f);
        const bool listed = bullet || b.textList();
        if (offset != 0 || listed)
            out += "\\fi" + QByteArray::number(-offset);
        if (first + offset != 0 || listed)
            out += "\\li" + QByteArray::number(first + offset);
        if (right != 0)
            out += "\\ri" + QByteArray::number(right);
        writeSpacing(out, f);
        writeTabs(out, f);
        if (breakBefore(f) == paraformat::BreakBefore::PageProperty)
            out += "\\pagebb";
        const QByteArray kept = f.property(paraformat::ParaKeptWords).toByteArray();
        out += kept;
        // A paragraph of the default style says so where the file has styles of its own: some
        // readers keep the style of the paragraph before across \pard in a table.
        if (m_keptStyles && !hasStyleWord(kept))
            out += "\\s0";
    }

    static bool hasStyleWord(const QByteArray& words) {
        for (qsizetype i = words.indexOf("\\s"); i >= 0; i = words.indexOf("\\s", i + 1))
            if (i + 2 < words.size() && words.at(i + 2) >= '0' && words.at(i + 2) <= '9')
                return true;
        return false;
    }

    static paraformat::BreakBefore breakBefore(const QTextBlockFormat& f) {
        if (f.hasProperty(paraformat::ParaBreakBefore))
            return paraformat::BreakBefore(qBound(0, f.intProperty(paraformat::ParaBreakBefore), 3));
        // A page break set by other means is written as a break in the text.
        return f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore ? paraformat::BreakBefore::Page
                                                                         : paraformat::BreakBefore::None;
    }

    static int twips(double px) { return qRound(px * paraformat::TwipsPerPixel); }

    static void writeSpacing(QByteArray& out, const QTextBlockFormat& f) {
        if (const int sb = twips(f.topMargin()); sb > 0)
            out += "\\sb" + QByteArray::number(sb);
        if (const int sa = twips(f.bottomMargin()); sa > 0)
            out += "\\sa" + QByteArray::number(sa);
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (qRound(f.lineHeight()) != 100 && f.lineHeight() > 0)
                out += "\\sl" + QByteArray::number(qRound(f.lineHeight() * 240 / 100.0)) + "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            if (f.lineHeight() > 0)
                out += "\\sl" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            if (f.lineHeight() > 0)
                out += "\\sl-" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
            break;
        default:
            break;
        }
    }

    static void writeTabs(QByteArray& out, const QTextBlockFormat& f) {
        const QList<QTextOption::Tab> tabs = f.tabPositions();
        if (tabs.isEmpty())
            return;
        static const char* const leaders[] = {"",       "\\tldot", "\\tlhyph", "\\tlul",
                                              "\\tlth", "\\tleq",  "\\tlmdot"};
        const QList<int> kinds = f.property(paraformat::TabLeaders).value<QList<int>>();
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            const int kind = i < kinds.size() ? kinds[i] : 0;
            if (const int leader = kind & 0xFF; leader > 0 && leader < 7)
                out += leaders[leader];
            if (kind & paraformat::BarTab) {
                out += "\\tb" + QByteArray::number(twips(tabs[i].position));
                continue;
            }
            switch (tabs[i].type) {
            case QTextOption::RightTab:
                out += "\\tqr";
                break;
            case QTextOption::CenterTab:
                out += "\\tqc";
                break;
            case QTextOption::DelimiterTab:
                out += "\\tqdec";
                break;
            default:
                break;
            }
            out += "\\tx" + QByteArray::number(twips(tabs[i].position));
        }
    }

    void writeBlock(QByteArray& out, const QTextBlock& b, int level) {
        writeParaFormat(out, b, level);
        // A break before the paragraph stands at its start, where readers take what follows
        // to the next page or column.
        if (level == 0) {
            const paraformat::BreakBefore kind = breakBefore(b.blockFormat());
            if (kind == paraformat::BreakBefore::Page)
                out += "\\page ";
            else if (kind == paraformat::BreakBefore::Column)
                out += "\\column ";
        }
        auto it = b.begin();
        if (it.atEnd()) {
            // An empty paragraph keeps the format that text typed into it gets (not raised or
            // lowered: outside a group of its own that would reach into the next paragraphs).
            CharKey k = keyOf(b.charFormat());
            k.vertical = 0;
            writeCharFormat(out, k);
            return;
        }
        bool first = true;
        bool raised = false; // a group of raised or lowered text is open
        QStringList lastBookmarks;
        CharKey current;
        for (; !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            // A kept item inside a bookmark's text neither ends nor starts it.
            if (!kept::isKept(cf))
                writeBookmarkRanges(out, cf.property(paraformat::CharBookmarkRanges).toStringList());
            const QString wrapper = wrapperOf(cf);
            if (wrapper != m_wrapper) {
                closeRaised(out, raised);
                closeWrapper(out);
                if (!wrapper.isEmpty())
                    openWrapper(out, cf, wrapper);
                first = true; // the result group starts with its own format
            }
            // A link inside another field's result (an entry of a table of contents), or a
            // field inside a link's result (its page number).
            const QString inner = innerOf(cf);
            if (inner != m_inner) {
                closeRaised(out, raised);
                closeInner(out);
                if (!inner.isEmpty())
                    openInner(out, cf, inner);
                first = true;
            }
            const CharKey k = keyOf(cf);
            if (first || !(k == current)) {
                // Raised and lowered runs go in groups of their own: some readers take
                // \super outside a group as lasting to the end of the enclosing group.
                closeRaised(out, raised);
                if (k.vertical) {
                    out += '{';
                    raised = true;
                }
                writeCharFormat(out, k);
                current = k;
                first = false;
            }
            // Bookmarks stand where the run they mark begins.
            const QStringList bookmarks = cf.anchorNames();
            if (bookmarks != lastBookmarks) {
                for (const QString& name : bookmarks) {
                    out += "{\\*\\bkmkstart ";
                    appendText(out, name);
                    out += "}{\\*\\bkmkend ";
                    appendText(out, name);
                    out += '}';
                }
                lastBookmarks = bookmarks;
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
        closeRaised(out, raised);
    }

    // Ends the bookmarks whose text is over and starts those whose text begins. A name is
    // started once: text of it that comes again later is not marked a second time.
    void writeBookmarkRanges(QByteArray& out, const QStringList& names) {
        if (names.isEmpty() && m_openRanges.isEmpty())
            return;
        for (qsizetype i = 0; i < m_openRanges.size();) {
            if (names.contains(m_openRanges[i])) {
                ++i;
                continue;
            }
            out += "{\\*\\bkmkend ";
            appendText(out, m_openRanges[i]);
            out += '}';
            m_openRanges.removeAt(i);
        }
        for (const QString& name : names) {
            if (m_openRanges.contains(name) || m_startedRanges.contains(name))
                continue;
            out += "{\\*\\bkmkstart ";
            appendText(out, name);
            out += '}';
            m_openRanges.append(name);
            m_startedRanges.insert(name);
        }
    }

    static void closeRaised(QByteArray& out, bool& raised) {
        if (raised)
            out += '}';
        raised = false;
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

    // The field or link inside the wrapper's result, "" when none.
    static QString innerOf(const QTextCharFormat& f) {
        if (f.hasProperty(kept::InnerFieldProperty))
            return f.stringProperty(kept::InnerFieldProperty);
        if (!f.hasProperty(kept::FieldProperty) || !f.hasProperty(kept::LinkProperty))
            return {};
        return QStringLiteral("link:") + linkInstruction(f);
    }

    void openInner(QByteArray& out, const QTextCharFormat& f, const QString& inner) {
        if (f.hasProperty(kept::InnerFieldProperty)) {
            const QByteArray start = kept::bytesOf(m_doc, inner);
            if (start.isEmpty())
                return;
            out += start;
        } else {
            out += "{\\field{\\*\\fldinst ";
            appendText(out, linkInstruction(f));
            out += '}';
        }
        out += "{\\fldrslt ";
        m_inner = inner;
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

    void closeInner(QByteArray& out) {
        if (m_inner.isEmpty())
            return;
        out += "}}";
        m_inner.clear();
    }

    void closeWrapper(QByteArray& out) {
        closeInner(out);
        m_wrapperSpans = false;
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
        // A shape goes in a group of its own: some readers end the frame of the paragraph
        // around it with the shape's group.
        const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        const bool shape = rtf.startsWith("{\\shp") && (rtf.size() <= 5 || !letter(rtf.at(5)));
        for (int i = 0; i < count; ++i) {
            out += prefix;
            if (shape)
                out += '{';
            out += rtf;
            if (shape)
                out += '}';
        }
    }

    const QTextDocument* m_doc;
    QString m_defaultFamily;
    double m_defaultSize = 12;
    QList<QString> m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    int m_symbolFont = -1;
    int m_bulletList = 0;                             // \ls of the first bullets' list
    QList<std::array<BulletLevel, 9>> m_bulletLevels; // per bullets' list, its levels' labels
    QHash<int, int> m_bulletListOf;                   // block number -> bullets' list, when not the first
    kept::DocumentGroups m_groups;
    bool m_keptStyles = false;   // the document's own style sheet is written back
    bool m_wrapperSpans = false; // the open field's result began in an earlier paragraph
    QString m_wrapper;           // the field being written around the text, "" = none
    QString m_inner;             // the link or field open inside its result, "" = none
    QStringList m_openRanges;    // bookmarks whose text is being written
    QSet<QString> m_startedRanges;
    bool m_keepTables = false;
    int m_fontBase = 0;                                 // number of the first font of the document's own
    int m_colourBase = 1;                               // number of the first colour of the document's own
    QHash<QTextList*, int> m_listNumbers;               // numbered list -> its \ls
    QHash<int, int> m_readLists;                        // \ls it was read as -> \ls written
    QList<std::array<QTextListFormat, 9>> m_listLevels; // per written list, its levels' formats
};

} // namespace

QByteArray RtfWriter::write(const QTextDocument* doc) {
    return Writer(doc).run();
}

} // namespace brimlox
