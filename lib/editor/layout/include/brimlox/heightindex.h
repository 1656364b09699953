#pragma once
// Heights of a sequence of items (the paragraphs of a document) with prefix sums, so that
// "top of item i" and "item at height y" take O(log n) however long the sequence is.
//
// A Fenwick tree over the heights: setting one height is O(log n); inserting or removing
// items (paragraphs split or joined) rebuilds the tree in O(n), a few milliseconds for a
// million items, which happens once per such edit, not per keystroke within a paragraph.
// Heights are whole numbers (the layout uses 1/64 pixel).

#include <QtGlobal>

#include <vector>

namespace brimlox {

class HeightIndex {
public:
    int size() const { return int(m_values.size()); }
    qint64 value(int i) const { return m_values[size_t(i)]; }
    qint64 total() const { return m_total; }

    // Replaces all heights.
    void assign(std::vector<qint64> values);
    void set(int i, qint64 height);
    // Replaces `removed` items from `first` on by `inserted` items of the given height.
    void splice(int first, int removed, int inserted, qint64 height);

    // Sum of the heights of the items before i (0 <= i <= size()).
    qint64 prefix(int i) const;
    // The item whose span [prefix(i), prefix(i + 1)) holds y; the first item for y below 0
    // and the last for y at or past the total. -1 when there are no items.
    int find(qint64 y) const;

private:
    void build();

    std::vector<qint64> m_values;
    std::vector<qint64> m_tree; // 1-based Fenwick sums
    qint64 m_total = 0;
};

} // namespace brimlox
