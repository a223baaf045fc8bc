/*
 * Checks a background thread that prepares evaluated copies of an animation's frames ahead of
 * their use. A test registers a fake animation, starts the thread and polls cachedFrame() until a
 * frame appears; frameRendered() hands a frame back and frees its place, and gotoFrame() moves the
 * position from which frames are prepared. The cache size, two unless an environment variable says
 * otherwise, decides how far ahead the thread gets, so many tests wait for the last frame that
 * fits and then check that others are absent. Animations are known by pointer, so each test
 * deregisters its fakes before they go out of scope.
 */
#include "batchrenderer.h"
#include "bmbase.h"
#include "bmbasictransform.h"
#include "bmlayer.h"

#include <QFile>
#include <QtTest>

namespace {

// A missing fixture aborts the whole program, so no test goes on with empty text by mistake.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(":/fixtures/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Supplies just what the renderer asks of an animation: a frame range and its JSON text. The tests
// declare it after the renderer, so it is destroyed first and has to be deregistered by then.
class FakeAnimation : public KX::ILottie
{
public:
    FakeAnimation(int first, int last, const QByteArray &json) : m_first(first), m_last(last), m_json(json) {}
    int lastFrame() override { return m_last; }
    int firstFrame() override { return m_first; }
    QByteArray animationJson() override { return m_json; }

private:
    // Both ends belong to the range: 0 and 3 make four frames, 5 and 5 a single one.
    int m_first;
    int m_last;
    QByteArray m_json;
};

// The counter fixture's opacity is keyed to the frame number (0 at 0, 1 at 100).
qreal frameOpacity(BMBase *root)
{
    // value(0) gives a null pointer when the root has no children. The result is then -1, which no
    // expected opacity equals.
    const BMLayer *layer = static_cast<const BMLayer *>(root->children().value(0));
    return layer ? layer->layerTransform()->opacity() : -1.0;
}

// Sets the cache size variable for one scope. It is created before the renderer, and its
// destructor clears the variable even when a failed check returns early. An earlier value is not
// restored.
class CacheSizeGuard
{
public:
    explicit CacheSizeGuard(const QByteArray &value)
    {
        // A null array means "unset", which differs from an empty but non-null one; that would set
        // the variable to an empty value.
        if (value.isNull())
            qunsetenv("QLOTTIE_RENDER_CACHE_SIZE");
        else
            qputenv("QLOTTIE_RENDER_CACHE_SIZE", value);
    }
    ~CacheSizeGuard() { qunsetenv("QLOTTIE_RENDER_CACHE_SIZE"); }
};

} // namespace

class TestBatchRenderer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and data row, so a value inherited from the
    // shell cannot change the default of two.
    void init() { qunsetenv("QLOTTIE_RENDER_CACHE_SIZE"); }
    void cacheSize_data();
    void cacheSize();
    void handedBackFrameMakesRoomForTheNext();
    void continuesAtTheFirstFrameAfterTheLast();
    void gotoFrameDropsFramesBehind();
    void gotoFrameAfterFramesWereMade();
    void gotoFrameBackToTheStart();
    void singleFrameAnimation();
    void unregisteredAnimation();
    void deregisterFreesOnlyThatAnimation();
    void textWithoutLayersGivesEmptyFrames();
};

void TestBatchRenderer::cacheSize_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    // The null array makes the guard remove the variable, so this row tests the default itself;
    // the last three rows must fall back to the same two.
    QTest::newRow("unset") << QByteArray() << 2;
    QTest::newRow("5") << QByteArray("5") << 5;
    QTest::newRow("not a number") << QByteArray("many") << 2;
    QTest::newRow("negative") << QByteArray("-3") << 2;
    QTest::newRow("zero") << QByteArray("0") << 2;
}

void TestBatchRenderer::cacheSize()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    CacheSizeGuard guard(value);
    BatchRenderer thread;
    QCOMPARE(thread.cacheSize(), expected);

    FakeAnimation animation(0, 60, fixture("counter"));
    thread.registerAnimator(&animation);
    thread.start();
    // No frame is handed back here, so the thread fills the cache and stops: a size of 5 gives
    // frames 0 to 4, with opacities 0 to 0.04, and frame 5 must not appear.
    for (int frame = 0; frame < expected; ++frame) {
        QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, frame), 2000);
        // Each copy was evaluated for its own frame.
        QCOMPARE(frameOpacity(thread.cachedFrame(&animation, frame)), frame / 100.0);
    }
    QVERIFY(!thread.cachedFrame(&animation, expected));
    thread.deregisterAnimator(&animation);
}

