/*
 * Keeps a first-in, first-out queue in which only the head is told to play. A tip joins through
 * addItem, leaves when it reports its end or is destroyed, and the next one is then started. A set
 * of keys beside the queue guards against duplicates, so both must change together.
 */
#include "pgivelikestipanimationsequence.h"

#include "pgivelikestipwidget.h"

#include <algorithm>

PGiveLikesTipAnimationSequence::PGiveLikesTipAnimationSequence(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<PGiveLikesTipWidget *>("PGiveLikesTipWidget*");
}

PGiveLikesTipWidget *PGiveLikesTipAnimationSequence::head() const
{
    return m_queue.isEmpty() ? nullptr : m_queue.first().tip.data();
}

void PGiveLikesTipAnimationSequence::addItem(PGiveLikesTipWidget *tip)
{
    if (!tip)
        return;
    // Read before the append: only a tip that finds the queue empty starts at once. A tip already
    // waiting isn't queued twice, but may join again after its turn, as it does for show and later
    // hide.
    const bool idle = m_queue.isEmpty();
    const QObject *key = tip;
    if (!m_items.contains(key)) {
        m_items.insert(key);
        m_queue.append(Entry{key, tip});
        connect(tip, &QObject::destroyed, this, &PGiveLikesTipAnimationSequence::removeItem, Qt::UniqueConnection);
        connect(tip, &PGiveLikesTipWidget::animationFinished, this,
                &PGiveLikesTipAnimationSequence::onItemPlayFinished, Qt::UniqueConnection);
    }
    if (idle)
        playNext();
}

void PGiveLikesTipAnimationSequence::playNext()
{
    if (PGiveLikesTipWidget *tip = head())
        tip->playAnimation();
}

// The argument isn't needed: the queue plays only its head, so the head is the one that ended.
void PGiveLikesTipAnimationSequence::onItemPlayFinished(PGiveLikesTipWidget *)
{
    if (m_queue.isEmpty())
        return;
    m_items.remove(m_queue.takeFirst().key);
    playNext();
}

// Matches by address alone, since the QPointer is already null when destroyed() is emitted.
void PGiveLikesTipAnimationSequence::removeItem(QObject *tip)
{
    m_items.remove(tip);
    const bool wasHead = !m_queue.isEmpty() && m_queue.first().key == tip;
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [tip](const Entry &e) { return e.key == tip; }),
                  m_queue.end());
    // A tip that dies while it animates would otherwise hold the queue until the next request.
    if (wasHead)
        playNext();
}

void PGiveLikesTipAnimationSequence::clear()
{
    for (const Entry &e : qAsConst(m_queue)) {
        if (e.tip)
            disconnect(e.tip.data(), nullptr, this, nullptr);
    }
    m_items.clear();
    m_queue.clear();
}
