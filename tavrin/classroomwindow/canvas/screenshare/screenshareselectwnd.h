#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;
class QPushButton;

namespace KX {

// The floating window of the local user's own screen share. It offers the whole screen, reports
// the start, the stop and its own closing, and holds the classroom widgets lent to it while the
// classroom window is hidden.
class ScreenShareSelectWnd : public QWidget
{
    Q_OBJECT
public:
    struct ShareRect
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    ScreenShareSelectWnd();
    ~ScreenShareSelectWnd() override;

    // The chat panel while the share runs; null gives it back (it leaves the window).
    void setChatWidget(QWidget *chat);
    void setUserListWidget(QWidget *users);
    QWidget *chatWidget() const { return m_chat; }
    QWidget *userListWidget() const { return m_userList; }
    // Shows a widget of the classroom (the hand-up list) at the top of this window.
    void showTopTip(QWidget *tip);
    void notifyChatMessage();
    int unreadChatCount() const { return m_unread; }
    // Places the likes view at the bottom right of the shared rectangle.
    void showLikesTip(QWidget *likes);
    // Ends a running share and closes the window.
    void stopShare();
    bool isSharing() const { return m_sharing; }
    ShareRect shareRect() const { return m_rect; }
    QPushButton *wholeScreenButton() const { return m_wholeScreen; }

signals:
    void signal_startShare(ShareRect rect);
    void signal_stopShare();
    void signal_closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void startWholeScreen();
    void OnClickChatBtn();
    void OnClickUserListBtn();
    void updateChatButton();

    QPointer<QWidget> m_chat;
    QPointer<QWidget> m_userList;
    QPushButton *m_wholeScreen = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_chatButton = nullptr;
    QPushButton *m_usersButton = nullptr;
    QLabel *m_state = nullptr;
    ShareRect m_rect;
    bool m_sharing = false;
    bool m_closedReported = false;
    int m_unread = 0;
};

} // namespace KX
