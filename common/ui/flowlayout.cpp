/*
 * Arranges items in rows at their size hints, with one pass in doLayout() serving both measuring
 * and placing. heightForWidth() runs that pass without moving anything and setGeometry() runs it
 * for real, so both follow the same wrapping rule. Gaps come from the spacing set on the layout,
 * else from the parent's style or the parent layout, else from the item's own style, and are
 * clamped to zero or more.
 */
#include "flowlayout.h"

#include <QWidget>

namespace KX {

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing) : m_hSpace(hSpacing), m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    if (spacing >= 0)
        m_hSpace = spacing;
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    if (spacing >= 0)
        m_vSpace = spacing;
}

int FlowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

int FlowLayout::count() const { return m_items.size(); }

// An index out of range yields null, which is how code walking a QLayout finds its end.
QLayoutItem *FlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const
{
    Q_UNUSED(width)
    // Measured on the parent's own rectangle, whatever width is asked about.
    QWidget *owner = parentWidget();
    if (!owner)
        return doLayout(geometry(), true);
    const QRect rect = owner->testAttribute(Qt::WA_LayoutOnEntireRect) ? owner->rect()
                                                                       : owner->contentsRect();
    return doLayout(rect, true);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect effective = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = effective.x();
    int y = effective.y();
    int lineHeight = 0;

    for (QLayoutItem *item : m_items) {
        const QWidget *widget = item->widget();
        int spaceX = horizontalSpacing();
        // Still -1 when there is no parent or it names no single value.
        if (spaceX == -1 && widget)
            spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                    Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1 && widget)
            spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                    Qt::Vertical);
        spaceX = qMax(0, spaceX);
        spaceY = qMax(0, spaceY);

        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // Tests the item's own right edge, without the gap after it. In a row from 0 to 99 with
        // gaps of 10, items 40 wide start at 0 and 50, and a third, which would end at 140, wraps.
        // The lineHeight test keeps an item wider than the row from leaving an empty row above it.
        if (nextX - spaceX > effective.right() && lineHeight > 0) {
            x = effective.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // y already includes the top margin: margins of 5 and one row 20 high give 5 + 20 + 5 = 30.
    return y + lineHeight - rect.y() + m.bottom();
}

int FlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    QObject *owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(pm, nullptr, widget);
    }
    // A layout's parent is either a widget or another layout, so the cast holds.
    return static_cast<QLayout *>(owner)->spacing();
}

} // namespace KX
