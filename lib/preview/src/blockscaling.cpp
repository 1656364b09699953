#include "blockscaling.h"

#include <QHash>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace brimlox {

namespace {

QTextBlockFormat scaled(QTextBlockFormat f, double k) {
    f.setLeftMargin(f.leftMargin() * k);
    f.setRightMargin(f.rightMargin() * k);
    f.setTextIndent(f.textIndent() * k);
    // The space between paragraphs, line heights and tab positions the layout scales itself.
    return f;
}

bool hasLengths(const QTextBlockFormat& f) {
    return f.leftMargin() != 0 || f.rightMargin() != 0 || f.textIndent() != 0;
}

} // namespace

void scaleBlockLengths(QTextDocument* doc, double factor) {
    if (factor == 1.0)
        return;
    // Blocks share formats: each distinct one is scaled once, and blocks without lengths
    // are not touched.
    QHash<int, std::optional<QTextBlockFormat>> done;
    QTextCursor c(doc);
    c.beginEditBlock();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int index = b.blockFormatIndex();
        auto it = done.find(index);
        if (it == done.end()) {
            const QTextBlockFormat f = b.blockFormat();
            it = done.insert(index, hasLengths(f) ? std::optional(scaled(f, factor)) : std::nullopt);
        }
        if (!it->has_value())
            continue;
        c.setPosition(b.position());
        c.setBlockFormat(**it);
    }
    c.endEditBlock();
}

} // namespace brimlox
