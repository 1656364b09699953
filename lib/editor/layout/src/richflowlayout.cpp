#include "brimlox/richflowlayout.h"

#include "brimlox/longwords.h"
#include "brimlox/paraformat.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTimerEvent>
#include <private/qfont_p.h>
#include <private/qguiapplication_p.h>
#include <private/qtextimagehandler_p.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brimlox {

namespace {

qint64 toUnits(qreal px) {
    return qRound64(px * 64);
}

qreal toPixels(qint64 units) {
    return qreal(units) / 64;
}

// A length rounded to the text layout's unit.
qreal fixed(qreal px) {
    return toPixels(toUnits(px));
}

// Paragraphs laid out at once when an edit touches them; a larger edit leaves its
// paragraphs to idle time (those shown are laid out when drawn).
constexpr int EagerBlocks = 64;
// Paragraphs laid out when the whole document is new, before the rest is estimated from
// them (they are what the view shows first).
constexpr int FirstBlocks = 48;
// One slice of idle-time layout, in milliseconds: short enough not to delay a keystroke.
constexpr int SliceMs = 4;
// What blockBoundingRect lays out above the paragraph asked for: more than a screen shows.
constexpr qreal ScreenHeight = 2500;
constexpr int ScreenBlocks = 400;
// Idle time lays out documents of up to this many characters whole (about 10 s for a
// million paragraphs, and memory for all their lines); a longer one lays out what is shown.
constexpr int IdleLayoutChars = 1 << 24;
// Up to this many characters, display-line numbers are exact (see lineFromPosition).
constexpr int ExactLinesBelowChars = 1 << 20;

// How a line's height follows the paragraph's line-height setting, as Qt's layout does it.
struct LineMetrics {
    qreal adjustment = 0; // moves the line's text up within its height
    qreal height = 0;     // distance to the next line
    qreal bottom = 0;     // bottom of this line
};

LineMetrics lineMetrics(const QTextBlockFormat& format, const QTextLine& line, qreal scaling) {
    LineMetrics m;
    const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
    m.height = format.lineHeight(raw, scaling);
    m.bottom = format.lineHeight(line.height(), scaling);
    const int type = format.lineHeightType();
    if (type == QTextBlockFormat::FixedHeight)
        m.adjustment = line.ascent() + std::max<qreal>(line.leading(), 0) - m.height * 4 / 5;
    else if (type == QTextBlockFormat::MinimumHeight)
        m.adjustment = line.height() - m.height;
    return m;
}

} // namespace

RichFlowLayout::RichFlowLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc) {
    registerHandler(QTextFormat::ImageObject, new QTextImageHandler(this));
}

bool RichFlowLayout::suits(const QTextDocument* doc) {
    return doc->rootFrame()->childFrames().isEmpty();
}

bool RichFlowLayout::paused() const {
    return document()->pageSize().width() <= 0;
}

qreal RichFlowLayout::deviceScale() const {
    const QPaintDevice* device = paintDevice();
    return device ? qreal(device->logicalDpiY()) / qreal(qt_defaultDpi()) : 1;
}

qreal RichFlowLayout::contentLeft() const {
    const QTextFrameFormat f = document()->rootFrame()->frameFormat();
    return f.leftMargin() + f.border() + f.padding();
}

qreal RichFlowLayout::contentTop() const {
    const QTextFrameFormat f = document()->rootFrame()->frameFormat();
    return f.topMargin() + f.border() + f.padding();
}

qreal RichFlowLayout::contentWidth() const {
    const QTextFrameFormat f = document()->rootFrame()->frameFormat();
    const qreal sides = f.leftMargin() + f.rightMargin() + 2 * (f.border() + f.padding());
    return std::max<qreal>(1, document()->pageSize().width() - sides);
}

