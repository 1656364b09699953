#pragma once
// Reads one \pict group: its kind, its size as it is shown, and its data. Of PNG and JPEG
// data only the header is read here (the pixels are decoded where the picture is drawn, at
// the size it is drawn); other kinds are kept as bytes and shown as a framed box of their size.

#include <QByteArray>
#include <QSize>
#include <QSizeF>

#include <string_view>

#include "brimlox/keptcontent.h"

namespace brimlox::rtf {

struct Picture {
    enum class Format : unsigned char { Unknown, Png, Jpeg, Other };
    Format format = Format::Unknown;
    QSizeF sizePt;   // shown size in points, capped
    QByteArray data; // the PNG or JPEG file when its header is readable, else empty
    QSize pixels;    // the size of that image
    // A drawing this program draws (a Windows metafile, a QuickDraw picture): its bytes.
    kept::Drawing drawing = kept::Drawing::None;
    QByteArray drawingData;
};

class PictureReader {
public:
    // The largest shown side, in points (22 inches, the largest page word processors accept).
    static constexpr double MaxSidePt = 1584.0;
    // The most pixels a picture may have to be shown (beyond it, a box of its size): 128 MB
    // of pixels at 32 bits each; every decode reads all of them, whatever size it makes.
    static constexpr qint64 MaxPicturePixels = qint64(1) << 25;

    // group: the bytes of the \pict group, braces included.
    static Picture read(std::string_view group);
};

} // namespace brimlox::rtf
