/*
 * Turns the source of one picture group into a Picture that holds its format, its image bytes and
 * its size in points. A single pass over the tokens gathers image data and size words from the
 * group's own level, so the words may come in almost any order. After the pass, PNG and JPEG data
 * is measured with QImageReader, and only data within the size limits is handed on. The displayed
 * size is worked out last, because the measured pixels replace the sizes the group states.
 */
#include "rtfpicture.h"

#include "rtftokenizer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace brimlox::rtf {

namespace {

constexpr double TwipsPerPoint = 20.0;
constexpr int MaxPixels = 1 << 15; // \picw/\pich beyond this are nonsense

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The pending argument carries a first hex digit from one call to the next, -1 meaning none, so a
// byte split between two text tokens is still joined: "4" and then "A" give 4 << 4 | 10 = 74. Line
// breaks and blanks are skipped, and an odd last digit is dropped.
void appendHex(QByteArray& out, std::string_view text, int& pending) {
    for (char c : text) {
        const int v = hexValue(c);
        if (v < 0)
            continue;
        if (pending < 0) {
            pending = v;
        } else {
            out.append(char(pending << 4 | v));
            pending = -1;
        }
    }
}

} // namespace

Picture PictureReader::read(std::string_view group) {
    Picture p;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    bool macPicture = false, metafile = false;
    QByteArray data;
    int pending = -1;
    // The group has to include its own opening brace: depth is 1 only after it, and nothing is
    // read at any other depth.
    int depth = 0;
    Tokenizer tok(group);
    for (;;) {
        const Token t = tok.next();
        if (t.kind == Token::End)
            break;
        switch (t.kind) {
        case Token::GroupOpen:
            ++depth;
            break;
        case Token::GroupClose:
            --depth;
            break;
        case Token::Text:
            // Only the picture group's own text is its data (not \blipuid and the like).
            if (depth == 1)
                appendHex(data, t.text, pending);
            break;
        case Token::Binary:
            // Binary bytes are the data itself, so they bypass the hex decoding.
            if (depth == 1)
                data.append(t.text.data(), qsizetype(t.text.size()));
            break;
        case Token::ControlWord: {
            if (depth != 1)
                break;
            const std::string_view w = t.text;
            const int v = t.param;
            // PNG and JPEG override whatever format was set before, while the other kinds only
            // fill in an unknown one.
            if (w == "pngblip")
                p.format = Picture::Format::Png;
            else if (w == "jpegblip")
                p.format = Picture::Format::Jpeg;
            else if (w == "macpict" && p.format == Picture::Format::Unknown)
                p.format = Picture::Format::Other, macPicture = true;
            else if (w == "wmetafile" && p.format == Picture::Format::Unknown)
                p.format = Picture::Format::Other, metafile = true;
            else if (w == "wmetafile" || w == "emfblip" || w == "dibitmap" || w == "wbitmap" ||
                     w == "macpict" || w == "pmmetafile" || w == "wbmbitspixel")
                p.format = p.format == Picture::Format::Unknown ? Picture::Format::Other : p.format;
            else if (w == "picw")
                picw = qBound(0, v, MaxPixels);
            else if (w == "pich")
                pich = qBound(0, v, MaxPixels);
            else if (w == "picwgoal")
                goalw = qBound(0, v, int(MaxSidePt * TwipsPerPoint));
            else if (w == "pichgoal")
                goalh = qBound(0, v, int(MaxSidePt * TwipsPerPoint));
            else if (w == "picscalex")
                scalex = qBound(1, v, 1000);
            else if (w == "picscaley")
                scaley = qBound(1, v, 1000);
            break;
        }
        default:
            break;
        }
    }
    if (macPicture || metafile) {
        p.drawing = macPicture ? kept::Drawing::MacPicture : kept::Drawing::Metafile;
        p.drawingData = data;
    }
    if (p.format == Picture::Format::Png || p.format == Picture::Format::Jpeg) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, p.format == Picture::Format::Png ? "png" : "jpeg");
        const QSize size = reader.size();
        // When a check fails, the format stays set but no data is passed on, and the size falls
        // back to the stated one.
        if (size.isValid() && !size.isEmpty() && size.width() <= MaxPixels && size.height() <= MaxPixels &&
            qint64(size.width()) * size.height() <= MaxPicturePixels) {
            p.pixels = size;
            p.data = data;
        }
        // A picture's natural size is its own pixels: writers put other numbers in \picw (one
        // gave 1632 for a logo of 340 pixels), and word processors go by the picture.
        if (!p.pixels.isEmpty()) {
            picw = p.pixels.width();
            pich = p.pixels.height();
        }
    }
    // The goal size is the picture's natural size in twips; without it, the pixels at 96 dpi
    // (for metafiles \picw is in hundredths of a millimetre, for QuickDraw pictures in points).
    const double perUnit = macPicture ? 1.0 : p.format == Picture::Format::Other ? 72.0 / 2540.0 : 0.75;
    // Width and height choose their source separately. A goal of 1440 twips is 72 points, and a
    // scale of 50 makes it 36; without a goal, 340 pixels give 340 * 0.75 = 255 points.
    double w = goalw > 0 ? goalw / TwipsPerPoint : picw * perUnit;
    double h = goalh > 0 ? goalh / TwipsPerPoint : pich * perUnit;
    w = qMin(MaxSidePt, w * scalex / 100.0);
    h = qMin(MaxSidePt, h * scaley / 100.0);
    p.sizePt = QSizeF(w, h);
    return p;
}

} // namespace brimlox::rtf
