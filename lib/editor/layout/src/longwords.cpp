#include "brimlox/longwords.h"

#include <QTextLayout>
#include <private/qtextengine_p.h>
#include <private/qunicodetools_p.h>

#include <algorithm>
#include <cmath>

namespace brimlox {

int longRunFor(qreal lineWidth, qreal meanCharWidth) {
    // Four times what a line holds: a word that long never fits, even of narrow letters.
    const qreal perLine = lineWidth / std::max<qreal>(0.5, meanCharWidth);
    const qreal run = std::min<qreal>(4 * perLine, 1 << 24);
    return std::max(MinLongRun, int(run));
}

bool allowBreaksInLongWords(QTextLayout* layout, int longRun) {
    // A paragraph's layout has no text of its own: the engine takes the paragraph's text
    // into its layout data when the pass begins.
    QTextEngine* engine = layout->engine();
    if (!engine || !engine->layoutData || engine->layoutData->string.size() <= longRun)
        return false;
    // The attributes are computed once per layout pass and kept in the engine's layout data
    // until the pass ends; the line breaker reads them from there.
    auto* attributes = const_cast<QCharAttributes*>(engine->attributes());
    if (!attributes)
        return false;
    const qsizetype length = engine->layoutData->string.size();
    bool any = false;
    qsizetype runStart = 0;
    auto breakRun = [&](qsizetype from, qsizetype to) {
        if (to - from <= longRun)
            return;
        any = true;
        for (qsizetype i = from + 1; i < to; ++i)
            if (attributes[i].graphemeBoundary)
                attributes[i].lineBreak = true;
    };
    for (qsizetype i = 1; i < length; ++i) {
        const QCharAttributes a = attributes[i];
        if (a.lineBreak || a.whiteSpace || a.mandatoryBreak) {
            breakRun(runStart, i);
            runStart = i;
        }
    }
    breakRun(runStart, length);
    return any;
}

} // namespace brimlox
