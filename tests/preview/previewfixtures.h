#pragma once
// Small documents whose pagination can be worked out by hand: every line has a fixed height.

#include "brimlox/pagesink.h"

#include <QImage>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

// 24 px at 96 dpi = 6.35 mm: 246.2 mm of portrait text area holds 38 lines, 159.2 mm of
// landscape text area 25 lines.
constexpr qreal kLineHeightPx = 24.0;
constexpr int kLinesPerPortraitPage = 38;
constexpr int kLinesPerLandscapePage = 25;

inline QString lineText(int i) {
    return QStringLiteral("Riadok %1").arg(i);
}

// Replaces doc's content with the given number of fixed-height lines.
inline void fillFixedLines(QTextDocument* doc, int lines) {
    QTextCursor c(doc);
    QTextBlockFormat fmt;
    fmt.setLineHeight(kLineHeightPx, QTextBlockFormat::FixedHeight);
    fmt.setTopMargin(0);
    fmt.setBottomMargin(0);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    for (int i = 0; i < lines; ++i) {
        if (i == 0)
            c.setBlockFormat(fmt);
        else
            c.insertBlock(fmt);
        c.insertText(lineText(i));
    }
    c.endEditBlock();
}

inline std::unique_ptr<QTextDocument> fixedLineDocument(int lines) {
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    fillFixedLines(doc.get(), lines);
    return doc;
}

// Records which pages a job printed, in which orientation, and can fail on a given page.
class RecordingSink : public brimlox::PageSink {
public:
    struct Sheet {
        int page;
        QPageLayout::Orientation orientation;
        QSizeF sizeMm;
    };
    QList<Sheet> sheets;
    QList<int> pages() const {
        QList<int> list;
        for (const Sheet& s : sheets)
            list.append(s.page);
        return list;
    }
    int failAtSheet = -1; // 0-based sheet index at which startPage fails
    int finished = 0;
    QImage lastImage;

    QPainter* startPage(int page, const QPageLayout& layout) override {
        if (int(sheets.size()) == failAtSheet) {
            m_error = QStringLiteral("failed");
            return nullptr;
        }
        sheets.append({page, layout.orientation(), layout.fullRectPoints().size() * 25.4 / 72.0});
        if (m_painter.isActive())
            m_painter.end();
        const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
        lastImage = QImage((mm * kPxPerMm).toSize(), QImage::Format_RGB32);
        lastImage.fill(Qt::white);
        m_painter.begin(&lastImage);
        return &m_painter;
    }
    qreal pixelsPerMm() const override { return kPxPerMm; }
    QString finish() override {
        ++finished;
        if (m_painter.isActive())
            m_painter.end();
        return m_error;
    }

    static constexpr qreal kPxPerMm = 4.0;

private:
    QPainter m_painter;
    QString m_error;
};

// The bounding box of the non-white pixels of an image, or an empty rectangle.
inline QRect inkBounds(const QImage& image, const QRect& within = QRect()) {
    const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(line[x]) < 160) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
