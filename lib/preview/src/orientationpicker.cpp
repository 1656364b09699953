/*
 * Keeps two checkable buttons and a painted sample sheet in step with one orientation, read from
 * the linked preview or, without one, from the picker's own field. A click runs through choose,
 * while a preview turned elsewhere reports back by signal; both end in syncButtons, which checks
 * the right button and repaints.
 */
#include "brimlox/orientationpicker.h"

#include "brimlox/pageview.h"

#include <QButtonGroup>
#include <QPainter>
#include <QToolButton>

namespace brimlox {

namespace {

constexpr int kButtonSize = 30;
constexpr int kShadow = 2;

QIcon sheetIcon(bool landscape) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QRect sheet = landscape ? QRect(2, 5, 16, 11) : QRect(4, 2, 11, 16);
    p.fillRect(sheet, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(sheet);
    // Text lines every 3 pixels, kept off the lower edge: the portrait sheet gets four (y = 5, 8,
    // 11, 14), the landscape one two (y = 8, 11).
    for (int y = sheet.top() + 3; y < sheet.bottom() - 1; y += 3)
        p.drawLine(sheet.left() + 2, y, sheet.right() - 2, y);
    return QIcon(pm);
}

} // namespace

OrientationPicker::OrientationPicker(QWidget* parent)
    : QWidget(parent), m_portrait(new QToolButton(this)), m_landscape(new QToolButton(this)) {
    m_portrait->setObjectName(QStringLiteral("portraitButton"));
    m_landscape->setObjectName(QStringLiteral("landscapeButton"));
    m_portrait->setIcon(sheetIcon(false));
    m_landscape->setIcon(sheetIcon(true));
    m_portrait->setAccessibleName(QStringLiteral("Na výšku"));
    m_landscape->setAccessibleName(QStringLiteral("Na šírku"));
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* b : {m_portrait, m_landscape}) {
        b->setCheckable(true);
        b->setFixedSize(kButtonSize, kButtonSize);
        group->addButton(b);
    }
    m_portrait->move(4, 8);
    m_landscape->move(4, 8 + kButtonSize + 6);
    connect(m_portrait, &QToolButton::clicked, this, [this] { choose(PageOrientation::Portrait); });
    connect(m_landscape, &QToolButton::clicked, this, [this] { choose(PageOrientation::Landscape); });
    syncButtons();
}

OrientationPicker::~OrientationPicker() = default;

void OrientationPicker::setPreview(PageView* view) {
    // Without this a replaced preview would go on refreshing the picker. It also keeps a second
    // call with the same view from connecting twice.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (view)
        connect(view, &PageView::orientationChanged, this, &OrientationPicker::syncButtons);
    syncButtons();
}

PageOrientation OrientationPicker::orientation() const {
    // m_view turns null by itself when the preview is destroyed; the answer is then the last
    // orientation chosen here.
    return m_view ? m_view->orientation() : m_orientation;
}

void OrientationPicker::choose(PageOrientation orientation) {
    // Compared with the effective orientation, not the field, because the preview may have been
    // turned by other code. A click on the checked button also arrives here and ends without a
    // signal.
    if (orientation == this->orientation()) {
        syncButtons();
        return;
    }
    // The preview is turned before anyone hears of the click, so a handler sees the new paper.
    m_orientation = orientation;
    if (m_view)
        m_view->setOrientation(orientation);
    syncButtons();
    if (orientation == PageOrientation::Portrait)
        emit portraitClicked();
    else
        emit landscapeClicked();
}

void OrientationPicker::syncButtons() {
    const bool portrait = orientation() == PageOrientation::Portrait;
    // setChecked does not emit clicked, so this cannot lead back into choose.
    m_portrait->setChecked(portrait);
    m_landscape->setChecked(!portrait);
    update();
}

void OrientationPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool portrait = orientation() == PageOrientation::Portrait;
    const int left = kButtonSize + 12;
    const QRect area(left, 4, width() - left - 4, height() - 8);
    // A4 proportions in whole pixels. In an area 98 pixels square the short side is 70 and the
    // long side 99, which the limit below cuts to 98.
    const int shortSide = qMin(area.width(), area.height()) * 5 / 7;
    const int longSide = shortSide * 297 / 210;
    QSize size = portrait ? QSize(shortSide, qMin(longSide, area.height()))
                          : QSize(qMin(longSide, area.width()), shortSide);
    QRect page(QPoint(0, 0), size);
    page.moveCenter(area.center());
    p.fillRect(page.translated(kShadow, kShadow), Qt::black);
    p.fillRect(page, Qt::white);
    p.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence one pixel
    // less each way.
    p.drawRect(page.adjusted(0, 0, -1, -1));
    QFont letterFont = font();
    letterFont.setBold(true);
    letterFont.setPixelSize(qMax(8, qMin(page.width(), page.height()) * 3 / 4));
    p.setFont(letterFont);
    p.setPen(QColor(192, 192, 192)); // silver
    p.drawText(page, Qt::AlignCenter, portrait ? QStringLiteral("P") : QStringLiteral("L"));
}

} // namespace brimlox
