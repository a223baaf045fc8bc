/*
 * Freezes the desktop into a picture, covers the screen with a darkened copy and lets the user
 * pick a part of it. Hovering lights the window under the mouse; a left press creates the
 * selection, and release either keeps the dragged rectangle or takes the hovered window.
 * Confirming emits the cut from the undarkened picture, and a right click drops the selection or,
 * without one, closes the tool. Mouse moves are spread by cursorPosChange, whose connection to the
 * selection lasts just for the first drag. Closing deletes the object.
 */
#include "oescreenshot.h"

#include "klocale.h"
#include "oeamplifier.h"
#include "oerect.h"
#include "oescreen.h"
#include "puengine.h"
#include "x11windowfinder.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

QColor theme(const char *color) { return QColor(PUEngine::getThemeColor(QLatin1String(color))); }

// Spans all screens of the virtual desktop, so its origin can be negative. Empty when there is no
// screen.
QRect desktopRect()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

// A cross-hair with a white core and a dark rim, drawn once; its centre is the hot spot.
QCursor toolCursor()
{
    QPixmap picture(29, 45);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QPoint hot(15, 23);
    // The dark pass at width 3 goes first; the white line at width 1 then leaves a one-pixel rim
    // on both sides.
    for (int pass = 0; pass < 2; ++pass) {
        painter.setPen(QPen(pass == 0 ? QColor(0, 0, 0, 200) : QColor(Qt::white), pass == 0 ? 3 : 1));
        painter.drawLine(hot.x(), hot.y() - 13, hot.x(), hot.y() - 3);
        painter.drawLine(hot.x(), hot.y() + 3, hot.x(), hot.y() + 13);
        painter.drawLine(hot.x() - 13, hot.y(), hot.x() - 3, hot.y());
        painter.drawLine(hot.x() + 3, hot.y(), hot.x() + 13, hot.y());
    }
    painter.fillRect(QRect(hot.x() - 1, hot.y() - 1, 2, 2), QColor(0, 175, 255));
    painter.end();
    return QCursor(picture, hot.x(), hot.y());
}

QPushButton *toolButton(QWidget *parent, const char *name, const char *textId, const char *icon)
{
    auto *button =
        new QPushButton(QStringLiteral(" ") + KX::Locale::GetInstance().GetStringFromID(QLatin1String(textId)), parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setFixedSize(65, 35);
    // Without its own cursor the button would show the parent's cross-hair.
    button->setCursor(Qt::ArrowCursor);
    button->hide();
    return button;
}

} // namespace

// Computed at the first call and kept, so a later change of screens has no effect. A desktop 1440
// high gives 1.33, and one without height gives 1.
double OEScreenshot::scaleFactor()
{
    static const double factor = [] {
        const QRect desktop = desktopRect();
        return desktop.height() > 0 ? desktop.height() / 1080.0 : 1.0;
    }();
    return factor;
}

OEScreenshot::OEScreenshot(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // close() ends in deletion, so the object must live on the heap and must not be used once
    // control has returned to the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(toolCursor());

    desktop_rect_ = desktopRect();
    QPixmap grabbed;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        grabbed = screen->grabWindow(0, desktop_rect_.x(), desktop_rect_.y(), desktop_rect_.width(),
                                     desktop_rect_.height());
    origin_screen_ = std::make_shared<QPixmap>(grabbed);
    // Both pixmaps share their data until the painter below writes to this one; origin_screen_
    // keeps the original colours for the magnifier, the selection and the result.
    background_screen_ = std::make_shared<QPixmap>(grabbed);
    if (!background_screen_->isNull()) {
        QPainter painter(background_screen_.get());
        painter.fillRect(QRect(QPoint(0, 0), background_screen_->size()), theme("#A0000000"));
    }

    amplifier_tool_ = std::make_shared<OEAmplifier>(origin_screen_, this);
    connect(this, &OEScreenshot::cursorPosChange, amplifier_tool_.get(), &OEAmplifier::onPostionChange);
    amplifier_tool_->show();
    amplifier_tool_->raise();
    rect_tool_ = std::make_shared<OERect>(this);
    rect_tool_->raise();

    // Set before the first position is sent: mapFromGlobal needs the window's place, and the
    // magnifier flips sides by its parent's size.
    setGeometry(desktop_rect_);
    setMouseTracking(true);
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    emit cursorPosChange(cursor.x(), cursor.y());
    findWindow(QCursor::pos());
}

// The children go before the shared pointers let go of them.
OEScreenshot::~OEScreenshot()
{
    // Deleting a child here takes it off the parent's list, so QWidget does not delete it again.
    // The selection's deleter just queues the deletion; if that has not run yet, QWidget deletes
    // it as a child.
    screen_tool_.reset();
    amplifier_tool_.reset();
    rect_tool_.reset();
}

