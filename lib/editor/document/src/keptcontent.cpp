#include "brimlox/keptcontent.h"

#include "wmfpainter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCache>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brimlox::kept {

namespace {

const char GroupsProperty[] = "brimloxDocumentGroups";
const char CounterProperty[] = "brimloxKeptCounter";
const char HandlerName[] = "brimloxKeptHandler";

constexpr double PointsPerInch = 72.0;
// The smallest box drawn, so an item of no size can still be seen and deleted.
constexpr double MinBoxPt = 6.0;

// Shown size of an item in device pixels of the layout's paint device.
double devicePixelsPerPoint(const QTextDocument* doc) {
    const QPaintDevice* pd = doc->documentLayout() ? doc->documentLayout()->paintDevice() : nullptr;
    const int dpi = pd ? pd->logicalDpiY() : 96;
    return dpi / PointsPerInch;
}

QFont fontOf(const QTextFormat& f, bool mark) {
    QFont font = f.toCharFormat().font();
    if (mark && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.65);
    return font;
}

// The largest image a picture's reader may allocate, in megabytes.
constexpr int AllocationLimitMb = 128;
// What the decoded pictures of one layout may hold together, in kilobytes: at least one
// picture of MaxDecodedPixels, which a printer may draw on several pages (one taller than a page).
constexpr int CacheBudgetKb = 80 * 1024;

QSizeF shownSizePt(const QTextFormat& f) {
    return QSizeF(qMax(MinBoxPt, f.doubleProperty(WidthProperty)),
                  qMax(MinBoxPt, f.doubleProperty(HeightProperty)));
}

QByteArray formatOf(const QByteArray& bytes) {
    return bytes.startsWith("\x89PNG") ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg");
}

// The decoded pictures of one layout, each at the sizes it was drawn at (a page and its
// miniature, say); beyond the budget the least recently drawn are let go.
class PictureCache {
public:
    QImage image(const QString& name, const QByteArray& bytes, QSizeF sizePt, QSizeF devicePx) {
        QBuffer header;
        header.setData(bytes);
        header.open(QIODevice::ReadOnly);
        // The header alone: cheap enough to read on every paint.
        const QSize natural = QImageReader(&header, formatOf(bytes)).size();
        const QSize size = decodeSize(natural, sizePt, devicePx);
        if (size.isEmpty())
            return {};
        const QString key = keyOf(name, size);
        // A picture that could not be decoded stays a box instead of being tried on every paint.
        if (const Entry* entry = found(key, bytes))
            return entry->image;
        // Scaled down from a larger one at hand (the page's, for its miniature), since every
        // decode reads all of the picture's pixels, however small the image it makes.
        QList<QSize>& sizes = m_sizes[name];
        const Entry* larger = nullptr;
        for (auto it = sizes.begin(); it != sizes.end();) {
            const Entry* entry = found(keyOf(name, *it), bytes);
            if (!entry) {
                it = sizes.erase(it);
                continue;
            }
            if (!entry->image.isNull() && it->width() >= size.width() && it->height() >= size.height() &&
                (!larger || entry->image.width() < larger->image.width()))
                larger = entry;
            ++it;
        }
        if (larger) {
            const QImage image = larger->image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            remember(name, size, bytes, image);
            return image;
        }
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, formatOf(bytes));
        reader.setAllocationLimit(AllocationLimitMb);
        // Most readers then decode straight to the smaller size (PNG row by row, JPEG by its
        // own scaling) and never hold the picture's full pixels.
        if (size != natural)
            reader.setScaledSize(size);
        const QImage image = reader.read();
        remember(name, size, bytes, image);
        return image;
    }

private:
    struct Entry {
        QByteArray bytes;
        QImage image; // null when the bytes could not be decoded
    };

    static QString keyOf(const QString& name, QSize size) {
        return name + u'@' + QString::number(size.width()) + u'x' + QString::number(size.height());
    }

    // A name stands for one picture; the entry holds the bytes it was decoded from, so the
    // same data is recognised by its address and nothing else can take that address.
    const Entry* found(const QString& key, const QByteArray& bytes) {
        const Entry* entry = m_entries.object(key);
        return entry && (entry->bytes.constData() == bytes.constData() || entry->bytes == bytes) ? entry
                                                                                                 : nullptr;
    }

    void remember(const QString& name, QSize size, const QByteArray& bytes, const QImage& image) {
        const qint64 cost = image.sizeInBytes() / 1024 + 1;
        // One picture beyond the budget is drawn and let go.
        if (m_entries.insert(keyOf(name, size), new Entry{bytes, image},
                             qMin<qint64>(cost, CacheBudgetKb + 1)) &&
            !m_sizes[name].contains(size))
            m_sizes[name].append(size);
    }

