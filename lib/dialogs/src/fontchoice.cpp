/*
 * Converts between a document's font and one the font dialog can display, and puts style names
 * into Slovak. shown() comes first: it finds an installed family and gives the font the nearest
 * style that family has. chosen() later needs that same font beside the dialog's answer, because a
 * difference between the two is what counts as a change by the user. The style captions are a
 * separate path from text to text.
 */
#include "brimlox/fontchoice.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>
#include <limits>

namespace brimlox {

namespace {

// The installed family that draws family, spelled as the font database lists it (with its
// foundry when the face is installed twice: the first copy, the one the font dialog shows).
QString installedFamily(const QFont& font) {
    // The font's own name is tried against the whole list before its substitute's, so an installed
    // face does not give way to another one. Either spelling matches: "Liberation Serif" finds
    // "Liberation Serif [1ASC]", and the listed form is returned.
    const QStringList families = QFontDatabase::families();
    for (const QString& candidate : {font.family(), QFontInfo(font).family()}) {
        for (const QString& f : families) {
            if (f.compare(candidate, Qt::CaseInsensitive) == 0 ||
                FontChoice::withoutFoundry(f).compare(candidate, Qt::CaseInsensitive) == 0)
                return f;
        }
    }
    return QFontInfo(font).family();
}


// A style word in Slovak: as it stands alone (neuter, "Tučné") and before "kurzíva" (feminine,
// "Tučná kurzíva"). Words of two parts are written as one ("semibold").
struct StyleWord {
    const char* alone;
    const char* beforeItalic;
};

// Keys are lower case with no space or hyphen, so a caller must lower and join a word before
// looking it up.
const QHash<QString, StyleWord>& styleWords() {
    static const QHash<QString, StyleWord> words = {
        {QStringLiteral("bold"), {"tučné", "tučná"}},
        {QStringLiteral("semibold"), {"polotučné", "polotučná"}},
        {QStringLiteral("demibold"), {"polotučné", "polotučná"}},
        {QStringLiteral("demi"), {"polotučné", "polotučná"}},
        {QStringLiteral("extrabold"), {"extra tučné", "extra tučná"}},
        {QStringLiteral("ultrabold"), {"extra tučné", "extra tučná"}},
        {QStringLiteral("black"), {"veľmi tučné", "veľmi tučná"}},
        {QStringLiteral("heavy"), {"veľmi tučné", "veľmi tučná"}},
        {QStringLiteral("medium"), {"stredné", "stredná"}},
        {QStringLiteral("light"), {"svetlé", "svetlá"}},
        {QStringLiteral("semilight"), {"polosvetlé", "polosvetlá"}},
        {QStringLiteral("extralight"), {"veľmi svetlé", "veľmi svetlá"}},
        {QStringLiteral("ultralight"), {"veľmi svetlé", "veľmi svetlá"}},
        {QStringLiteral("thin"), {"tenké", "tenká"}},
        {QStringLiteral("hairline"), {"tenké", "tenká"}},
        {QStringLiteral("condensed"), {"zúžené", "zúžená"}},
        {QStringLiteral("semicondensed"), {"mierne zúžené", "mierne zúžená"}},
        {QStringLiteral("extracondensed"), {"veľmi zúžené", "veľmi zúžená"}},
        {QStringLiteral("ultracondensed"), {"veľmi zúžené", "veľmi zúžená"}},
        {QStringLiteral("narrow"), {"úzke", "úzka"}},
        {QStringLiteral("expanded"), {"rozšírené", "rozšírená"}},
        {QStringLiteral("extended"), {"rozšírené", "rozšírená"}},
        {QStringLiteral("wide"), {"rozšírené", "rozšírená"}},
    };
    return words;
}

} // namespace

QString FontChoice::nearestStyle(const QString& family, bool bold, bool italic) {
    const int wanted = bold ? QFont::Bold : QFont::Normal;
    QString best;
    int bestScore = std::numeric_limits<int>::max();
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
        // The font the dialog makes of the style: its slant counts oblique as italic too.
        const QFont probe = QFontDatabase::font(family, style, 12);
        // Weights do not exceed 1000, so a wrong slant at 10000 outweighs any difference in
        // weight. For bold italic (700), "Bold Oblique" at 700 scores 0, "Oblique" at 400 scores
        // 300 and "Bold" scores 10000. On a tie the style listed first wins.
        const int score = (probe.italic() == italic ? 0 : 10000) + std::abs(probe.weight() - wanted);
        if (score < bestScore) {
            bestScore = score;
            best = style;
        }
    }
    return best;
}

QString FontChoice::withoutFoundry(const QString& family) {
    // Text must come before the bracket, so a name that is nothing but "[x]" does not match and is
    // returned unchanged.
    static const QRegularExpression tagged(QStringLiteral("^(.*\\S)\\s*\\[[^\\]]*\\]$"));
    const QRegularExpressionMatch m = tagged.match(family);
    return m.hasMatch() ? m.captured(1) : family;
}