QString RichFlowLayout::layoutKey() const {
    // Everything a paragraph's lines depend on besides its own text and formats.
    const QTextDocument* doc = document();
    const QTextOption opt = doc->defaultTextOption();
    const QPaintDevice* device = paintDevice();
    return QString::number(contentWidth()) + u'/' + doc->defaultFont().key() + u'/' +
           QString::number(int(opt.wrapMode())) + u'/' + QString::number(int(opt.alignment())) + u'/' +
           QString::number(opt.tabStopDistance()) + u'/' + QString::number(int(opt.flags())) + u'/' +
           QString::number(doc->indentWidth()) + u'/' + QString::number(device ? device->logicalDpiY() : 0);
}

// --- Heights -----------------------------------------------------------------------------

qint64 RichFlowLayout::gapOf(const QTextBlock& block) const {
    // The larger of this paragraph's space above and the previous one's space below, as in
    // Qt's layout (the first paragraph has none).
    const QTextBlock previous = block.previous();
    if (!previous.isValid())
        return 0;
    const qreal margin = std::max(block.blockFormat().topMargin(), previous.blockFormat().bottomMargin());
    return margin > 0 ? toUnits(margin * deviceScale()) : 0;
}

qint64 RichFlowLayout::estimateBody(const QTextBlock& block) const {
    const qreal chars = std::max(0, block.length() - 1);
    const qreal lines = std::max<qreal>(1, std::ceil(chars * m_charWidth / contentWidth()));
    return toUnits(lines * m_lineHeight);
}

void RichFlowLayout::calibrate(const QTextBlock& block) {
    // Estimates follow what was laid out: the mean line height, the mean width of a character.
    const QTextLayout* tl = block.layout();
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        if (line.textLength() < 8)
            continue;
        m_laidChars += line.textLength();
        m_laidWidth += line.naturalTextWidth();
    }
    if (m_laidChars > 0)
        m_charWidth = std::max<qreal>(1, m_laidWidth / m_laidChars);
    if (tl->lineCount() > 0)
        m_lineHeight = std::max<qreal>(1, tl->lineAt(0).height());
}

void RichFlowLayout::setLines(const QTextBlock& block, int lines) const {
    // The document's block map sums these, which makes display-line numbers O(log n).
    if (block.lineCount() != lines)
        QTextBlock(block).setLineCount(lines);
}

bool RichFlowLayout::needsLayout(const QTextBlock& block, int n) const {
    // A paragraph edited since is also stale: the document dropped its lines, or it has a
    // new paragraph format (which the document announces without dropping them).
    const BlockState& state = m_blocks[size_t(n)];
    return state.laidFor != m_generation || state.formatIndex != block.blockFormatIndex() ||
           block.layout()->lineCount() == 0;
}

