#pragma once

#include "boardmediawidget.h"
#include "boardstandardobject.h"
#include "downloadstatusdata.h"
#include "iboarduploadnotifier.h"

#include <QPointer>

namespace KX {


// The synchronised state of a board medium; the media layer plays it. Only the creator's clicks
// act; everybody else follows the creator's state.
class BoardMediaObject : public BoardStandardObject
{
    Q_OBJECT
public:
    BoardMediaObject(bool deferred, BoardLayer *layer, BoardMediaWidget *widget = nullptr);
    ~BoardMediaObject() override;

    // The id the media layer keys its engines by.
    virtual quint16 mediaId() const { return objectId(); }

    int playPosition() const { return m_playPosition; }
    int duration() const { return m_duration; }
    bool isLoop() const { return m_loop; }
    bool isPlaying() const { return m_playing; }
    QString name() const { return m_name; }
    QString url() const { return m_url; }
    BoardMediaWidget *mediaWidget() const { return m_widget; }
    bool isPausedByBackground() const { return m_pausedByBackground; }

    // -2 leaves the position, -1 marks the end.
    void setPlayPosition(int seconds);
    void setDuration(int seconds);
    void setLoop(bool loop);
    void setName(const QString &name);
    // Another participant's address is taken only when it is http or https.
    void setUrl(const QString &url);
    void setPlaying(bool playing);

    void updatePlayPosition(int seconds);
    void onPlaybackFinished();
    void stopPlaying();
    void setReplayPaused(bool paused);

    void applyShadow(qreal dx, qreal dy, qreal blur, const QColor &colour);
    // An address another participant may make this client fetch.
    static bool isWebUrl(const QString &url);

    QRectF rect() const override;
    void paint(QPainter *painter) override;
    using BoardStandardObject::paint;
    BoardBoundingBox *createBoundingBox() override;
    bool isMovable() const override;
    void onBackground() override;
    void onForeground() override;
    void onPositionChanged(const QPointF &pos) override;

signals:
    void played();
    void paused();
    void seeked();
    void changed();
    void speedChanged(float speed);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    // The video thumbnail keeps its play flag at the end: its player window is in charge.
    virtual bool keepsPlayingAtEnd() const { return false; }

private slots:
    void onPlayButtonClicked();
    void onPauseButtonClicked();
    void onProgressSliderDragged(int value);

private:
    int m_playPosition = 0;
    int m_duration = 0;
    bool m_loop = false;
    bool m_playing = false;
    bool m_pausedByBackground = false;
    bool m_pausedByReplay = false;
    QString m_name;
    QString m_url;
    QPointer<BoardMediaWidget> m_widget;
};

class BoardAVMediaObject : public BoardMediaObject
{
    Q_OBJECT
public:
    BoardAVMediaObject(bool deferred, BoardLayer *layer, BoardMediaWidget *widget);

    QRectF rect() const override;
    void paint(QPainter *) override {}
    using BoardMediaObject::paint;
    BoardBoundingBox *createBoundingBox() override;
    quint16 mediaId() const override { return objectId(); }

private:
    QPointer<BoardMediaWidget> m_avWidget;
};

class BoardAudioMediaObject : public BoardAVMediaObject
{
    Q_OBJECT
public:
    explicit BoardAudioMediaObject(BoardLayer *layer);
};

class BoardVideoMediaObject : public BoardAVMediaObject, public IBoardUploadNotifier
{
    Q_OBJECT
public:
    explicit BoardVideoMediaObject(BoardLayer *layer);

    QString iconUrl() const { return m_iconUrl; }
    // The thumbnail address, or until it is uploaded the snapshot file.
    QString icon() const { return m_iconUrl.isEmpty() ? m_localIconPath : m_iconUrl; }
    QString localIconPath() const { return m_localIconPath; }
    // A thumbnail address, or the snapshot file made on this computer.
    void setIcon(const QString &icon);
    void uploaded(const QString &url) override;
    // The thumbnail's file in the user's cache folder; empty for an invalid address.
    QString iconCachePath() const;
    static QString iconCacheName(const QString &url);

signals:
    void snapshotted(const QString &icon);

protected:
    bool keepsPlayingAtEnd() const override { return true; }

private:
    void onDownloadStatus(const WYXHttp::DownloadStatusData &data);
    void showThumbnail(const QString &file);

    QString m_localIconPath;
    QString m_iconUrl;
    WYXHttp::PDownloadId m_download;
    bool m_listening = false;
};

} // namespace KX
