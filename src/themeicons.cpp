/*
 * Picks an icon for each named command and puts it on the widgets. apply() walks the actions and
 * buttons below a root widget, and icon() tries the desktop theme first and falls back to the
 * built-in drawing. On a dark palette ownIcon() turns that drawing into a set of pixmaps, each
 * given a light rim by withRim(). The palette is read at the time of the call, so icons follow a
 * later palette change only when apply() runs again.
 */
#include "themeicons.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace ThemeIcons {

namespace {

// Icon names that desktop icon themes share (freedesktop.org names, plus the widely shipped
// format-text-* and format-list-* extensions). Case changes have no common name.
const QHash<QString, QString>& themeNames() {
    // Built on the first call and shared by later ones.
    static const QHash<QString, QString> names = {
        {QStringLiteral("new"), QStringLiteral("document-new")},
        {QStringLiteral("open"), QStringLiteral("document-open")},
        {QStringLiteral("save"), QStringLiteral("document-save")},
        {QStringLiteral("preview"), QStringLiteral("document-print-preview")},
        {QStringLiteral("print"), QStringLiteral("document-print")},
        {QStringLiteral("exit"), QStringLiteral("application-exit")},
        {QStringLiteral("undo"), QStringLiteral("edit-undo")},
        {QStringLiteral("cut"), QStringLiteral("edit-cut")},
        {QStringLiteral("copy"), QStringLiteral("edit-copy")},
        {QStringLiteral("paste"), QStringLiteral("edit-paste")},
        {QStringLiteral("find"), QStringLiteral("edit-find")},
        {QStringLiteral("replace"), QStringLiteral("edit-find-replace")},
        {QStringLiteral("font"), QStringLiteral("preferences-desktop-font")},
        {QStringLiteral("font-color"), QStringLiteral("format-text-color")},
        {QStringLiteral("bold"), QStringLiteral("format-text-bold")},
        {QStringLiteral("italic"), QStringLiteral("format-text-italic")},
        {QStringLiteral("underline"), QStringLiteral("format-text-underline")},
        {QStringLiteral("align-left"), QStringLiteral("format-justify-left")},
        {QStringLiteral("align-center"), QStringLiteral("format-justify-center")},
        {QStringLiteral("align-right"), QStringLiteral("format-justify-right")},
        {QStringLiteral("bullets"), QStringLiteral("format-list-unordered")},
        {QStringLiteral("indent-less"), QStringLiteral("format-indent-less")},
        {QStringLiteral("indent-more"), QStringLiteral("format-indent-more")},
        {QStringLiteral("close-preview"), QStringLiteral("window-close")},
        {QStringLiteral("zoom-in"), QStringLiteral("zoom-in")},
        {QStringLiteral("zoom-out"), QStringLiteral("zoom-out")},
        {QStringLiteral("page-first"), QStringLiteral("go-first")},
        {QStringLiteral("page-previous"), QStringLiteral("go-previous")},
        {QStringLiteral("page-next"), QStringLiteral("go-next")},
        {QStringLiteral("page-last"), QStringLiteral("go-last")},
    };
    return names;
}

// The drawing at one size, with a rim of rimColor around everything it paints: every pixel
// within radius of the drawing takes the rim colour, the drawing is painted over it.
QPixmap withRim(const QIcon& drawing, int size, qreal ratio, const QColor& rimColor) {
    // Work is done in device pixels: size 16 at ratio 2 is drawn as 32 by 32.
    const int px = qRound(size * ratio);
    QImage ink = drawing.pixmap(QSize(px, px)).toImage().convertToFormat(QImage::Format_ARGB32);
    // pixmap() may answer with a different size than asked for, so the image is scaled to fit; the
    // loops below use its real size, not px.
    if (ink.size() != QSize(px, px))
        ink = ink.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // One device pixel at ratio 1 and two at ratio 2, so the rim looks equally thick on both.
    const int radius = std::max(1, qRound(ratio));
    QImage rim(ink.size(), QImage::Format_ARGB32);
    rim.fill(Qt::transparent);
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            // The strongest alpha in the square around the pixel decides how solid the rim is
            // there. Reading from ink and writing to rim keeps the result from spreading further
            // as the loops advance.
            int alpha = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= ink.height())
                    continue;
                const QRgb* line = reinterpret_cast<const QRgb*>(ink.constScanLine(yy));
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    if (xx >= 0 && xx < ink.width())
                        alpha = std::max(alpha, qAlpha(line[xx]));
                }
            }
            QColor c = rimColor;
            // Soft edges of the drawing give a softer rim: a neighbour alpha of 128 with a rim
            // alpha of 0.85 gives about 0.43.
            c.setAlphaF(c.alphaF() * alpha / 255.0);
            rim.setPixelColor(x, y, c);
        }
    }
    QPainter p(&rim);
    p.drawImage(0, 0, ink);
    p.end();
    QPixmap out = QPixmap::fromImage(rim);
    // Set last, so the finished pixmap counts as size logical pixels instead of px.
    out.setDevicePixelRatio(ratio);
    return out;
}

} // namespace

QString themeName(const QString& ownName) {
    // An unknown name gives an empty string, which icon() takes as having no theme counterpart.
    return themeNames().value(ownName);
}

bool isDark(const QPalette& palette) {
    // A lightness of exactly 0.5 counts as light.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QIcon ownIcon(const QString& ownName, const QPalette& palette) {
    const QIcon drawing(QStringLiteral(":/icons/%1.svg").arg(ownName));
    if (!isDark(palette))
        return drawing;
    // The rim takes the palette's own light text colour, slightly see-through so the
    // drawing's colours still lead.
    QColor rimColor = palette.color(QPalette::WindowText);
    rimColor.setAlphaF(0.85);
    QIcon out;
    // Five sizes at two ratios make ten pixmaps, the largest 96 pixels wide. The rim is made
    // separately for each, because scaling one finished picture would change its thickness.
    for (const int size : {16, 22, 24, 32, 48}) {
        for (const qreal ratio : {1.0, 2.0})
            out.addPixmap(withRim(drawing, size, ratio, rimColor));
    }
    return out;
}

QIcon icon(const QString& ownName, const QPalette& palette) {
    const QString name = themeName(ownName);
    // A name in the table does not mean the current theme has that icon, so the theme is asked
    // before its icon is used.
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return ownIcon(ownName, palette);
}

void apply(QWidget* root) {
    const QPalette palette = root->palette();
    // Keeps one icon per name for this call, so an action and a button with the same drawing share
    // it and the rims are computed once.
    QHash<QString, QIcon> made;
    const auto iconFor = [&](const QString& name) {
        auto it = made.find(name);
        if (it == made.end())
            it = made.insert(name, icon(name, palette));
        return *it;
    };
    const auto actions = root->findChildren<QAction*>();
    for (QAction* a : actions) {
        const QString name = a->property(IconProperty).toString();
        // Without the property the name is empty, and whatever icon the object already has is left
        // alone.
        if (!name.isEmpty())
            a->setIcon(iconFor(name));
    }
    const auto buttons = root->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        const QString name = b->property(IconProperty).toString();
        if (!name.isEmpty())
            b->setIcon(iconFor(name));
    }
}

} // namespace ThemeIcons
