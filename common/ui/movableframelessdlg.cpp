/*
 * Builds the title buttons on demand, lays them out from the right edge, moves the window with the
 * mouse and filters keys. Button clicks go through the virtual do...() slots, so an override
 * changes what a button does. The full-screen slots change the window first and then m_fullScreen,
 * which decides which of the two full-screen buttons shows. Each change of size, button position
 * or spacing ends in placeTitleButtons(), the one place that computes their coordinates.
 */
#include "movableframelessdlg.h"

#include "puutils.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace KX {

// Qt::Window makes this a top-level window even with a parent, so move() takes screen coordinates.
MovableFramelessDlg::MovableFramelessDlg(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint)
{
}

QPushButton *MovableFramelessDlg::newTitleButton(const QString &name)
{
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus or auto-default, a title button is not what QDialog presses on Enter.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setFixedSize(20, 20);
    return button;
}

// Adds only what is missing: a repeated call makes no second button, and a bit left out removes
// none.
void MovableFramelessDlg::setTitleButtons(int flags)
{
    if ((flags & CloseButton) && !m_closeBtn) {
        m_closeBtn = newTitleButton(QStringLiteral("CommonWndCloseBtn"));
        // closed() reports a click on this button, after doClose() has returned; calling doClose()
        // directly does not send it.
        connect(m_closeBtn, &QPushButton::clicked, this, [this] {
            doClose();
            emit closed();
        });
    }
    if ((flags & MinimizeButton) && !m_minBtn) {
        m_minBtn = newTitleButton(QStringLiteral("CommonWndMinBtn"));
        connect(m_minBtn, &QPushButton::clicked, this, [this] { doMinimize(); });
    }
    if ((flags & FullScreenButton) && !m_fullScreenBtn) {
        m_fullScreenBtn = newTitleButton(QStringLiteral("WndFullScreenBtn"));
        connect(m_fullScreenBtn, &QPushButton::clicked, this, [this] { doFullScreen(); });
        m_leaveFullScreenBtn = newTitleButton(QStringLiteral("WndLeaveFullScreenBtn"));
        connect(m_leaveFullScreenBtn, &QPushButton::clicked, this, [this] { doNormal(); });
        m_fullScreenBtn->setVisible(!m_fullScreen);
        m_leaveFullScreenBtn->setVisible(m_fullScreen);
    }
    placeTitleButtons();
}

// Null when the button has not been created, which the callers test. With several bits the first
// match wins: 3 (close and minimise) gives the close button.
QPushButton *MovableFramelessDlg::buttonFor(int flag) const
{
    if (flag & CloseButton)
        return m_closeBtn;
    if (flag & FullScreenButton)
        return m_fullScreenBtn;
    if (flag & MinimizeButton)
        return m_minBtn;
    return nullptr;
}

void MovableFramelessDlg::setTitleButtonObjectName(int flag, const QString &name)
{
    if (QPushButton *button = buttonFor(flag))
        button->setObjectName(name);
}

void MovableFramelessDlg::setTitleButtonSize(int flag, const QSize &size)
{
    if (QPushButton *button = buttonFor(flag)) {
        button->setFixedSize(size);
        placeTitleButtons();
    }
}

// Records the state and swaps the buttons only; the window itself is changed by doFullScreen() and
// doNormal().
void MovableFramelessDlg::setFullScreenState(bool fullScreen)
{
    m_fullScreen = fullScreen;
    if (m_fullScreenBtn && m_leaveFullScreenBtn) {
        m_leaveFullScreenBtn->setVisible(fullScreen);
        m_fullScreenBtn->setVisible(!fullScreen);
    }
}

void MovableFramelessDlg::setTitleButtonsVisible(bool visible)
{
    if (m_closeBtn)
        m_closeBtn->setVisible(visible);
    if (m_minBtn)
        m_minBtn->setVisible(visible);
    // Showing the title buttons must not bring up both of the pair, so m_fullScreen still picks
    // one.
    if (m_fullScreenBtn && m_leaveFullScreenBtn) {
        m_fullScreenBtn->setVisible(visible && !m_fullScreen);
        m_leaveFullScreenBtn->setVisible(visible && m_fullScreen);
    }
}

void MovableFramelessDlg::setTitleButtonTop(int top)
{
    m_buttonTop = top;
    placeTitleButtons();
}