void TestBatchRenderer::handedBackFrameMakesRoomForTheNext()
{
    BatchRenderer thread;
    FakeAnimation animation(10, 70, fixture("counter"));
    thread.registerAnimator(&animation);
    thread.start();
    // Frames are made in order, so once 11 is there 10 must be too, and the cache of two is full.
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 11), 2000);
    QVERIFY(thread.cachedFrame(&animation, 10));
    QVERIFY(!thread.cachedFrame(&animation, 12));

    thread.frameRendered(&animation, 10);
    // Checked without waiting: the frame is gone as soon as frameRendered() returns, while its
    // successor comes later from the thread.
    QVERIFY(!thread.cachedFrame(&animation, 10));
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 12), 2000);
    QVERIFY(thread.cachedFrame(&animation, 11));
    thread.deregisterAnimator(&animation);
}

void TestBatchRenderer::continuesAtTheFirstFrameAfterTheLast()
{
    BatchRenderer thread;
    FakeAnimation animation(0, 3, fixture("counter"));
    thread.registerAnimator(&animation);
    thread.start();
    for (int frame = 0; frame < 3; ++frame) {
        // Waits for the following frame before handing this one back, as a player would. After the
        // loop 0, 1 and 2 are handed back, 3 is still cached and the free place goes to 0 again.
        QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, frame + 1), 2000);
        thread.frameRendered(&animation, frame);
    }
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 0), 2000);
    QVERIFY(thread.cachedFrame(&animation, 3));
    // The second copy of frame 0 must be evaluated anew for 0, not carry on from frame 3.
    QCOMPARE(frameOpacity(thread.cachedFrame(&animation, 0)), 0.0);
    thread.deregisterAnimator(&animation);
}

void TestBatchRenderer::gotoFrameDropsFramesBehind()
{
    CacheSizeGuard guard("4");
    BatchRenderer thread;
    FakeAnimation animation(0, 60, fixture("counter"));
    thread.registerAnimator(&animation);
    thread.start();
    QVERIFY(thread.gotoFrame(&animation, 8));
    // With four places, a seek to 8 leads to frames 8, 9, 10 and 11.
    for (int frame = 8; frame <= 11; ++frame)
        QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, frame), 2000);
    QVERIFY(!thread.cachedFrame(&animation, 0));
    // The pointers are kept to show that the next seek leaves these two copies in place rather
    // than making them again.
    BMBase *ten = thread.cachedFrame(&animation, 10);
    BMBase *eleven = thread.cachedFrame(&animation, 11);

    QVERIFY(thread.gotoFrame(&animation, 10));
    // Dropping 8 and 9 happens within gotoFrame() itself. It frees two places, which the thread
    // fills with 12 and 13.
    QVERIFY(!thread.cachedFrame(&animation, 8));
    QVERIFY(!thread.cachedFrame(&animation, 9));
    QCOMPARE(thread.cachedFrame(&animation, 10), ten);
    QCOMPARE(thread.cachedFrame(&animation, 11), eleven);
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 13), 2000);
    QVERIFY(thread.cachedFrame(&animation, 12));
    thread.deregisterAnimator(&animation);
}

void TestBatchRenderer::gotoFrameAfterFramesWereMade()
{
    // A view seeks to its current frame when it starts playing, often after the thread has
    // already made the first frames: the next frame handed back must still make room for a new
    // frame, not for the one just drawn again.
    BatchRenderer thread;
    FakeAnimation animation(0, 60, fixture("counter"));
    thread.registerAnimator(&animation);
    thread.start();
    // Both places must be filled before the seek, or the test would not reach the case it is
    // about.
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 0) && thread.cachedFrame(&animation, 1), 2000);
    QVERIFY(thread.gotoFrame(&animation, 0));
    thread.frameRendered(&animation, 0);
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 2), 2000);
    // Frame 2 took the free place; had the thread made 0 again, the cache would hold 0 and 1 and
    // never reach 2.
    QVERIFY(!thread.cachedFrame(&animation, 0));
    thread.deregisterAnimator(&animation);
}

