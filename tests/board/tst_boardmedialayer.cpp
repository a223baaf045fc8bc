// The media layer with the program's own engines playing media made at test time: one medium
// at a time, engines per media id, snapshots.
#include "../qtav/mediasamples.h"
#include "boardglobaldata.h"
#include "boardmediaobject.h"
#include "boardmultimedialayer.h"
#include "audiooutput.h"
#include "boardplayercapture.h"
#include "boardplayerengine.h"
#include "boardplayermediaobject.h"
#include "boardplayerrenderer.h"
#include "graphicsitemrenderer.h"
#include "boardtestsupport.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "temphome.h"
#include "testservice.h"

#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace KX;

namespace {
// initTestCase logs this id in, so a medium created by kLocal counts as the user's own, while
// kOther stands for somebody else in the room.
constexpr int kLocal = 9101;
constexpr int kOther = 9102;
constexpr int kWait = 15000; // a player opening and playing a file under the sanitizers

// A tone in a container the audio cache leaves alone, so the engine plays the file itself.
QString makeTone(const QDir &dir, const QString &name, int seconds, QString *error)
{
    // On failure the result is an empty string and the reason goes to error, so callers test the
    // path before using it.
    const QString path = dir.filePath(name);
    const bool ok = MediaSamples::runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=660:sample_rate=44100:duration=%1").arg(seconds),
         QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), path},
        error);
    return ok ? path : QString();
}
} // namespace

// All tests share the files, the service and the scene, but each test function and each data row
// gets a fresh layer from init(), which cleanup() deletes again. Tests add media to that layer,
// play them and look at the engines it made for them.
class TestBoardMediaLayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneAudioAtATime();
    void playWhileTheFirstStillOpens();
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
    // The medium is created under the layer and is not deleted by the tests themselves, except
    // through destroy(). An empty url stands for the long tone's copy under that id.
    template <typename T>
    T *add(quint16 id, int creator = kLocal, const QString &url = QString());
    // A copy of the long tone of its own for that medium.
    QString audioFile(quint16 id) const;
    QString videoFile(quint16 id) const;
    // Another user's media come from the room's addresses only: that file, served over HTTPS.
    QString served(const QString &path);
    // Every engine the layer made and still has, playing or capturing, in the order made.
    QList<BoardPlayerEngine *> engines() const
    {
        // This counts capture engines too, which engineCount() leaves out, so the two numbers can
        // differ for the same layer.
        return m_layer->findChildren<BoardPlayerEngine *>(QString(), Qt::FindDirectChildrenOnly);
    }

    QTemporaryDir m_files;
    TestService m_service;
    std::unique_ptr<TempHome> m_home;
    QString m_longTone;
    QString m_shortTone;
    QString m_video;
    QGraphicsScene m_scene;
    // Set only between init() and cleanup(), so the helpers that use it work only while a test is
    // running.
    BoardMultimediaLayer *m_layer = nullptr;
};

void TestBoardMediaLayer::initTestCase()
{
    // The current login info is read first and written back with just the uid replaced, so its
    // other fields stay as they were.
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = kLocal;
    PLoginManager::getInstance()->setInfo(info);
    m_home = std::make_unique<TempHome>();
    PDownloadManager::install();
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    QVERIFY(m_files.isValid());
    QString error;
    // Forty seconds leave room for a test that starts at 12 s and may then wait up to 15 s: even
    // at 27 s the tone is still playing and cannot end by itself.
    m_longTone = makeTone(QDir(m_files.path()), QStringLiteral("long.mka"), 40, &error);
    QVERIFY2(!m_longTone.isEmpty(), qPrintable(error));
    // Three seconds are short enough for the natural end to arrive within kWait, and still long
    // enough to seek to seconds 1 and 2.
    m_shortTone = makeTone(QDir(m_files.path()), QStringLiteral("short.mka"), 3, &error);
    QVERIFY2(!m_shortTone.isEmpty(), qPrintable(error));
    m_video = MediaSamples::makeVideo(QDir(m_files.path()), &error);
    QVERIFY2(!m_video.isEmpty(), qPrintable(error));
}

QString TestBoardMediaLayer::audioFile(quint16 id) const
{
    const QString path = m_files.filePath(QStringLiteral("%1.mka").arg(id));
    // The directory lives for the whole run, so a later test using the same id finds the copy
    // already there and shares it.
    if (!QFileInfo::exists(path))
        QFile::copy(m_longTone, path);
    return path;
}

