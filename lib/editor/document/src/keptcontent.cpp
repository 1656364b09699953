#include "brimlox/keptcontent.h"

#include "wmfpainter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>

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

class Handler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& f) override {
        const auto kind = Kind(f.intProperty(KindProperty));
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
        const double scale = devicePixelsPerPoint(doc);
        const double w = qMax(MinBoxPt, f.doubleProperty(WidthProperty));
        const double h = qMax(MinBoxPt, f.doubleProperty(HeightProperty));
        return QSizeF(w * scale, h * scale);
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                    const QTextFormat& f) override {
        const auto kind = Kind(f.intProperty(KindProperty));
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
            const QVariant v =
                doc->resource(QTextDocument::ImageResource, QUrl(f.stringProperty(ImageProperty)));
            const QImage image = v.value<QImage>();
            if (!image.isNull()) {
                painter->drawImage(rect, image);
                return;
            }
        }
        // A metafile (a chart, a formula) is drawn with its text; a text box as a frame (pages
        // write its text into it); other kinds as a crossed box.
        const QByteArray rtf = rtfOf(doc, f);
        if (const QByteArray metafile = wmf::metafileOf(rtf); !metafile.isEmpty() && wmf::draw(painter, metafile, rect))
            return;
        if (const QByteArray pict = wmf::macPictureOf(rtf); !pict.isEmpty() && wmf::drawMacPicture(painter, pict, rect))
            return;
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
    if (item.kind == Kind::Picture && !item.image.isNull()) {
        const QString name = newName(doc, "brimlox-image:");
        doc->addResource(QTextDocument::ImageResource, QUrl(name), item.image);
        f.setProperty(ImageProperty, name);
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
            if (isKept(f) || f.hasProperty(LinkProperty) || f.hasProperty(FieldProperty))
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
