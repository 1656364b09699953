#pragma once
// The page view of a preview: shows the current page of its page set on a silver
// background, at a zoom given in whole percent (100 % = 96 pixels per inch), with page
// navigation, text written onto pages and printing. Knows nothing of the program using it.

#include "brimlox/pageset.h"

#include <QAbstractScrollArea>

class QPrinter;
class QTextDocument;

namespace brimlox {

class PageSink;

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 5;
    // Far beyond any use, and keeps the scroll ranges well inside int.
    static constexpr int kMaxZoom = 1000;
    static constexpr int kZoomStep = 10;
    static constexpr int kGutter = 10;
    static constexpr int kShadow = 5;

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    PageSet* pages() const { return m_pages; }

    // Pages ------------------------------------------------------------------------
    // Removes every page but one, empties it and makes it current.
    void clear();
    // Replaces the pages (and what was written on them) with a copy of doc laid out for a
    // device of dpi dots per inch; page 1 becomes current.
    void layoutDocument(const QTextDocument& doc, int dpi);
    int pageCount() const { return m_pages->pageCount(); }
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    void firstPage() { setCurrentPage(1); }
    void previousPage() { setCurrentPage(m_current - 1); }
    void nextPage() { setCurrentPage(m_current + 1); }
    void lastPage() { setCurrentPage(pageCount()); }

    // Paper -------------------------------------------------------------------------
    PageOrientation orientation() const { return m_pages->orientation(); }
    void setOrientation(PageOrientation orientation) { m_pages->setOrientation(orientation); }
    qreal pageWidthMm() const { return m_pages->pageSizeMm().width(); }
    qreal pageHeightMm() const { return m_pages->pageSizeMm().height(); }

    // Writes text onto the current page at (xMm, yMm) from its top-left corner.
    void writeText(const QString& text, qreal xMm, qreal yMm);
    // Shows the current page again.
    void redraw();

    // Zoom --------------------------------------------------------------------------
    int zoom() const { return m_zoom; }
    // Clamped to kMinZoom..kMaxZoom; the scroll bars keep their fractions.
    void setZoom(int percent);
    void zoomIn() { setZoom(m_zoom + kZoomStep); }
    void zoomOut() { setZoom(m_zoom - kZoomStep); }
    // The page's size on screen at the current zoom.
    QSize pageSizePx() const;
    // Where the current page's top-left corner is in the viewport.
    QPoint pageOrigin() const;

    // Printing ----------------------------------------------------------------------
    // The print job's document name.
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // Prints pages from..to, copies times in the given order (see PageSet::print),
    // processing pending window events after every page. Returns "" or the error. Refused
    // while another job runs.
    QString print(PageSink& sink, int from, int to, int copies, PrintOrder order = {});
    QString print(QPrinter* printer, int from, int to, int copies, PrintOrder order = {});
    bool isPrinting() const { return m_printing; }

signals:
    void currentPageChanged(int page);
    void zoomChanged(int percent);
    // Cleared, laid out or turned: the number or the paper of the pages changed.
    void pagesChanged();
    void pageContentChanged(int page);
    void orientationChanged(brimlox::PageOrientation orientation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onPagesChanged();
    void updateScrollBars();
    qreal pixelsPerMm() const;

    PageSet* m_pages;
    int m_current = 1;
    int m_zoom = 100;
    bool m_printing = false;
    PageOrientation m_shownOrientation = PageOrientation::Portrait;
    QString m_title;
};

} // namespace brimlox
