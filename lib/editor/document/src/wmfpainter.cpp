/*
 * Plays two kinds of vector picture, Windows metafiles and version 2 QuickDraw pictures, onto a
 * QPainter, scaled into a target rectangle. Each entry function hands the bytes to a short-lived
 * player, which checks the header and then walks through the records, keeping fonts, positions and
 * the like in its members, so a record draws with what earlier ones have set. Metafile coordinates
 * go through a window that records can change, QuickDraw ones through the fixed frame of the
 * picture. Reads past the end give zeros, and a record that cannot be passed over ends the walk
 * but keeps what is drawn by then. False is returned only before the painter has been touched, so
 * a caller can still draw something else there.
 */
#include "wmfpainter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace brimlox::kept::wmf {

namespace {

// More records than any real picture holds; a corrupt size field cannot make this loop long.
constexpr int MaxRecords = 200000;
// Limits the slots of the object table: once it is full and has no empty slot, a newly created
// object is dropped, and selecting its number does nothing.
constexpr int MaxObjects = 4096;
constexpr qreal MaxFontPixels = 100000.0;

// Little-endian reads that give 0 past the end.
struct Reader {
    // Held by reference, so the byte array must outlive the Reader. The field end can be set lower
    // than the array's size to keep reads inside one record.
    const QByteArray& b;
    qsizetype at;
    qsizetype end;
    quint16 u16() {
        // A single byte left over is not used: the place jumps to the end, so later reads give 0
        // too.
        if (at + 2 > end) {
            at = end;
            return 0;
        }
        // The casts to uchar matter where char is signed: a byte of 0x80 or more would otherwise
        // spread its sign bits over the high byte. The bytes 34 12 give 0x1234.
        const quint16 v = quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8));
        at += 2;
        return v;
    }
    qint16 s16() { return qint16(u16()); }
    quint32 u32() {
        // The low half is read in a statement of its own, because the two calls in one expression
        // could run in either order.
        const quint32 lo = u16();
        return lo | (quint32(u16()) << 16);
    }
    // Red sits in the lowest byte, then green, then blue; the top byte is ignored. 0x00FF8000
    // gives red 0, green 128, blue 255.
    QColor colour() {
        const quint32 v = u32();
        return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
    }
    QByteArray bytes(qsizetype n) {
        // A negative count becomes 0 and one that is too large becomes what is left, so the result
        // can be shorter than asked for; callers that index into it check its size.
        n = qBound<qsizetype>(0, n, end - at);
        const QByteArray out = b.mid(at, n);
        at += n;
        return out;
    }
};

struct FontSpec {
    int height = 0;
    int escapement = 0; // tenths of a degree, counterclockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int charset = 0;
    QString face;
};

// One slot of the metafile's object table. Only the member that type names is filled in; Other
// marks an object that takes up a number but has no effect when selected.
struct Object {
    enum Type { Pen, Brush, Font, Other } type = Other;
    QPen pen;
    QBrush brush;
    FontSpec font;
};

// All that SAVEDC stores and RESTOREDC brings back. The window is in the metafile's units, but
// position is already mapped to the target, so a later change of window does not move it.
// windowExtent must have no zero side before anything is mapped, since the scales divide by it.
struct State {
    QPen pen{Qt::black};
    QBrush brush{Qt::white};
    FontSpec font;
    QColor textColour = Qt::black;
    int textAlign = 0;
    QPointF position;
    QPointF windowOrigin;
    QSizeF windowExtent;
};

