// The media layer with scripted engines: one medium at a time, engines per media id, snapshots.
#include "boardglobaldata.h"
#include "boardmediaobject.h"
#include "boardmultimedialayer.h"
#include "boardplayermediaobject.h"
#include "boardplayerrenderer.h"
#include "graphicsitemrenderer.h"
#include "boardtestsupport.h"
#include "scriptedplayerengine.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QtTest>

using namespace KX;

namespace {
constexpr int kLocal = 9101;
constexpr int kOther = 9102;
} // namespace

class TestBoardMediaLayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneAudioAtATime();
    void destroyingCurrentMedium();
    void seekStartsPlayback();
    void otherMediaIdIgnored();
    void backgroundAndForeground_data();
    void backgroundAndForeground();
    void snapshotCapture_data();
    void snapshotCapture();
    void activateReplaysFirstAudio();
    void replayPauseAndSpeed();
    void videoGetsPlayerWindow();
    void windowHearsItsEngineOnce_data();
    void windowHearsItsEngineOnce();
    void windowShadowWithoutEffect();
    void otherChildrenIgnored();

private:
    template <typename T>
    T *add(quint16 id, int creator = kLocal, const QString &url = QString());
    ScriptedPlayerEngine *engine(int i) const { return m_made.value(i).data(); }

    QGraphicsScene m_scene;
    BoardMultimediaLayer *m_layer = nullptr;
    QList<QPointer<ScriptedPlayerEngine>> m_made;
};

void TestBoardMediaLayer::initTestCase()
{
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = kLocal;
    PLoginManager::getInstance()->setInfo(info);
    BoardMultimediaLayer::setEngineFactory([this](QObject *parent) {
        auto *e = new ScriptedPlayerEngine(parent);
        m_made << e;
        return e;
    });
}

void TestBoardMediaLayer::init()
{
    m_made.clear();
    m_layer = new BoardMultimediaLayer(&m_scene);
}

void TestBoardMediaLayer::cleanup()
{
    delete m_layer;
    m_layer = nullptr;
}

template <typename T>
T *TestBoardMediaLayer::add(quint16 id, int creator, const QString &url)
{
    auto *media = new T(m_layer);
    media->setObjectId(id);
    media->setCreator(creator);
    media->setUrl(url.isEmpty() ? QStringLiteral("https://media.example/%1.mp3").arg(id) : url);
    media->show();
    QCoreApplication::processEvents(); // the layer takes new children from the event loop
    return media;
}

void TestBoardMediaLayer::oneAudioAtATime()
{
    auto *a = add<BoardAudioMediaObject>(1);
    auto *b = add<BoardAudioMediaObject>(2);
    a->setPlayPosition(12);
    a->setPlaying(true);
    QCOMPARE(m_made.size(), 1);
    ScriptedPlayerEngine *ea = engine(0);
    QCOMPARE(ea->id(), quint16(1));
    QCOMPARE(ea->calls, (QStringList {"seek 12", "file https://media.example/1.mp3", "start"}));
    QCOMPARE(m_layer->currentEngine(), ea);

    b->setPlaying(true);
    QCOMPARE(m_made.size(), 2);
    ScriptedPlayerEngine *eb = engine(1);
    QVERIFY(!a->isPlaying()); // told that playback stopped
    QVERIFY(ea->calls.endsWith("pause"));
    QVERIFY(!ea->isRunning());
    QVERIFY(eb->isRunning());
    QCOMPARE(m_layer->currentEngine(), eb);
    QCOMPARE(m_layer->engineCount(), 2);
    QCOMPARE(ea->activeId(), quint16(2));

    a->setPlaying(true);
    QCOMPARE(m_made.size(), 2); // A's engine again
    QCOMPARE(m_layer->currentEngine(), ea);
    QVERIFY(ea->calls.endsWith("resume"));
    QVERIFY(!b->isPlaying());
    QVERIFY(!eb->isRunning());
}