QString TestBoardMediaLayer::videoFile(quint16 id) const
{
    const QString path = m_files.filePath(QStringLiteral("%1.mp4").arg(id));
    if (!QFileInfo::exists(path))
        QFile::copy(m_video, path);
    return path;
}

QString TestBoardMediaLayer::served(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString name = QFileInfo(path).fileName();
    // The file is registered with a leading slash, for example "/short.mka", while the URL is
    // joined without one, so httpsUrl() has to end in a slash. Only the file name is kept, not its
    // directory.
    m_service.setFile(("/" + name).toUtf8(), file.readAll());
    return m_service.httpsUrl() + name;
}

void TestBoardMediaLayer::init() { m_layer = new BoardMultimediaLayer(&m_scene); }

void TestBoardMediaLayer::cleanup()
{
    // The engines are QObject children of the layer and the media are its child items, so both go
    // with it and the next test starts with no engine.
    delete m_layer;
    m_layer = nullptr;
}

template <typename T>
T *TestBoardMediaLayer::add(quint16 id, int creator, const QString &url)
{
    auto *media = new T(m_layer);
    // Id, creator and url are set before the events run below, so the layer finds a complete
    // medium when it takes the new child.
    media->setObjectId(id);
    media->setCreator(creator);
    media->setUrl(url.isEmpty() ? audioFile(id) : url);
    media->show();
    QCoreApplication::processEvents(); // the layer takes new children from the event loop
    return media;
}

void TestBoardMediaLayer::oneAudioAtATime()
{
    auto *a = add<BoardAudioMediaObject>(1);
    auto *b = add<BoardAudioMediaObject>(2);
    // Media positions are in seconds and player positions in milliseconds, so 12 here is the 12000
    // waited for below.
    a->setPlayPosition(12);
    a->setPlaying(true);
    QCOMPARE(engines().size(), 1);
    BoardPlayerEngine *ea = m_layer->engineFor(1);
    QVERIFY(ea);
    QCOMPARE(m_layer->currentEngine(), ea);
    QCOMPARE(ea->id(), quint16(1));
    QCOMPARE(ea->file(), a->url());
    // Playback starts where the medium stood.
    QTRY_VERIFY_WITH_TIMEOUT(ea->isRunning() && ea->player()->position() >= 12000, kWait);

    // Starting the second medium takes the turn from the first at once: the checks up to the next
    // wait run without the event loop, so stopping the first may not depend on a later event.
    b->setPlaying(true);
    QCOMPARE(engines().size(), 2);
    BoardPlayerEngine *eb = m_layer->engineFor(2);
    QVERIFY(eb && eb != ea);
    QVERIFY(!a->isPlaying()); // told that playback stopped
    QVERIFY(!ea->isRunning());
    QCOMPARE(m_layer->currentEngine(), eb);
    QCOMPARE(m_layer->engineCount(), 2);
    // The engine that lost its turn also knows which id has it now, here 2.
    QCOMPARE(ea->activeId(), quint16(2));
    QTRY_VERIFY_WITH_TIMEOUT(eb->isRunning(), kWait);

    a->setPlaying(true);
    QCOMPARE(engines().size(), 2); // A's engine again
    QCOMPARE(m_layer->currentEngine(), ea);
    QVERIFY(ea->isRunning()); // resumed, not opened again
    QVERIFY(!b->isPlaying());
    QVERIFY(!eb->isRunning());
    // The engine kept its place while it was stopped. Had it been opened afresh from the
    // beginning, the position would be near 0.
    QVERIFY(ea->player()->position() >= 12000);
}

// A second medium played while the first is still opening: the first never gets to play.
void TestBoardMediaLayer::playWhileTheFirstStillOpens()
{
    auto *a = add<BoardAudioMediaObject>(1);
    auto *b = add<BoardAudioMediaObject>(2);
    a->setPlaying(true);
    BoardPlayerEngine *ea = m_layer->engineFor(1);
    // No events have run since setPlaying(), so the engine exists but has not finished opening.
    // That is the state this test needs.
    QVERIFY(ea && !ea->isRunning());
    b->setPlaying(true);
    BoardPlayerEngine *eb = m_layer->engineFor(2);
    // Waiting until the second engine has played a full second also gives the first time to finish
    // opening, so a late start of it would show in the next check.
    QTRY_VERIFY_WITH_TIMEOUT(eb->isRunning() && eb->player()->position() >= 1000, kWait);
    QVERIFY(!ea->isRunning());
    QVERIFY(!a->isPlaying());
}