// Text in the Symbol font's own encoding, as the characters it shows.
QString fromSymbol(const QByteArray& bytes) {
    // The table covers only codes outside the letters, which are looked up first. A code in
    // neither place, such as a digit, keeps its value as the character.
    static const QHash<uchar, char16_t> special = {
        {0x22, u'\u2200'}, {0x24, u'\u2203'}, {0x27, u'\u220B'}, {0x2A, u'\u2217'}, {0x2D, u'\u2212'},
        {0x40, u'\u2245'}, {0x5C, u'\u2234'}, {0x5E, u'\u22A5'}, {0xA3, u'\u2264'}, {0xA5, u'\u221E'},
        {0xAB, u'\u2194'}, {0xAC, u'\u2190'}, {0xAD, u'\u2191'}, {0xAE, u'\u2192'}, {0xAF, u'\u2193'},
        {0xB0, u'\u00B0'}, {0xB1, u'\u00B1'}, {0xB3, u'\u2265'}, {0xB4, u'\u00D7'}, {0xB5, u'\u221D'},
        {0xB6, u'\u2202'}, {0xB7, u'\u2022'}, {0xB8, u'\u00F7'}, {0xB9, u'\u2260'}, {0xBA, u'\u2261'},
        {0xBB, u'\u2248'}, {0xBC, u'\u2026'}, {0xC5, u'\u2295'}, {0xC6, u'\u2205'}, {0xC7, u'\u2229'},
        {0xC8, u'\u222A'}, {0xCE, u'\u2208'}, {0xCF, u'\u2209'}, {0xD1, u'\u2207'}, {0xD5, u'\u220F'},
        {0xD6, u'\u221A'}, {0xD7, u'\u22C5'}, {0xD9, u'\u2227'}, {0xDA, u'\u2228'}, {0xE5, u'\u2211'},
        {0xF2, u'\u222B'}};
    // A..Z and a..z are the Greek letters in the order of the Latin ones they stand on.
    static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    // Both strings are indexed by the distance from the first letter, so each needs 26 entries in
    // this order: 'W' is 22 places after 'A' and gives the omega at index 22.
    static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    QString out;
    for (const char ch : bytes) {
        // Where char is signed, codes from 0x80 up would be negative and miss the table without
        // this cast.
        const uchar c = uchar(ch);
        if (c >= 'A' && c <= 'Z')
            out += QChar(upper[c - 'A']);
        else if (c >= 'a' && c <= 'z')
            out += QChar(lower[c - 'a']);
        else if (const auto it = special.constFind(c); it != special.constEnd())
            out += QChar(*it);
        else
            out += QChar(c);
    }
    return out;
}

