#pragma once

#include <QList>
#include <QObject>
#include <QSet>

namespace KX {

class HandupItem;

// Plays the rows' animations one at a time. While held (the pointer is over the list) only
// fade-ins play; the rows stay until the list is cleared.
class HandupItemAnimationsSequence : public QObject
{
    Q_OBJECT
public:
    explicit HandupItemAnimationsSequence(QObject *parent);

    void apply(HandupItem *item);
    void playNext();
    void remove(QObject *item);
    void setHoldHides(bool hold) { m_holdHides = hold; }
    bool holdHides() const { return m_holdHides; }
    void clear();
    int queued() const { return m_queue.size(); }

public slots:
    void onItemPlayFinished(HandupItem *item);

private:
    bool anyShowQueued() const;

    QList<HandupItem *> m_queue;
    QSet<QObject *> m_queued;
    bool m_holdHides = false;
};

} // namespace KX
