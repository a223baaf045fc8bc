/*
 * Queues the rows that want to animate and hands out the turns. apply() adds a row and starts it
 * if nothing is ahead of it; when a row finishes or dies it leaves m_queue, and playNext() picks
 * another. While m_holdHides is set, fade-outs are passed over and stay queued. m_queue keeps the
 * order and m_queued holds the same rows for a quick duplicate check, so the two must change
 * together.
 */
#include "handupitemanimationssequence.h"

#include "handupitem.h"
#include "handupitemanimations.h"

#include <algorithm>

namespace KX {

HandupItemAnimationsSequence::HandupItemAnimationsSequence(QObject *parent) : QObject(parent) {}

bool HandupItemAnimationsSequence::anyShowQueued() const
{
    for (HandupItem *item : m_queue) {
        if (item->animations()->isShowPrepared())
            return true;
    }
    return false;
}

void HandupItemAnimationsSequence::apply(HandupItem *item)
{
    // Decided before the row is appended, or the row would count itself: on an empty queue it
    // starts at once, behind another row it waits.
    bool start;
    if (!m_holdHides)
        start = m_queue.isEmpty();
    else
        start = !anyShowQueued() && item->animations()->isShowPrepared();
    if (!m_queued.contains(item)) {
        m_queue.append(item);
        m_queued.insert(item);
        // A row can come back for its fade-out with the connections of its fade-in still in place;
        // UniqueConnection keeps each callback from running twice.
        connect(item, &QObject::destroyed, this, &HandupItemAnimationsSequence::remove, Qt::UniqueConnection);
        connect(item, &HandupItem::animationFinished, this, &HandupItemAnimationsSequence::onItemPlayFinished,
                Qt::UniqueConnection);
    }
    if (start)
        playNext();
}

void HandupItemAnimationsSequence::playNext()
{
    if (!m_holdHides) {
        if (!m_queue.isEmpty())
            m_queue.first()->animations()->play();
        return;
    }
    for (HandupItem *item : qAsConst(m_queue)) {
        if (item->animations()->isShowPrepared()) {
            item->animations()->play();
            return;
        }
    }
}

void HandupItemAnimationsSequence::onItemPlayFinished(HandupItem *item)
{
    if (m_holdHides) {
        // remove() starts nothing while hides are held, so the playNext() below is the only start.
        remove(item);
    } else if (!m_queue.isEmpty()) {
        m_queued.remove(m_queue.takeFirst());
    }
    playNext();
}

void HandupItemAnimationsSequence::remove(QObject *item)
{
    // A row that dies while it plays never reports its end: the next one starts instead.
    const bool wasPlaying = !m_holdHides && !m_queue.isEmpty() && m_queue.first() == item;
    m_queued.remove(item);
    // The row is already past its own destructor here: compared as the object it still is.
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [item](HandupItem *queued) { return static_cast<QObject *>(queued) == item; }),
                  m_queue.end());
    if (wasPlaying)
        playNext();
}

void HandupItemAnimationsSequence::clear()
{
    // Rows waiting for deleteLater() outlive the queue for a moment; their late signals must not
    // reach it.
    for (HandupItem *item : qAsConst(m_queue))
        disconnect(item, nullptr, this, nullptr);
    m_queue.clear();
    m_queued.clear();
    m_holdHides = false;
}

} // namespace KX
