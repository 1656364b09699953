#pragma once
// Display-line numbers of a document laid out in a widget, in O(log n) per question.
//
// The document's block map can hold a line count per block and answers "first line number
// of a block" and "block of a line number" as prefix sums over a balanced tree. Qt's rich
// text layout does not maintain those counts, so this class copies each block's laid-out
// line count into the map, but only for blocks that changed since the last copy: the
// changed block ranges are recorded from contentsChange (shifted as blocks come and go) and
// brought up to date lazily, up to the block that a question is about. A change of the
// layout width or default font makes every block stale again (a relayout touches them all anyway).

#include <QObject>
#include <QSizeF>
#include <QString>

#include <vector>

class QTextDocument;
class QTextBlock;

namespace brimlox {

class DisplayLines : public QObject {
    Q_OBJECT
public:
    explicit DisplayLines(QTextDocument* doc, QObject* parent = nullptr);

    // Zero-based display line holding pos.
    int lineFromChar(int pos);
    // Position of the first character of a display line; the text length past the last line.
    int lineIndex(int line);
    // Every block is stale (after a relayout that contentsChange does not announce).
    void invalidateAll();

private:
    struct Range {
        int from;
        int to; // inclusive block numbers
    };
    void onContentsChange(int pos, int removed, int added);
    void checkLayoutKey();
    void syncUpTo(int blockNumber);
    void markDirty(int from, int to);

    QTextDocument* m_doc;
    std::vector<Range> m_dirty; // sorted, disjoint
    int m_blockCount = 0;
    QString m_layoutKey;
};

} // namespace brimlox