bool RichFlowLayout::layOut(const QTextBlock& block, int n) {
    QTextDocument* doc = document();
    QTextLayout* tl = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection dir = block.textDirection();
    const qreal scale = deviceScale();

    QTextOption option = doc->defaultTextOption();
    option.setTextDirection(dir);
    option.setTabs(format.tabPositions());
    Qt::Alignment align = doc->defaultTextOption().alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        align = format.alignment();
    option.setAlignment(QGuiApplicationPrivate::visualAlignment(dir, align));
    if (format.nonBreakableLines())
        option.setWrapMode(QTextOption::ManualWrap);
    tl->setTextOption(option);
    tl->setCacheEnabled(block.length() > KeepShapedAbove);

    // Indents scale with the resolution; paragraph margins are taken as they are, as Qt does.
    qreal indent = format.indent();
    if (const QTextList* list = block.textList())
        indent += list->format().indent();
    // Each amount in 1/64 pixel, as Qt's layout rounds them, so lines break where its do.
    indent = fixed(indent * scale * doc->indentWidth());
    qreal extra = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extra = fixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    const qreal left = fixed(format.leftMargin()) + (dir == Qt::RightToLeft ? extra : indent);
    const qreal right =
        fixed(contentWidth()) - (fixed(format.rightMargin()) + (dir == Qt::RightToLeft ? indent : extra));

    qreal y = 0;
    qreal bottom = 0;
    int lines = 0;
    tl->beginLayout();
    allowBreaksInLongWords(tl, longRunFor(right - left, m_charWidth));
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        qreal l = left, r = right;
        if (lines == 0) {
            if (dir == Qt::LeftToRight)
                l += fixed(format.textIndent());
            else
                r -= fixed(format.textIndent());
        }
        line.setLineWidth(r - l);
        if (fixed(line.naturalTextWidth()) > r - l) {
            // Wider than the room (margins wider than the page): as Qt's layout does, break
            // this line anywhere and keep it as wide as its text, then go on at word boundaries.
            const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
            if (wordOrAnywhere) {
                option.setWrapMode(QTextOption::WrapAnywhere);
                tl->setTextOption(option);
            }
            line.setLineWidth(std::max(line.naturalTextWidth(), r - l));
            if (wordOrAnywhere) {
                option.setWrapMode(QTextOption::WordWrap);
                tl->setTextOption(option);
            }
        }
        const LineMetrics m = lineMetrics(format, line, scale);
        line.setPosition(QPointF(l, y - m.adjustment));
        bottom = y + m.bottom;
        y += m.height;
        ++lines;
    }
    tl->endLayout();
    tl->setPosition(QPointF(0, 0));

    BlockState& state = m_blocks[size_t(n)];
    const qint64 body = toUnits(std::max(y, bottom));
    const qint64 gap = gapOf(block);
    const bool changed = body != state.body || gap != state.gap;
    // A paragraph wholly above the view's top that changes height moves the view's text.
    const qint64 oldTotal = m_heights.value(n);
    const bool aboveAnchor = toPixels(m_heights.prefix(n) + oldTotal) + contentTop() <= m_anchor;
    if (aboveAnchor)
        m_growth += toPixels(gap + body - oldTotal);
    state.body = body;
    state.gap = gap;
    state.laidFor = m_generation;
    state.formatIndex = block.blockFormatIndex();
    m_heights.set(n, gap + body);
    setLines(block, std::max(1, lines));
    calibrate(block);

    // The next paragraph's space above depends on this one's space below.
    const QTextBlock next = block.next();
    if (next.isValid() && size_t(n + 1) < m_blocks.size()) {
        BlockState& after = m_blocks[size_t(n + 1)];
        const qint64 nextGap = gapOf(next);
        if (nextGap != after.gap) {
            if (aboveAnchor)
                m_growth += toPixels(nextGap - after.gap);
            after.gap = nextGap;
            m_heights.set(n + 1, after.gap + after.body);
            return true;
        }
    }
    return changed;
}

void RichFlowLayout::rebuild() {
    QTextDocument* doc = document();
    m_stale = false;
    m_key = layoutKey();
    ++m_generation; // every paragraph is stale
    const size_t count = size_t(doc->blockCount());
    // The same number of paragraphs as before (a bulk edit of their formats or letters):
    // their old heights are the best estimate, and a view scrolled into the text stays on it.
    if (count == m_blocks.size() && m_heights.size() == int(count)) {
        int n = 0;
        for (QTextBlock b = doc->begin(); b.isValid() && n < FirstBlocks; b = b.next(), ++n)
            layOut(b, n);
        scheduleScan(0);
        return;
    }
    m_laidChars = 0;
    m_laidWidth = 0;
    m_blocks.assign(count, BlockState{});
    m_heights.assign(std::vector<qint64>(count, 0));
    int n = 0;
    QTextBlock block = doc->begin();
    for (; block.isValid() && n < FirstBlocks; block = block.next(), ++n)
        layOut(block, n);
    // The rest is estimated from what the first paragraphs measured.
    std::vector<qint64> heights(count, 0);
    for (int i = 0; i < n; ++i)
        heights[size_t(i)] = m_heights.value(i);
    for (; block.isValid() && size_t(n) < count; block = block.next(), ++n) {
        BlockState& state = m_blocks[size_t(n)];
        state.body = estimateBody(block);
        state.gap = gapOf(block);
        heights[size_t(n)] = state.body + state.gap;
    }
    m_heights.assign(std::move(heights));
    scheduleScan(0);
}

void RichFlowLayout::reportGrowth() {
    // Whole pixels, the view's unit; the rest is carried over.
    m_growthQueued = false;
    const qreal whole = std::trunc(m_growth);
    m_growth -= whole;
    if (whole != 0)
        emit grewAbove(whole);
}