    QCache<QString, Entry> m_entries{CacheBudgetKb};
    QHash<QString, QList<QSize>> m_sizes; // the sizes of each picture that may be in m_entries
};

class Handler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QImage picture(QTextDocument* doc, const QTextFormat& f, QSizeF devicePx) {
        const QString name = f.stringProperty(ImageProperty);
        const QByteArray bytes = doc->resource(QTextDocument::UserResource, QUrl(name)).toByteArray();
        if (bytes.isEmpty())
            return {};
        return m_pictures.image(name, bytes, shownSizePt(f), devicePx);
    }

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& f) override {
        const auto kind = Kind(f.intProperty(KindProperty));
        if (kind == Kind::Comment)
            return QSizeF(0, 0);
        if (kind == Kind::Mark || kind == Kind::Result) {
            QPaintDevice* pd = doc->documentLayout()->paintDevice();
            const QFont full = fontOf(f, false);
            const QFontMetricsF fm = pd ? QFontMetricsF(full, pd) : QFontMetricsF(full);
            const QFont shown = fontOf(f, kind == Kind::Mark);
            const QFontMetricsF sm = pd ? QFontMetricsF(shown, pd) : QFontMetricsF(shown);
            // The item stands on the baseline; its height is the line's ascent, so it never
            // makes the line taller than its text.
            return QSizeF(
                qMax(sm.horizontalAdvance(f.stringProperty(TextProperty)), fm.averageCharWidth() / 2),
                fm.ascent());
        }
        return shownSizePt(f) * devicePixelsPerPoint(doc);
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                    const QTextFormat& f) override {
        const auto kind = Kind(f.intProperty(KindProperty));
        if (kind == Kind::Comment)
            return;
        if (kind == Kind::Mark || kind == Kind::Result) {
            const QTextCharFormat cf = f.toCharFormat();
            QFont shown = fontOf(f, kind == Kind::Mark);
            // The text around the item was laid out for the layout's device and the painter is
            // scaled from there to its own; a size in points would be taken at the painter's
            // resolution and come out scaled twice (huge on a printer when the layout is coarser).
            const QPaintDevice* pd = doc->documentLayout()->paintDevice();
            if (pd && shown.pointSizeF() > 0)
                shown.setPixelSize(qMax(1, qRound(shown.pointSizeF() * pd->logicalDpiY() / PointsPerInch)));
            painter->save();
            painter->setFont(shown);
            const QBrush fg = cf.foreground();
            painter->setPen(fg.style() != Qt::NoBrush ? fg.color() : QColor(Qt::black));
            const QFontMetricsF sm = pd ? QFontMetricsF(shown, pd) : QFontMetricsF(shown, painter->device());
            // Marks are raised: their top meets the line's ascent. Results sit on the baseline.
            const double baseline = kind == Kind::Mark ? rect.top() + sm.ascent() : rect.bottom();
            painter->drawText(QPointF(rect.left(), baseline), f.stringProperty(TextProperty));
            painter->restore();
            return;
        }
        if (kind == Kind::Picture) {
            // Decoded for the pixels it covers on the device drawn on: few on the screen,
            // more on a printer.
            const QImage image = picture(doc, f, painter->deviceTransform().mapRect(rect).size());
            if (!image.isNull()) {
                // The image is up to a fifth larger than its place (or smaller, beyond 300 dpi).
                painter->save();
                painter->setRenderHint(QPainter::SmoothPixmapTransform);
                painter->drawImage(rect, image);
                painter->restore();
                return;
            }
        }
        // A metafile (a chart, a formula) is drawn with its text; a text box as a frame (pages
        // write its text into it); other kinds as a crossed box.
        if (const auto drawing = Drawing(f.intProperty(DrawingProperty)); drawing != Drawing::None) {
            const QByteArray bytes =
                doc->resource(QTextDocument::UserResource, QUrl(f.stringProperty(ImageProperty)))
                    .toByteArray();
            if (drawing == Drawing::Metafile ? wmf::draw(painter, bytes, rect)
                                             : wmf::drawMacPicture(painter, bytes, rect))
                return;
        }
        const QByteArray rtf = rtfOf(doc, f);
        painter->save();
        QPen pen(QColor(128, 128, 128));
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        if (!rtf.contains("\\shptxt")) {
            painter->drawLine(rect.topLeft(), rect.bottomRight());
            painter->drawLine(rect.bottomLeft(), rect.topRight());
        }
        painter->restore();
    }

