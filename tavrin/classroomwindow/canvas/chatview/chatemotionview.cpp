#include "chatemotionview.h"

#include "chatdisplayview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QWheelEvent>

namespace KX {

ChatEmotionView::ChatEmotionView(QWidget *parent)
    : QmlWidget(QStringLiteral("ChatView/ChatEmotionView/ChatEmotionView.qml"), parent)
{
    if (QQuickItem *root = rootObject()) {
        connect(root, SIGNAL(emotionChosen(int)), this, SIGNAL(emotionChosen(int)));
        connect(root, SIGNAL(showAnimationBegun()), this, SLOT(onShowAnimationBegun()));
        connect(root, SIGNAL(hideAnimationFinished()), this, SLOT(onHideAnimationFinished()));
    }
}

void ChatEmotionView::onShowAnimationBegun() { show(); }

void ChatEmotionView::onHideAnimationFinished() { hide(); }

void ChatEmotionView::showEvent(QShowEvent *event)
{
    QmlWidget::showEvent(event);
    grabMouse();
    InvokeChatQml(this, QString(), "reset");
}

void ChatEmotionView::hideEvent(QHideEvent *event)
{
    QmlWidget::hideEvent(event);
    releaseMouse();
    if (QQuickWindow *window = quickWindow()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leave);
    }
}

void ChatEmotionView::mousePressEvent(QMouseEvent *event)
{
    if (!rect().contains(event->pos()))
        emit emotionChosen(-1);
    QmlWidget::mousePressEvent(event);
}

void ChatEmotionView::wheelEvent(QWheelEvent *event)
{
    QmlWidget::wheelEvent(event);
    event->accept();
}

} // namespace KX