void RichFlowLayout::queueGrowthReport() const {
    // Asked for geometry (while painting, say): the view moves once that is done.
    if (m_growthQueued || std::abs(m_growth) < 1)
        return;
    auto* self = const_cast<RichFlowLayout*>(this);
    self->m_growthQueued = true;
    QMetaObject::invokeMethod(self, &RichFlowLayout::reportGrowth, Qt::QueuedConnection);
}

bool RichFlowLayout::hasPendingLayout() const {
    return m_scanFrom < int(m_blocks.size()) && document()->characterCount() <= IdleLayoutChars;
}

void RichFlowLayout::scheduleScan(int from) {
    // Every paragraph before m_scanFrom is laid out for the current generation.
    m_scanFrom = std::min(m_scanFrom, std::max(0, from));
    if (hasPendingLayout() && !m_scan.isActive())
        m_scan.start(0, this);
}

void RichFlowLayout::syncIfNeeded() const {
    if (m_stale && !paused())
        const_cast<RichFlowLayout*>(this)->rebuild();
}

void RichFlowLayout::ensureLaidOut(const QTextBlock& block) const {
    if (block.isValid())
        ensureLaidOut(block, block.blockNumber());
}

void RichFlowLayout::ensureLaidOut(const QTextBlock& block, int n) const {
    syncIfNeeded();
    if (paused() || !block.isValid() || n < 0 || size_t(n) >= m_blocks.size() || !needsLayout(block, n))
        return;
    auto* self = const_cast<RichFlowLayout*>(this);
    if (self->layOut(block, n)) {
        emit self->documentSizeChanged(documentSize());
        queueGrowthReport();
    }
}

bool RichFlowLayout::ensureExactUpTo(int n) const {
    // Everything before m_scanFrom is laid out; lay out what lies between it and n.
    if (n < m_scanFrom)
        return true;
    if (document()->characterCount() > ExactLinesBelowChars)
        return false;
    auto* self = const_cast<RichFlowLayout*>(this);
    QTextBlock block = document()->findBlockByNumber(m_scanFrom);
    bool changed = false;
    for (; block.isValid() && self->m_scanFrom <= n && size_t(self->m_scanFrom) < m_blocks.size();
         block = block.next(), ++self->m_scanFrom) {
        if (needsLayout(block, self->m_scanFrom))
            changed = self->layOut(block, self->m_scanFrom) || changed;
    }
    if (changed) {
        emit self->documentSizeChanged(documentSize());
        queueGrowthReport();
    }
    return true;
}

void RichFlowLayout::layOutAll() {
    syncIfNeeded();
    if (paused())
        return;
    m_scanFrom = 0;
    bool changed = false;
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && size_t(n) < m_blocks.size(); b = b.next(), ++n)
        if (needsLayout(b, n))
            changed = layOut(b, n) || changed;
    m_scanFrom = int(m_blocks.size());
    m_scan.stop();
    if (changed) {
        emit documentSizeChanged(documentSize());
        emit update(QRectF(0, 0, 1e9, 1e9));
    }
}

void RichFlowLayout::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_scan.timerId()) {
        QAbstractTextDocumentLayout::timerEvent(event);
        return;
    }
    syncIfNeeded();
    if (paused() || !hasPendingLayout()) {
        m_scan.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    int n = m_scanFrom;
    QTextBlock block = document()->findBlockByNumber(n);
    qreal changedFrom = -1;
    for (; block.isValid() && size_t(n) < m_blocks.size(); block = block.next(), ++n) {
        if ((n & 7) == 0 && clock.elapsed() >= SliceMs)
            break;
        if (!needsLayout(block, n))
            continue;
        // Laying a paragraph out changes its height and the next one's, not its top.
        if (layOut(block, n) && changedFrom < 0)
            changedFrom = toPixels(m_heights.prefix(n)) + contentTop();
    }
    m_scanFrom = block.isValid() ? n : int(m_blocks.size());
    if (!hasPendingLayout())
        m_scan.stop();
    if (changedFrom >= 0) {
        emit documentSizeChanged(documentSize());
        reportGrowth();
        emit update(QRectF(0, changedFrom, 1e9, 1e9));
    }
}

