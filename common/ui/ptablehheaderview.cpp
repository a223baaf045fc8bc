/*
 * Draws a filter icon beside the text of filterable sections and tracks the mouse to highlight and
 * click them. The model's header data decides whether a section has an icon and which one; the
 * view itself keeps only the hovered and the pressed section, with -1 for none. Mouse moves update
 * the hovered section and request repaints, and paintSection then picks the icon.
 */
#include "ptablehheaderview.h"

#include "wyx_defines.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

using namespace WYX_DEFINES;

PTableHHeaderView::PTableHHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("PTableHHeaderView"));
    // Hovering needs move events while no button is held.
    setMouseTracking(true);
}

bool PTableHHeaderView::isFilterable(int section) const
{
    return section >= 0 && model()
           && model()->headerData(section, Qt::Horizontal, HeaderFilterableRole).toBool();
}

QRect PTableHHeaderView::iconRect(const QRect &sectionRect, const QString &text,
                                  const QSize &iconSize) const
{
    // A rough width of the centred section text, so that the icon sits just right of it.
    const int estimate = text.size() * 12 + 6;
    // Four characters give an estimate of 4 * 12 + 6 = 54, so with a centre at x = 99 the icon
    // starts at 99 + 27 = 126. Left-aligned text starts at the section's edge, so there the whole
    // estimate counts, less the offset.
    int left = sectionRect.center().x() + estimate / 2;
    if (m_alignment & Qt::AlignLeft)
        left = sectionRect.left() + estimate - m_iconOffset;
    return QRect(QPoint(left, sectionRect.top() + (sectionRect.height() - iconSize.height()) / 2),
                 iconSize);
}

void PTableHHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Keeps painter changes made by the base class from reaching the icon drawing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();

    if (!isFilterable(logicalIndex))
        return;
    const bool filtered =
        model()->headerData(logicalIndex, Qt::Horizontal, HeaderFilteredRole).toBool();
    int role = filtered ? HeaderFilteredIconRole : HeaderFilterIconRole;
    // Relies on each hover icon's role being one above the role of its plain icon; keep them
    // adjacent.
    if (logicalIndex == m_hoveredSection)
        ++role;
    QPixmap icon(model()->headerData(logicalIndex, Qt::Horizontal, role).toString());
    if (icon.isNull())
        return;

    // The pixmap is scaled to device pixels and tagged with the ratio, so at ratio 2 it holds 28 x
    // 28 pixels but still covers 14 x 14.
    const qreal ratio = qApp->devicePixelRatio();
    const int side = qRound(14 * ratio);
    icon = icon.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    icon.setDevicePixelRatio(ratio);

    const QString text = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const QRect target = iconRect(rect, text, QSize(14, 14));
    style()->drawItemPixmap(painter, target, Qt::AlignCenter, icon);
}

void PTableHHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    const int section = logicalIndexAt(event->pos());
    if (section != m_hoveredSection) {
        const int old = m_hoveredSection;
        // Both the old and the new section need a repaint, one to lose the highlight and one to
        // gain it. Sections without a filter count as no hover.
        if (isFilterable(section)) {
            m_hoveredSection = section;
            if (old >= 0)
                updateSection(old);
            updateSection(section);
        } else if (old != -1) {
            m_hoveredSection = -1;
            updateSection(old);
        }
    }
    viewport()->setCursor(m_hoveredSection != -1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QHeaderView::mouseMoveEvent(event);
}

void PTableHHeaderView::leaveEvent(QEvent *event)
{
    // The update is only scheduled, so the section is painted after the reset below and loses its
    // highlight.
    if (m_hoveredSection >= 0)
        updateSection(m_hoveredSection);
    m_hoveredSection = -1;
    viewport()->setCursor(Qt::ArrowCursor);
    QHeaderView::leaveEvent(event);
}

void PTableHHeaderView::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button sets -1, so a following left release reports no click.
    m_pressedSection = event->button() == Qt::LeftButton ? logicalIndexAt(event->pos()) : -1;
    QHeaderView::mousePressEvent(event);
}

void PTableHHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int section = logicalIndexAt(event->pos());
        // Emitted here because the base class reports clicks only when its sections are set
        // clickable.
        if (section >= 0 && section == m_pressedSection)
            emit sectionClicked(section);
    }
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}