private:
    PictureCache m_pictures;
};

QString newName(QTextDocument* doc, const char* scheme) {
    const qlonglong n = doc->property(CounterProperty).toLongLong() + 1;
    doc->setProperty(CounterProperty, n);
    return QString::fromLatin1(scheme) + QString::number(n);
}

} // namespace

void install(QTextDocument* doc) {
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    if (layout->handlerForObject(KeptObject))
        return;
    auto* handler = new Handler(layout);
    handler->setObjectName(QString::fromLatin1(HandlerName));
    layout->registerHandler(KeptObject, handler);
}

QTextCharFormat formatFor(QTextDocument* doc, const Item& item) {
    QTextCharFormat f;
    f.setObjectType(KeptObject);
    f.setProperty(KindProperty, int(item.kind));
    const QString raw = newName(doc, "brimlox-kept:");
    doc->addResource(QTextDocument::UserResource, QUrl(raw), item.rtf);
    f.setProperty(RawProperty, raw);
    if (!item.prefix.isEmpty())
        f.setProperty(PrefixProperty, item.prefix);
    if (item.kind == Kind::Mark || item.kind == Kind::Result)
        f.setProperty(TextProperty, item.text);
    const bool drawing = item.kind == Kind::Box && item.drawing != Drawing::None;
    if ((item.kind == Kind::Picture || drawing) && !item.picture.isEmpty()) {
        const QString name = newName(doc, "brimlox-image:");
        doc->addResource(QTextDocument::UserResource, QUrl(name), item.picture);
        f.setProperty(ImageProperty, name);
        if (drawing)
            f.setProperty(DrawingProperty, int(item.drawing));
    }
    if (item.kind == Kind::Picture || item.kind == Kind::Box) {
        f.setProperty(WidthProperty, item.sizePt.width());
        f.setProperty(HeightProperty, item.sizePt.height());
    }
    return f;
}

