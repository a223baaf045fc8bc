#ifndef BATCHRENDERER_H
#define BATCHRENDERER_H

#include "ilottie.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class BMBase;

using LottieAnimation = KX::ILottie;

// The one thread that prepares Lottie frames ahead for every playing animation: it parses each
// animation once and keeps a few evaluated copies of its element tree ready, which the GUI
// thread paints and hands back.
class BatchRenderer : public QThread
{
    Q_OBJECT

public:
    static BatchRenderer *getInstance();

    // Public so that tests can run their own thread; the program uses getInstance().
    explicit BatchRenderer(QObject *parent = nullptr);
    ~BatchRenderer() override;

    int cacheSize() const { return m_cacheSize; }

    // The prepared tree of the frame, owned by the cache until frameRendered(), or null.
    BMBase *cachedFrame(LottieAnimation *animator, int frameNumber);

    // Fills root with the layers of the animation: matte layers first in file order, then the
    // others from the last to the first. Returns 0, or -1 when the text has no root object.
    static int parse(BMBase *rootElement, const QByteArray &jsonSource);

signals:
    void frameReady(LottieAnimation *animator, int frameNumber);

public slots:
    void registerAnimator(LottieAnimation *animator);
    void deregisterAnimator(LottieAnimation *animator);
    bool gotoFrame(LottieAnimation *animator, int frame);
    void frameRendered(LottieAnimation *animator, int frameNumber);

protected:
    void run() override;

private:
    struct Entry
    {
        LottieAnimation *animator = nullptr;
        BMBase *bmTreeBlueprint = nullptr;
        int startFrame = 0;
        int endFrame = 0;
        int currentFrame = 0;
        int animDir = 1;
        QHash<int, BMBase *> frameCache;
    };

    void prerender(Entry *animEntry);
    // The next frame to prepare, wrapping at the ends of the range.
    static void advance(Entry *animEntry);
    static void deleteEntry(Entry *entry);

    QMutex m_mutex;
    QWaitCondition m_waitCondition;
    int m_cacheSize = 2;
    QHash<LottieAnimation *, Entry *> m_animData;
};

#endif // BATCHRENDERER_H
