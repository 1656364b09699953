#pragma once
// A lazy document layout for rich text that is one flow of paragraphs, for a QTextEdit.
//
// Qt's rich-text layout stores every paragraph's absolute position, so an edit moves every
// paragraph below it (tens of milliseconds per keystroke at the top of a 10 MB document) and
// a long document is laid out whole before its end can be shown. This layout keeps each
// paragraph's height in a HeightIndex instead: a paragraph's top is a prefix sum, an edit
// changes one height, and only the paragraphs shown, under the caret or asked about are laid
// out at once. The rest count with an estimate from their length and are laid out in idle
// time, top down, in slices short enough to keep typing fluid (in documents of up to 16 M
// characters; a longer one keeps the estimates until its paragraphs are shown).
//
// Paragraphs are laid out as Qt's layout lays them out (margins, indents, alignment, tabs,
// line height, list markers, pictures and other inline objects), so the editor looks the
// same. Tables and other frames are not handled: a document holding one uses Qt's layout
// (see suits()).

#include "brimlox/heightindex.h"

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QString>

#include <vector>

class QTextBlock;
class QTextBlockFormat;

namespace brimlox {

class RichFlowLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
    // The editor widget sets the caret width through this property.
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)
public:
    explicit RichFlowLayout(QTextDocument* doc);

    // Whether this layout can show the document: paragraphs only, no tables or frames.
    static bool suits(const QTextDocument* doc);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width) { m_cursorWidth = width; }

    // Display lines: the zero-based line holding pos, and the position that starts a line.
    // Up to a million characters the paragraphs above are laid out for an exact answer;
    // in a longer text, paragraphs not yet laid out count with their estimated lines.
    int lineFromPosition(int pos) const;
    int positionOfLine(int line) const;

    // Whether paragraphs are still waiting to be laid out in idle time.
    bool hasPendingLayout() const;
    // Lays out every paragraph now.
    void layOutAll();
    // The top of what the view shows, where growth above is reported from (see grewAbove).
    void setAnchor(qreal y) { m_anchor = y; }

signals:
    // Paragraphs wholly above the anchor grew by delta pixels (laid out in idle time): a view
    // showing the anchor scrolls by delta to keep its text in place.
    void grewAbove(qreal delta);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct BlockState {
        qint64 body = 0;      // height of the lines, 1/64 px
        qint64 gap = 0;       // space above the paragraph, 1/64 px
        quint32 laidFor = 0;  // the layout generation it was laid out for; 0: estimated
        int formatIndex = -1; // its paragraph format then (a new one may move its lines)
    };

    bool paused() const;
    QString layoutKey() const;
    qreal deviceScale() const;
    qreal contentLeft() const;
    qreal contentTop() const;
    qreal contentWidth() const;

    // Every paragraph anew: estimated heights, the first ones laid out.
    void rebuild();
    qint64 estimateBody(const QTextBlock& block) const;
    qint64 gapOf(const QTextBlock& block) const;
    void calibrate(const QTextBlock& block);
    bool needsLayout(const QTextBlock& block, int n) const;
    // Lays the paragraph out; returns whether its height (or the next one's gap) changed.
    bool layOut(const QTextBlock& block, int n);
    void ensureLaidOut(const QTextBlock& block) const;
    void ensureLaidOut(const QTextBlock& block, int n) const; // n: its block number
    bool ensureExactUpTo(int n) const;
    void syncIfNeeded() const;
    void scheduleScan(int from);
    void setLines(const QTextBlock& block, int lines) const;
    void reportGrowth();
    void queueGrowthReport() const;

    qreal topOf(int n) const; // top of the paragraph's lines
    int blockAt(qreal y) const;
    void drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                   const QPointF& origin, qreal height) const;
    void drawKeptMarks(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                       const QPointF& origin, const QRectF& area) const;
    void drawListMarker(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                        const QPointF& origin, const QTextCharFormat* selection) const;

    std::vector<BlockState> m_blocks;
    HeightIndex m_heights;
    quint32 m_generation = 1;
    QString m_key;
    bool m_stale = true; // the paragraph table no longer matches the document
    int m_scanFrom = 0;  // first paragraph the idle-time layout still has to look at
    QBasicTimer m_scan;
    int m_cursorWidth = 1;
    qreal m_anchor = 0;
    qreal m_growth = 0; // growth above the anchor not yet reported
    bool m_growthQueued = false;
    // Estimates, refined from the paragraphs laid out so far.
    qreal m_lineHeight = 16;
    qreal m_charWidth = 7;
    qreal m_laidChars = 0;
    qreal m_laidWidth = 0;
};

} // namespace brimlox
