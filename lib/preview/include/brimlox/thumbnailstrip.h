#pragma once
// A column of page miniatures for a PageView: one per page, captioned by its number, the
// current page framed in blue and kept in view; a click makes that page current.
// Miniatures are rendered only when they come into view and are kept in a cache, so a long
// document costs nothing until it is scrolled through.

#include "brimlox/pageset.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QPointer>

namespace brimlox {

class PageView;

class ThumbnailStrip : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailStrip(QWidget* parent = nullptr);
    ~ThumbnailStrip() override;

    void setPreview(PageView* view);
    PageView* preview() const { return m_view; }

    // Scale of a miniature: (thumbSize + 1) / 18 pixels per millimetre of paper.
    int thumbSize() const { return m_thumbSize; }
    void setThumbSize(int size);
    // The caption template; "#" stands for the page number.
    QString pageCaption() const { return m_caption; }
    void setPageCaption(const QString& caption);

    QSize miniatureSize() const;
    // The miniature's rectangle in viewport coordinates, and the page at a viewport point (0: none).
    QRect miniatureRect(int page) const;
    int pageAt(const QPoint& pos) const;
    // How many miniatures have been rendered so far (they are rendered only when shown).
    int renderedCount() const { return m_rendered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int cellHeight() const;
    int pageCount() const;
    void updateScrollBars();
    void scrollToPage(int page);
    void invalidateAll();
    const QImage& miniature(int page);

    QPointer<PageView> m_view;
    int m_thumbSize = 6;
    QString m_caption = QStringLiteral("#");
    QCache<int, QImage> m_cache;
    int m_rendered = 0;
};

} // namespace brimlox
