#include "brimlox/fontchoice.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <cstdlib>
#include <limits>

namespace brimlox {

namespace {

// The installed family that draws family, spelled as the font database lists it.
QString installedFamily(const QFont& font) {
    const QStringList families = QFontDatabase::families();
    for (const QString& candidate : {font.family(), QFontInfo(font).family()}) {
        for (const QString& f : families) {
            if (f.compare(candidate, Qt::CaseInsensitive) == 0)
                return f;
        }
    }
    return QFontInfo(font).family();
}

// The family's style that comes nearest to the weight and slant wanted: slant first.
QString nearestStyle(const QString& family, bool bold, bool italic) {
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    int bestScore = std::numeric_limits<int>::max();
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
        // The font the dialog makes of the style: its slant counts oblique as italic too.
        const QFont probe = QFontDatabase::font(family, style, 12);
        const int score = (probe.italic() == italic ? 0 : 10000) + std::abs(probe.weight() - wanted);
        if (score < bestScore) {
            bestScore = score;
            best = style;
        }
    }
    return best;
}

} // namespace

QFont FontChoice::shown(const QFont& documentFont) {
    const QString family = installedFamily(documentFont);
    QFont shown(family);
    shown.setFamilies({family});
    const QString style = nearestStyle(family, isBold(documentFont), documentFont.italic());
    if (!style.isEmpty()) {
        const QFont probe = QFontDatabase::font(family, style, 12);
        shown.setStyleName(style);
        shown.setWeight(probe.weight());
        shown.setItalic(probe.italic());
    } else {
        shown.setWeight(isBold(documentFont) ? QFont::Bold : QFont::Normal);
        shown.setItalic(documentFont.italic());
    }
    const int points =
        documentFont.pointSize() > 0 ? documentFont.pointSize() : QFontInfo(documentFont).pointSize();
    shown.setPointSize(qMax(1, points));
    shown.setUnderline(documentFont.underline());
    shown.setStrikeOut(documentFont.strikeOut());
    return shown;
}

QFont FontChoice::chosen(const QFont& documentFont, const QFont& shownFont, const QFont& selected) {
    QFont result = documentFont;
    if (selected.family().compare(shownFont.family(), Qt::CaseInsensitive) != 0) {
        result.setFamily(selected.family());
        result.setFamilies({selected.family()});
    }
    if (selected.pointSize() > 0 && selected.pointSize() != shownFont.pointSize())
        result.setPointSize(selected.pointSize());
    if (isBold(selected) != isBold(shownFont))
        result.setWeight(isBold(selected) ? QFont::Bold : QFont::Normal);
    if (selected.italic() != shownFont.italic())
        result.setItalic(selected.italic());
    if (selected.underline() != shownFont.underline())
        result.setUnderline(selected.underline());
    if (selected.strikeOut() != shownFont.strikeOut())
        result.setStrikeOut(selected.strikeOut());
    return result;
}

} // namespace brimlox
