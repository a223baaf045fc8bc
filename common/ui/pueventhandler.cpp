/*
 * Keeps a widget's interaction flags and works out state codes, resize regions and cursors. The
 * flags live in the private object d, which the constructor creates and the destructor deletes;
 * setters that alter the look repaint only on a real change. Painting code asks state(), which
 * ranks disabled above pressed or checked, and those above hover. The geometry functions at the
 * end use only their arguments, so they work without a widget.
 */
#include "pueventhandler.h"

#include "pueventhandlerprivate.h"

#include <QCursor>
#include <QWidget>

PUEventHandler::PUEventHandler(QWidget *widget) : d(new PUEventHandlerPrivate(this, widget)) {}

PUEventHandler::~PUEventHandler()
{
    delete d;
}

// Storing these flags needs no repaint, since state() reads none of them.
void PUEventHandler::setMoveable(bool on) { d->m_moveable = on; }
void PUEventHandler::setResizable(bool on) { d->resizable = on; }
void PUEventHandler::setClickable(bool on) { d->m_clickable = on; }
void PUEventHandler::setHoverable(bool on) { d->hoverable = on; }
void PUEventHandler::setResetHoverOnRelease(bool on) { d->resetHoverOnRelease = on; }
bool PUEventHandler::isMoveable() const { return d->m_moveable; }
bool PUEventHandler::isResizable() const { return d->resizable; }
bool PUEventHandler::isClickable() const { return d->m_clickable; }
bool PUEventHandler::isHoverable() const { return d->hoverable; }

void PUEventHandler::setHandCursor(bool on)
{
    d->handCursor = on;
    // Off sets an explicit arrow; it does not give the widget back its parent's cursor.
    if (d->widget)
        d->widget->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PUEventHandler::setChecked(bool on)
{
    if (d->checked == on)
        return;
    d->checked = on;
    d->repaint();
}

void PUEventHandler::setForceHover(bool on)
{
    if (d->forceHover == on)
        return;
    d->forceHover = on;
    d->repaint();
}

// A forced hover survives this, so state() may still return 1.
void PUEventHandler::clearHover()
{
    if (!d->hovered)
        return;
    d->hovered = false;
    d->repaint();
}

int PUEventHandler::state() const
{
    if (!d || !d->widget)
        return 0;
    QWidget *w = d->widget;
    if (!w->isEnabled())
        return 3;
    // Checked wins over hover: a checked item under the cursor reports 2.
    if (d->m_pressed || d->checked)
        return 2;
    // A hovered flag left behind (no leave event came) must not show.
    if (d->hovered && w->rect().contains(w->mapFromGlobal(QCursor::pos())))
        return 1;
    if (d->forceHover)
        return 1;
    return 0;
}

int PUEventHandler::hitTest(const QPoint &pos) const
{
    if (!d->resizable)
        return RegionNone;
    // The answer comes from the stored list, so it is right only while that list matches the
    // widget's present size.
    return regionAt(d->regions, pos);
}

bool PUEventHandler::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // The frame removal, hit-test and power messages exist only on Windows; this build never
    // receives "windows_generic_MSG".
    Q_UNUSED(message)
    Q_UNUSED(result)
    if (eventType != "windows_generic_MSG")
        return false;
    return false;
}

bool PUEventHandler::nativeHitTest(const QPoint &globalPos, long *result) const
{
    // Cleared first, so the caller reads 0 on every path that returns false.
    if (result)
        *result = 0;
    if (!d->widget || !d->resizable)
        return false;
    const int code = nativeHitTestCode(d->widget->mapFromGlobal(globalPos), d->widget->size(),
                                       d->edgeWidth);
    if (code == 0)
        return false;
    if (result)
        *result = code;
    return true;
}

int PUEventHandler::nativeHitTestCode(const QPoint &pos, const QSize &size, int edge)
{
    const bool left = pos.x() < edge;
    const bool right = pos.x() > size.width() - edge;
    const bool top = pos.y() < edge;
    const bool bottom = pos.y() > size.height() - edge;
    // Corners come before edges, since a corner point sets two flags: (2, 2) with edge 5 must give
    // 13, not 10. In a widget narrower than two edges left wins over right: at width 8, x = 4
    // counts as both.
    if (top && left)
        return 13;
    if (bottom && left)
        return 16;
    if (top && right)
        return 14;
    if (bottom && right)
        return 17;
    if (left)
        return 10;
    if (right)
        return 11;
    if (top)
        return 12;
    if (bottom)
        return 15;
    return 0;
}

PUEventHandler::RegionList PUEventHandler::buildRegions(const QSize &size, int e)
{
    const int w = size.width();
    const int h = size.height();
    // The nine rectangles tile the widget without overlap when both sides are at least 2 * e. For
    // 200 by 100 and e = 5, the left strip is 5 by 90 at (0, 5), the right one starts at x = 195
    // and the inner area is 190 by 90.
    return RegionList{
        {RegionLeft, QRect(0, e, e, h - 2 * e)},
        {RegionRight, QRect(w - e, e, e, h - 2 * e)},
        {RegionTop, QRect(e, 0, w - 2 * e, e)},
        {RegionBottom, QRect(e, h - e, w - 2 * e, e)},
        {RegionTopLeft, QRect(0, 0, e, e)},
        {RegionTopRight, QRect(w - e, 0, e, e)},
        {RegionBottomLeft, QRect(0, h - e, e, e)},
        {RegionBottomRight, QRect(w - e, h - e, e, e)},
        {RegionInner, QRect(e, e, w - 2 * e, h - 2 * e)},
    };
}

// A point outside all rectangles gives RegionNone, while the middle gives RegionInner;
// cursorForRegion() treats both alike.
int PUEventHandler::regionAt(const RegionList &regions, const QPoint &pos)
{
    for (const auto &entry : regions) {
        if (entry.second.contains(pos))
            return entry.first;
    }
    return RegionNone;
}

Qt::CursorShape PUEventHandler::cursorForRegion(int region, bool handCursor)
{
    switch (region) {
    case RegionLeft:
    case RegionRight: return Qt::SizeHorCursor;
    case RegionTop:
    case RegionBottom: return Qt::SizeVerCursor;
    case RegionTopLeft:
    case RegionBottomRight: return Qt::SizeFDiagCursor;
    case RegionTopRight:
    case RegionBottomLeft: return Qt::SizeBDiagCursor;
    default: return handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor;
    }
}
