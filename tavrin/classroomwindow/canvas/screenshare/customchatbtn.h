#pragma once

#include <QFrame>

class QPushButton;

namespace KX {

class ChatCountView;

// The share bar's chat button: a push button on a back frame with the unread-message badge in
// its top-right corner. Any click on it clears the badge.
class CustomChatBtn : public QFrame
{
    Q_OBJECT
public:
    explicit CustomChatBtn(QWidget *parent = nullptr);

    QFrame *backView() const { return back_view_; }
    QPushButton *button() const { return button_; }
    ChatCountView *badge() const { return badge_; }
    void increaseUnreadCount();

signals:
    void signal_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFrame *back_view_ = nullptr;
    QPushButton *button_ = nullptr;
    ChatCountView *badge_ = nullptr;
};

} // namespace KX
