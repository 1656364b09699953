#pragma once
// A lazy document layout for plain text, for a QTextEdit.
//
// Qt's rich-text layout positions every paragraph (and repositions every paragraph below an
// edit), which takes minutes for a file of a million lines. Plain text needs none of what
// makes that necessary (frames, tables, floats, paragraph spacing), so this layout positions
// paragraphs by counting: every display line is one "row" of a fixed height, the document's
// block map keeps each paragraph's row count and answers "first row of a paragraph" and
// "paragraph at row n" in O(log n). A paragraph is laid out only when it is shown, when the
// caret is in it or when someone asks for its rectangle; until then it counts as one row,
// which is exact for every line that does not wrap. Its geometry in pixels is what the
// editor widget expects from any document layout, so the widget's caret, selection,
// scrolling and hit testing work unchanged.
//
// A line taller than a row (a larger font pasted in) takes as many rows as it needs; the
// rows stay display lines for text in one font, which is all that plain text holds.

#include <QAbstractTextDocumentLayout>
#include <QString>

class QTextBlock;

namespace brimlox {

class PlainTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
    // The editor widget sets the caret width through this property.
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)
public:
    explicit PlainTextLayout(QTextDocument* doc);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width) { m_cursorWidth = width; }

    // Display lines: the zero-based line holding pos, and the position that starts a line
    // (the text length past the last line). In a text of up to a million characters the
    // paragraphs above are laid out for an exact answer; in a longer one they count as
    // estimated (exact for lines that do not wrap).
    int lineFromPosition(int pos) const;
    int positionOfLine(int line) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lays the paragraph out when it has no lines yet or was laid out for another width.
    void ensureLaidOut(const QTextBlock& block) const;
    void ensureExactUpTo(const QTextBlock& block) const;
    // Lays the paragraph out and stores its row count; returns whether the count changed.
    bool layOut(const QTextBlock& block);
    qreal lineWidth() const;
    qreal blockTop(const QTextBlock& block) const;
    // What every paragraph's lines depend on besides the width (font, wrapping, tabs, margin).
    QString styleKey() const;
    void restyle();
    int probeRowHeight() const;

    int m_rowHeight = 1;
    qreal m_averageCharWidth = 1;
    int m_cursorWidth = 1;
    int m_blockCount = 1;
    QString m_styleKey;
};

} // namespace brimlox
