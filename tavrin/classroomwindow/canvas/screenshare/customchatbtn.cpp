/*
 * Builds a fixed-size button from hand-placed parts and merges two click paths, the push button's
 * own and a mouse release on the frame around it, into signal_clicked. The badge is connected to
 * that signal first, in the constructor, so its count is already cleared when an outside
 * listener's direct slot runs.
 */
#include "customchatbtn.h"

#include "chatcountview.h"

#include <QMouseEvent>
#include <QPushButton>

namespace KX {

CustomChatBtn::CustomChatBtn(QWidget *parent) : QFrame(parent)
{
    setFixedSize(55, 55);
    back_view_ = new QFrame(this);
    back_view_->setObjectName(QStringLiteral("ScreenShareChatBtnBackView"));
    back_view_->setFixedSize(35, 35);
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("ScreenShareChatBtn"));
    button_->setFixedSize(19, 20);
    button_->setCursor(Qt::PointingHandCursor);
    badge_ = new ChatCountView(this);
    connect(button_, &QPushButton::clicked, this, &CustomChatBtn::signal_clicked);
    connect(this, &CustomChatBtn::signal_clicked, badge_, &ChatCountView::clearCount);
}

void CustomChatBtn::increaseUnreadCount() { badge_->increaseCount(); }

void CustomChatBtn::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Half the spare space goes on each side: a 35 wide back in the 55 wide frame starts at 10.
    back_view_->move((width() - back_view_->width()) / 2, (height() - back_view_->height()) / 2);
    button_->move((width() - button_->width()) / 2, (height() - button_->height()) / 2);
    badge_->move(width() - badge_->width(), 0);
    badge_->raise();
}

void CustomChatBtn::mouseReleaseEvent(QMouseEvent *event)
{
    // A left click on the push button is consumed there, so it doesn't arrive here as well and
    // emit twice.
    emit signal_clicked();
    QFrame::mouseReleaseEvent(event);
}

} // namespace KX
