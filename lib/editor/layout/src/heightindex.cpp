/*
 * Keeps item heights and their partial sums in a Fenwick tree, so changing one height, summing a
 * prefix and finding the item at an offset take logarithmic time. Replacing or splicing values
 * rebuilds the tree in linear time. Tree slots count from 1, so item i starts at slot i + 1.
 */
#include "brimlox/heightindex.h"

#include <algorithm>

namespace brimlox {

void HeightIndex::assign(std::vector<qint64> values) {
    m_values = std::move(values);
    build();
}

void HeightIndex::build() {
    const size_t n = m_values.size();
    m_tree.assign(n + 1, 0);
    m_total = 0;
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_values[i - 1];
        m_total += m_values[i - 1];
        // Adding the lowest set bit gives the parent: slot 6 feeds slot 8. Ascending order means
        // each slot is complete before it is passed on.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
}

// Needs a valid index; unlike splice and prefix, it does not clamp.
void HeightIndex::set(int i, qint64 height) {
    const qint64 delta = height - m_values[size_t(i)];
    if (delta == 0)
        return;
    m_values[size_t(i)] = height;
    m_total += delta;
    for (size_t k = size_t(i) + 1; k < m_tree.size(); k += k & (~k + 1))
        m_tree[k] += delta;
}

void HeightIndex::splice(int first, int removed, int inserted, qint64 height) {
    first = std::clamp(first, 0, size());
    removed = std::clamp(removed, 0, size() - first);
    const auto at = m_values.begin() + first;
    if (removed == inserted) {
        std::fill(at, at + removed, height);
    } else {
        const auto end = at + removed;
        const auto kept = m_values.erase(at, end);
        m_values.insert(kept, size_t(std::max(0, inserted)), height);
    }
    build();
}

qint64 HeightIndex::prefix(int i) const {
    qint64 sum = 0;
    for (size_t k = size_t(std::clamp(i, 0, size())); k > 0; k -= k & (~k + 1))
        sum += m_tree[k];
    return sum;
}

// Relies on heights not being negative. With 10, 0, 20, y = 10 skips two items and returns 2; y
// past the total gives the last item.
int HeightIndex::find(qint64 y) const {
    const int n = size();
    if (n == 0)
        return -1;
    if (y < 0)
        return 0;
    // Descend the tree: the largest count of leading items whose sum stays at or below y.
    size_t pos = 0;
    qint64 rest = y;
    size_t step = 1;
    while (step * 2 <= size_t(n))
        step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = pos + step;
        if (next <= size_t(n) && m_tree[next] <= rest) {
            pos = next;
            rest -= m_tree[next];
        }
    }
    // Items of height 0 at the boundary belong before y; the item that holds y is the next.
    return std::min(int(pos), n - 1);
}

} // namespace brimlox
