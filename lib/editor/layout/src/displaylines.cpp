#include "brimlox/displaylines.h"

#include "brimlox/plaintextlayout.h"
#include "brimlox/richflowlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace brimlox {

DisplayLines::DisplayLines(QTextDocument* doc, QObject* parent) : QObject(parent), m_doc(doc) {
    connect(doc, &QTextDocument::contentsChange, this, &DisplayLines::onContentsChange);
    invalidateAll();
}

void DisplayLines::invalidateAll() {
    m_blockCount = m_doc->blockCount();
    m_dirty.clear();
    m_dirty.push_back({0, m_blockCount - 1});
}

void DisplayLines::markDirty(int from, int to) {
    // Insert [from, to] and merge with neighbours it touches.
    std::vector<Range> out;
    out.reserve(m_dirty.size() + 1);
    Range nr{from, to};
    bool placed = false;
    for (const Range& r : m_dirty) {
        if (r.to + 1 < nr.from) {
            out.push_back(r);
        } else if (nr.to + 1 < r.from) {
            if (!placed) {
                out.push_back(nr);
                placed = true;
            }
            out.push_back(r);
        } else {
            nr.from = std::min(nr.from, r.from);
            nr.to = std::max(nr.to, r.to);
        }
    }
    if (!placed)
        out.push_back(nr);
    m_dirty.swap(out);
}

void DisplayLines::onContentsChange(int pos, int /*removed*/, int added) {
    const int newCount = m_doc->blockCount();
    const int delta = newCount - m_blockCount;
    m_blockCount = newCount;
    const QTextBlock firstBlock = m_doc->findBlock(pos);
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : newCount - 1;
    const QTextBlock lastBlock = m_doc->findBlock(pos + added);
    const int lastNew = lastBlock.isValid() ? lastBlock.blockNumber() : newCount - 1;
    const int lastOld = lastNew - delta; // the same region in the old numbering

    // Ranges behind the edited region move with the blocks; ranges inside it are replaced
    // by the region itself.
    std::vector<Range> kept;
    kept.reserve(m_dirty.size());
    int from = first, to = std::max(first, lastNew);
    for (const Range& r : m_dirty) {
        if (r.to < first) {
            kept.push_back(r);
        } else if (r.from > lastOld) {
            kept.push_back({r.from + delta, r.to + delta});
        } else {
            from = std::min(from, r.from);
            to = std::max(to, r.to > lastOld ? r.to + delta : lastNew);
        }
    }
    m_dirty.swap(kept);
    markDirty(std::max(0, from), std::min(to, newCount - 1));
}

void DisplayLines::checkLayoutKey() {
    // What wrapping depends on besides the text: the width laid out into, the default font,
    // the margins and the resolution laid out for (the view's zoom changes it).
    const QPaintDevice* device = m_doc->documentLayout()->paintDevice();
    const QString key = QString::number(m_doc->pageSize().width()) + u'/' +
                        QString::number(m_doc->textWidth()) + u'/' +
                        QString::number(m_doc->documentMargin()) + u'/' + m_doc->defaultFont().key() + u'/' +
                        QString::number(device ? device->logicalDpiY() : 0);
    if (key != m_layoutKey) {
        m_layoutKey = key;
        invalidateAll();
    }
}

void DisplayLines::syncUpTo(int target) {
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    while (!m_dirty.empty() && m_dirty.front().from <= target) {
        Range& r = m_dirty.front();
        const int last = std::min(r.to, target);
        // The layout works lazily from the top; asking for a block's rectangle lays out
        // everything up to it.
        layout->blockBoundingRect(m_doc->findBlockByNumber(last));
        QTextBlock b = m_doc->findBlockByNumber(r.from);
        for (int n = r.from; n <= last && b.isValid(); ++n, b = b.next()) {
            const QTextLayout* tl = b.layout();
            const int lines = tl ? std::max(1, tl->lineCount()) : 1;
            if (b.lineCount() != lines)
                b.setLineCount(lines);
        }
        if (last >= r.to)
            m_dirty.erase(m_dirty.begin());
        else
            r.from = last + 1;
    }
}

int DisplayLines::lineFromChar(int pos) {
    // The plain-text layout keeps the line counts itself, laid out or estimated.
    if (const auto* plain = qobject_cast<const PlainTextLayout*>(m_doc->documentLayout()))
        return plain->lineFromPosition(pos);
    if (const auto* flow = qobject_cast<const RichFlowLayout*>(m_doc->documentLayout()))
        return flow->lineFromPosition(pos);
    checkLayoutKey();
    QTextBlock b = m_doc->findBlock(pos);
    if (!b.isValid())
        b = pos <= 0 ? m_doc->begin() : m_doc->lastBlock();
    syncUpTo(b.blockNumber());
    int line = b.firstLineNumber();
    const QTextLayout* tl = b.layout();
    if (tl && tl->lineCount() > 0) {
        const QTextLine l = tl->lineForTextPosition(std::clamp(pos - b.position(), 0, b.length() - 1));
        if (l.isValid())
            line += l.lineNumber();
    }
    return line;
}

int DisplayLines::lineIndex(int line) {
    if (const auto* plain = qobject_cast<const PlainTextLayout*>(m_doc->documentLayout()))
        return plain->positionOfLine(line);
    if (const auto* flow = qobject_cast<const RichFlowLayout*>(m_doc->documentLayout()))
        return flow->positionOfLine(line);
    checkLayoutKey();
    if (line < 0)
        return -1;
    QTextBlock b = m_doc->findBlockByLineNumber(line);
    // The block found is right once every block up to it is in step with the layout.
    while (!m_dirty.empty() && (!b.isValid() || m_dirty.front().from <= b.blockNumber())) {
        syncUpTo(b.isValid() ? b.blockNumber() : m_blockCount - 1);
        b = m_doc->findBlockByLineNumber(line);
    }
    if (!b.isValid())
        return std::max(0, m_doc->characterCount() - 1);
    const int within = line - b.firstLineNumber();
    const QTextLayout* tl = b.layout();
    if (tl && within > 0 && within < tl->lineCount())
        return b.position() + tl->lineAt(within).textStart();
    return b.position();
}

} // namespace brimlox
