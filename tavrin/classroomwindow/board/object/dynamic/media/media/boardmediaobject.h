#pragma once

#include "boardstandardobject.h"
#include "iboarduploadnotifier.h"

namespace KX {

// The synchronised state of a board medium; the media layer plays it.
class BoardMediaObject : public BoardStandardObject
{
    Q_OBJECT
public:
    BoardMediaObject(bool deferred, BoardLayer *layer);

    // The id the media layer keys its engines by.
    virtual quint16 mediaId() const { return objectId(); }

    int playPosition() const { return m_playPosition; }
    int duration() const { return m_duration; }
    bool isLoop() const { return m_loop; }
    bool isPlaying() const { return m_playing; }
    QString name() const { return m_name; }
    QString url() const { return m_url; }

    // -2 leaves the position, -1 marks the end.
    void setPlayPosition(int seconds);
    void setDuration(int seconds);
    void setLoop(bool loop);
    void setName(const QString &name);
    void setUrl(const QString &url);
    void setPlaying(bool playing);

    void updatePlayPosition(int seconds);
    void onPlaybackFinished();
    void stopPlaying();
    void setReplayPaused(bool paused);

    QRectF rect() const override { return QRectF(0, 0, 240, 60); }
    void paint(QPainter *painter) override;
    using BoardStandardObject::paint;
    BoardBoundingBox *createBoundingBox() override;

signals:
    void played();
    void paused();
    void seeked();
    void changed();
    void speedChanged(float speed);

private:
    int m_playPosition = 0;
    int m_duration = 0;
    bool m_loop = false;
    bool m_playing = false;
    bool m_pausedByReplay = false;
    QString m_name;
    QString m_url;
};

class BoardAVMediaObject : public BoardMediaObject
{
    Q_OBJECT
public:
    using BoardMediaObject::BoardMediaObject;
};

class BoardAudioMediaObject : public BoardAVMediaObject
{
    Q_OBJECT
public:
    explicit BoardAudioMediaObject(BoardLayer *layer) : BoardAVMediaObject(true, layer) {}
};

class BoardVideoMediaObject : public BoardAVMediaObject, public IBoardUploadNotifier
{
    Q_OBJECT
public:
    explicit BoardVideoMediaObject(BoardLayer *layer) : BoardAVMediaObject(false, layer) {}

    QString icon() const { return m_icon; }
    // A captured snapshot or an icon address; a new one waits for upload.
    void setIcon(const QString &icon);
    void uploaded(const QString &url) override { m_icon = url; }

signals:
    void snapshotted(const QString &icon);

private:
    QString m_icon;
};

} // namespace KX
