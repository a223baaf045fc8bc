/*
 * Implements a child widget whose geometry is itself the selection. Changes of size go through
 * onMouseChange, which spans a rectangle between a fixed anchor, origin_point_, and the given
 * point; the owner calls it while the selection is first drawn, and mouseMoveEvent calls it
 * afterwards for the handles. Hovering picks the handle and its anchor, and a press then keeps
 * both until release. Moves and resizes are reported by signals, and the same area is held in
 * picture pixels for painting and for the final cut.
 */
#include "oescreen.h"

#include "puengine.h"

#include <QMouseEvent>
#include <QPainter>

// Shared by all instances, so it describes the selection that was shown or hidden last.
bool OEScreen::s_shown = false;

OEScreen::OEScreen(std::shared_ptr<QPixmap> originPainting, QPoint pos, QWidget *parent)
    : QWidget(parent), origin_point_(pos), list_marker_(8), origin_painting_(std::move(originPainting))
{
    setMouseTracking(true);
    move(pos);
}

// Must run after each geometry change, since painting and the final cut read the result. At a
// ratio of 1.5, (100, 50) sized 200x80 becomes (150, 75) sized 300x120.
void OEScreen::updatePictureRect()
{
    const qreal ratio = origin_painting_ ? origin_painting_->devicePixelRatio() : 1.0;
    const QRect g = geometry();
    current_rect_ = QRect(qRound(g.x() * ratio), qRound(g.y() * ratio), qRound(g.width() * ratio),
                          qRound(g.height() * ratio));
}

// Takes a point in the parent's coordinates, sets the matching cursor and returns the move type. A
// hit is at most patch_ pixels away, and the first match wins, so on a tiny selection the top left
// corner comes first.
int OEScreen::hitTest(const QPoint &m)
{
    if (!s_shown)
        return MoveAll;
    // Corners in exclusive coordinates: the far edges lie one past the last pixel.
    const QPoint tl = geometry().topLeft();
    const QPoint br = tl + QPoint(width(), height());
    auto near = [this](int a, int b) { return qAbs(a - b) <= patch_; };
    auto nearPoint = [&](const QPoint &p) { return near(m.x(), p.x()) && near(m.y(), p.y()); };
    int type = MoveAll;
    Qt::CursorShape shape = Qt::SizeAllCursor;
    // Corners are tested before edges, because a point near a corner is near two edges as well.
    // The edge tests compare one coordinate, which is enough for a point inside the widget.
    if (nearPoint(tl)) {
        type = TopLeft;
        shape = Qt::SizeFDiagCursor;
    } else if (nearPoint(br)) {
        type = BottomRight;
        shape = Qt::SizeFDiagCursor;
    } else if (nearPoint(QPoint(tl.x(), br.y()))) {
        type = BottomLeft;
        shape = Qt::SizeBDiagCursor;
    } else if (nearPoint(QPoint(br.x(), tl.y()))) {
        type = TopRight;
        shape = Qt::SizeBDiagCursor;
    } else if (near(m.x(), tl.x())) {
        type = LeftEdge;
        shape = Qt::SizeHorCursor;
    } else if (near(m.x(), br.x())) {
        type = RightEdge;
        shape = Qt::SizeHorCursor;
    } else if (near(m.y(), tl.y())) {
        type = TopEdge;
        shape = Qt::SizeVerCursor;
    } else if (near(m.y(), br.y())) {
        type = BottomEdge;
        shape = Qt::SizeVerCursor;
    }
    setCursor(shape);
    return type;
}

void OEScreen::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint m = mapToParent(event->pos());
    const QPoint tl = geometry().topLeft();
    const QPoint br = tl + QPoint(width(), height());
    // Mouse tracking delivers moves without a button, and these choose the handle. The anchor is
    // the corner that must stay put: pulling the top edge keeps the bottom right, pulling the left
    // edge keeps the top right.
    if (!is_pressed_) {
        direction_ = hitTest(m);
        switch (direction_) {
        case TopEdge:
        case TopLeft: origin_point_ = br; break;
        case LeftEdge:
        case BottomLeft: origin_point_ = QPoint(br.x(), tl.y()); break;
        case TopRight: origin_point_ = QPoint(tl.x(), br.y()); break;
        default: origin_point_ = tl; break;
        }
    } else if (direction_ == MoveAll) {
        // The offset taken at the press holds the grabbed spot under the mouse; mixing global and
        // parent coordinates cancels out while the parent stands still.
        move(event->globalPos() - moving_offset_);
        moving_offset_ = event->globalPos() - pos();
    } else {
        switch (direction_) {
        // An edge drag changes one axis, so the other coordinate is passed as it is now.
        case TopEdge: onMouseChange(tl.x(), m.y()); break;
        case BottomEdge: onMouseChange(br.x(), m.y()); break;
        case LeftEdge:
        case RightEdge: onMouseChange(m.x(), br.y()); break;
        default: onMouseChange(m.x(), m.y()); break;
        }
    }
    // The whole-selection move does not pass through onMouseChange, so the picture area is
    // refreshed here.
    updatePictureRect();
}

void OEScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    is_pressed_ = true;
    moving_offset_ = event->globalPos() - pos();
}

void OEScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    is_pressed_ = false;
    if (direction_ != MoveAll)
        setCursor(Qt::SizeAllCursor);
}

void OEScreen::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClick();
}

void OEScreen::enterEvent(QEvent *) { setCursor(Qt::SizeAllCursor); }

void OEScreen::leaveEvent(QEvent *) { setCursor(Qt::ArrowCursor); }

void OEScreen::onMouseChange(int x, int y)
{
    // The first call of a drag makes the new selection visible; until then it is hidden.
    show();
    // Points left of or above the parent are ignored and the last geometry stays.
    if (x < 0 || y < 0)
        return;
    // Minimum and distance let the drag cross the anchor: anchor (300, 200) and mouse (350, 150)
    // give a 50x50 rectangle at (300, 150).
    const int left = qMin(x, origin_point_.x()), top = qMin(y, origin_point_.y());
    setGeometry(left, top, qAbs(x - origin_point_.x()), qAbs(y - origin_point_.y()));
    updatePictureRect();
    if (parentWidget())
        parentWidget()->update();
}

void OEScreen::quitScreenshot()
{
    close();
    if (parentWidget())
        parentWidget()->close();
}

void OEScreen::moveEvent(QMoveEvent *) { emit postionChange(x(), y()); }

void OEScreen::resizeEvent(QResizeEvent *)
{
    const int w = width(), h = height();
    // The four corners and four edge middles, in local coordinates; paintEvent draws them with a
    // wide pen, and the widget's border clips their outer part.
    list_marker_ = QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 2, 0),
                             QPoint(w / 2, h), QPoint(0, h / 2), QPoint(w, h / 2)});
    emit sizeChange(w, h);
}

void OEScreen::showEvent(QShowEvent *) { s_shown = true; }

void OEScreen::hideEvent(QHideEvent *)
{
    // A hidden selection keeps no picture area, so the owner has to read pictureRect() before
    // hiding it.
    current_rect_ = QRect();
    moving_offset_ = QPoint();
    origin_point_ = QPoint();
    s_shown = false;
}

void OEScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Drawing the original picture over the parent's darkened one makes the selection look lit.
    if (origin_painting_)
        painter.drawPixmap(rect(), *origin_painting_, current_rect_);
    QPen pen(QColor(PUEngine::getThemeColor(QStringLiteral("#00AEFF"))), 2, Qt::SolidLine, Qt::SquareCap,
             Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    pen.setWidth(8);
    painter.setPen(pen);
    painter.drawPoints(list_marker_);
}