void TestBoardMediaLayer::destroyingCurrentMedium()
{
    auto *a = add<BoardAudioMediaObject>(1);
    auto *b = add<BoardAudioMediaObject>(2);
    b->setPlaying(true);
    a->setPlaying(true);
    QPointer<ScriptedPlayerEngine> ea = engine(1);
    a->destroy();
    QVERIFY(!m_layer->currentEngine());
    QVERIFY(!ea);
    QCOMPARE(m_layer->engineCount(), 1);
    QVERIFY(m_layer->engineFor(2));
}

void TestBoardMediaLayer::seekStartsPlayback()
{
    auto *a = add<BoardAudioMediaObject>(1, kOther);
    a->setPlaying(true);
    ScriptedPlayerEngine *ea = engine(0);
    ea->finish();
    ea->calls.clear();
    a->setPlayPosition(30); // a follower's copy seeks
    QCOMPARE(ea->calls, (QStringList {"seek 30", "start"}));
    QVERIFY(ea->isRunning());
    // While playing a seek only moves the position.
    ea->calls.clear();
    a->setPlayPosition(40);
    QCOMPARE(ea->calls, (QStringList {"seek 40"}));
}

void TestBoardMediaLayer::otherMediaIdIgnored()
{
    auto *a = add<BoardAudioMediaObject>(1);
    auto *b = add<BoardAudioMediaObject>(2, kOther);
    a->setPlaying(true);
    ScriptedPlayerEngine *ea = engine(0);
    ea->calls.clear();
    emit b->paused();
    emit b->speedChanged(2.0f);
    b->setPlayPosition(55);
    QVERIFY(ea->calls.isEmpty());
    QVERIFY(ea->isRunning());
    emit a->speedChanged(1.5f);
    QCOMPARE(ea->calls, (QStringList {"speed 1.5"}));
}

void TestBoardMediaLayer::backgroundAndForeground_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("resumed");
    QTest::newRow("playing") << "playing" << true;
    QTest::newRow("nothing current") << "none" << false;
    QTest::newRow("paused") << "paused" << false;
}

void TestBoardMediaLayer::backgroundAndForeground()
{
    QFETCH(QString, state);
    QFETCH(bool, resumed);
    auto *a = add<BoardAudioMediaObject>(1);
    if (state != QLatin1String("none"))
        a->setPlaying(true);
    if (state == QLatin1String("paused"))
        a->setPlaying(false);
    m_layer->onBackground();
    ScriptedPlayerEngine *ea = engine(0);
    if (ea) {
        QVERIFY(!ea->isRunning());
        ea->calls.clear();
    }
    m_layer->onForeground();
    QCOMPARE(ea && ea->calls == QStringList {"resume"}, resumed);
    // The memory is gone after one return.
    if (ea) {
        ea->pause();
        ea->calls.clear();
        m_layer->onForeground();
        QVERIFY(ea->calls.isEmpty());
    }
}

void TestBoardMediaLayer::snapshotCapture_data()
{
    QTest::addColumn<int>("creator");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("captured");
    QTest::newRow("own without icon") << kLocal << "" << true;
    QTest::newRow("another's") << kOther << "" << false;
    QTest::newRow("own with icon") << kLocal << "https://media.example/icon.png" << false;
}

