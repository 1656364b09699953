#pragma once
// The structure of a document as text, for comparing what the reader built: paragraphs joined
// by '\n'; a table in braces, its rows joined by '\n', its cells by '\t', the paragraphs of a
// cell by '|'; a cell spanning rows or columns starts with <rows x columns>.

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace docstructure {

inline QString frameText(QTextFrame::iterator it, const QString& sep);

inline QString tableText(QTextTable* t) {
    QStringList rows;
    for (int r = 0; r < t->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue; // covered by a spanning cell
            QString text = frameText(cell.begin(), QStringLiteral("|"));
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                text.prepend(QStringLiteral("<%1x%2>").arg(cell.rowSpan()).arg(cell.columnSpan()));
            cells << text;
        }
        rows << cells.join(QLatin1Char('\t'));
    }
    return QLatin1Char('{') + rows.join(QLatin1Char('\n')) + QLatin1Char('}');
}

inline QString frameText(QTextFrame::iterator it, const QString& sep) {
    QStringList parts;
    for (bool first = true; !it.atEnd(); ++it, first = false) {
        if (QTextFrame* f = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(f))
                parts << tableText(t);
            continue;
        }
        // Qt keeps an empty paragraph before a table that opens a frame; it is no content.
        const QTextBlock b = it.currentBlock();
        auto next = it;
        ++next;
        if (first && b.length() == 1 && !next.atEnd() && qobject_cast<QTextTable*>(next.currentFrame()))
            continue;
        parts << b.text();
    }
    return parts.join(sep);
}

inline QString of(const QTextDocument& doc) {
    return frameText(doc.rootFrame()->begin(), QStringLiteral("\n"));
}

// The first table of the document (depth first), or null.
inline QTextTable* firstTable(const QTextDocument& doc) {
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    return nullptr;
}

} // namespace docstructure
