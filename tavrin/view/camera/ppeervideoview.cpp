#include "ppeervideoview.h"

#include "viewsize.h"
#include "ppeervideoviewhandler.h"
#include "puser.h"
#include "videodisplaygdiwidget.h"

#include <QLabel>
#include <QVBoxLayout>

PPeerVideoView::PPeerVideoView(QSharedPointer<PUser> user, QWidget *parent)
    : QFrame(parent), m_user(user), m_strip(parent)
{
    setObjectName(QStringLiteral("PPeerVideoView"));
    m_handler = new PPeerVideoViewHandler(user ? user->getUid() : 0, this);
    m_display = new KX::VideoDisplayGDIWidget(this);
    m_display->setObjectName(QStringLiteral("PPeerVideoDisplay"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("PPeerVideoName"));
    // Nick names come from the room: plain text only.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_display, 1);
    layout->addWidget(m_name);
    if (!user)
        return;
    m_name->setText(QString::fromStdString(user->getUserInfo().nick_name));
    KX::VideoDisplayWidget *display = m_display;
    // Runs on the media thread; the display copies the planes and repaints on its own thread.
    m_videoCallback = user->registerVideoCB([display](uint8_t, const MultiSdk::VideoFrame &frame) {
        const uint8_t *planes[3] = {frame.y, frame.u, frame.v};
        const int strides[3] = {frame.stride_y, frame.stride_u, frame.stride_v};
        display->setFrame(planes, strides, frame.width, frame.height);
    });
}

PPeerVideoView::~PPeerVideoView()
{
    // Before the display goes: the user's lock makes sure no frame is being handed over.
    if (m_user && !m_videoCallback.isNull())
        m_user->unregisterVideoCB(m_videoCallback);
}

QString PPeerVideoView::nickName() const { return m_name->text(); }

PBigViewEntry PPeerVideoView::bigViewState() const
{
    PBigViewEntry entry = m_bigState;
    entry.uid = int(m_handler->uid());
    return entry;
}

void PPeerVideoView::applyBigViewState(QWidget *canvas, const PBigViewEntry &state)
{
    m_bigState = state;
    const bool big = state.state != 0 && canvas;
    m_handler->setBig(big);
    if (big) {
        if (parentWidget() != canvas)
            setParent(canvas);
        setGeometry(int(KX::ToLocalX(state.x)), int(KX::ToLocalY(state.y)), int(KX::ToLocalX(state.width)),
                    int(KX::ToLocalY(state.height)));
        adjuestWidthWidget(canvas);
        show();
        raise();
    } else if (m_strip && parentWidget() != m_strip) {
        setParent(m_strip);
        if (m_strip->layout())
            m_strip->layout()->addWidget(this);
        show();
        emit sigBigClosed(m_handler->uid());
    }
    emit sigBigGeometryChanged(m_handler->uid(), false);
}

void PPeerVideoView::adjuestWidthWidget(QWidget *canvas)
{
    if (!canvas || !m_handler->isBig())
        return;
    const int w = qMin(width(), canvas->width());
    const int h = qMin(w * 9 / 16, canvas->height());
    resize(h * 16 / 9, h);
    move(qBound(0, x(), qMax(0, canvas->width() - width())), qBound(0, y(), qMax(0, canvas->height() - height())));
}

void PPeerVideoView::userLeft()
{
    const uint32_t uid = m_handler->uid();
    if (m_user && !m_videoCallback.isNull())
        m_user->unregisterVideoCB(m_videoCallback);
    m_videoCallback = QUuid();
    m_display->clearFrame();
    m_handler->setUid(0);
    emit sigLeaved(uid);
}
