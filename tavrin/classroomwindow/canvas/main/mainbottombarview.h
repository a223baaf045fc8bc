#pragma once

#include <QFrame>
#include <QHash>
#include <QPoint>
#include <QTimer>

class QLabel;
class QPushButton;
class PHandupSettingWidget;

namespace KX {

// The hand-up, chat and user list buttons in the canvas's bottom-right corner, with the chat's
// unread badge. A student's hand-up button rests five seconds after each use; a teacher's opens
// the hand-up settings instead.
class MainBottombarView : public QFrame
{
    Q_OBJECT
public:
    enum ButtonId { HandupButton = 1, ChatButton = 2, UserListButton = 3 };
    static constexpr int HandupLockMs = 5000;

    explicit MainBottombarView(QWidget *parent = nullptr);

    void applyLocalRole(int role);
    void increaseUnreadChatCount();
    void resetUnreadChatCount();
    // The chat wiring sets the count in one step (e.g. after a reconnection).
    void setChatBadge(int count);
    int unreadChatCount() const { return m_unreadChatCount; }
    void setButtonChecked(int id, bool checked);
    // The button's top-left corner in widget (the bar's window when null); (0, 0) without one.
    QPoint mapButtonTo(int id, QWidget *widget) const;
    void setHandupSettingWidgetVisible(bool visible);

    QPushButton *button(int id) const { return m_buttons.value(id); }
    QLabel *badge() const { return m_badge; }
    PHandupSettingWidget *handupSettingWidget() const { return m_handupSettingWidget; }
    QTimer *handupLockTimer() { return &m_handupLockTimer; }

signals:
    void buttonClicked(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onButtonClicked(int id);

private:
    void placeHandupSettingWidget();
    void placeBadge();

    int m_unreadChatCount = 0;
    QLabel *m_badge = nullptr;
    QHash<int, QPushButton *> m_buttons;
    PHandupSettingWidget *m_handupSettingWidget = nullptr;
    QTimer m_handupLockTimer;
};

} // namespace KX
