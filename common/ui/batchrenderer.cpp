/*
 * Prepares animation frames on a worker thread and keeps them in a small cache per animator.
 * Registration parses the JSON into a blueprint tree; run() clones and evaluates it for the coming
 * frames and emits frameReady. The consumer fetches a tree with cachedFrame() and releases it with
 * frameRendered(), which frees a place and wakes the thread. One mutex guards the entries and
 * their caches, and the wait condition signals that there may be new work.
 */
#include "batchrenderer.h"

#include "bmbase.h"
#include "bmlayer.h"
#include "lottielogging.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace {

BatchRenderer *s_instance = nullptr;

void deleteInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

} // namespace

BatchRenderer *BatchRenderer::getInstance()
{
    // Created and used from the GUI thread only.
    if (!s_instance) {
        s_instance = new BatchRenderer;
        // Runs when the application object is destroyed, so the thread is stopped and joined then.
        qAddPostRoutine(deleteInstance);
    }
    return s_instance;
}

BatchRenderer::BatchRenderer(QObject *parent)
    : QThread(parent)
{
    bool ok = false;
    const int size = qEnvironmentVariable("QLOTTIE_RENDER_CACHE_SIZE").toInt(&ok, 10);
    // An unset, non-numeric, zero or negative value keeps the default of 2.
    if (ok && size > 0) {
        m_cacheSize = size;
        qCDebug(lcLottieRenderThread) << "Setting frame cache size to" << m_cacheSize;
    }
}

BatchRenderer::~BatchRenderer()
{
    requestInterruption();
    {
        // Under the lock, so a thread still in its pass sees the request before it sleeps.
        QMutexLocker locker(&m_mutex);
        m_waitCondition.wakeAll();
    }
    quit();
    // The entries may be deleted only after the thread has ended, because run() works on them.
    wait();
    for (Entry *entry : qAsConst(m_animData))
        deleteEntry(entry);
    m_animData.clear();
}

void BatchRenderer::deleteEntry(Entry *entry)
{
    // The cache owns its clones, so they are deleted together with the blueprint.
    qDeleteAll(entry->frameCache);
    delete entry->bmTreeBlueprint;
    delete entry;
}

void BatchRenderer::registerAnimator(LottieAnimation *animator)
{
    QMutexLocker locker(&m_mutex);
    qCDebug(lcLottieRenderThread) << "Register Animator:" << static_cast<void *>(animator);

    Entry *entry = new Entry;
    entry->animator = animator;
    entry->startFrame = animator->firstFrame();
    entry->endFrame = animator->lastFrame();
    entry->currentFrame = entry->startFrame;
    entry->animDir = 1;
    entry->bmTreeBlueprint = new BMBase;
    parse(entry->bmTreeBlueprint, animator->animationJson());
    // Registering the same animator again replaces its entry; the old cached trees are deleted,
    // and pointers taken from them become invalid.
    if (Entry *previous = m_animData.value(animator))
        deleteEntry(previous);
    m_animData.insert(animator, entry);
    m_waitCondition.wakeAll();
}

void BatchRenderer::deregisterAnimator(LottieAnimation *animator)
{
    QMutexLocker locker(&m_mutex);
    qCDebug(lcLottieRenderThread) << "Deregister Animator:" << static_cast<void *>(animator);
    if (Entry *entry = m_animData.take(animator))
        deleteEntry(entry);
}

bool BatchRenderer::gotoFrame(LottieAnimation *animator, int frame)
{
    QMutexLocker locker(&m_mutex);
    Entry *entry = m_animData.value(animator);
    if (!entry)
        return false;
    qCDebug(lcLottieRenderThread) << "Animator:" << static_cast<void *>(animator)
                                             << "Goto frame:" << frame;
    entry->currentFrame = frame;
    entry->animDir = 1;
    // Frames behind the new position will not be asked for. Frames further ahead than one
    // cache's worth are dropped too: left in place they would fill the cache and the thread
    // would never prepare the frame just sought (a seek back to the start, for one).
    for (auto it = entry->frameCache.begin(); it != entry->frameCache.end();) {
        // With a cache size of 2 and frames 4 and 5 cached, a seek to 5 gives distances -1 and 0,
        // so 4 is dropped and 5 kept. A seek to 0 with 40 and 41 cached drops both.
        const int distance = (it.key() - entry->currentFrame) * entry->animDir;
        if (distance < 0 || distance >= m_cacheSize) {
            qCDebug(lcLottieRenderThread) << "Animator:" << static_cast<void *>(animator)
                                                     << "Remove frame from cache" << it.key();
            delete it.value();
            it = entry->frameCache.erase(it);
        } else {
            ++it;
        }
    }
    // Go on after the frames kept; starting at the seek position would prepare again the
    // frames the view is about to take, and the ones after them never.
    for (int kept = 0; kept < m_cacheSize && entry->frameCache.contains(entry->currentFrame); ++kept)
        advance(entry);
    m_waitCondition.wakeAll();
    return true;
}

