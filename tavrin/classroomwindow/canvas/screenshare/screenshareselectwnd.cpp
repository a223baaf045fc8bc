#include "screenshareselectwnd.h"

#include "klocale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace KX {
namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

ScreenShareSelectWnd::ScreenShareSelectWnd() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ScreenShareSelectWnd"));
    setAttribute(Qt::WA_StyledBackground);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("ScreenShareState"));
    m_wholeScreen = new QPushButton(text("IDS_SCREEN_SHARE_WHOLE"), this);
    m_wholeScreen->setObjectName(QStringLiteral("ScreenShareWholeBtn"));
    m_stop = new QPushButton(text("IDS_SCREEN_SHARE_STOP"), this);
    m_stop->setObjectName(QStringLiteral("ScreenShareStopBtn"));
    m_chatButton = new QPushButton(this);
    m_chatButton->setObjectName(QStringLiteral("CustomChatBtn"));
    m_usersButton = new QPushButton(text("IDS_STUDENT"), this);
    m_usersButton->setObjectName(QStringLiteral("ScreenShareUsersBtn"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(m_state, 1);
    layout->addWidget(m_wholeScreen);
    layout->addWidget(m_chatButton);
    layout->addWidget(m_usersButton);
    layout->addWidget(m_stop);
    updateChatButton();
    connect(m_wholeScreen, &QPushButton::clicked, this, &ScreenShareSelectWnd::startWholeScreen);
    connect(m_stop, &QPushButton::clicked, this, &ScreenShareSelectWnd::stopShare);
    connect(m_chatButton, &QPushButton::clicked, this, &ScreenShareSelectWnd::OnClickChatBtn);
    connect(m_usersButton, &QPushButton::clicked, this, &ScreenShareSelectWnd::OnClickUserListBtn);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        adjustSize();
        move(area.center().x() - width() / 2, area.top());
    }
}

ScreenShareSelectWnd::~ScreenShareSelectWnd() = default;

void ScreenShareSelectWnd::startWholeScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect whole = screen->geometry();
    m_rect = ShareRect{whole.x(), whole.y(), whole.width(), whole.height()};
    m_sharing = true;
    m_wholeScreen->setEnabled(false);
    m_state->setText(QStringLiteral("%1 x %2").arg(whole.width()).arg(whole.height()));
    emit signal_startShare(m_rect);
}

void ScreenShareSelectWnd::setChatWidget(QWidget *chat)
{
    if (!chat && m_chat)
        m_chat->hide();
    m_chat = chat;
    m_unread = 0;
    updateChatButton();
}

void ScreenShareSelectWnd::setUserListWidget(QWidget *users) { m_userList = users; }

void ScreenShareSelectWnd::showTopTip(QWidget *tip)
{
    if (!tip)
        return;
    if (tip->parentWidget() != this)
        tip->setParent(this);
    tip->move((width() - tip->width()) / 2, 0);
    tip->show();
    tip->raise();
}

void ScreenShareSelectWnd::notifyChatMessage()
{
    if (m_chat && m_chat->isVisible())
        return;
    ++m_unread;
    updateChatButton();
}

void ScreenShareSelectWnd::showLikesTip(QWidget *likes)
{
    if (!likes)
        return;
    likes->setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    likes->move(m_rect.x + m_rect.width - likes->width(), m_rect.y + m_rect.height - likes->height());
    likes->show();
}

void ScreenShareSelectWnd::stopShare()
{
    if (m_sharing) {
        m_sharing = false;
        emit signal_stopShare();
    }
    close();
}

void ScreenShareSelectWnd::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Closing twice (by the window manager, then by its owner) reports once.
    if (event->isAccepted() && !m_closedReported) {
        m_closedReported = true;
        emit signal_closed();
    }
}

void ScreenShareSelectWnd::OnClickChatBtn()
{
    if (!m_chat)
        return;
    if (m_chat->isVisible()) {
        m_chat->hide();
        return;
    }
    m_unread = 0;
    updateChatButton();
    m_chat->show();
    m_chat->raise();
    m_chat->setFocus();
}

void ScreenShareSelectWnd::OnClickUserListBtn()
{
    if (m_userList)
        m_userList->setVisible(!m_userList->isVisible());
}

void ScreenShareSelectWnd::updateChatButton()
{
    const QString label = text("IDS_CHAT");
    m_chatButton->setText(m_unread > 0 ? QStringLiteral("%1 (%2)").arg(label).arg(m_unread) : label);
}

} // namespace KX
