#pragma once

#include "ppeervideoviewhandler.h"
#include "puser.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>

class QPainter;
class QWidget;

// Follows the tile's user, converts the user's camera frames for the tile on the media thread
// and paints the tile. Locks are taken in the order participant model, user, tile: the tile's
// mutex is never held while the user's lock is asked for.
class PPeerVideoViewHandlerPrivate : public QObject
{
    Q_OBJECT
public:
    PPeerVideoViewHandlerPrivate(PPeerVideoViewHandler *owner, QObject *widget);
    ~PPeerVideoViewHandlerPrivate() override;

    void setUser(QSharedPointer<PUser> user);
    void updateState();
    void applyPendingBig();
    void onVideoFrame(unsigned char source, const MultiSdk::VideoFrame &frame);
    void paint();

    QSharedPointer<PUser> user() const { return m_user; }
    bool isScreenShareActive() const { return m_screenShareActive; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

    // What the tile shows at the moment; read by tests.
    int placeholder() const { return m_placeholder; }
    QString notice() const { return m_notice; }
    bool isOnStage() const { return m_onStage; }
    bool isTileVisible() const { return m_visible; }
    QSize frameSize() const;
    bool hasFrame() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // How many level bars a microphone volume shows, and the likes mark of a praise count.
    static int volumeBars(int volume);
    static QString likesText(int count);

signals:
    void sigVideoChanged();

public slots:
    void onUserDataChagned(uint32_t uid, PUser::ChangeTypes types, QVariant value);
    void onVideoChanged();
    void onScreenStatusChanged(bool on);

private:
    void freeFrame();
    void repaint();
    void drawPlaceholder(QPainter &painter, const QImage &picture);
    void drawOverlays(QPainter &painter);
    void drawNotice(QPainter &painter);

    QSize m_renderSize;
    std::atomic<bool> m_visible{false};
    std::atomic<bool> m_onStage{false};
    std::atomic<bool> m_bigHeadBadge{false};
    std::atomic<int> m_placeholder{0};
    QString m_notice;
    QString m_noticeLines;
    QRect m_noticeBox;
    QColor m_backgroundColor;
    std::atomic<bool> m_updating{false};
    PPeerVideoViewHandler *m_p = nullptr;
    QWidget *m_watchWidget = nullptr;
    bool m_screenShareActive = false;
    QSharedPointer<PUser> m_user;
    QUuid m_callbackId;
    std::unique_ptr<uchar[]> m_frame;
    QSize m_frameSize;
    // A plain pthread mutex, which thread checkers see (Qt's own is not instrumented).
    mutable std::mutex m_mutex;
    bool m_pendingBig = false;
};