// --- Changes -----------------------------------------------------------------------------

void RichFlowLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    if (paused()) {
        // The widget is not shown yet or a bulk edit runs: start over when it ends.
        m_stale = true;
        m_scan.stop();
        return;
    }
    const QString key = layoutKey();
    if (key != m_key) {
        m_key = key;
        ++m_generation; // every paragraph is stale; its old height stays as the estimate
        m_scanFrom = 0;
    }
    const int count = doc->blockCount();
    const bool whole = from == 0 && charsAdded >= doc->characterCount();
    if (m_stale || (whole && charsRemoved == 0 && size_t(count) != m_blocks.size())) {
        rebuild();
        emit documentSizeChanged(documentSize());
        reportGrowth();
        emit update(QRectF(0, 0, 1e9, 1e9));
        return;
    }

    // The paragraphs from the first touched to the last now replace as many old ones as the
    // change of the paragraph count says.
    const QTextBlock first = doc->findBlock(from);
    QTextBlock last = doc->findBlock(from + charsAdded);
    if (!last.isValid())
        last = doc->lastBlock();
    const int firstN = first.isValid() ? first.blockNumber() : count - 1;
    const int lastN = std::max(firstN, last.blockNumber());
    const int delta = count - int(m_blocks.size());
    const int oldSpan = lastN - firstN + 1 - delta;
    if (oldSpan < 0 || firstN + oldSpan > int(m_blocks.size())) {
        rebuild();
        emit documentSizeChanged(documentSize());
        emit update(QRectF(0, 0, 1e9, 1e9));
        return;
    }
    const int newSpan = lastN - firstN + 1;
    if (delta != 0) {
        const auto at = m_blocks.begin() + firstN;
        m_blocks.erase(at, at + oldSpan);
        m_blocks.insert(m_blocks.begin() + firstN, size_t(newSpan), BlockState{});
        m_heights.splice(firstN, oldSpan, newSpan, 0);
        if (m_scanFrom > firstN)
            m_scanFrom = std::max(firstN, m_scanFrom + delta);
    }

    const qreal top = toPixels(m_heights.prefix(firstN)) + contentTop();
    if (newSpan <= EagerBlocks) {
        bool moved = delta != 0;
        QTextBlock b = first;
        for (int n = firstN; n <= lastN && b.isValid(); ++n, b = b.next())
            moved = layOut(b, n) || moved;
        scheduleScan(m_scanFrom);
        if (!moved) {
            for (QTextBlock u = first; u.isValid(); u = u.next()) {
                emit updateBlock(u);
                if (u == last)
                    break;
            }
            return;
        }
    } else {
        // Paragraphs new to the table count with an estimate; those whose lines the document
        // kept (their list numbers changed, say) are checked in idle time.
        QTextBlock b = first;
        for (int n = firstN; n <= lastN && b.isValid(); ++n, b = b.next()) {
            BlockState& state = m_blocks[size_t(n)];
            if (state.laidFor == 0 && state.body == 0) {
                state.body = estimateBody(b);
                state.gap = gapOf(b);
                m_heights.set(n, state.body + state.gap);
            }
        }
        scheduleScan(firstN);
    }
    emit documentSizeChanged(documentSize());
    reportGrowth();
    emit update(QRectF(0, top, 1e9, 1e9));
}

void RichFlowLayout::resizeInlineObject(QTextInlineObject item, int posInDocument,
                                        const QTextFormat& format) {
    // As Qt's layout sizes a picture or other object in the text: centred ones sit on the
    // middle of the lowercase letters.
    const QTextCharFormat f = format.toCharFormat();
    QTextObjectInterface* handler = handlerForObject(f.objectType());
    if (!handler)
        return;
    const QSizeF size = handler->intrinsicSize(document(), posInDocument, format);
    item.setWidth(size.width());
    if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        const qreal halfX = QFontMetrics(f.font()).xHeight() / 2.0;
        item.setAscent((size.height() + halfX) / 2);
        item.setDescent((size.height() - halfX) / 2);
    } else {
        item.setAscent(size.height());
        item.setDescent(0);
    }
}