QString FontChoice::styleCaption(const QString& style) {
    // "SemiBold Italic", "Semi-Bold Italic", "Semibold Italic" all name the same style.
    QString spaced = style;
    // "SemiBold" and "Semi-Bold" both reach the loop as two words, while "Semibold" arrives
    // already joined.
    spaced.replace(QRegularExpression(QStringLiteral("([a-z])([A-Z])")), QStringLiteral("\\1 \\2"));
    const QStringList raw = spaced.split(QRegularExpression(QStringLiteral("[\\s_-]+")), Qt::SkipEmptyParts);
    QStringList words;
    for (int i = 0; i < raw.size(); ++i) {
        const QString w = raw[i].toLower();
        const bool prefix = w == QLatin1String("semi") || w == QLatin1String("demi") || w == QLatin1String("extra") ||
                            w == QLatin1String("ultra");
        // Joined only when the table knows the pair: "Extra Light" becomes "extralight", while
        // "Ultra Narrow" stays two words. The ++i below consumes the second half.
        if (prefix && i + 1 < raw.size() && styleWords().contains(w + raw[i + 1].toLower())) {
            words << w + raw[++i].toLower();
            continue;
        }
        words << raw[i];
    }
    // The slant is settled over all words before any is translated, since it decides their form:
    // "Bold Italic" and "Italic Bold" both give "Tučná kurzíva".
    bool italic = false;
    QStringList kept; // the words that name more than the slant, as the face writes them
    for (const QString& w : std::as_const(words)) {
        const QString lower = w.toLower();
        if (lower == QLatin1String("italic") || lower == QLatin1String("oblique") ||
            lower == QLatin1String("slanted") || lower == QLatin1String("inclined"))
            italic = true;
        else if (lower != QLatin1String("regular") && lower != QLatin1String("normal") &&
                 lower != QLatin1String("book") && lower != QLatin1String("roman") && lower != QLatin1String("plain"))
            kept << w;
    }
    QStringList out;
    for (const QString& w : std::as_const(kept)) {
        const auto it = styleWords().constFind(w.toLower());
        // A word of the face's own (a number, a name) stays as the face writes it.
        out << (it == styleWords().constEnd() ? w : QString::fromUtf8(italic ? it->beforeItalic : it->alone));
    }
    if (italic)
        out << QStringLiteral("kurzíva");
    // Nothing is left for "Regular", "Book" or an empty style; the fallback word also guarantees
    // that caption[0] exists.
    QString caption = out.isEmpty() ? QStringLiteral("normálne") : out.join(QLatin1Char(' '));
    caption[0] = caption[0].toUpper();
    return caption;
}

QFont FontChoice::shown(const QFont& documentFont) {
    const QString family = installedFamily(documentFont);
    QFont shown(family);
    shown.setFamilies({family});
    const QString style = nearestStyle(family, isBold(documentFont), documentFont.italic());
    if (!style.isEmpty()) {
        // Weight and slant come from the style itself, not from the document. If a family has no
        // bold, a bold document is shown as normal; chosen() then compares normal with normal and
        // leaves the document bold.
        const QFont probe = QFontDatabase::font(family, style, 12);
        shown.setStyleName(style);
        shown.setWeight(probe.weight());
        shown.setItalic(probe.italic());
    } else {
        shown.setWeight(isBold(documentFont) ? QFont::Bold : QFont::Normal);
        shown.setItalic(documentFont.italic());
    }
    // pointSize() is -1 for a font sized in pixels; QFontInfo then supplies the size in points.
    const int points =
        documentFont.pointSize() > 0 ? documentFont.pointSize() : QFontInfo(documentFont).pointSize();
    shown.setPointSize(qMax(1, points));
    shown.setUnderline(documentFont.underline());
    shown.setStrikeOut(documentFont.strikeOut());
    return shown;
}

QFont FontChoice::chosen(const QFont& documentFont, const QFont& shownFont, const QFont& selected) {
    QFont result = documentFont;
    // The foundry only tells two installed copies of a face apart: documents name the face.
    const QString family = withoutFoundry(selected.family());
    // Compared with the face shown, not the document's: Arial shown as Liberation Sans and left
    // there stays Arial. Moving between two foundry copies of one face changes nothing either.
    if (family.compare(withoutFoundry(shownFont.family()), Qt::CaseInsensitive) != 0) {
        result.setFamily(family);
        result.setFamilies({family});
    }
    // Sizes are compared in whole points, so a document's 10.5 survives unless the user picks
    // another size.
    if (selected.pointSize() > 0 && selected.pointSize() != shownFont.pointSize())
        result.setPointSize(selected.pointSize());
    // Only crossing the bold line counts: going from Normal to Medium keeps the document's weight,
    // and going from Normal to DemiBold stores plain Bold.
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
