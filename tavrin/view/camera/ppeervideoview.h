#pragma once

#include "lottieview.h"
#include "ppeerfunctionview.h"
#include "ppeervideoviewhandler.h"
#include "puhovereventhandler.h"
#include "synctypeconvert.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QRect>
#include <QWidget>

class PPeerView;
class QMovie;
class QSoundEffect;

namespace KX {
using UserCameraState = BigViewState;
} // namespace KX

// One participant's video tile. It fills its slot in a peer list, or floats over the canvas as
// a big view that an operator moves and resizes; the big geometry travels through the room.
class PPeerVideoView : public QWidget, public PPeerVideoViewHandler, public PUHoverEventHandler
{
    Q_OBJECT
public:
    PPeerVideoView(QObject *originView, QWidget *parent);
    ~PPeerVideoView() override;

    // Places and sizes a big view on the canvas and records its camera state.
    void adjuestWidthWidget(QWidget *canvas);
    // Places and sizes a big view from the room's record.
    void applyBigViewState(QWidget *canvas, const KX::UserCameraState &state);
    KX::UserCameraState bigViewState() const { return m_cameraState; }

    void setOperatorEnable(bool on);
    bool isOperatorEnable() const { return m_operatorEnable; }
    void setBigEnabled(bool on) { m_bigEnabled = on; }
    bool isBigEnabled() const { return m_bigEnabled; }
    void resetState();
    PPeerFunctionView *functionView() const { return m_functionView; }
    QRect bigBounds() const { return m_bigBounds; }
    bool isPraising() const { return m_praising; }
    QLabel *handUpLabel() const { return m_handUpLabel; }
    QTimer *handUpTimer() const { return m_displayTimer; }
    KX::LottieView *praiseAnimation() const { return m_praiseAnimation; }

    // The slot forwards the mouse while the tile sits in it (slot coordinates).
    void originPress(QMouseEvent *event);
    void originMove(QMouseEvent *event);
    void originRelease(QMouseEvent *event);
    void originDoubleClick(QMouseEvent *event);
    void handleEnter();
    void handleLeave();
    void fitToOriginView();
    void emitBigClosed() { emit sigBigClosed(getUid()); }

    // The tile's handler part.
    void doLeave() override;
    void doBigChanged(bool on) override;
    void doShowTypeChanged(ShowType newType, ShowType oldType) override;
    void playPraiseAnimation() override;
    void doHandUp(int msec) override;
    void doHoverMove(QHoverEvent *event) override;
    void doScreenStatusChanged(bool on) override;

    // The move and resize hooks.
    QRect resizeBounds() override;
    QRect moveBounds() override;
    void dragFinished() override {}
    void moved() override;
    bool isResizable() override;
    bool isMoveable() override { return isResizable(); }

signals:
    void sigLeaved(uint32_t uid);
    void sigBigClosed(uint32_t uid);
    void sigBigGeometryChanged(uint32_t uid, bool useCmd);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void onTooltipChanged(const QString &text);
    void onPraisingClicked();
    void onPraiseAnimationFinished() {}
    void onDisplayTimer();

private:
    PPeerView *originView() const;
    void updateBigBounds(QWidget *canvas);
    void updateOverlayGeometry();
    void hideFunctionView();
    void closePraiseAnimation();
    bool shareActive() const { return isScreenShareActive(); }

    QSize m_ratioSize{16, 9};
    QPointer<QObject> m_originView;
    bool m_pressed = false;
    bool m_isFirstAdjuest = true;
    bool m_operatorEnable = true;
    bool m_praising = false;
    bool m_bigEnabled = true;
    bool m_keepDropPosition = false;
    bool m_isShow = false;
    QSoundEffect *m_praiseSound = nullptr;
    QPointer<KX::LottieView> m_praiseAnimation;
    QPointer<QLabel> m_handUpBgLabel;
    QPointer<QLabel> m_handUpLabel;
    QPointer<QMovie> m_handUpMovie;
    QPointer<QTimer> m_displayTimer;
    QPoint m_pressPos;
    QPoint m_basePos;
    QRect m_savedBigGeometry;
    KX::UserCameraState m_cameraState;
    QPointer<PPeerFunctionView> m_functionView;
    QRect m_bigBounds;
};