// --- Geometry ----------------------------------------------------------------------------

QSizeF RichFlowLayout::documentSize() const {
    syncIfNeeded();
    const QTextFrameFormat f = document()->rootFrame()->frameFormat();
    const qreal bottom = f.bottomMargin() + f.border() + f.padding();
    const qreal width = std::max<qreal>(0, document()->pageSize().width());
    return QSizeF(width, contentTop() + toPixels(m_heights.total()) + bottom);
}

QRectF RichFlowLayout::frameBoundingRect(QTextFrame* frame) const {
    const QSizeF size = documentSize();
    if (!frame || frame == document()->rootFrame())
        return QRectF(QPointF(0, 0), size);
    // A frame (only until the editor switches to Qt's layout) spans its paragraphs.
    const QRectF first = blockBoundingRect(document()->findBlock(frame->firstPosition()));
    const QRectF last = blockBoundingRect(document()->findBlock(frame->lastPosition()));
    return first.united(last);
}

qreal RichFlowLayout::topOf(int n) const {
    return contentTop() + toPixels(m_heights.prefix(n) + m_blocks[size_t(n)].gap);
}

int RichFlowLayout::blockAt(qreal y) const {
    return m_heights.find(toUnits(y - contentTop()));
}

QRectF RichFlowLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid() || paused())
        return QRectF();
    const int n = block.blockNumber();
    ensureLaidOut(block, n);
    // A view scrolled to show this paragraph shows a screenful above it too: laid out now,
    // those paragraphs do not move it once they are drawn.
    qreal above = 0;
    QTextBlock b = block.previous();
    for (int k = n - 1; k >= 0 && n - k <= ScreenBlocks && above < ScreenHeight && b.isValid();
         --k, b = b.previous()) {
        ensureLaidOut(b, k);
        if (size_t(k) < m_blocks.size())
            above += toPixels(m_heights.value(k));
    }
    if (size_t(n) >= m_blocks.size())
        return QRectF();
    return QRectF(contentLeft(), topOf(n), contentWidth(), toPixels(m_blocks[size_t(n)].body));
}

int RichFlowLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    syncIfNeeded();
    if (paused() || m_blocks.empty())
        return -1;
    // Laying the paragraph out may change its height and so which paragraph holds y.
    int n = blockAt(point.y());
    QTextBlock block = document()->findBlockByNumber(n);
    for (int i = 0; i < 4 && block.isValid(); ++i) {
        ensureLaidOut(block, n);
        const int again = blockAt(point.y());
        if (again == n)
            break;
        n = again;
        block = document()->findBlockByNumber(n);
    }
    if (!block.isValid())
        return -1;
    const QTextLayout* tl = block.layout();
    const QPointF local = point - QPointF(contentLeft(), topOf(n));
    if (tl->lineCount() == 0)
        return block.position();
    int index = tl->lineCount() - 1;
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        if (local.y() < line.y() + line.height()) {
            index = i;
            break;
        }
    }
    const QTextLine line = tl->lineAt(index);
    if (accuracy == Qt::ExactHit && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth() ||
                                     local.y() < line.y() || local.y() > line.y() + line.height()))
        return -1;
    return block.position() + line.xToCursor(local.x());
}

int RichFlowLayout::lineFromPosition(int pos) const {
    syncIfNeeded();
    const QTextBlock block = document()->findBlock(pos);
    if (!block.isValid())
        return std::max(0, document()->lineCount() - 1);
    ensureExactUpTo(block.blockNumber() - 1);
    ensureLaidOut(block);
    const QTextLayout* tl = block.layout();
    const QTextLine line = tl->lineForTextPosition(std::clamp(pos - block.position(), 0, block.length() - 1));
    return block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
}