void TestBoardMediaLayer::snapshotCapture()
{
    QFETCH(int, creator);
    QFETCH(QString, icon);
    QFETCH(bool, captured);
    auto *video = new BoardVideoMediaObject(m_layer);
    video->setObjectId(5);
    video->setCreator(creator);
    video->setUrl(QStringLiteral("https://media.example/5.mp4"));
    video->setIcon(icon);
    QCoreApplication::processEvents();
    QCOMPARE(m_made.size(), captured ? 1 : 0);
    if (captured) {
        QCOMPARE(engine(0)->calls, (QStringList {"file https://media.example/5.mp4", "capture", "start"}));
        QCOMPARE(m_layer->engineCount(), 0); // a capture engine is not a playing engine
        // The capture's file becomes the icon, which then waits for upload.
        auto *capture = m_layer->findChild<BoardPlayerCapture *>();
        QVERIFY(capture);
        QSignalSpy snapshotted(video, &BoardVideoMediaObject::snapshotted);
        emit capture->finished(QStringLiteral("/tmp/shot.png"));
        QCOMPARE(video->icon(), QStringLiteral("/tmp/shot.png"));
        QCOMPARE(snapshotted.count(), 1);
        QTRY_VERIFY(!engine(0));
    }
}

void TestBoardMediaLayer::activateReplaysFirstAudio()
{
    // Marked playing before the layer took them, as objects built from the room are.
    auto *video = new BoardVideoMediaObject(m_layer);
    auto *first = new BoardAudioMediaObject(m_layer);
    auto *second = new BoardAudioMediaObject(m_layer);
    auto *idle = new BoardAudioMediaObject(m_layer);
    quint16 id = 1;
    for (BoardMediaObject *media : {static_cast<BoardMediaObject *>(video), static_cast<BoardMediaObject *>(first),
                                    static_cast<BoardMediaObject *>(second), static_cast<BoardMediaObject *>(idle)}) {
        media->setObjectId(id++);
        media->setCreator(kOther);
        if (media != idle)
            media->setPlaying(true);
    }
    QCoreApplication::processEvents();
    QSignalSpy videoPlayed(video, &BoardMediaObject::played);
    QSignalSpy firstPlayed(first, &BoardMediaObject::played);
    QSignalSpy secondPlayed(second, &BoardMediaObject::played);
    QSignalSpy idlePlayed(idle, &BoardMediaObject::played);
    m_layer->activate();
    QTRY_COMPARE(firstPlayed.count(), 1);
    QCOMPARE(videoPlayed.count(), 0);
    QCOMPARE(idlePlayed.count(), 0);
    QCOMPARE(secondPlayed.count(), 0);
    QCOMPARE(m_layer->currentEngine()->id(), quint16(2));
    QVERIFY(m_layer->currentEngine()->isRunning());
}

