#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include <memory>

class OEAmplifier;
class OERect;
class OEScreen;
class QPushButton;

namespace Platform {
class X11WindowFinder;
}

// The region screenshot tool: a frameless window over the whole desktop showing a frozen, dimmed
// picture of it. The user drags a region (or clicks to take the window under the mouse), adjusts
// it and confirms; the tool then hands the picture of the region on and closes.
class OEScreenshot : public QWidget
{
    Q_OBJECT
public:
    explicit OEScreenshot(QWidget *parent = nullptr);
    ~OEScreenshot() override;

    // The desktop height over 1080, fixed on first use; the magnifier and the size tip follow it.
    static double scaleFactor();

    QRect hoverRect() const { return hover_rect_; }
    OEScreen *selection() const { return screen_tool_.get(); }
    OERect *sizeTip() const { return rect_tool_.get(); }
    OEAmplifier *amplifier() const { return amplifier_tool_.get(); }
    QPushButton *confirmButton() const { return confirm_btn_; }
    QPushButton *cancelButton() const { return cancel_btn_; }
    std::shared_ptr<QPixmap> origin() const { return origin_screen_; }

signals:
    void cursorPosChange(int x, int y);
    void doubleClick();
    void findChildWind(QRect rect);
    void gotScreenshot(QPixmap screenshot);
    void signalClose();

public slots:
    void onConfirmBtnClicked();
    void onCancelBtnClicked();
    void onScreenToolPosChanged(int x, int y);
    void onScreenToolSizeChanged(int width, int height);
    void onEgoistic();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void findWindow(const QPoint &globalPos);
    void dropSelection();
    void placeButtons();

    QPoint start_point_;
    QRect desktop_rect_;
    std::shared_ptr<QPixmap> background_screen_;
    std::shared_ptr<QPixmap> origin_screen_;
    std::shared_ptr<OEScreen> screen_tool_;
    std::shared_ptr<OERect> rect_tool_;
    std::shared_ptr<OEAmplifier> amplifier_tool_;
    QRect hover_rect_;
    QPointer<QPushButton> confirm_btn_;
    QPointer<QPushButton> cancel_btn_;
    bool left_pressed_ = false;
    bool close_reported_ = false;
    std::unique_ptr<Platform::X11WindowFinder> finder_;
};