int RichFlowLayout::positionOfLine(int line) const {
    syncIfNeeded();
    const QTextDocument* doc = document();
    if (line < 0)
        return -1;
    QTextBlock block = doc->findBlockByLineNumber(line);
    if (block.isValid() && !ensureExactUpTo(block.blockNumber()))
        ensureLaidOut(block);
    block = doc->findBlockByLineNumber(line);
    if (!block.isValid())
        return std::max(0, doc->characterCount() - 1);
    ensureLaidOut(block);
    const int within = line - block.firstLineNumber();
    const QTextLayout* tl = block.layout();
    if (within > 0 && within < tl->lineCount())
        return block.position() + tl->lineAt(within).textStart();
    return block.position();
}

// --- Painting ----------------------------------------------------------------------------

void RichFlowLayout::draw(QPainter* painter, const PaintContext& context) {
    syncIfNeeded();
    if (paused() || m_blocks.empty())
        return;
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    int n = blockAt(clip.top());
    QTextBlock block = document()->findBlockByNumber(n);
    for (; block.isValid() && size_t(n) < m_blocks.size(); block = block.next(), ++n) {
        ensureLaidOut(block, n);
        const qreal top = topOf(n);
        if (top > clip.bottom())
            break;
        drawBlock(painter, context, block, QPointF(contentLeft(), top), toPixels(m_blocks[size_t(n)].body));
    }
}

void RichFlowLayout::drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                               const QPointF& origin, qreal height) const {
    if (!block.isVisible())
        return;
    const QTextLayout* tl = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    const QRectF area(origin, QSizeF(contentWidth(), height));
    const QBrush background = format.background();
    if (background != Qt::NoBrush)
        painter->fillRect(area, background);

    const int start = block.position(), length = block.length();
    QList<QTextLayout::FormatRange> selections;
    const QTextCharFormat* markerSelection = nullptr;
    for (const Selection& sel : context.selections) {
        const int selStart = sel.cursor.selectionStart() - start;
        const int selEnd = sel.cursor.selectionEnd() - start;
        if (selStart < length && selEnd > 0 && selEnd > selStart) {
            selections.append({selStart, selEnd - selStart, sel.format});
        } else if (!sel.cursor.hasSelection() && sel.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(sel.cursor.position())) {
            // A highlighted line (an extra selection without text): the caret's whole line.
            const QTextLine line = tl->lineForTextPosition(sel.cursor.position() - start);
            if (!line.isValid())
                continue;
            QTextLayout::FormatRange range{line.textStart(), line.textLength(), sel.format};
            if (range.start + range.length == length - 1)
                ++range.length;
            selections.append(range);
        }
        if (selStart < 0 && selEnd >= 1)
            markerSelection = &sel.format;
    }

    if (const QTextList* list = block.textList();
        list && list->format().style() != QTextListFormat::ListStyleUndefined)
        drawListMarker(painter, context, block, origin, markerSelection);

    const QPen oldPen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    tl->draw(painter, origin, selections, context.clip.isValid() ? context.clip : QRectF());
    const int caret = context.cursorPosition;
    if ((caret >= start && caret < start + length) || (caret < -1 && !tl->preeditAreaText().isEmpty())) {
        const int at = caret < -1 ? tl->preeditAreaPosition() - (caret + 2) : caret - start;
        tl->drawCursor(painter, origin, at, m_cursorWidth);
    }
    drawKeptMarks(painter, context, block, origin, area);
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        const qreal width =
            format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(area.width());
        painter->setPen(context.palette.color(QPalette::Dark));
        const qreal y = length == 1 ? area.center().y() : area.bottom();
        painter->drawLine(QLineF(area.center().x() - width / 2, y, area.center().x() + width / 2, y));
    }
    painter->setPen(oldPen);
}