void TestBoardMediaLayer::replayPauseAndSpeed()
{
    auto *a = add<BoardAudioMediaObject>(1);
    a->setPlaying(true);
    ScriptedPlayerEngine *ea = engine(0);
    QSignalSpy paused(a, &BoardMediaObject::paused);
    QSignalSpy changed(a, &BoardMediaObject::changed);
    m_layer->setReplayPaused(true);
    QVERIFY(!a->isPlaying());
    QCOMPARE(paused.count(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!ea->isRunning());
    m_layer->setReplayPaused(false);
    QVERIFY(a->isPlaying());
    QVERIFY(ea->isRunning());
    ea->calls.clear();
    m_layer->setSpeed(2.0f);
    QCOMPARE(ea->calls, (QStringList {"speed 2"}));
}

void TestBoardMediaLayer::videoGetsPlayerWindow()
{
    BoardGlobalData::getInstance()->reset();
    auto *v1 = add<BoardVideoMediaObject>(6, kLocal, QStringLiteral("https://media.example/6.mp4"));
    v1->setIcon(QStringLiteral("icon")); // no capture engine in the way
    auto *v2 = add<BoardVideoMediaObject>(7, kLocal, QStringLiteral("https://media.example/7.mp4"));
    v2->setIcon(QStringLiteral("icon"));
    const int before = m_made.size();
    QSignalSpy created(m_layer, &BoardMultimediaLayer::newMediaItem);
    v1->setPlaying(true);
    QPointer<BoardPlayerMediaObject> window = m_layer->playerObject();
    QVERIFY(window);
    QCOMPARE(window->sourceId(), quint16(6));
    QCOMPARE(window->mediaId(), quint16(6));
    QCOMPARE(window->z(), 1000000);
    QCOMPARE(window->url(), QStringLiteral("https://media.example/6.mp4"));
    QCOMPARE(m_made.size(), before + 1);
    QCoreApplication::processEvents();
    v2->setPlaying(true);
    QTRY_VERIFY(!window);
    QVERIFY(m_layer->playerObject());
    QCOMPARE(m_layer->playerObject()->sourceId(), quint16(7));
    // An audio gets no window; the video's window goes.
    auto *audio = add<BoardAudioMediaObject>(8);
    audio->setPlaying(true);
    QVERIFY(!m_layer->playerObject());
}

void TestBoardMediaLayer::windowHearsItsEngineOnce_data()
{
    QTest::addColumn<int>("plays");
    QTest::newRow("played once") << 1;
    QTest::newRow("paused and played three times more") << 4;
}

// However often the video is played, the window gets each report of its engine once, and the
// end of the video is one change.
void TestBoardMediaLayer::windowHearsItsEngineOnce()
{
    QFETCH(int, plays);
    BoardGlobalData::getInstance()->reset();
    auto *video = add<BoardVideoMediaObject>(6, kLocal, QStringLiteral("https://media.example/6.mp4"));
    video->setIcon(QStringLiteral("icon"));
    for (int i = 0; i < plays; ++i) {
        if (i > 0)
            video->setPlaying(false);
        video->setPlaying(true);
    }
    QPointer<BoardPlayerMediaObject> window = m_layer->playerObject();
    QVERIFY(window);
    ScriptedPlayerEngine *played = engine(m_made.size() - 1);
    QCOMPARE(m_layer->currentEngine(), played);
    QSignalSpy modified(window.data(), &BoardStandardObject::modified);
    played->finish();
    QCOMPARE(modified.count(), 1);
    QVERIFY(!window->isPlaying());
}

// The window's drop shadow is its own painting: no graphics effect lies over the video surface,
// and the board below the window's edge is darker.
void TestBoardMediaLayer::windowShadowWithoutEffect()
{
    BoardGlobalData::getInstance()->reset();
    auto *video = add<BoardVideoMediaObject>(6, kLocal, QStringLiteral("https://media.example/6.mp4"));
    video->setIcon(QStringLiteral("icon"));
    video->setPlaying(true);
    BoardPlayerMediaObject *window = m_layer->playerObject();
    QVERIFY(window);
    for (QGraphicsItem *item = window->renderer()->graphicsRenderer(); item; item = item->parentItem())
        QVERIFY(!item->graphicsEffect());
    const QRectF content = window->mapRectToScene(window->rect());
    const QRectF source = content.adjusted(-100, -100, 100, 100);
    QImage image(source.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_scene.render(&painter, QRectF(QPointF(0, 0), image.size()), source);
    painter.end();
    const auto at = [&](const QPointF &itemPoint) {
        return qGray(image.pixel((window->mapToScene(itemPoint) - source.topLeft()).toPoint()));
    };
    const QSizeF size = window->rect().size();
    const int board = qGray(image.pixel(2, 2));
    QCOMPARE(board, 255);
    QVERIFY2(at(QPointF(size.width() / 2, size.height() + 12)) < board - 10, "a shadow below the window");
    QVERIFY2(at(QPointF(size.width() / 2, -80)) == board, "nothing far above it");
}

void TestBoardMediaLayer::otherChildrenIgnored()
{
    auto *plain = new QGraphicsRectItem(m_layer);
    auto *standard = new BoardTest::TestObject(m_layer);
    QCoreApplication::processEvents();
    auto *a = add<BoardAudioMediaObject>(1);
    a->setPlaying(true);
    QCOMPARE(m_made.size(), 1);
    delete standard;
    delete plain;
    QCOMPARE(m_layer->engineCount(), 1);
}

QTEST_MAIN(TestBoardMediaLayer)
#include "tst_boardmedialayer.moc"