void TestBoardMediaLayer::destroyingCurrentMedium()
{
    auto *a = add<BoardAudioMediaObject>(1);
    auto *b = add<BoardAudioMediaObject>(2);
    // The second medium plays first only to get an engine of its own. Then the first becomes
    // current, and destroying it must leave exactly that other engine.
    b->setPlaying(true);
    a->setPlaying(true);
    QPointer<BoardPlayerEngine> ea = m_layer->engineFor(1);
    QVERIFY(ea);
    a->destroy();
    QVERIFY(!m_layer->currentEngine());
    // The guarded pointer is already null without any event processing, so the engine is deleted
    // inside destroy() and not later.
    QVERIFY(!ea);
    QCOMPARE(m_layer->engineCount(), 1);
    QVERIFY(m_layer->engineFor(2));
}

void TestBoardMediaLayer::seekStartsPlayback()
{
    auto *a = add<BoardAudioMediaObject>(1, kOther, served(m_shortTone));
    a->setPlaying(true);
    BoardPlayerEngine *ea = m_layer->engineFor(1);
    QVERIFY(ea);
    // The spy is in place before the event loop runs, so the end of the short tone cannot be
    // missed.
    QSignalSpy finished(ea, &BoardPlayerEngine::finished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWait);
    QVERIFY(!ea->isStarted());
    // The engine has ended and is no longer started, so this seek has to start it again, with
    // second 1 as its start position.
    a->setPlayPosition(1); // a follower's copy seeks
    QCOMPARE(ea->startPosition(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(ea->isRunning(), kWait);
    // While playing a seek only moves the position.
    a->setPlayPosition(2);
    QVERIFY(ea->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(ea->player()->position() >= 2000, kWait);
    // Still one end, the one from the first run: the position passed 2000 ms of a 3000 ms tone by
    // seeking and playing on, not by running out and starting over.
    QCOMPARE(finished.count(), 1);
}

void TestBoardMediaLayer::otherMediaIdIgnored()
{
    auto *a = add<BoardAudioMediaObject>(1);
    auto *b = add<BoardAudioMediaObject>(2, kOther);
    a->setPlaying(true);
    BoardPlayerEngine *ea = m_layer->engineFor(1);
    QVERIFY(ea);
    QTRY_VERIFY_WITH_TIMEOUT(ea->isRunning(), kWait);
    // Qt signals are public, so the test can emit them as if the medium had reported a pause or a
    // new speed. The second medium has never played and has no engine, so the first one's engine
    // must not react.
    emit b->paused();
    emit b->speedChanged(2.0f);
    b->setPlayPosition(30);
    QVERIFY(ea->isRunning());
    QCOMPARE(ea->player()->speed(), 1.0);
    QVERIFY(ea->player()->position() < 30000);
    QCOMPARE(engines().size(), 1);
    // The same signal from the medium that owns the engine does get through, which shows that the
    // checks above pass because of the id and not because speed is ignored.
    emit a->speedChanged(1.5f);
    QCOMPARE(ea->player()->speed(), 1.5);
}

void TestBoardMediaLayer::backgroundAndForeground_data()
{
    QTest::addColumn<QString>("state");
    // The column says whether the return to the foreground starts the engine again. That happens
    // only for a medium that was playing when the program went to the background.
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
    if (state != QLatin1String("none")) {
        a->setPlaying(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_layer->currentEngine()->isRunning(), kWait);
    }
    if (state == QLatin1String("paused"))
        a->setPlaying(false);
    m_layer->onBackground();
    // In the "none" row nothing was ever played, so there is no engine and this is null. The
    // checks below allow for that.
    BoardPlayerEngine *ea = m_layer->engineFor(1);
    if (ea)
        QVERIFY(!ea->isRunning());
    m_layer->onForeground();
    QCOMPARE(ea && ea->isRunning(), resumed);
    // The memory is gone after one return.
    if (ea) {
        // Pausing by hand and returning a second time must not resume, because the first return
        // already used up what onBackground() remembered.
        ea->pause();
        m_layer->onForeground();
        QVERIFY(!ea->isRunning());
    }
}

void TestBoardMediaLayer::snapshotCapture_data()
{
    QTest::addColumn<int>("creator");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("captured");
    // A capture needs both conditions: the video is the user's own and it has no icon yet. Each of
    // the other two rows breaks one of them.
    QTest::newRow("own without icon") << kLocal << "" << true;
    QTest::newRow("another's") << kOther << "" << false;
    QTest::newRow("own with icon") << kLocal << "https://media.example/icon.png" << false;
}

void TestBoardMediaLayer::snapshotCapture()
{
    QFETCH(int, creator);
    QFETCH(QString, icon);
    QFETCH(bool, captured);
    // Built by hand and not with add(), because add() runs the events before an icon could be set,
    // and the layer would then take every video as one without an icon.
    auto *video = new BoardVideoMediaObject(m_layer);
    video->setObjectId(5);
    video->setCreator(creator);
    video->setUrl(videoFile(5));
    video->setIcon(icon);
    QSignalSpy snapshotted(video, &BoardVideoMediaObject::snapshotted);
    QCoreApplication::processEvents();
    QCOMPARE(engines().size(), captured ? 1 : 0);
    QCOMPARE(m_layer->engineCount(), 0); // a capture engine is not a playing engine
    if (!captured)
        return;
    // Guarded, because the engine is deleted when the capture is done and the test waits for
    // exactly that.
    QPointer<BoardPlayerEngine> engine = engines().first();
    QCOMPARE(engine->file(), video->url());
    QVERIFY(engine->player()->audio()->isMute());
    // The capture's picture becomes the icon, which then waits for upload; the engine goes.
    QTRY_COMPARE_WITH_TIMEOUT(snapshotted.count(), 1, kWait);
    QVERIFY(video->icon().endsWith(QStringLiteral(".png")));
    QVERIFY(QFileInfo(video->icon()).isFile());
    QTRY_VERIFY(!engine);
    QVERIFY(!m_layer->findChild<BoardPlayerCapture *>());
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
        media->setObjectId(id);
        media->setCreator(kOther);
        media->setUrl(served(media == video ? videoFile(id) : audioFile(id)));
        // The layer has not taken the media yet, so marking them as playing makes no engine here.
        // Three of the four are marked and the last stays idle.
        if (media != idle)
            media->setPlaying(true);
        ++id;
    }
    QCoreApplication::processEvents();
    // The spies start after the events above, so they count only what activate() causes.
    QSignalSpy videoPlayed(video, &BoardMediaObject::played);
    QSignalSpy firstPlayed(first, &BoardMediaObject::played);
    QSignalSpy secondPlayed(second, &BoardMediaObject::played);
    QSignalSpy idlePlayed(idle, &BoardMediaObject::played);
    m_layer->activate();
    QTRY_COMPARE(firstPlayed.count(), 1);
    QCOMPARE(videoPlayed.count(), 0);
    QCOMPARE(idlePlayed.count(), 0);
    QCOMPARE(secondPlayed.count(), 0);
    QCOMPARE(engines().size(), 1);
    // The ids follow the list: video 1, first audio 2, second audio 3, idle audio 4. Engine 2
    // therefore means that the video was passed over although it comes first and is marked as
    // playing.
    QCOMPARE(m_layer->currentEngine()->id(), quint16(2));
    QTRY_VERIFY_WITH_TIMEOUT(m_layer->currentEngine()->isRunning(), kWait);
}

void TestBoardMediaLayer::replayPauseAndSpeed()
{
    auto *a = add<BoardAudioMediaObject>(1);
    a->setPlaying(true);
    BoardPlayerEngine *ea = m_layer->engineFor(1);
    QVERIFY(ea);
    QTRY_VERIFY_WITH_TIMEOUT(ea->isRunning(), kWait);
    QSignalSpy paused(a, &BoardMediaObject::paused);
    QSignalSpy changed(a, &BoardMediaObject::changed);
    // The pause goes through the medium itself, which is why it reports one pause and one change
    // besides its engine stopping.
    m_layer->setReplayPaused(true);
    QVERIFY(!a->isPlaying());
    QCOMPARE(paused.count(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!ea->isRunning());
    m_layer->setReplayPaused(false);
    QVERIFY(a->isPlaying());
    QVERIFY(ea->isRunning());
    m_layer->setSpeed(2.0f);
    QCOMPARE(ea->player()->speed(), 2.0);
}

void TestBoardMediaLayer::videoGetsPlayerWindow()
{
    // The global data is one instance for the whole process, so it is reset to keep earlier tests
    // from affecting this one.
    BoardGlobalData::getInstance()->reset();
    auto *v1 = add<BoardVideoMediaObject>(6, kLocal, videoFile(6));
    v1->setIcon(QStringLiteral("icon")); // no capture engine in the way
    auto *v2 = add<BoardVideoMediaObject>(7, kLocal, videoFile(7));
    v2->setIcon(QStringLiteral("icon"));
    // The engines present are counted and not assumed to be none, so the test asks only that
    // playing adds one.
    const int before = engines().size();
    v1->setPlaying(true);
    QPointer<BoardPlayerMediaObject> window = m_layer->playerObject();
    QVERIFY(window);
    QCOMPARE(window->sourceId(), quint16(6));
    QCOMPARE(window->mediaId(), quint16(6));
    QCOMPARE(window->z(), 1000000);
    QCOMPARE(window->url(), v1->url());
    QCOMPARE(engines().size(), before + 1);
    QCoreApplication::processEvents();
    v2->setPlaying(true);
    // The guarded pointer shows that the first video's window is really deleted, not reused for
    // the second. The wait allows for a deletion that happens later in the event loop.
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
    auto *video = add<BoardVideoMediaObject>(6, kLocal, videoFile(6));
    video->setIcon(QStringLiteral("icon"));
    // With plays at 4 this is one play followed by three rounds of pause and play. If each play
    // connected the window to its engine again, the connections would pile up here.
    for (int i = 0; i < plays; ++i) {
        if (i > 0)
            video->setPlaying(false);
        video->setPlaying(true);
    }
    QPointer<BoardPlayerMediaObject> window = m_layer->playerObject();
    QVERIFY(window);
    BoardPlayerEngine *played = m_layer->engineFor(6);
    QCOMPARE(m_layer->currentEngine(), played);
    QSignalSpy modified(window.data(), &BoardStandardObject::modified);
    QSignalSpy positions(played, &BoardPlayerEngine::posChanged);
    QSignalSpy finished(played, &BoardPlayerEngine::finished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWait);
    QVERIFY(!positions.isEmpty());
    // Each position report gives one modification and the end gives one more: ten reports make 11.
    // A window connected four times over would give about 44.
    QCOMPARE(modified.count(), positions.count() + 1);
    QVERIFY(!window->isPlaying());
}

// The window's drop shadow is its own painting: no graphics effect lies over the video surface,
// and the board below the window's edge is darker.
void TestBoardMediaLayer::windowShadowWithoutEffect()
{
    BoardGlobalData::getInstance()->reset();
    auto *video = add<BoardVideoMediaObject>(6, kLocal, videoFile(6));
    video->setIcon(QStringLiteral("icon"));
    video->setPlaying(true);
    BoardPlayerMediaObject *window = m_layer->playerObject();
    QVERIFY(window);
    // An effect on a parent item is also applied to its children, so the whole chain up to the top
    // is checked.
    for (QGraphicsItem *item = window->renderer()->graphicsRenderer(); item; item = item->parentItem())
        QVERIFY(!item->graphicsEffect());
    const QRectF content = window->mapRectToScene(window->rect());
    // The margin of 100 on each side holds both the shadow and some bare board to compare it with.
    const QRectF source = content.adjusted(-100, -100, 100, 100);
    QImage image(source.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_scene.render(&painter, QRectF(QPointF(0, 0), image.size()), source);
    painter.end();
    // Takes a point in the window's coordinates to the scene and then to the image, whose origin
    // is the corner of the source area. A point 12 below a window of height h lands in row h +
    // 112, inside the image's h + 200 rows.
    const auto at = [&](const QPointF &itemPoint) {
        return qGray(image.pixel((window->mapToScene(itemPoint) - source.topLeft()).toPoint()));
    };
    const QSizeF size = window->rect().size();
    // This pixel lies 98 away from the window's corner in both directions, so it shows the plain
    // white fill.
    const int board = qGray(image.pixel(2, 2));
    QCOMPARE(board, 255);
    QVERIFY2(at(QPointF(size.width() / 2, size.height() + 12)) < board - 10, "a shadow below the window");
    // A point 80 above the window falls in row 20, still inside the margin.
    QVERIFY2(at(QPointF(size.width() / 2, -80)) == board, "nothing far above it");
}

void TestBoardMediaLayer::otherChildrenIgnored()
{
    // Neither a bare graphics item nor a standard object that is not a medium may disturb the
    // layer, whether they are added before a medium plays or deleted while it is current.
    auto *plain = new QGraphicsRectItem(m_layer);
    auto *standard = new BoardTest::TestObject(m_layer);
    QCoreApplication::processEvents();
    auto *a = add<BoardAudioMediaObject>(1);
    a->setPlaying(true);
    QCOMPARE(engines().size(), 1);
    delete standard;
    delete plain;
    QCOMPARE(m_layer->engineCount(), 1);
}

// The test class is defined in this source file, so moc's output for it has to be included after
// it.
QTEST_MAIN(TestBoardMediaLayer)
#include "tst_boardmedialayer.moc"
