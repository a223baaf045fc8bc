/*
 * Declares the layer that maps media ids to playback engines and tracks which engine is current.
 * The slots read the sending item through sender(), so they are meant to be reached by signal, not
 * called directly.
 */
#pragma once

#include "boardlayer.h"

#include <QHash>
#include <QPointer>

class QGraphicsItem;

namespace KX {

class BoardPlayerEngine;
class BoardPlayerMediaObject;
class BoardVideoMediaObject;

// Holds the board's media and lets one of them play at a time, one engine per media id.
class BoardMultimediaLayer : public BoardLayer
{
    Q_OBJECT
public:
    explicit BoardMultimediaLayer(QGraphicsScene *scene);

    BoardPlayerEngine *currentEngine() const { return m_current; }
    // Null for an id whose medium has not been played yet.
    BoardPlayerEngine *engineFor(quint16 mediaId) const { return m_engines.value(mediaId); }
    int engineCount() const { return m_engines.size(); }
    BoardPlayerMediaObject *playerObject() const { return m_player; }

    void activate();
    BoardPlayerMediaObject *createPlayerObject(BoardVideoMediaObject *video);
    void attachPlayerObject();
    void stopMediaObjects(quint16 mediaId);
    void setReplayPaused(bool paused);
    void setSpeed(float speed);

    void onBackground() override;
    void onForeground() override;

signals:
    void newMediaItem(QGraphicsItem *item);

public slots:
    void onNewMediaItem(QGraphicsItem *item);
    void onMediaObjectPlayed();
    void onMediaObjectPaused();
    void onMediaObjectSeeked();
    void onMediaObjectDestroyed();
    void onMediaSpeedChanged(float speed);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    BoardPlayerEngine *createEngine();
    bool isCurrentMedium(QObject *sender) const;

    bool m_resumeOnForeground = false;
    // Borrowed from m_engines and never owned separately; null when no medium is current.
    BoardPlayerEngine *m_current = nullptr;
    // Engines stay here while other media play, and each is deleted when a medium with its id is
    // destroyed.
    QHash<quint16, BoardPlayerEngine *> m_engines;
    // Guarded, so it turns null by itself when the window is deleted elsewhere.
    QPointer<BoardPlayerMediaObject> m_player;
};

} // namespace KX
