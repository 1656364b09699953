#include "brimlox/plaintextlayout.h"

#include "brimlox/longwords.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace brimlox {

namespace {

// The width laid out into when the editor does not wrap: far wider than any screen, yet
// within what a text line's fixed-point width can hold.
constexpr qreal UnwrappedWidth = 1.0e7;

// Up to this many characters, line numbers are exact (see ensureExactUpTo).
constexpr int ExactLinesBelowChars = 1 << 20;

// How many rows a laid-out line takes: one for a line of the row's font, more for a taller one.
int rowsFor(const QTextLine& line, int rowHeight) {
    return std::max(1, int(std::ceil(line.height() / rowHeight - 0.001)));
}

// The font the rows are measured in: that of the text's first characters. Plain text has one
// font throughout (the font command gives the whole text the chosen one).
QFont rowFont(const QTextDocument* doc) {
    const QTextBlock first = doc->begin();
    QTextCharFormat f = first.charFormat();
    const auto it = first.begin();
    if (!it.atEnd())
        f = it.fragment().charFormat();
    return f.font().resolve(doc->defaultFont());
}

} // namespace

PlainTextLayout::PlainTextLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc) {
    m_blockCount = doc->blockCount();
    restyle();
}

QString PlainTextLayout::styleKey() const {
    const QTextDocument* doc = document();
    const QTextOption opt = doc->defaultTextOption();
    return rowFont(doc).key() + u'/' + QString::number(int(opt.wrapMode())) + u'/' +
           QString::number(opt.tabStopDistance()) + u'/' + QString::number(doc->documentMargin());
}

int PlainTextLayout::probeRowHeight() const {
    // The row height is what one line of the text takes in the document's font, measured as
    // the text layout measures lines (leading included), rounded up to whole pixels. The
    // text's own first line goes into the probe: letters the font lacks come from another
    // font, whose line may be taller.
    const QTextDocument* doc = document();
    QString sample = doc->begin().text().left(256);
    const qsizetype end = sample.indexOf(QChar::LineSeparator);
    if (end >= 0)
        sample.truncate(end);
    QTextLayout probe(sample + QStringLiteral("Xg"), rowFont(doc), paintDevice());
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(UnwrappedWidth);
    probe.endLayout();
    return std::max(1, int(std::ceil(line.height() - 0.001)));
}

void PlainTextLayout::restyle() {
    m_rowHeight = probeRowHeight();
    m_averageCharWidth = std::max<qreal>(1, QFontMetricsF(rowFont(document())).averageCharWidth());
    m_styleKey = styleKey();
}

qreal PlainTextLayout::lineWidth() const {
    const QTextDocument* doc = document();
    const qreal page = doc->pageSize().width();
    if (page <= 0)
        return UnwrappedWidth;
    return std::max<qreal>(1, page - 2 * doc->documentMargin());
}

qreal PlainTextLayout::blockTop(const QTextBlock& block) const {
    return document()->documentMargin() + qreal(block.firstLineNumber()) * m_rowHeight;
}

bool PlainTextLayout::layOut(const QTextBlock& block) {
    QTextLayout* tl = block.layout();
    QTextOption opt = document()->defaultTextOption();
    opt.setTextDirection(block.textDirection());
    const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (align)
        opt.setAlignment(align);
    tl->setTextOption(opt);
    tl->setCacheEnabled(block.length() > KeepShapedAbove);
    const qreal width = lineWidth();
    int rows = 0;
    tl->beginLayout();
    allowBreaksInLongWords(tl, longRunFor(width, m_averageCharWidth));
    for (;;) {
        QTextLine line = tl->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, qreal(rows) * m_rowHeight));
        rows += rowsFor(line, m_rowHeight);
    }
    tl->endLayout();
    tl->setPosition(QPointF(0, 0));
    rows = std::max(1, rows);
    if (block.lineCount() == rows)
        return false;
    QTextBlock(block).setLineCount(rows);
    return true;
}

void PlainTextLayout::ensureLaidOut(const QTextBlock& block) const {
    if (!block.isValid())
        return;
    // A long paragraph waits for the editor's width, as the rich layout waits for any: laid
    // out without it (before the window is shown), it would be shaped again once it is.
    if (document()->pageSize().width() <= 0 && block.length() > KeepShapedAbove)
        return;
    const QTextLayout* tl = block.layout();
    const qreal width = std::min(lineWidth(), UnwrappedWidth);
    if (tl->lineCount() > 0 && std::abs(tl->lineAt(0).width() - width) < 0.05) {
        // Lines that do not end where the text does are left from before a new text that the
        // document announced as a whole (a text set while the editor is shown): the
        // paragraph laid out while the old text was removed keeps them.
        const QTextLine last = tl->lineAt(tl->lineCount() - 1);
        if (last.textStart() + last.textLength() == block.length() - 1)
            return;
    }
    auto* self = const_cast<PlainTextLayout*>(this);
    if (self->layOut(block))
        emit self->documentSizeChanged(documentSize());
}

void PlainTextLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const int newBlockCount = doc->blockCount();
    const bool blocksChanged = newBlockCount != m_blockCount;
    m_blockCount = newBlockCount;

    // The whole document announced without a removal: the page width, the default font or
    // the options changed, or a new layout was installed. Paragraphs edited before were
    // invalidated by the document itself; a new width is noticed per paragraph when it is
    // shown (ensureLaidOut); only a new font or option makes every paragraph stale at once.
    if (from == 0 && charsRemoved == 0 && charsAdded >= doc->characterCount()) {
        // A new text (or the same one announced again) may need taller rows than the last.
        if (styleKey() != m_styleKey || probeRowHeight() != m_rowHeight) {
            restyle();
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                b.clearLayout();
        }
        emit documentSizeChanged(documentSize());
        emit update(QRectF(0, 0, 1e9, 1e9));
        return;
    }

    // A new font for the text (the font command) changes the rows of every paragraph.
    if (styleKey() != m_styleKey) {
        restyle();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            b.clearLayout();
    }

    // A small edit lays its paragraphs out now, so that the rows below it are right at
    // once; a large one leaves its paragraphs to be laid out when they are shown (each
    // counts as the rows it had, new paragraphs as one).
    constexpr int EagerBlocks = 64;
    const QTextBlock first = doc->findBlock(from);
    QTextBlock last = doc->findBlock(std::max(0, from + charsAdded));
    if (!last.isValid())
        last = doc->lastBlock();
    bool rowsChanged = false;
    const bool eager =
        first.isValid() && last.isValid() && last.blockNumber() - first.blockNumber() < EagerBlocks;
    if (eager) {
        // Before the editor is shown its width is not known: a long paragraph laid out now
        // would be laid out again as soon as it is (the whole text shaped twice on opening).
        const bool widthUnknown = document()->pageSize().width() <= 0;
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (widthUnknown && b.length() > KeepShapedAbove) {
                const int rows = 1 + int(b.text().count(QChar::LineSeparator));
                rowsChanged = rowsChanged || b.lineCount() != rows;
                b.clearLayout();
                b.setLineCount(rows);
            } else {
                rowsChanged = layOut(b) || rowsChanged;
            }
            if (b == last)
                break;
        }
        if (!blocksChanged && !rowsChanged && first == last) {
            emit updateBlock(first);
            return;
        }
    }
    if (!eager && first.isValid() && last.isValid()) {
        // Paragraphs left for later count one row per line (a line break inside counts):
        // exact for lines that do not wrap. The width is not used: it may be a passing one
        // (a window not yet shown), and an estimate made with it would outlive it.
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            const int rows = 1 + int(b.text().count(QChar::LineSeparator));
            if (b.lineCount() != rows)
                b.setLineCount(rows);
            if (b == last)
                break;
        }
    }
    emit documentSizeChanged(documentSize());
    const qreal top = first.isValid() ? blockTop(first) : 0;
    emit update(QRectF(0, top, 1e9, 1e9));
}

QSizeF PlainTextLayout::documentSize() const {
    const QTextDocument* doc = document();
    const qreal page = doc->pageSize().width();
    const qreal width = page > 0 ? page : lineWidth();
    return QSizeF(width, 2 * doc->documentMargin() + qreal(doc->lineCount()) * m_rowHeight);
}

QRectF PlainTextLayout::frameBoundingRect(QTextFrame* frame) const {
    const QSizeF size = documentSize();
    if (!frame || frame == document()->rootFrame())
        return QRectF(QPointF(0, 0), size);
    // A frame (which plain text does not make, but pasted content might) spans its paragraphs.
    const QTextBlock first = document()->findBlock(frame->firstPosition());
    const QTextBlock last = document()->findBlock(frame->lastPosition());
    if (!first.isValid() || !last.isValid())
        return QRectF();
    const qreal top = blockTop(first);
    const qreal bottom = blockTop(last) + qreal(last.lineCount()) * m_rowHeight;
    return QRectF(0, top, size.width(), bottom - top);
}

QRectF PlainTextLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid())
        return QRectF();
    ensureLaidOut(block);
    const qreal margin = document()->documentMargin();
    return QRectF(margin, blockTop(block), documentSize().width() - 2 * margin,
                  qreal(block.lineCount()) * m_rowHeight);
}

int PlainTextLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    const QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    const int rows = doc->lineCount();
    const int row = std::clamp(int(std::floor((point.y() - margin) / m_rowHeight)), 0, std::max(0, rows - 1));
    QTextBlock block = doc->findBlockByLineNumber(row);
    // Laying the paragraph out may change its rows and so which paragraph holds the row.
    for (int i = 0; i < 4; ++i) {
        if (!block.isValid())
            block = doc->lastBlock();
        ensureLaidOut(block);
        const QTextBlock again = doc->findBlockByLineNumber(row);
        if (!again.isValid() || again == block)
            break;
        block = again;
    }
    const QTextLayout* tl = block.layout();
    const QPointF local = point - QPointF(margin, blockTop(block));
    if (tl->lineCount() == 0)
        return block.position();
    int index = tl->lineCount() - 1;
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        const qreal bottom = i + 1 < tl->lineCount() ? tl->lineAt(i + 1).y() : line.y() + line.height();
        if (local.y() < bottom) {
            index = i;
            break;
        }
    }
    const QTextLine line = tl->lineAt(index);
    if (accuracy == Qt::ExactHit && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth() ||
                                     local.y() < 0 || local.y() > line.y() + line.height()))
        return -1;
    return block.position() + line.xToCursor(local.x());
}

void PlainTextLayout::draw(QPainter* painter, const PaintContext& context) {
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const int row = std::max(0, int(std::floor((clip.top() - margin) / m_rowHeight)));
    QTextBlock block = doc->findBlockByLineNumber(row);
    if (!block.isValid())
        block = doc->lastBlock();
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (; block.isValid(); block = block.next()) {
        ensureLaidOut(block);
        const qreal top = blockTop(block);
        if (top > clip.bottom())
            break;
        QTextLayout* tl = block.layout();
        const int start = block.position(), length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& sel : context.selections) {
            const int selStart = sel.cursor.selectionStart(), selEnd = sel.cursor.selectionEnd();
            QTextLayout::FormatRange range;
            if (selStart < start + length && selEnd > start) {
                range.start = std::max(0, selStart - start);
                range.length = std::min(length, selEnd - start) - range.start;
            } else if (!sel.cursor.hasSelection() &&
                       sel.format.hasProperty(QTextFormat::FullWidthSelection) &&
                       block.contains(sel.cursor.position())) {
                // A highlighted line (an extra selection without text): the caret's whole line.
                const QTextLine line = tl->lineForTextPosition(sel.cursor.position() - start);
                if (!line.isValid())
                    continue;
                range.start = line.textStart();
                range.length = line.textLength() + (line.lineNumber() + 1 == tl->lineCount() ? 1 : 0);
            } else {
                continue;
            }
            range.format = sel.format;
            selections.append(range);
        }
        const QPointF origin(margin, top);
        tl->draw(painter, origin, selections, clip);
        const int caret = context.cursorPosition;
        if (caret >= start && caret < start + length)
            tl->drawCursor(painter, origin, caret - start, m_cursorWidth);
    }
    painter->restore();
}

void PlainTextLayout::ensureExactUpTo(const QTextBlock& block) const {
    // In a text of ordinary length every paragraph above is laid out (once), so that line
    // numbers are exact where lines wrap; a very long text answers from the estimates.
    if (document()->characterCount() > ExactLinesBelowChars)
        return;
    for (QTextBlock b = document()->begin(); b.isValid() && b != block; b = b.next())
        ensureLaidOut(b);
}

int PlainTextLayout::lineFromPosition(int pos) const {
    const QTextBlock block = document()->findBlock(pos);
    if (!block.isValid())
        return std::max(0, document()->lineCount() - 1);
    ensureExactUpTo(block);
    ensureLaidOut(block);
    const QTextLayout* tl = block.layout();
    const QTextLine line = tl->lineForTextPosition(std::clamp(pos - block.position(), 0, block.length() - 1));
    const int within = line.isValid() ? int(std::floor(line.y() / m_rowHeight + 0.001)) : 0;
    return block.firstLineNumber() + within;
}

int PlainTextLayout::positionOfLine(int line) const {
    const QTextDocument* doc = document();
    if (line < 0)
        return -1;
    if (line >= doc->lineCount())
        return std::max(0, doc->characterCount() - 1);
    if (doc->characterCount() <= ExactLinesBelowChars)
        ensureExactUpTo(doc->lastBlock());
    QTextBlock block = doc->findBlockByLineNumber(line);
    for (int i = 0; i < 4 && block.isValid(); ++i) {
        ensureLaidOut(block);
        const QTextBlock again = doc->findBlockByLineNumber(line);
        if (again == block)
            break;
        block = again;
    }
    if (!block.isValid())
        return std::max(0, doc->characterCount() - 1);
    const int within = line - block.firstLineNumber();
    const QTextLayout* tl = block.layout();
    int pos = 0;
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine l = tl->lineAt(i);
        if (int(std::floor(l.y() / m_rowHeight + 0.001)) > within)
            break;
        pos = l.textStart();
    }
    return block.position() + pos;
}

} // namespace brimlox