// Picks the code page by the font's charset number, as the text records hold plain bytes. The face
// name Symbol counts as much as charset 2, so such text becomes Greek letters and signs whichever
// of the two the font gives.
QString decodeText(const QByteArray& bytes, const FontSpec& font) {
    if (font.charset == 2 || font.face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return fromSymbol(bytes);
    const char* name = nullptr;
    switch (font.charset) {
    case 128:
        name = "Shift_JIS";
        break;
    case 129:
        name = "windows-949";
        break;
    case 134:
        name = "GBK";
        break;
    case 136:
        name = "Big5";
        break;
    case 161:
        name = "windows-1253";
        break;
    case 162:
        name = "windows-1254";
        break;
    case 163:
        name = "windows-1258";
        break;
    case 177:
        name = "windows-1255";
        break;
    case 178:
        name = "windows-1256";
        break;
    case 186:
        name = "windows-1257";
        break;
    case 204:
        name = "windows-1251";
        break;
    case 222:
        name = "windows-874";
        break;
    case 238:
        name = "windows-1250";
        break;
    default:
        name = "windows-1252";
        break;
    }
    QStringDecoder decoder(name);
    // Which code pages Qt can decode depends on how it was built. Without the right one the ASCII
    // part of the text still comes out correctly through Latin-1.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

// Plays one metafile. An instance serves for a single play(), as the state and the object table
// are not reset between calls.
class Player {
public:
    Player(QPainter* painter, const QRectF& target) : m_painter(painter), m_target(target) {}

    // Needs a window before any record is played: the given bounds, or else the first extent found
    // in the records. Once the records start the result is true, even if they break off early.
    bool play(const QByteArray& b, std::optional<QRectF> bounds) {
        Reader head{b, 0, b.size()};
        const quint16 type = head.u16();
        const quint16 headerWords = head.u16();
        // The header gives its own length in 16-bit words, at least 9, which is 18 bytes. The
        // records start right after it, so it has to fit inside the data.
        if ((type != 1 && type != 2) || headerWords < 9 || headerWords * 2 > b.size())
            return false;
        if (bounds) {
            m_state.windowOrigin = bounds->topLeft();
            m_state.windowExtent = bounds->size();
        }
        if (!bounds && !findWindow(b, headerWords * 2))
            return false;
        m_painter->save();
        // Clipping intersects with what the caller has set, so the picture stays within both;
        // restore() below takes it off again.
        m_painter->setClipRect(m_target, Qt::IntersectClip);
        qsizetype at = headerWords * 2;
        // Six bytes are the smallest record: four for the size and two for the function number.
        for (int n = 0; n < MaxRecords && at + 6 <= b.size(); ++n) {
            Reader r{b, at, b.size()};
            const quint32 words = r.u32();
            const quint16 function = r.u16();
            // The size counts 16-bit words and includes these six bytes, so a value below 3 is
            // impossible and could keep the loop at the same place. Function 0 marks the end of
            // the metafile.
            if (function == 0 || words < 3)
                break;
            // With 7 words at offset 18 the record ends at 32. The Reader is fenced to that end,
            // so a record with too few parameters reads zeros and not the next record's bytes, and
            // the loop goes on from here however much record() has read.
            const qsizetype end = qMin<qsizetype>(b.size(), at + qsizetype(words) * 2);
            r.end = end;
            record(function, r);
            at = end;
        }
        m_painter->restore();
        return true;
    }

private:
    // The first window the records set, for a metafile without a placeable header.
    bool findWindow(const QByteArray& b, qsizetype at) {
        // An origin counts only if it comes before the first extent, where the search ends. A
        // later one is applied when record() reaches it.
        bool origin = false;
        for (int n = 0; n < MaxRecords && at + 6 <= b.size(); ++n) {
            Reader r{b, at, b.size()};
            const quint32 words = r.u32();
            const quint16 function = r.u16();
            if (function == 0 || words < 3)
                break;
            if (function == 0x020B && !origin) {
                const int y = r.s16();
                m_state.windowOrigin = QPointF(r.s16(), y);
                origin = true;
            } else if (function == 0x020C) {
                const int y = r.s16();
                m_state.windowExtent = QSizeF(r.s16(), y);
                // The first extent decides: with a zero side the picture is refused, as the scale
                // would be a division by zero.
                return m_state.windowExtent.width() != 0 && m_state.windowExtent.height() != 0;
            }
            at += qsizetype(words) * 2;
        }
        return false;
    }

    // A target 200 wide and an extent of 1000 give 0.2. A negative extent gives a negative scale,
    // which mirrors that axis, so code that needs a size takes the absolute value.
    qreal scaleX() const { return m_target.width() / m_state.windowExtent.width(); }
    qreal scaleY() const { return m_target.height() / m_state.windowExtent.height(); }
    QPointF map(qreal x, qreal y) const {
        return QPointF(m_target.left() + (x - m_state.windowOrigin.x()) * scaleX(),
                       m_target.top() + (y - m_state.windowOrigin.y()) * scaleY());
    }
    QPointF point(Reader& r) { // stored y first
        // y is read into a variable first, because the order in which function arguments are
        // evaluated is not fixed. The other pairs of reads here are split up for the same reason.
        const int y = r.s16();
        return map(r.s16(), y);
    }
    QRectF box(Reader& r) { // bottom, right, top, left
        const int bottom = r.s16(), right = r.s16(), top = r.s16(), left = r.s16();
        // Mapping can swap the corners when the extent is negative; normalized() puts them back in
        // order.
        return QRectF(map(left, top), map(right, bottom)).normalized();
    }
    QPolygonF points(Reader& r, int count) {
        QPolygonF p;
        // Stops at the end of the record whatever the count says, so a damaged count gives a
        // shorter polygon. A negative count gives an empty one.
        for (int i = 0; i < count && r.at + 4 <= r.end; ++i) {
            const int x = r.s16();
            p.append(map(x, r.s16()));
        }
        return p;
    }

    // Metafiles refer to objects by slot number, and a new object takes the lowest free slot. With
    // slots 0, 1 and 2 in use and 1 deleted, the next object becomes 1 and the one after it 3. Any
    // other choice would make later records select the wrong objects.
    void addObject(const Object& o) {
        for (auto& slot : m_objects) {
            if (!slot) {
                slot = o;
                return;
            }
        }
        if (m_objects.size() < MaxObjects)
            m_objects.push_back(o);
    }

    QPen penOf(int style, int width, const QColor& colour) const {
        if ((style & 0x0f) == 5) // PS_NULL
            return QPen(Qt::NoPen);
        QPen pen(colour);
        // The width is scaled with the window in force when the pen is created: 10 units at a
        // scale of 0.2 make 2. Width 0 stays 0, which Qt draws as a line one pixel wide at any
        // scale.
        pen.setWidthF(qMax(0.0, width * qAbs(scaleX())));
        switch (style & 0x0f) {
        case 1:
            pen.setStyle(Qt::DashLine);
            break;
        case 2:
            pen.setStyle(Qt::DotLine);
            break;
        case 3:
            pen.setStyle(Qt::DashDotLine);
            break;
        case 4:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
        }
        return pen;
    }

    static QBrush brushOf(int style, const QColor& colour, int hatch) {
        switch (style) {
        case 0:
            return QBrush(colour);
        case 2: {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
            // A hatch number out of range is bounded to the nearest valid index, so the array is
            // never read outside its six entries.
            return QBrush(colour, hatches[qBound(0, hatch, 5)]);
        }
        default:
            return QBrush(Qt::NoBrush);
        }
    }

    // Draws a string at a point already mapped to the target. The point is where the alignment
    // flags anchor the text: dx and dy shift the start of the baseline from there, and a slanted
    // text turns about it.
    void text(const QByteArray& bytes, QPointF at) {
        const FontSpec& spec = m_state.font;
        const QString s = decodeText(bytes, spec).remove(QChar(0));
        if (s.trimmed().isEmpty())
            return;
        if (m_state.textAlign & 1) // TA_UPDATECP: at the current position
            at = m_state.position;
        QFont font(spec.face.isEmpty() ? QStringLiteral("Arial") : spec.face);
        // A negative height is the characters' own, a positive one the cell's (with the leading).
        qreal px = qAbs(spec.height * scaleY());
        // With a vertical scale of 0.5, a height of -24 gives 12 pixels, and a height of 24 gives
        // 12 / 1.15, about 10.4, which is rounded to 10.
        if (spec.height > 0)
            px /= 1.15;
        // No height given: 12 units of the window are taken.
        if (spec.height == 0)
            px = qAbs(scaleY()) * 12;
        // A damaged record can ask for any size: within what a page can show.
        font.setPixelSize(qRound(qBound(1.0, px, MaxFontPixels)));
        font.setWeight(spec.weight >= 600 ? QFont::Bold : QFont::Normal);
        font.setItalic(spec.italic);
        font.setUnderline(spec.underline);
        font.setStrikeOut(spec.strike);
        const QFontMetricsF fm(font);
        const qreal width = fm.horizontalAdvance(s);
        qreal dx = 0, dy = 0;
        // Centre is 6 and includes the bit of right, 2, so the two bits are masked together and
        // compared as a value. Testing the bit 2 alone would take centred text for right-aligned.
        switch (m_state.textAlign & 6) {
        case 2:
            dx = -width;
            break; // TA_RIGHT
        case 6:
            dx = -width / 2;
            break; // TA_CENTER
        default:
            break;
        }
        // Baseline, 24, likewise includes the bit of bottom, 8. drawText() wants the baseline, so
        // text hung by its top moves down by the ascent, and text standing on its bottom moves up
        // by the descent.
        switch (m_state.textAlign & 24) {
        case 24:
            break; // TA_BASELINE
        case 8:
            dy = -fm.descent();
            break; // TA_BOTTOM
        default:
            dy = fm.ascent();
            break; // TA_TOP
        }
        m_painter->save();
        m_painter->setFont(font);
        m_painter->setPen(m_state.textColour);
        // The origin is moved to the anchor before turning, so dx and dy below are measured along
        // the slanted text. QPainter turns clockwise for positive angles, hence the minus sign:
        // 900 tenths become -90 degrees.
        m_painter->translate(at);
        if (spec.escapement != 0)
            m_painter->rotate(-spec.escapement / 10.0);
        m_painter->drawText(QPointF(dx, dy), s);
        m_painter->restore();
        if (m_state.textAlign & 1)
            m_state.position = at + QPointF(width, 0);
    }

    // Runs draw with the selected pen and brush and puts the painter's own back afterwards, so
    // nothing set for one shape reaches the next.
    template <typename Draw> void shape(const Draw& draw) {
        m_painter->save();
        m_painter->setPen(m_state.pen);
        m_painter->setBrush(m_state.brush);
        draw();
        m_painter->restore();
    }

    // Carries out one record. The Reader stands behind the function number and ends with the
    // record; functions not listed are passed over, as play() steps on by the record's size.
    void record(quint16 function, Reader& r) {
        switch (function) {
        case 0x001E: // SAVEDC
            // The limit keeps a damaged file from piling up states.
            if (m_saved.size() < 64)
                m_saved.push_back(m_state);
            return;
        case 0x0127: // RESTOREDC
            // A restore without a matching save is ignored. The object table is not part of the
            // state, so objects created since the save keep their numbers.
            if (!m_saved.empty()) {
                m_state = m_saved.back();
                m_saved.pop_back();
            }
            return;
        case 0x020B: { // SETWINDOWORG
            const int y = r.s16();
            m_state.windowOrigin = QPointF(r.s16(), y);
            return;
        }
        case 0x020C: { // SETWINDOWEXT
            const int y = r.s16();
            const int x = r.s16();
            // A zero side would make the scales divide by zero, so the earlier window stays in
            // force.
            if (x != 0 && y != 0)
                m_state.windowExtent = QSizeF(x, y);
            return;
        }
        case 0x0209: // SETTEXTCOLOR
            m_state.textColour = r.colour();
            return;
        case 0x012E: // SETTEXTALIGN
            m_state.textAlign = r.u16();
            return;
        case 0x02FA: { // CREATEPENINDIRECT
            Object o;
            o.type = Object::Pen;
            const int style = r.u16();
            const int width = r.s16();
            // The width is stored as a point; its y is read only to reach the colour behind it.
            r.s16();
            o.pen = penOf(style, width, r.colour());
            addObject(o);
            return;
        }
        case 0x02FC: { // CREATEBRUSHINDIRECT
            Object o;
            o.type = Object::Brush;
            const int style = r.u16();
            const QColor colour = r.colour();
            o.brush = brushOf(style, colour, r.u16());
            addObject(o);
            return;
        }
        case 0x02FB: { // CREATEFONTINDIRECT
            Object o;
            o.type = Object::Font;
            FontSpec& f = o.font;
            f.height = r.s16();
            r.s16(); // width
            f.escapement = r.s16();
            r.s16(); // orientation
            f.weight = r.s16();
            // Eight one-byte fields: the first three are flags, the fourth is the charset, and the
            // rest are passed over to reach the name. A record cut short leaves the missing ones
            // at 0.
            const QByteArray flags = r.bytes(8);
            f.italic = flags.size() > 0 && flags[0];
            f.underline = flags.size() > 1 && flags[1];
            f.strike = flags.size() > 2 && flags[2];
            f.charset = flags.size() > 3 ? uchar(flags[3]) : 0;
            QByteArray face = r.bytes(32);
            // The name's field has a fixed size, so bytes after the first zero are leftovers and
            // not part of it.
            if (const qsizetype nul = face.indexOf('\0'); nul >= 0)
                face.truncate(nul);
            f.face = QString::fromLatin1(face).trimmed();
            addObject(o);
            return;
        }
        case 0x00F7: // CREATEPALETTE
        case 0x01F9: // CREATEPATTERNBRUSH
        case 0x0142: // DIBCREATEPATTERNBRUSH
        case 0x06FF: // CREATEREGION
            // These kinds are not drawn with, but each takes a slot. Without the placeholder all
            // later objects would get numbers one too low.
            addObject(Object{});
            return;
        case 0x012D: { // SELECTOBJECT
            const quint16 i = r.u16();
            if (i >= m_objects.size() || !m_objects[i])
                return;
            // The object is copied into the state, so deleting it afterwards does not change what
            // is drawn with it until another one is selected.
            const Object& o = *m_objects[i];
            if (o.type == Object::Pen)
                m_state.pen = o.pen;
            else if (o.type == Object::Brush)
                m_state.brush = o.brush;
            else if (o.type == Object::Font)
                m_state.font = o.font;
            return;
        }
        case 0x01F0: { // DELETEOBJECT
            const quint16 i = r.u16();
            if (i < m_objects.size())
                m_objects[i].reset();
            return;
        }
        case 0x0214: // MOVETO
            m_state.position = point(r);
            return;
        case 0x0213: { // LINETO
            const QPointF to = point(r);
            shape([&] { m_painter->drawLine(m_state.position, to); });
            m_state.position = to;
            return;
        }
        case 0x0325: { // POLYLINE
            const QPolygonF p = points(r, r.s16());
            shape([&] { m_painter->drawPolyline(p); });
            return;
        }
        case 0x0324: { // POLYGON
            const QPolygonF p = points(r, r.s16());
            shape([&] { m_painter->drawPolygon(p); });
            return;
        }
        case 0x0538: { // POLYPOLYGON
            const int polygons = qBound(0, int(r.s16()), 10000);
            std::vector<int> counts;
            // All the counts come before the first point, so they have to be collected before any
            // polygon can be read.
            for (int i = 0; i < polygons; ++i)
                counts.push_back(r.s16());
            QPainterPath path;
            // With the odd-even rule a polygon lying inside another one cuts a hole in it.
            path.setFillRule(Qt::OddEvenFill);
            for (int count : counts)
                path.addPolygon(points(r, count));
            shape([&] { m_painter->drawPath(path); });
            return;
        }
        case 0x041B: { // RECTANGLE
            const QRectF rect = box(r);
            shape([&] { m_painter->drawRect(rect); });
            return;
        }
        case 0x061C: { // ROUNDRECT
            // The size of the corners comes before the box and is passed over: the rectangle is
            // drawn with square corners.
            r.s16();
            r.s16();
            const QRectF rect = box(r);
            shape([&] { m_painter->drawRect(rect); });
            return;
        }
        case 0x0418: { // ELLIPSE
            const QRectF rect = box(r);
            shape([&] { m_painter->drawEllipse(rect); });
            return;
        }
        case 0x0521: { // TEXTOUT
            const int count = r.s16();
            const QByteArray s = r.bytes(count);
            // The text is padded to whole words, and the point comes behind it. After 5 characters
            // one more byte is skipped; otherwise the point would be read one byte off.
            if (count % 2)
                r.bytes(1);
            text(s, point(r));
            return;
        }
        case 0x0A32: { // EXTTEXTOUT
            const QPointF at = point(r);
            const int count = r.s16();
            const int options = r.u16();
            // The rectangle is four 16-bit numbers, present only with one of these options. It is
            // passed over, since the text starts behind it.
            if (options & 0x0006) // ETO_OPAQUE, ETO_CLIPPED: a rectangle comes first
                r.bytes(8);
            text(r.bytes(count), at);
            return;
        }
        default:
            return;
        }
    }

    QPainter* m_painter;
    QRectF m_target;
    State m_state;
    std::vector<State> m_saved;
    std::vector<std::optional<Object>> m_objects;
};

} // namespace

bool draw(QPainter* painter, const QByteArray& metafile, const QRectF& target) {
    // 18 bytes are the smallest metafile header. An empty target has no size to scale to.
    if (metafile.size() < 18 || target.isEmpty())
        return false;
    std::optional<QRectF> bounds;
    QByteArray body = metafile;
    Reader r{metafile, 0, metafile.size()};
    if (r.u32() == 0x9AC6CDD7) { // a placeable header gives the picture's bounds
        r.u16();
        const int left = r.s16(), top = r.s16(), right = r.s16(), bottom = r.s16();
        // Bounds without width or height are left out, so that play() looks for a window in the
        // records instead of dividing by zero.
        if (right != left && bottom != top)
            bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
        // The placeable header is 22 bytes long, of which 14 have been read; the ordinary metafile
        // header follows it.
        body = metafile.mid(22);
    }
    Player player(painter, target);
    return player.play(body, bounds);
}

namespace {

// A QuickDraw picture (version 2): big-endian, two-byte opcodes, data padded to even lengths.
class MacPlayer {
public:
    MacPlayer(QPainter* painter, const QByteArray& b, const QRectF& target)
        : m_painter(painter), m_b(b), m_target(target) {}

    bool play() {
        // Two bytes of size, eight of frame and four for the version make 14.
        if (m_b.size() < 14)
            return false;
        m_at = 2; // the picture's size
        const int top = s16(), left = s16(), bottom = s16(), right = s16();
        // The frame's sides are divisors in map() and in the pen width, so an empty or inverted
        // frame is refused here.
        if (bottom <= top || right <= left)
            return false;
        m_frame = QRectF(QPointF(left, top), QPointF(right, bottom));
        if (u16() != 0x0011 || u16() != 0x02FF) // version 2 only
            return false;
        m_painter->save();
        m_painter->setClipRect(m_target, Qt::IntersectClip);
        for (int n = 0; n < MaxRecords && m_at + 2 <= m_b.size(); ++n) {
            // Opcodes start at even offsets, so after data of odd length one padding byte is
            // passed over.
            if (m_at % 2)
                ++m_at;
            const quint16 op = u16();
            // An opcode of unknown length ends the picture, as the start of the next one cannot be
            // found. What is drawn so far stays, and the result is still true.
            if (op == 0x00FF || !opcode(op))
                break;
        }
        m_painter->restore();
        return true;
    }

private:
    quint16 u16() {
        if (m_at + 2 > m_b.size()) {
            m_at = m_b.size();
            return 0;
        }
        const quint16 v = quint16((uchar(m_b[m_at]) << 8) | uchar(m_b[m_at + 1]));
        m_at += 2;
        return v;
    }
    qint16 s16() { return qint16(u16()); }
    int u8() { return m_at < m_b.size() ? uchar(m_b[m_at++]) : 0; }
    int s8() { return m_at < m_b.size() ? int(qint8(m_b[m_at++])) : 0; }
    void skip(qsizetype n) { m_at = qMin(m_b.size(), m_at + qMax<qsizetype>(0, n)); }
    QPointF point() { // vertical first
        const int v = s16();
        return QPointF(s16(), v);
    }
    QPointF map(const QPointF& p) const {
        return QPointF(m_target.left() + (p.x() - m_frame.left()) * m_target.width() / m_frame.width(),
                       m_target.top() + (p.y() - m_frame.top()) * m_target.height() / m_frame.height());
    }
    void line(const QPointF& from, const QPointF& to) {
        m_painter->save();
        QPen pen(Qt::black);
        // Lines are one unit of the picture thick: a frame 72 high on a target 144 high gives a
        // width of 2.
        pen.setWidthF(m_target.height() / m_frame.height());
        m_painter->setPen(pen);
        m_painter->drawLine(map(from), map(to));
        m_painter->restore();
        // The end point is kept in picture coordinates, as the opcodes that draw on from the last
        // point give theirs in the same units.
        m_pen = to;
    }
    // Reads count characters and draws them with their baseline starting at m_textAt. It does not
    // move m_textAt on, because the opcodes with offsets count from the start of the previous
    // text, not from its end.
    void text(int count) {
        const QByteArray bytes = m_b.mid(m_at, count);
        // Passed over before anything can return early, so the next opcode is found even when the
        // text is blank.
        skip(count);
        FontSpec spec;
        spec.face = m_fontName;
        if (m_fontId == 23 || m_fontName.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            spec.charset = 2;
        QString s;
        if (spec.charset == 2) {
            s = fromSymbol(bytes);
        } else {
            QStringDecoder decoder("macintosh");
            s = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
        }
        if (s.trimmed().isEmpty())
            return;
        // Symbol text has been turned into Unicode characters by now, so it is drawn with an
        // ordinary text font.
        QFont font(m_fontName.isEmpty() || spec.charset == 2 ? QStringLiteral("Times New Roman")
                                                             : m_fontName);
        const qreal px = (m_size > 0 ? m_size : 12) * m_target.height() / m_frame.height();
        font.setPixelSize(qRound(qBound(1.0, px, MaxFontPixels)));
        font.setBold(m_face & 1);
        font.setItalic(m_face & 2);
        m_painter->save();
        m_painter->setFont(font);
        m_painter->setPen(Qt::black);
        m_painter->drawText(map(m_textAt), s);
        m_painter->restore();
    }

    // Acts on one opcode and passes over its data; false for one whose length is unknown.
    bool opcode(quint16 op) {
        switch (op) {
        case 0x0000:
        case 0x001C:
        case 0x001E:
            return true;
        case 0x0001: { // the clip region: its size comes first
            // The size includes its own two bytes: a size of 10 leaves 8 to pass over. One below 2
            // is damaged and ends the picture.
            const int size = u16();
            skip(size - 2);
            return size >= 2;
        }
        case 0x0003:
            m_fontId = u16();
            // A font chosen by number replaces one chosen by name; a name left behind would still
            // win in text().
            m_fontName.clear();
            return true;
        case 0x0004:
            m_face = u8();
            return true;
        case 0x000D:
            m_size = u16();
            return true;
        case 0x0011:
            skip(2);
            return true;
        case 0x0020: {
            const QPointF a = point();
            line(a, point());
            return true;
        }
        case 0x0021:
            line(m_pen, point());
            return true;
        case 0x0022: {
            const QPointF a = point();
            const int dh = s8();
            line(a, a + QPointF(dh, s8()));
            return true;
        }
        case 0x0023: {
            const int dh = s8();
            line(m_pen, m_pen + QPointF(dh, s8()));
            return true;
        }
        case 0x0028:
            m_textAt = point();
            text(u8());
            return true;
        case 0x0029:
            // A start at x 10 followed by an offset of 30 puts this text at 40, however wide the
            // previous one was.
            m_textAt.rx() += u8();
            text(u8());
            return true;
        case 0x002A:
            m_textAt.ry() += u8();
            text(u8());
            return true;
        case 0x002B: {
            m_textAt.rx() += u8();
            m_textAt.ry() += u8();
            text(u8());
            return true;
        }
        case 0x002C: { // font name: length, old number, name
            const int length = u16();
            // The end is worked out before the fields are read, so the next opcode is found even
            // if the name is shorter or longer than the length allows. The old number and the
            // name's length byte need 3 bytes at least.
            const qsizetype end = m_at + length;
            m_fontId = u16();
            const int n = u8();
            m_fontName = QString::fromLatin1(m_b.mid(m_at, n));
            m_at = qMin(m_b.size(), end);
            return length >= 3;
        }
        case 0x00A0:
            skip(2);
            return true;
        case 0x00A1: {
            u16();
            const int size = u16();
            skip(size);
            return true;
        }
        default:
            break;
        }
        // Data lengths for opcodes 0x00 to 0x1F, by number; -1 marks a length not known here. 0x0A
        // skips 8 bytes, while 0x12 ends the picture. Opcodes the switch has dealt with do not get
        // this far.
        static const qsizetype fixed[] = {0, -1, 8,  2,  1,  2, 4, 4, 2, 8, 8, 4, 4, 2, 4, 4,
                                          8, 2,  -1, -1, -1, 2, 2, 0, 0, 0, 6, 6, 0, 6, 0, 6};
        if (op < 0x20) {
            if (fixed[op] < 0)
                return false;
            skip(fixed[op]);
            return true;
        }
        if ((op >= 0x0024 && op <= 0x0027) || op == 0x002D || op == 0x002E || op == 0x002F ||
            (op >= 0x00A2 && op <= 0x00AF)) {
            skip(u16());
            return true;
        }
        if (op >= 0x0030 && op <= 0x0057) {
            // Forms with a low digit below 8 carry their own rectangle of 8 bytes; those from 8 up
            // reuse the last one and have no data. 0x0041 skips 8 bytes, 0x0049 none.
            const qsizetype n = (op & 0x0f) < 8 ? 8 : 0;
            if (op == 0x0030 || op == 0x0031) { // a rectangle framed or painted
                const QPointF a = point(), b = point();
                m_painter->save();
                QPen pen(Qt::black);
                pen.setWidthF(m_target.height() / m_frame.height());
                m_painter->setPen(pen);
                if ((op & 0x0f) == 0x01)
                    m_painter->setBrush(Qt::black);
                m_painter->drawRect(QRectF(map(a), map(b)).normalized());
                m_painter->restore();
                return true;
            }
            skip(n);
            return true;
        }
        if (op >= 0x0060 && op <= 0x006F) {
            // Two angles take 4 bytes; the forms with a low digit below 8 have the 8 bytes of a
            // rectangle in front of them.
            skip((op & 0x0f) < 8 ? 12 : 4);
            return true;
        }
        if ((op & 0xF8) == 0x0070 || (op & 0xF8) == 0x0080) { // a polygon or region: its size first
            const int size = u16();
            skip(size - 2);
            return size >= 2;
        }
        if ((op & 0xF8) == 0x0078 || (op & 0xF8) == 0x0088)
            return true;
        if (op >= 0x00B0 && op <= 0x00CF)
            return true;
        if (op >= 0x00D0 && op <= 0x00FE) {
            // The high half needs its own statement, as the order of two reads in one expression
            // is not fixed.
            const quint32 hi = u16();
            skip(qsizetype((hi << 16) | u16()));
            return true;
        }
        if (op >= 0x0100 && op <= 0x7FFF) {
            // The high byte is the number of data words: 0x0C00 skips 12 * 2 = 24 bytes.
            skip((op >> 8) * 2);
            return true;
        }
        if (op >= 0x8000 && op <= 0x80FF)
            return true;
        if (op >= 0x8100) {
            const quint32 hi = u16();
            skip(qsizetype((hi << 16) | u16()));
            return true;
        }
        return false;
    }

    QPainter* m_painter;
    // Only a reference, so the picture's bytes must outlive the player.
    const QByteArray& m_b;
    QRectF m_target;
    QRectF m_frame;
    qsizetype m_at = 0;
    QPointF m_pen, m_textAt;
    int m_fontId = 0;
    QString m_fontName;
    int m_face = 0;
    int m_size = 0;
};

} // namespace

bool drawMacPicture(QPainter* painter, const QByteArray& picture, const QRectF& target) {
    if (target.isEmpty())
        return false;
    MacPlayer player(painter, picture, target);
    return player.play();
}

} // namespace brimlox::kept::wmf
