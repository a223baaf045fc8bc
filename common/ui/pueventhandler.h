#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>

class QWidget;
class PUEventHandlerPrivate;

// Mouse behaviour of frameless windows and clickable items: press, release and click, double
// click, hover, hand cursor, dragging the window and resizing it from eight edge regions.
// A widget gets it by deriving from this class beside its QWidget base; the work is done by a
// private event filter on the widget.
class PUEventHandler
{
public:
    // Region codes: bit sums of the edges, 32 the inner area, 0 none.
    enum Region {
        RegionNone = 0,
        RegionLeft = 2,
        RegionRight = 4,
        RegionTop = 8,
        RegionBottom = 16,
        RegionTopLeft = RegionTop | RegionLeft,
        RegionTopRight = RegionTop | RegionRight,
        RegionBottomLeft = RegionBottom | RegionLeft,
        RegionBottomRight = RegionBottom | RegionRight,
        RegionInner = 32,
    };
    using RegionList = QList<QPair<int, QRect>>;

    explicit PUEventHandler(QWidget *widget);
    virtual ~PUEventHandler();
    PUEventHandler(const PUEventHandler &) = delete;
    PUEventHandler &operator=(const PUEventHandler &) = delete;

    virtual void doClicked() {}
    virtual void doubleClicked(const QPoint &pos) { Q_UNUSED(pos) }
    virtual bool isEventEnabled() { return true; }

    void setMoveable(bool on);
    void setResizable(bool on);
    void setClickable(bool on);
    void setHoverable(bool on);
    void setResetHoverOnRelease(bool on);
    bool isMoveable() const;
    bool isResizable() const;
    bool isClickable() const;
    bool isHoverable() const;

    void setHandCursor(bool on);
    void setChecked(bool on);
    void setForceHover(bool on);
    void clearHover();

    // 0 normal, 1 hover, 2 pressed, 3 disabled.
    int state() const;

    // The region under a point in widget coordinates; 0 when not resizable or not laid out yet.
    int hitTest(const QPoint &pos) const;

    // Hook for a window's native-event handler. Only Windows messages mean anything to it; on
    // other platforms it returns false.
    bool nativeEvent(const QByteArray &eventType, void *message, long *result);
    // The hit-test step of the hook: classifies a screen point against the widget's edges and
    // returns true with the system hit-test code in result, false for the inner area.
    bool nativeHitTest(const QPoint &globalPos, long *result) const;
    // The classification alone: 13 top-left, 16 bottom-left, 14 top-right, 17 bottom-right,
    // 10 left, 11 right, 12 top, 15 bottom, 0 none.
    static int nativeHitTestCode(const QPoint &pos, const QSize &size, int edge);

    // Shared with PUHoverEventHandler.
    static RegionList buildRegions(const QSize &size, int edge);
    static int regionAt(const RegionList &regions, const QPoint &pos);
    static Qt::CursorShape cursorForRegion(int region, bool handCursor);

    static constexpr int kEdgeWidth = 8;
    // Pixels of a dragged window that stay on the screen.
    static constexpr int kVisibleMargin = 18;

private:
    PUEventHandlerPrivate *d = nullptr;
    friend class PUEventHandlerPrivate;
};