void insert(QTextCursor& cursor, const Item& item, const QTextCharFormat& base) {
    QTextCharFormat f = base;
    f.merge(formatFor(cursor.document(), item));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

QSize decodeSize(QSize natural, QSizeF sizePt, QSizeF devicePx) {
    if (natural.isEmpty())
        return {};
    auto side = [](int pixels, double pt, double device) {
        double want = std::min(device, pt * MaxPictureDpi / PointsPerInch);
        if (!(want >= 1.0))
            want = 1.0; // also for NaN
        double ratio = std::min(1.0, want / pixels);
        // In quarter-octave steps, so a slightly different zoom draws the image already decoded.
        ratio = std::min(1.0, std::exp2(std::ceil(std::log2(ratio) * 4.0) / 4.0));
        return std::max(1, int(std::ceil(pixels * ratio)));
    };
    QSize size(side(natural.width(), sizePt.width(), devicePx.width()),
               side(natural.height(), sizePt.height(), devicePx.height()));
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > MaxDecodedPixels) {
        const double k = std::sqrt(double(MaxDecodedPixels) / double(pixels));
        size = QSize(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
    }
    return size;
}

QImage shownImage(QTextDocument* doc, const QTextFormat& f, QSizeF devicePx) {
    if (!isKept(f) || Kind(f.intProperty(KindProperty)) != Kind::Picture || !doc->documentLayout())
        return {};
    auto* handler = dynamic_cast<Handler*>(doc->documentLayout()->handlerForObject(KeptObject));
    return handler ? handler->picture(doc, f, devicePx) : QImage();
}

QString addBytes(QTextDocument* doc, const QByteArray& bytes) {
    const QString name = newName(doc, "brimlox-kept:");
    doc->addResource(QTextDocument::UserResource, QUrl(name), bytes);
    return name;
}

QByteArray bytesOf(const QTextDocument* doc, const QString& name) {
    return doc->resource(QTextDocument::UserResource, QUrl(name)).toByteArray();
}

bool isKept(const QTextFormat& f) {
    return f.objectType() == KeptObject;
}

QByteArray rtfOf(const QTextDocument* doc, const QTextFormat& f) {
    const QVariant v = doc->resource(QTextDocument::UserResource, QUrl(f.stringProperty(RawProperty)));
    return v.toByteArray();
}

void setDocumentGroups(QTextDocument* doc, const DocumentGroups& groups) {
    doc->setProperty(GroupsProperty, QVariant::fromValue(groups.beforeBody));
    doc->setProperty("brimloxFontEntries", groups.fontEntries);
    doc->setProperty("brimloxFontCount", groups.fontCount);
    doc->setProperty("brimloxDefaultFont", groups.defaultFont);
    doc->setProperty("brimloxColourEntries", groups.colourEntries);
    doc->setProperty("brimloxColourCount", groups.colourCount);
    QVariantHash fonts;
    for (auto it = groups.fontNumbers.constBegin(); it != groups.fontNumbers.constEnd(); ++it)
        fonts.insert(it.key(), it.value());
    doc->setProperty("brimloxFontNumbers", fonts);
    doc->setProperty("brimloxSymbolFont", groups.symbolFont);
    doc->setProperty("brimloxDefaultLanguage", groups.defaultLanguage);
    QVariantList colours;
    for (auto it = groups.colourNumbers.constBegin(); it != groups.colourNumbers.constEnd(); ++it)
        colours << QVariant(uint(it.key())) << QVariant(it.value());
    doc->setProperty("brimloxColourNumbers", colours);
}

DocumentGroups documentGroups(const QTextDocument* doc) {
    DocumentGroups g;
    g.beforeBody = doc->property(GroupsProperty).toByteArray();
    g.fontEntries = doc->property("brimloxFontEntries").toByteArray();
    g.fontCount = doc->property("brimloxFontCount").toInt();
    const QVariant deff = doc->property("brimloxDefaultFont");
    g.defaultFont = deff.isValid() ? deff.toInt() : -1;
    g.colourEntries = doc->property("brimloxColourEntries").toByteArray();
    g.colourCount = doc->property("brimloxColourCount").toInt();
    const QVariantHash fonts = doc->property("brimloxFontNumbers").toHash();
    for (auto it = fonts.constBegin(); it != fonts.constEnd(); ++it)
        g.fontNumbers.insert(it.key(), it.value().toInt());
    const QVariant symbol = doc->property("brimloxSymbolFont");
    g.symbolFont = symbol.isValid() ? symbol.toInt() : -1;
    g.defaultLanguage = doc->property("brimloxDefaultLanguage").toInt();
    const QVariantList colours = doc->property("brimloxColourNumbers").toList();
    for (qsizetype i = 0; i + 1 < colours.size(); i += 2)
        g.colourNumbers.insert(QRgb(colours[i].toUInt()), colours[i + 1].toInt());
    return g;
}

void forgetDocumentGroups(QTextDocument* doc) {
    setDocumentGroups(doc, DocumentGroups{});
}

void setSectionBreak(QTextDocument* doc, int position, const QByteArray& bytes) {
    QTextCursor c(doc);
    c.setPosition(qBound(0, position, doc->characterCount() - 1));
    QTextBlockFormat f;
    f.setProperty(SectionProperty, addBytes(doc, bytes));
    c.mergeBlockFormat(f);
}

bool isSectionEnd(const QTextBlock& block) {
    return block.blockFormat().hasProperty(SectionProperty);
}

QByteArray sectionBytes(const QTextBlock& block) {
    return bytesOf(block.document(), block.blockFormat().stringProperty(SectionProperty));
}

bool hasKeptContent(const QTextDocument* doc) {
    if (!documentGroups(doc).isEmpty())
        return true;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (isSectionEnd(b))
            return true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (isKept(f) || f.hasProperty(LinkProperty) || f.hasProperty(FieldProperty) ||
                f.hasProperty(InnerFieldProperty))
                return true;
        }
    }
    return false;
}

QUrl linkUrl(const QString& target) {
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    static const QStringList Openable = {QStringLiteral("http"), QStringLiteral("https"),
                                         QStringLiteral("ftp"), QStringLiteral("mailto"),
                                         QStringLiteral("file")};
    if (!url.isValid() || !Openable.contains(url.scheme().toLower()))
        return {};
    return url;
}

void dropAll(QTextDocument* doc) {
    struct Span {
        int pos, length;
    };
    std::vector<Span> objects;
    std::vector<int> sectionEnds;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (isSectionEnd(b))
            sectionEnds.push_back(b.position());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (isKept(f) || f.isImageFormat())
                objects.push_back({frag.position(), frag.length()});
        }
    }
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const int pos : sectionEnds) {
        c.setPosition(pos);
        QTextBlockFormat f = c.blockFormat();
        f.clearProperty(SectionProperty);
        c.setBlockFormat(f);
    }
    // From the end, so the positions collected stay valid.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        c.setPosition(it->pos);
        c.setPosition(it->pos + it->length, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
    forgetDocumentGroups(doc);
}

} // namespace brimlox::kept

#include "keptcontent.moc"