// What the page shows otherwise, the screen shows by marks of its own: a dashed line above a
// paragraph that starts a new page, and a dotted grey line under hidden text (which is kept in
// the file but never printed).
void RichFlowLayout::drawKeptMarks(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                                   const QPointF& origin, const QRectF& area) const {
    const QColor mark = context.palette.color(QPalette::Disabled, QPalette::Text);
    if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        painter->setPen(QPen(mark, 1, Qt::DashLine));
        painter->drawLine(QLineF(area.left(), area.top() + 0.5, area.right(), area.top() + 0.5));
    }
    const QTextLayout* tl = block.layout();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().boolProperty(paraformat::CharHidden))
            continue;
        const int from = fragment.position() - block.position();
        const int to = from + fragment.length();
        painter->setPen(QPen(mark, 1, Qt::DotLine));
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const int lineEnd = line.textStart() + line.textLength();
            if (lineEnd <= from || line.textStart() >= to)
                continue;
            const qreal x1 = line.cursorToX(qMax(from, line.textStart()));
            const qreal x2 = line.cursorToX(qMin(to, lineEnd));
            const qreal y = origin.y() + line.y() + line.ascent() + 2.5;
            painter->drawLine(QLineF(origin.x() + x1, y, origin.x() + x2, y));
        }
    }
}

void RichFlowLayout::drawListMarker(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                                    const QPointF& origin, const QTextCharFormat* selection) const {
    // The bullet or number left of the first line, drawn as Qt's layout draws it.
    const QTextLayout* tl = block.layout();
    if (tl->lineCount() == 0)
        return;
    QTextList* list = block.textList();
    const QTextBlockFormat format = block.blockFormat();
    int style = list->format().style();
    if (format.hasProperty(QTextFormat::ListStyle))
        style = format.intProperty(QTextFormat::ListStyle);
    const QTextCharFormat charFormat = QTextCursor(block).charFormat();
    QFont font = charFormat.font();
    if (paintDevice())
        font = QFont(font, paintDevice());
    const QFontMetrics metrics(font);
    const Qt::LayoutDirection dir = block.textDirection();
    const QRectF textRect = tl->lineAt(0).naturalTextRect();
    QPointF pos = (origin + textRect.topLeft()).toPoint();
    if (dir == Qt::RightToLeft)
        pos.rx() += textRect.width();

    QString text;
    QSizeF size;
    // A label the document wrote where the list's own number cannot say it ("2.1.").
    if (const QString label = format.stringProperty(paraformat::ListLabel);
        !label.isEmpty() && paraformat::isNumberedStyle(QTextListFormat::Style(style)))
        style = QTextListFormat::ListDecimal;
    switch (style) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        text = format.stringProperty(paraformat::ListLabel);
        if (text.isEmpty())
            text = list->itemText(block);
        size = QSizeF(metrics.horizontalAdvance(text), metrics.height());
        break;
    case QTextListFormat::ListSquare:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListDisc:
        size = QSizeF(metrics.lineSpacing() / 3, metrics.lineSpacing() / 3);
        break;
    default:
        return;
    }
    QRectF r(pos, size);
    qreal xoff = metrics.horizontalAdvance(QLatin1Char(' '));
    if (dir == Qt::LeftToRight)
        xoff = -xoff - size.width();
    r.translate(xoff, metrics.height() / 2.0 - size.height() / 2);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selection) {
        painter->setPen(QPen(selection->foreground(), 0));
        painter->fillRect(r, selection->background());
    } else {
        QBrush fg = charFormat.foreground();
        if (fg == Qt::NoBrush)
            fg = context.palette.text();
        painter->setPen(QPen(fg, 0));
    }
    const QBrush brush = context.palette.brush(QPalette::Text);
    switch (style) {
    case QTextListFormat::ListSquare:
        painter->fillRect(r, brush);
        break;
    case QTextListFormat::ListCircle:
        painter->setPen(QPen(brush, 0));
        painter->drawEllipse(r.translated(0.5, 0.5));
        break;
    case QTextListFormat::ListDisc:
        painter->setBrush(brush);
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(r);
        break;
    default: {
        QTextLayout label(text, font, paintDevice());
        label.setCacheEnabled(true);
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setTextDirection(dir);
        label.setTextOption(option);
        label.beginLayout();
        QTextLine line = label.createLine();
        if (line.isValid())
            line.setLeadingIncluded(true);
        label.endLayout();
        label.draw(painter, QPointF(r.left(), pos.y()));
        break;
    }
    }
    painter->restore();
}

} // namespace brimlox