void TestBatchRenderer::gotoFrameBackToTheStart()
{
    // Frames far ahead of the new position must not keep it from being prepared.
    BatchRenderer thread;
    FakeAnimation animation(0, 60, fixture("counter"));
    thread.registerAnimator(&animation);
    thread.start();
    QVERIFY(thread.gotoFrame(&animation, 30));
    // Frames 30 and 31 now fill the cache, so frame 0 can only be made if the seek back drops
    // them, although they lie ahead of it.
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 30) && thread.cachedFrame(&animation, 31), 2000);
    QVERIFY(thread.gotoFrame(&animation, 0));
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 0) && thread.cachedFrame(&animation, 1), 2000);
    QVERIFY(!thread.cachedFrame(&animation, 30));
    thread.deregisterAnimator(&animation);
}

void TestBatchRenderer::singleFrameAnimation()
{
    BatchRenderer thread;
    FakeAnimation animation(5, 5, fixture("counter"));
    thread.registerAnimator(&animation);
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 5), 2000);
    QCOMPARE(frameOpacity(thread.cachedFrame(&animation, 5)), 0.05);
    // Nothing else is made, however often the thread is woken.
    QVERIFY(thread.gotoFrame(&animation, 5));
    // An animation registered after the wake gets its first frame once the wake was handled.
    FakeAnimation later(0, 10, fixture("counter"));
    thread.registerAnimator(&later);
    // Once this frame is there the thread has been through its work again, so the absence of
    // frames 4 and 6 below is not just a matter of time.
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&later, 0), 2000);
    QVERIFY(thread.cachedFrame(&animation, 5));
    QVERIFY(!thread.cachedFrame(&animation, 4));
    QVERIFY(!thread.cachedFrame(&animation, 6));
    thread.deregisterAnimator(&later);
    thread.deregisterAnimator(&animation);
}

// Every call with an unknown animation must be harmless: lookups give null, a seek reports false,
// and handing back or deregistering does nothing.
void TestBatchRenderer::unregisteredAnimation()
{
    BatchRenderer thread;
    thread.start();
    FakeAnimation animation(0, 10, fixture("counter"));
    QVERIFY(!thread.cachedFrame(&animation, 0));
    QVERIFY(!thread.gotoFrame(&animation, 3));
    thread.frameRendered(&animation, 0);
    thread.deregisterAnimator(&animation);
    QVERIFY(!thread.cachedFrame(&animation, 0));
}

void TestBatchRenderer::deregisterFreesOnlyThatAnimation()
{
    BatchRenderer thread;
    FakeAnimation first(0, 60, fixture("counter"));
    FakeAnimation second(0, 60, fixture("rect_fill"));
    thread.registerAnimator(&first);
    thread.registerAnimator(&second);
    thread.start();
    // Each animation has two frames at once, so the limit of two counts per animation and not for
    // the thread as a whole.
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&first, 1) && thread.cachedFrame(&second, 1), 2000);

    thread.deregisterAnimator(&first);
    QVERIFY(!thread.cachedFrame(&first, 0));
    QVERIFY(!thread.gotoFrame(&first, 0));
    QVERIFY(thread.cachedFrame(&second, 0));
    // The remaining animation must still move on: handing back 0 makes room for 2.
    thread.frameRendered(&second, 0);
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&second, 2), 2000);
    thread.deregisterAnimator(&second);
}

void TestBatchRenderer::textWithoutLayersGivesEmptyFrames()
{
    BatchRenderer thread;
    FakeAnimation animation(0, 10, "not json at all");
    thread.registerAnimator(&animation);
    thread.start();
    // Unusable text still gives a frame, a root without children. Waiting for it also makes sure
    // the pointer is not null when it is used below.
    QTRY_VERIFY_WITH_TIMEOUT(thread.cachedFrame(&animation, 0), 2000);
    QVERIFY(thread.cachedFrame(&animation, 0)->children().isEmpty());
    thread.deregisterAnimator(&animation);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestBatchRenderer)
#include "tst_batchrenderer.moc"