void BatchRenderer::frameRendered(LottieAnimation *animator, int frameNumber)
{
    QMutexLocker locker(&m_mutex);
    Entry *entry = m_animData.value(animator);
    if (!entry)
        return;
    qCDebug(lcLottieRenderThread) << "Animator:" << static_cast<void *>(animator)
                                             << "Remove frame from cache" << frameNumber;
    // take() removes the tree from the cache before it is deleted, so the caller must have
    // finished painting it. An unknown frame number changes nothing and does not wake the thread.
    if (BMBase *root = entry->frameCache.take(frameNumber)) {
        delete root;
        m_waitCondition.wakeAll();
    }
}

BMBase *BatchRenderer::cachedFrame(LottieAnimation *animator, int frameNumber)
{
    QMutexLocker locker(&m_mutex);
    const Entry *entry = m_animData.value(animator);
    // The lock covers only the lookup. The returned tree can also be deleted by a seek that drops
    // it, or by registering or deregistering the animator, so the pointer must not be kept across
    // those calls.
    return entry ? entry->frameCache.value(frameNumber, nullptr) : nullptr;
}

void BatchRenderer::run()
{
    qCDebug(lcLottieRenderThread) << "rendering thread" << QThread::currentThread();
    while (!isInterruptionRequested()) {
        QMutexLocker locker(&m_mutex);
        for (Entry *entry : qAsConst(m_animData))
            prerender(entry);
        // Checked again under the lock, so the destructor's wake-up cannot fall between this test
        // and the sleep. wait() releases the mutex while sleeping, which lets the other methods
        // in.
        if (!isInterruptionRequested())
            m_waitCondition.wait(&m_mutex);
    }
}

void BatchRenderer::prerender(Entry *animEntry)
{
    const int frameCount = animEntry->endFrame - animEntry->startFrame + 1;
    // The second limit ends the loop for animations shorter than the cache: a single-frame one
    // stops at one tree instead of circling for a second.
    while (animEntry->frameCache.count() < m_cacheSize && animEntry->frameCache.count() < frameCount) {
        const int frame = animEntry->currentFrame;
        // operator[] inserts a null pointer for a missing frame, and the reference lets the clone
        // be stored in place. A frame already cached is not evaluated again.
        BMBase *&slot = animEntry->frameCache[frame];
        if (!slot) {
            slot = animEntry->bmTreeBlueprint->clone();
            for (BMBase *child : slot->children()) {
                // Layers that are not active at this frame keep the blueprint's values.
                if (child->active(frame))
                    child->updateProperties(frame);
            }
        }
        qCDebug(lcLottieRenderThread) << "Animator:" << static_cast<void *>(animEntry->animator)
                                                 << "Frame drawn to cache. FN:" << frame;
        // Emitted with the mutex held. A receiver connected directly would deadlock if it called
        // back into a locking method such as cachedFrame(), so delivery has to be queued to
        // another thread.
        emit frameReady(animEntry->animator, frame);

        advance(animEntry);
    }
}

void BatchRenderer::advance(Entry *animEntry)
{
    animEntry->currentFrame += animEntry->animDir;
    // For the range 0 to 9, moving forward from 9 gives 10, which wraps to 0.
    if (animEntry->currentFrame > animEntry->endFrame)
        animEntry->currentFrame = animEntry->startFrame;
    else if (animEntry->currentFrame < animEntry->startFrame)
        animEntry->currentFrame = animEntry->endFrame;
}

int BatchRenderer::parse(BMBase *rootElement, const QByteArray &jsonSource)
{
    // Text that is not valid JSON also yields an empty object, and so -1.
    const QJsonObject rootObj = QJsonDocument::fromJson(jsonSource).object();
    if (rootObj.isEmpty())
        return -1;
    const QJsonArray layers = rootObj.value(QLatin1String("layers")).toArray();
    // Walking backwards while prepending mattes keeps those in file order. Layers A, M1, B, M2,
    // where M1 and M2 are mattes, end up as M1, M2, B, A.
    for (int i = layers.size() - 1; i >= 0; --i) {
        BMLayer *layer = BMLayer::construct(layers.at(i).toObject());
        // A layer for which construct() returns null is skipped, and the rest are still added.
        if (!layer)
            continue;
        layer->setParent(rootElement);
        if (layer->isMaskLayer())
            rootElement->prependChild(layer);
        else
            rootElement->appendChild(layer);
    }
    return 0;
}
