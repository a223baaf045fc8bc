#pragma once

#include "pcoursemanager.h"

#include <QFrame>
#include <QSharedPointer>
#include <QUuid>

#include <cstdint>

class PPeerVideoViewHandler;
class PUser;
class QLabel;

namespace KX {
class VideoDisplayWidget;
}

// One participant's video tile: the frames of the user's camera and the user's name.
class PPeerVideoView : public QFrame
{
    Q_OBJECT
public:
    PPeerVideoView(QSharedPointer<PUser> user, QWidget *parent);
    ~PPeerVideoView() override;

    PPeerVideoViewHandler *handler() const { return m_handler; }
    QString nickName() const;
    KX::VideoDisplayWidget *display() const { return m_display; }

    // The tile's enlarged state as the room publishes it.
    PBigViewEntry bigViewState() const;
    // Takes a synced enlarged geometry on the canvas (logical 19200 x 10800 units), or goes back
    // to the strip when the record's state is 0.
    void applyBigViewState(QWidget *canvas, const PBigViewEntry &state);
    // Keeps an enlarged tile 16:9 at its width and inside the canvas.
    void adjuestWidthWidget(QWidget *canvas);

    // The user has left: frames stop and the tile tells its owner.
    void userLeft();

signals:
    void sigBigClosed(uint32_t uid);
    void sigLeaved(uint32_t uid);
    void sigBigGeometryChanged(uint32_t uid, bool useCmd);

private:
    PPeerVideoViewHandler *m_handler = nullptr;
    QSharedPointer<PUser> m_user;
    QUuid m_videoCallback;
    KX::VideoDisplayWidget *m_display = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_strip = nullptr;
    PBigViewEntry m_bigState;
};
