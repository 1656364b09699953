#pragma once
// Reads one \pict group: its kind, its size as it is shown, and its data. PNG and JPEG data
// are decoded with Qt's image readers under an allocation limit; other kinds are not decoded
// (they are kept as bytes and shown as a framed box of their size).

#include <QImage>
#include <QSizeF>

#include <string_view>

namespace brimlox::rtf {

struct Picture {
    enum class Format : unsigned char { Unknown, Png, Jpeg, Other };
    Format format = Format::Unknown;
    QSizeF sizePt; // shown size in points, capped
    QImage image;  // decoded PNG/JPEG; null otherwise or when the data are not readable
};

class PictureReader {
public:
    // The largest shown side, in points (22 inches, the largest page word processors accept).
    static constexpr double MaxSidePt = 1584.0;
    // The largest decoded image, in megabytes of pixels.
    static constexpr int AllocationLimitMb = 128;

    // group: the bytes of the \pict group, braces included.
    static Picture read(std::string_view group);
};

} // namespace brimlox::rtf
