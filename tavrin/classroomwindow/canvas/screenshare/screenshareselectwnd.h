#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <array>

class PGiveLikesView;
class PPeerListViewV;
class PUIconButton;
class QLabel;
class QPainter;
class QPushButton;

namespace KX {

class CustomChatBtn;

// The sharer's window over the primary screen. Before the share the user drags and resizes the
// share region over the darkened screen; while sharing only the region's outline and a small bar
// (elapsed time, the lent user list and chat, cancel) remain, with the participants' cameras in a
// foldable column on the right.
//
// Without a compositing manager nothing can be seen through the window: it then shows a still
// grab of the screen taken just before it opens, with the region's size on the region, and while
// sharing it is cut down to the outline and the bar, which are drawn opaque.
class ScreenShareSelectWnd : public QDialog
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

    enum DragMode {
        DragNone,
        DragTopLeft,
        DragTopRight,
        DragBottomLeft,
        DragBottomRight,
        DragTop,
        DragLeft,
        DragRight,
        DragBottom,
        DragMove,
    };

    static constexpr int kMinWidth = 760;
    static constexpr int kMinHeight = 400;

    explicit ScreenShareSelectWnd(QWidget *parent = nullptr);
    ~ScreenShareSelectWnd() override;

    // Lent by the canvas, not owned. The chat panel is centred in this window.
    void setChatWidget(QWidget *chat);
    void setUserListWidget(QWidget *users);
    QWidget *chatWidget() const { return chat_widget_; }
    QWidget *userListWidget() const { return user_list_widget_; }
    void notifyChatMessage();
    void showLikesTip(QPointer<PGiveLikesView> likes);
    void showTopTip(QWidget *tip);
    // Ends a running share and closes the window.
    void stopShare();

    bool isSharing() const { return sharing_; }
    QRect shareRegion() const { return share_rect_; }
    // Replaces the region (before the share), as a drag would.
    void setShareRegion(const QRect &region);
    DragMode dragMode() const { return drag_mode_; }
    qint64 elapsedSeconds() const { return elapsed_seconds_; }

    // The still picture shown under the selection without a compositor (device pixels); null
    // where one runs.
    QImage screenPicture() const { return screen_picture_; }
    // Without a compositor the window opens this long after it is shown, over the picture taken
    // then.
    static constexpr int kStillDelayMs = 250;

    void setVisible(bool visible) override;

    QPushButton *startButton() const { return start_btn_; }
    QPushButton *cancelButton() const { return cancel_btn_; }
    QPushButton *userListButton() const { return user_btn_; }
    CustomChatBtn *chatButton() const { return chat_btn_; }
    QLabel *timeLabel() const { return time_label_; }
    QLabel *dragTip() const { return drag_tip_; }
    QTimer *shareTimer() { return &share_timer_; }
    PPeerListViewV *cameraList() const { return camera_list_; }
    PUIconButton *cameraToggle() const { return camera_toggle_; }

signals:
    void signal_startShare(ShareRect rect);
    void signal_stopShare();
    void signal_closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void OnClickStartShare();
    void OnClickCancelShare();
    void OnClickUserBtn();
    void OnClickChatBtn();
    void OnShareTimer();
    void onVdeioBtnClicked();
    void onFirstCenterChanged(QPoint center);

private:
    void computeHandles();
    void layoutBar();
    void showBarState();
    void showCameraList();
    void dragTo(const QPoint &point);
    void updateMask();
    void endShare();
    void paintRegionSize(QPainter *painter);
    void openOverStill();

    bool sharing_ = false;
    bool closed_reported_ = false;
    DragMode drag_mode_ = DragNone;
    QPoint last_point_;
    QRect share_rect_;
    std::array<QRect, 8> handles_; // top-left, top-right, bottom-left, bottom-right, top, left, right, bottom
    QPushButton *start_btn_ = nullptr;
    QPushButton *cancel_btn_ = nullptr;
    QLabel *drag_tip_ = nullptr;
    QLabel *time_label_ = nullptr;
    QPushButton *user_btn_ = nullptr;
    CustomChatBtn *chat_btn_ = nullptr;
    QTimer share_timer_;
    QTimer open_timer_;
    qint64 elapsed_seconds_ = 0;
    QPointer<QWidget> user_list_widget_;
    PPeerListViewV *camera_list_ = nullptr;
    PUIconButton *camera_toggle_ = nullptr;
    int camera_list_top_ = 40;
    int camera_list_right_ = 40;
    int camera_list_width_ = 256;
    QPointer<QWidget> chat_widget_;
    QImage screen_picture_;
};

} // namespace KX

Q_DECLARE_METATYPE(KX::ScreenShareSelectWnd::ShareRect)
