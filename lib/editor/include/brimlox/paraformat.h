#pragma once
// How paragraph indents and bullets live in a QTextDocument, shared by the editor control,
// the RTF reader and the RTF writer so that what one writes the others read identically.
//
// Indents are kept exactly, in twips, as block properties: the first line's indent from the
// left edge (FirstIndent), the offset of the following lines relative to the first (Offset;
// positive = hanging) and the right indent. Qt's own margins are derived from them for
// display (1 px at 96 dpi = 15 twips). A bulleted paragraph is a block of a QTextList with
// the disc style; the bullet glyph is never part of the text.

#include <QTextBlockFormat>
#include <QTextFormat>

namespace brimlox::paraformat {

enum Property : int {
    FirstIndentTwips = QTextFormat::UserProperty + 1,
    OffsetTwips = QTextFormat::UserProperty + 2,
    RightIndentTwips = QTextFormat::UserProperty + 3,
};

inline int firstIndent(const QTextBlockFormat& f) { return f.intProperty(FirstIndentTwips); }
inline int offset(const QTextBlockFormat& f) { return f.intProperty(OffsetTwips); }
inline int rightIndent(const QTextBlockFormat& f) { return f.intProperty(RightIndentTwips); }

// Sets the three indents (twips) and the display margins that follow from them.
inline void setIndents(QTextBlockFormat& f, int firstTw, int offsetTw, int rightTw)
{
    f.setProperty(FirstIndentTwips, firstTw);
    f.setProperty(OffsetTwips, offsetTw);
    f.setProperty(RightIndentTwips, rightTw);
    f.setLeftMargin((firstTw + offsetTw) / 15.0);
    f.setTextIndent(-offsetTw / 15.0);
    f.setRightMargin(rightTw / 15.0);
}

// Whole points as the window reports them: twips / 20, truncated toward zero.
inline int toPoints(int twips) { return twips / 20; }

} // namespace brimlox::paraformat