void MovableFramelessDlg::setTitleButtonRight(int right)
{
    m_buttonRight = right;
    placeTitleButtons();
}

void MovableFramelessDlg::setTitleButtonSpacing(int spacing)
{
    m_buttonSpacing = spacing;
    placeTitleButtons();
}

// Works from right to left; a missing button takes no room. With the default right margin 10,
// spacing 8 and 20-pixel buttons, a 400-pixel dialog puts close at x 370, full screen at 342 and
// minimise at 314.
void MovableFramelessDlg::placeTitleButtons()
{
    int x = width() - m_buttonRight;
    if (m_closeBtn) {
        m_closeBtn->move(x - m_closeBtn->width(), m_buttonTop);
        m_closeBtn->raise();
        x -= m_closeBtn->width() + m_buttonSpacing;
    }
    if (m_fullScreenBtn) {
        m_fullScreenBtn->move(x - m_fullScreenBtn->width(), m_buttonTop);
        m_fullScreenBtn->raise();
        // The leave button shares the slot of the enter button, aligned on the same right edge;
        // only the enter button's width moves the next slot.
        if (m_leaveFullScreenBtn) {
            m_leaveFullScreenBtn->move(x - m_leaveFullScreenBtn->width(), m_buttonTop);
            m_leaveFullScreenBtn->raise();
        }
        x -= m_fullScreenBtn->width() + m_buttonSpacing;
    }
    if (m_minBtn) {
        m_minBtn->move(x - m_minBtn->width(), m_buttonTop);
        m_minBtn->raise();
    }
}

void MovableFramelessDlg::doClose() { close(); }

void MovableFramelessDlg::doMinimize() { showMinimized(); }

void MovableFramelessDlg::doFullScreen()
{
    showFullScreen();
    setFullScreenState(true);
}

void MovableFramelessDlg::doNormal()
{
    showNormal();
    setFullScreenState(false);
}

void MovableFramelessDlg::centerToParent()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    // Where the window really stands, and the screen it stands on.
    const QRect g = PUUtils::windowGeometry(owner);
    // An 800x600 owner at (100, 100) puts a 400x300 dialog at (300, 250). Without a screen this
    // position is used as it is.
    int x = g.x() + (g.width() - width()) / 2;
    int y = g.y() + (g.height() - height()) / 2;
    QScreen *screen = PUUtils::screenFor(g);
    if (screen) {
        const QRect a = screen->availableGeometry();
        if (x < a.left())
            x = a.left();
        // QRect::right() is the last column inside: on an area from 0 to 1919, a 400-pixel dialog
        // is pulled back to x 1519.
        if (x + width() > a.right())
            x = a.right() - width();
        if (y < a.top())
            y = a.top();
        if (y + height() > a.bottom())
            y = a.bottom() - height();
    }
    move(x, y);
}

void MovableFramelessDlg::mousePressEvent(QMouseEvent *event)
{
    // The band includes y equal to m_dragHeight; a press below it is consumed here and starts no
    // drag.
    if (!m_movable || event->pos().y() > m_dragHeight) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastDragPoint = event->globalPos();
    }
    QDialog::mousePressEvent(event);
}

void MovableFramelessDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // Global positions are needed because local ones shift as the dialog moves under the
        // pointer. The last point advances each time, so each event adds only its own step.
        const QPoint global = event->globalPos();
        move(pos() + (global - m_lastDragPoint));
        m_lastDragPoint = global;
    }
    QDialog::mouseMoveEvent(event);
}

void MovableFramelessDlg::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void MovableFramelessDlg::leaveEvent(QEvent *event)
{
    m_dragging = false;
    QDialog::leaveEvent(event);
}

void MovableFramelessDlg::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Accepting the event here keeps it from QDialog, which would reject the dialog on Escape and
    // press the default button on Enter.
    if ((key == Qt::Key_Escape && !m_escapeEnabled)
        || ((key == Qt::Key_Enter || key == Qt::Key_Return) && !m_enterEnabled)
        || (key == Qt::Key_Space && !m_spaceEnabled)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MovableFramelessDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Replaces a position set before showing; the call is virtual, so a subclass can place the
    // dialog its own way.
    centerToParent();
}

void MovableFramelessDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeTitleButtons();
}

} // namespace KX