void OEScreenshot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A tool tip window does not normally get keyboard focus, so Escape and Enter need the grab.
    // closeEvent releases it.
    grabKeyboard();
}

void OEScreenshot::findWindow(const QPoint &globalPos)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window rectangles and the picture agree only at a pixel ratio of 1.
    if (!screen || screen->devicePixelRatio() != 1.0)
        return;
    if (!finder_)
        finder_ = std::make_unique<Platform::X11WindowFinder>();
    // The tool's own window is looked through.
    const WId own = testAttribute(Qt::WA_WState_Created) ? winId() : 0;
    const QRect found = finder_->windowRectAt(globalPos, own);
    // From global to the tool's coordinates: with the desktop starting at (-1920, 0), a window at
    // (-1800, 100) lands at (120, 100).
    hover_rect_ = found.isEmpty() ? QRect() : found.translated(-desktop_rect_.topLeft());
    amplifier_tool_->onSizeChange(hover_rect_.width(), hover_rect_.height());
    emit findChildWind(hover_rect_);
    update();
}

void OEScreenshot::mousePressEvent(QMouseEvent *event)
{
    // One selection at a time; an existing one has to be dropped before a new drag can start.
    if (event->button() != Qt::LeftButton || screen_tool_)
        return;
    // The deleter hides the widget at once, which resets OEScreen::state(), but leaves the
    // deletion to the event loop so that a handler still running in it can finish. The press
    // position becomes the anchor of the drag.
    screen_tool_ = std::shared_ptr<OEScreen>(new OEScreen(origin_screen_, event->pos(), this), [](OEScreen *s) {
        s->hide();
        s->deleteLater();
    });
    OEScreen *sel = screen_tool_.get();
    connect(this, &OEScreenshot::cursorPosChange, sel, &OEScreen::onMouseChange);
    // Made anew with each selection, so dropSelection must undo it, or a later double click would
    // run the slot twice.
    connect(this, &OEScreenshot::doubleClick, this, &OEScreenshot::onConfirmBtnClicked);
    connect(sel, &OEScreen::doubleClick, this, &OEScreenshot::onConfirmBtnClicked);
    connect(sel, &OEScreen::sizeChange, rect_tool_.get(), &OERect::onSizeChange);
    connect(sel, &OEScreen::sizeChange, amplifier_tool_.get(), &OEAmplifier::onSizeChange);
    connect(sel, &OEScreen::sizeChange, this, &OEScreenshot::onScreenToolSizeChanged);
    connect(sel, &OEScreen::postionChange, rect_tool_.get(), &OERect::onPostionChange);
    connect(sel, &OEScreen::postionChange, this, &OEScreenshot::onScreenToolPosChanged);
    start_point_ = event->pos();
    left_pressed_ = true;
    // The buttons are built with the first selection and reused for later ones.
    if (!confirm_btn_) {
        confirm_btn_ = toolButton(this, "ScreenShareStartBtn", "IDS_CONFIRM", ":/Image/ScreenShare/btn_start_share.png");
        cancel_btn_ = toolButton(this, "ScreenShareCancelBtn", "IDS_CANCEL", ":/Image/ScreenShare/btn_cancel_share.png");
        connect(confirm_btn_.data(), &QPushButton::clicked, this, &OEScreenshot::onConfirmBtnClicked);
        connect(cancel_btn_.data(), &QPushButton::clicked, this, &OEScreenshot::onCancelBtnClicked);
    }
}

void OEScreenshot::mouseMoveEvent(QMouseEvent *event)
{
    // Moves the magnifier and, during the first drag, also resizes the selection.
    emit cursorPosChange(event->x(), event->y());
    if (left_pressed_) {
        amplifier_tool_->raise();
        // Any move during a press gives up the hovered window, which tells a drag from a click on
        // release.
        hover_rect_ = QRect();
        update();
    } else if (!OEScreen::state()) {
        findWindow(event->globalPos());
    }
}

