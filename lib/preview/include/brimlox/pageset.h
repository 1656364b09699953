#pragma once
// The pages of a preview: a copy of a document laid out once for the output device's
// resolution, plus text items written onto single pages. Painting page N is the one engine
// behind the page view, its miniatures, printing and PDF output, so the page breaks seen
// in the preview are exactly the printed ones.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>

class QPainter;
class QTextDocument;

namespace brimlox {

class PageSink;

enum class PageOrientation { Portrait, Landscape };

// The order in which a print job sends its pages and copies.
struct PrintOrder {
    bool reverse = false; // last page first
    bool collate = true;  // complete sets; otherwise each page copies times in a row
};

class PageSet : public QObject {
    Q_OBJECT
public:
    struct TextItem {
        QString text;
        QPointF posMm; // the text's top-left corner, from the page's top-left corner
        QFont font;
        QColor color;
    };

    static constexpr qreal kA4WidthMm = 210.0;
    static constexpr qreal kA4HeightMm = 297.0;

    explicit PageSet(QObject* parent = nullptr);
    ~PageSet() override;

    PageOrientation orientation() const { return m_orientation; }
    // Swaps the paper of every page; the laid-out text stays until the next layout.
    void setOrientation(PageOrientation orientation);
    // The paper in the current orientation, in millimetres.
    QSizeF pageSizeMm() const;

    // The text area's distance from each paper edge, in millimetres; used by the next layout.
    QMarginsF textMarginsMm() const { return m_marginsMm; }
    void setTextMarginsMm(const QMarginsF& margins) { m_marginsMm = margins; }

    // The font text items are written in (Arial 12 pt, black, unless changed).
    QFont writeFont() const { return m_writeFont; }
    void setWriteFont(const QFont& font) { m_writeFont = font; }
    QColor writeColor() const { return m_writeColor; }
    void setWriteColor(const QColor& color) { m_writeColor = color; }

    // Always at least 1.
    int pageCount() const;
    // Leaves one empty page.
    void clear();
    // Replaces the pages with a copy of source laid out for a device of dpi dots per inch.
    // source is not touched (its selection, undo stack and modified flag stay).
    void layout(const QTextDocument& source, int dpi);
    // The same for a document the page set may keep and change (no copy is made).
    void layoutTaking(std::unique_ptr<QTextDocument> doc, int dpi);
    // The resolution of the last layout, 0 after clear().
    int layoutDpi() const;
    // Where page `page` begins in the laid-out copy, as a character position; -1 if none.
    int firstPositionOfPage(int page) const;

    // Adds a text item to a page (1-based) in the write font; ignored for a page that does not exist.
    void addText(int page, const QString& text, const QPointF& posMm);
    QList<TextItem> textItems(int page) const;

    // Paints page `page` with its top-left corner at the painter's origin, at pixelsPerMm
    // device pixels per millimetre. exposedMm (page millimetres) limits the work to what
    // shows; an empty rectangle paints the whole page. The paper itself is not filled.
    void paintPage(QPainter* painter, int page, qreal pixelsPerMm, const QRectF& exposedMm = {}) const;

    // Prints pages from..to (clamped to 1..pageCount(), a reversed range is turned round),
    // copies times, each page in its own orientation: in order.reverse the last page comes
    // first; order.collate prints complete sets one after the other, otherwise every page
    // copies times in a row. afterPage runs after every page. The job prints the pages as
    // they were when it started, even if the set is cleared meanwhile. Returns "" or the error.
    QString print(PageSink& sink, int from, int to, int copies, const std::function<void()>& afterPage = {},
                  PrintOrder order = {}) const;

    // "{PAGE}" replaced by the page number in decimal.
    static QString substitutePlaceholders(const QString& text, int page);

signals:
    // The page list changed: cleared, laid out or turned to the other orientation.
    void pagesChanged();
    // Something was written on one page.
    void pageContentChanged(int page);

private:
    struct Layout;
    struct Content;
    static void paintContent(const Content& content, QPainter* painter, int page, qreal pixelsPerMm,
                             const QRectF& exposedMm);
    Content& mutableContent();

    std::shared_ptr<Content> m_content;
    PageOrientation m_orientation = PageOrientation::Portrait;
    QMarginsF m_marginsMm{20.0, 25.4, 20.0, 25.4};
    QFont m_writeFont;
    QColor m_writeColor = Qt::black;
};

} // namespace brimlox