void OEScreenshot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // With a selection, the right button goes back to hovering: the magnifier returns at the
        // mouse and the window search runs again. A second right click then closes the tool.
        if (screen_tool_) {
            rect_tool_->hide();
            amplifier_tool_->onPostionChange(event->x(), event->y());
            amplifier_tool_->show();
            findWindow(event->globalPos());
            dropSelection();
        } else {
            close();
        }
        return;
    }
    if (event->button() != Qt::LeftButton || !left_pressed_ || !screen_tool_)
        return;
    // A drag that returns to its start also gets here, but the moves have emptied hover_rect_, so
    // its selection is dropped.
    if (event->pos() == start_point_) {
        // A click takes the window under the mouse.
        if (hover_rect_.isEmpty()) {
            dropSelection();
            return;
        }
        screen_tool_->setGeometry(hover_rect_);
        screen_tool_->updatePictureRect();
        // The geometry was set while hidden; showing delivers the pending move and resize events,
        // whose signals fill the size label and place the buttons.
        screen_tool_->show();
        hover_rect_ = QRect();
    }
    if (confirm_btn_) {
        confirm_btn_->show();
        cancel_btn_->show();
        // Raised above the selection, because placeButtons may put them inside it.
        confirm_btn_->raise();
        cancel_btn_->raise();
    }
    // From here on the selection is changed by its own mouse handlers, and moves over the tool
    // must no longer resize it.
    disconnect(this, &OEScreenshot::cursorPosChange, screen_tool_.get(), &OEScreen::onMouseChange);
    amplifier_tool_->hide();
    disconnect(screen_tool_.get(), &OEScreen::sizeChange, amplifier_tool_.get(), &OEAmplifier::onSizeChange);
    left_pressed_ = false;
    update();
}

void OEScreenshot::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClick();
}

// Returns to the state before the press. The connections are cut first because the hidden widget
// lives on until the event loop deletes it.
void OEScreenshot::dropSelection()
{
    if (screen_tool_) {
        disconnect(this, &OEScreenshot::doubleClick, this, &OEScreenshot::onConfirmBtnClicked);
        disconnect(this, &OEScreenshot::cursorPosChange, screen_tool_.get(), &OEScreen::onMouseChange);
        disconnect(screen_tool_.get(), nullptr, this, nullptr);
        disconnect(screen_tool_.get(), nullptr, rect_tool_.get(), nullptr);
        disconnect(screen_tool_.get(), nullptr, amplifier_tool_.get(), nullptr);
    }
    screen_tool_.reset();
    left_pressed_ = false;
    if (confirm_btn_) {
        confirm_btn_->hide();
        cancel_btn_->hide();
    }
    update();
}

void OEScreenshot::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: close(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: onConfirmBtnClicked(); break;
    default: event->ignore(); break;
    }
}

void OEScreenshot::onConfirmBtnClicked()
{
    // Without a visible selection nothing is emitted, yet the tool closes all the same, so Enter
    // while hovering acts like cancel.
    if (screen_tool_ && OEScreen::state() && screen_tool_->isVisible()) {
        const QRect part = screen_tool_->pictureRect();
        if (part.isValid() && !part.isEmpty())
            emit gotScreenshot(origin_screen_->copy(part));
    }
    close();
}

void OEScreenshot::onCancelBtnClicked() { close(); }

void OEScreenshot::onScreenToolPosChanged(int, int) { placeButtons(); }

void OEScreenshot::onScreenToolSizeChanged(int, int) { placeButtons(); }

// Runs on each move and resize of the selection, and does nothing before the buttons exist.
void OEScreenshot::placeButtons()
{
    if (!screen_tool_ || !confirm_btn_)
        return;
    const QRect sel = screen_tool_->geometry();
    const int right = qMin(sel.right(), rect().right());
    // Two buttons of 65 and a gap of 10, aligned to the selection's right edge: right = 800 gives
    // x = 660. The clamps keep the pair on the tool when the selection reaches past its right edge
    // or is narrow at the left.
    const int x = qMax(0, right - 2 * 65 - 10);
    // Below the selection if 40 pixels are free there, else inside its bottom. In a tool 1080
    // high, a bottom of 600 gives y = 605, and 1060 gives 1020.
    const int y = rect().bottom() < sel.bottom() + 40 ? sel.bottom() - 40 : sel.bottom() + 5;
    confirm_btn_->move(x, y);
    // Placed from the confirm button's new position, so that one must move first.
    cancel_btn_->move(confirm_btn_->geometry().right() + 10, y);
}

void OEScreenshot::onEgoistic()
{
    setGeometry(geometry());
    show();
    raise();
    activateWindow();
}

void OEScreenshot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), *background_screen_);
    // The hovered window is redrawn from the original picture over the dark one; the source
    // rectangle is scaled to picture pixels.
    if (!hover_rect_.isEmpty()) {
        const qreal ratio = origin_screen_->devicePixelRatio();
        painter.drawPixmap(hover_rect_, *origin_screen_,
                           QRectF(hover_rect_.x() * ratio, hover_rect_.y() * ratio, hover_rect_.width() * ratio,
                                  hover_rect_.height() * ratio));
        painter.setPen(QPen(theme("#00AFFF"), 2));
        painter.drawRect(hover_rect_);
    }
}

void OEScreenshot::closeEvent(QCloseEvent *event)
{
    releaseKeyboard();
    QWidget::closeEvent(event);
    // close() can be called again before the deletion runs; the flag keeps signalClose to one
    // emission.
    if (!close_reported_) {
        close_reported_ = true;
        emit signalClose();
    }
}
