// The board's player engine over the real player, with media served over HTTPS by a local
// service: the audio cache and its switch, start positions, the right to play, replay speed,
// and the snapshot capture.
#include "audiooutput.h"
#include "boardmediasamples.h"
#include "boardplayercapture.h"
#include "boardplayerengine.h"
#include "logcapture.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "temphome.h"
#include "testservice.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace KX;

namespace {
constexpr int kLocal = 9301;

// The player and the cache download fetch the same paths, so the User-Agent header is what tells
// their requests apart. It is lowered before the search, so the letter case in the header does not
// matter.
bool fromPlayer(const TestService::Request &request)
{
    return request.header("User-Agent").toLower().contains("mpv");
}
} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test and each data row.
// The samples and the running service therefore last for the whole run, while the home is replaced
// and the service cleared for each case.
class TestBoardPlayerEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void audioStreamsThenPlaysItsCache();
    void uncachedSources_data();
    void uncachedSources();
    void seekBeforeStartIsTheStart();
    void engineWithoutTheRightPauses();
    void replaySpeedOnlyOnAStoppedEngine();
    void streamCutWhileStalledRestartsOnce();
    void captureMakesOneRoundedThumbnail();
    void failedSaveRetriedAndReportedOnce();
    void snapshotNamesDoNotCollide();

private:
    // mid(1) drops the leading slash, so "/media/a.mp3" is joined to the base address as
    // "media/a.mp3".
    QString url(const QByteArray &path) const { return m_service.httpsUrl() + QString::fromLatin1(path.mid(1)); }
    int requestsBy(const QByteArray &path, bool player) const;

    QTemporaryDir m_files;
    TestService m_service;
    std::unique_ptr<TempHome> m_home;
    QString m_tone;
    QString m_video;
};

void TestBoardPlayerEngine::initTestCase()
{
    QVERIFY(m_files.isValid());
    QString error;
    // The 6 is the tone's length in seconds. The duration check, the delay of the cache download
    // and the last position expected after a cut stream all rest on it.
    m_tone = BoardMediaSamples::makeTone(QDir(m_files.path()), 6, &error);
    QVERIFY2(!m_tone.isEmpty(), qPrintable(error));
    m_video = MediaSamples::makeVideo(QDir(m_files.path()), &error);
    QVERIFY2(!m_video.isEmpty(), qPrintable(error));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    PDownloadManager::install();
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = kLocal;
    PLoginManager::getInstance()->setInfo(info);
}

void TestBoardPlayerEngine::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_service.clear();
    // replaySpeedOnlyOnAStoppedEngine() sets this to false and does not put it back, so it has to
    // be set again before each case; otherwise whatever runs later would still count as a replay.
    PCourseManager::getInstance()->setCurrentCourseEnterType(true);
}

void TestBoardPlayerEngine::cleanup() { m_home.reset(); }

// Counts GET requests only, split by sender. With player false it counts whatever did not come
// from the player, which is how a cache download shows up.
int TestBoardPlayerEngine::requestsBy(const QByteArray &path, bool player) const
{
    int n = 0;
    for (const TestService::Request &r : m_service.requests(path))
        n += (r.method == "GET" && fromPlayer(r) == player) ? 1 : 0;
    return n;
}

// Two fetches of one address run side by side: the player streams it while the engine has it
// downloaded to the cache. The test follows the engine through the change from stream to file,
// then checks that a new engine starts from the file.
void TestBoardPlayerEngine::audioStreamsThenPlaysItsCache()
{
    m_service.setFile("/media/tone.mp3", BoardMediaSamples::readAll(m_tone));
    // The cache download arrives late, so the switch comes while the tone plays.
    m_service.setFileHook("/media/tone.mp3", [](const TestService::Request &request, TestService::Reply &reply) {
        // Only the request that is not the player's is held back. A delay of 2.5 s within a 6 s
        // tone lets the stream be heard first and leaves some of the tone to play after the
        // switch.
        if (!fromPlayer(request))
            reply.delayMs = 2500;
    });
    const QString address = url("/media/tone.mp3");
    // The expected name is spelled out for a fixed address instead of being computed. A change in
    // how an address becomes a file name fails here; it would also leave files cached earlier
    // unfound.
    QCOMPARE(BoardPlayerEngine::audioCachePath(QStringLiteral("https://media.example/tone.mp3")),
             QDir(PPathManager::getInstance()->getCachePath())
                 .filePath(QStringLiteral("media/94f88c1a6ae647883dc6578675ef65ac.media")));
    const QString cache = BoardPlayerEngine::audioCachePath(address);
    QCOMPARE(QFileInfo(cache).absolutePath(), QDir(PPathManager::getInstance()->getCachePath()).filePath("media"));
    {
        // The first engine lives in its own block, so it is gone before the requests are cleared
        // and counted again for the second one.
        BoardPlayerEngine engine;
        engine.setId(1);
        // An engine has the right to play when the active id equals its own;
        // engineWithoutTheRightPauses() shows what happens when they differ.
        engine.setActiveId(1);
        QSignalSpy finished(&engine, &BoardPlayerEngine::finished);
        QSignalSpy positions(&engine, &BoardPlayerEngine::posChanged);
        QSignalSpy durations(&engine, &BoardPlayerEngine::timeChanged);
        engine.setFile(address);
        QCOMPARE(engine.source(), address); // streams at once
        engine.play();
        // Waiting for second 1 gives the later comparison a value above 0. With a switch at second
        // 0, a jump back to the start could not be noticed.
        QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty() && positions.last().at(0).toInt() >= 1, 10000);
        QCOMPARE(engine.source(), address);
        QVERIFY(!durations.isEmpty());
        QCOMPARE(durations.first().at(0).toInt(), 6);

        // The test makes no call here: the engine changes its source by itself once the download
        // has finished.
        QTRY_COMPARE_WITH_TIMEOUT(engine.source(), cache, 10000);
        const int atSwitch = positions.last().at(0).toInt();
        // The number of reports so far is also the index of the first report after the switch,
        // where the loop below begins.
        const int reportsAtSwitch = positions.count();
        // At least three more reports must arrive, so the loop has something to compare.
        QTRY_VERIFY_WITH_TIMEOUT(positions.count() > reportsAtSwitch + 2, 10000);
        // Same second on: no jump back to the start once the file plays.
        for (int i = reportsAtSwitch; i < positions.count(); ++i)
            QVERIFY2(positions.at(i).at(0).toInt() >= atSwitch,
                     qPrintable(QStringLiteral("%1 after %2").arg(positions.at(i).at(0).toInt()).arg(atSwitch)));
        // Changing from the stream to the file must not pass for the end of the medium.
        QCOMPARE(finished.count(), 0);
        QVERIFY(QFileInfo(cache).isFile());
        // No partial file may remain beside the finished one, and the next line checks that the
        // cached bytes equal the sample.
        QVERIFY(!QFileInfo::exists(cache + QStringLiteral(".tmp")));
        QCOMPARE(BoardMediaSamples::readAll(cache), BoardMediaSamples::readAll(m_tone));
        QVERIFY(engine.isRunning());
    }

    // Next time the file plays and nothing is fetched.
    m_service.clearRequests();
    BoardPlayerEngine again;
    again.setId(2);
    again.setActiveId(2);
    QSignalSpy positions(&again, &BoardPlayerEngine::posChanged);
    again.setFile(address);
    // The cached path is the source as soon as setFile() returns, before play().
    QCOMPARE(again.source(), cache);
    again.play();
    QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty(), 10000);
    // Requests from both senders count here, so neither the player nor a download may have gone to
    // the service.
    QCOMPARE(m_service.requests("/media/tone.mp3").size(), 0);
    QCOMPARE(PDownloadManager::getInstance()->downloadCount(), 0);
}

void TestBoardPlayerEngine::uncachedSources_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("query");
    // The same kind of file without a query is cached, as the tone test shows; the query alone
    // makes audioCachePath() return an empty path.
    QTest::newRow("audio with a query") << QByteArray("/media/a.mp3") << QStringLiteral("?x=1");
    QTest::newRow("video") << QByteArray("/media/clip.mp4") << QString();
}

void TestBoardPlayerEngine::uncachedSources()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, query);
    m_service.setFile(path, BoardMediaSamples::readAll(path.endsWith(".mp4") ? m_video : m_tone));
    // The file is registered and its requests are counted under the bare path; the query is added
    // only to the address given to the engine.
    const QString address = url(path) + query;
    QVERIFY(BoardPlayerEngine::audioCachePath(address).isEmpty());
    BoardPlayerEngine engine;
    QSignalSpy positions(&engine, &BoardPlayerEngine::posChanged);
    engine.setFile(address);
    // Checked right after setFile(), so a download queued there would still be in the count.
    QCOMPARE(PDownloadManager::getInstance()->downloadCount(), 0);
    engine.play();
    QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty(), 10000);
    QCOMPARE(engine.source(), address);
    QCOMPARE(requestsBy(path, false), 0);
    // This guards the zero above: it shows that requests for the path were recorded and that the
    // player was recognised among them.
    QVERIFY(requestsBy(path, true) > 0);
}

// A seek() before play() has nothing to move yet, so the engine keeps the value as its start
// position and playback begins there.
void TestBoardPlayerEngine::seekBeforeStartIsTheStart()
{
    BoardPlayerEngine engine;
    QSignalSpy positions(&engine, &BoardPlayerEngine::posChanged);
    engine.setFile(m_video);
    engine.seek(2);
    QCOMPARE(engine.startPosition(), 2);
    engine.play();
    QTRY_VERIFY_WITH_TIMEOUT(positions.count() >= 2, 10000);
    // Any report before the jump reads 0; from then on playback is at the start position.
    QTRY_VERIFY_WITH_TIMEOUT(positions.last().at(0).toInt() >= 2, 10000);
    // The engine counts in seconds and the player in milliseconds, so a start at 2 means 2000
    // here.
    QVERIFY(engine.player()->position() >= 2000);
}

void TestBoardPlayerEngine::engineWithoutTheRightPauses()
{
    BoardPlayerEngine engine;
    engine.setId(3);
    engine.setActiveId(4); // another medium has the right to play
    QSignalSpy positions(&engine, &BoardPlayerEngine::posChanged);
    engine.setFile(m_video);
    engine.play();
    // A first report shows that playback really got going, so the check below cannot be met by an
    // engine that has not begun.
    QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty(), 10000);
    // Started but not running means paused: the engine holds its medium instead of stopping.
    QTRY_VERIFY(engine.isStarted() && !engine.isRunning());
}

void TestBoardPlayerEngine::replaySpeedOnlyOnAStoppedEngine()
{
    // This makes the course a replay, which the check two lines down confirms. Without that,
    // play() would have no reason to take over the replay speed.
    PCourseManager::getInstance()->setCurrentCourseEnterType(false);
    PCourseManager::getInstance()->setCurrentReplaySpeed(2.0f);
    QVERIFY(PCourseManager::getInstance()->isCurrentCourseReplay());
    BoardPlayerEngine engine;
    engine.setId(5);
    engine.setActiveId(5);
    engine.setFile(m_video);
    engine.play();
    // play() on a stopped engine has already passed the course's replay speed to the player when
    // it returns, so no wait is needed.
    QCOMPARE(engine.player()->speed(), 2.0);
    QTRY_VERIFY_WITH_TIMEOUT(engine.isRunning(), 10000);
    engine.pause();
    QTRY_VERIFY(!engine.isRunning());
    // 1.5 differs from the replay speed of 2.0, so a resume that applied the replay speed again
    // would show in the last check.
    engine.setSpeed(1.5);
    engine.play(); // resumes; the speed chosen meanwhile stays
    QTRY_VERIFY(engine.isRunning());
    QCOMPARE(engine.player()->speed(), 1.5);
}

void TestBoardPlayerEngine::streamCutWhileStalledRestartsOnce()
{
    const QByteArray tone = BoardMediaSamples::readAll(m_tone);
    m_service.setFile("/media/cut.mp3", tone);
    // The first stream is cut a third of the way in and every attempt to go on from there
    // stalls; a stream from the start plays whole.
    bool cut = false;
    m_service.setFileHook("/media/cut.mp3", [&](const TestService::Request &request, TestService::Reply &reply) {
        if (!fromPlayer(request))
            return;
        // The flag makes the cut happen for the player's first request only; later ones are judged
        // by their Range header.
        if (!cut) {
            cut = true;
            reply.cutAfter = tone.size() / 3;
        } else if (request.header("Range") != "bytes=0-") {
            // A delay of 60 s outlasts both 20 s waits below, so an attempt to continue from the
            // middle cannot succeed within the test.
            reply.delayMs = 60000;
        }
    });
    BoardPlayerEngine engine;
    engine.setId(1);
    engine.setActiveId(1);
    QSignalSpy finished(&engine, &BoardPlayerEngine::finished);
    QSignalSpy positions(&engine, &BoardPlayerEngine::posChanged);
    QSignalSpy errors(engine.player(), &QtAV::AVPlayer::error);
    QSignalSpy statuses(engine.player(), &QtAV::AVPlayer::mediaStatusChanged);
    // Counts the player's requests that begin at byte 0, which separates full streams from
    // attempts to continue.
    const auto fromStart = [this] {
        int n = 0;
        for (const TestService::Request &r : m_service.requests("/media/cut.mp3"))
            n += (fromPlayer(r) && r.header("Range") == "bytes=0-") ? 1 : 0;
        return n;
    };
    // The query keeps the address out of the audio cache, so the engine cannot escape the cut by
    // changing to a downloaded file.
    engine.setFile(url("/media/cut.mp3") + QStringLiteral("?x=1"));
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 20000);
    QVERIFY(statuses.contains(QVariantList{QVariant::fromValue(QtAV::StalledMedia)}));
    QCOMPARE(finished.count(), 0); // the cut is no end
    // One restart from the start, which plays to the end.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    // One request is the first stream and the other the restart; a third would mean that the
    // engine restarted more than once.
    QCOMPARE(fromStart(), 2);
    QCOMPARE(errors.count(), 1);
    // Second 5 of a 6 s tone lies well past the cut, so the end reported was that of the whole
    // tone.
    QVERIFY(positions.last().at(0).toInt() >= 5);
}

void TestBoardPlayerEngine::captureMakesOneRoundedThumbnail()
{
    BoardPlayerEngine engine;
    auto *capture = new BoardPlayerCapture(&engine);
    QSignalSpy finished(capture, &BoardPlayerCapture::finished);
    QSignalSpy positions(&engine, &BoardPlayerEngine::posChanged);
    engine.setFile(m_video);
    engine.setCaptureOutput(capture);
    // Attaching a capture output mutes the player, even before play() is called.
    QVERIFY(engine.player()->audio()->isMute());
    engine.play();
    QVERIFY(finished.wait(10000));
    const QString file = finished.first().at(0).toString();
    // The 14 digits are a time written like 20261219120000, the form that snapshotPath() takes in
    // the last test.
    QVERIFY2(QRegularExpression(QStringLiteral("/VideoSnapshot_\\d{14}\\.png$")).match(file).hasMatch(), qPrintable(file));
    // The name "x" serves only to get a path inside the cache folder; no such file is needed.
    QCOMPARE(QFileInfo(file).absolutePath(),
             QFileInfo(PPathManager::getInstance()->joinCachePath(QStringLiteral("x"))).absolutePath());
    const QImage image(file);
    QCOMPARE(image.size(), QSize(512, 288));
    // Rounding leaves the outermost corner pixels transparent. The point at x 10 and half height
    // is opaque, so the picture reaches close to the side edge and is not merely set inside a
    // clear border.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(511, 287)), 0);
    QCOMPARE(qAlpha(image.pixel(256, 144)), 255);
    QCOMPARE(qAlpha(image.pixel(10, 144)), 255);
    // A later second of the clip has played: the file was reported once.
    const int seen = positions.count();
    QTRY_VERIFY_WITH_TIMEOUT(positions.count() > seen && positions.last().at(0).toInt() >= 1, 10000);
    QCOMPARE(finished.count(), 1);
}

void TestBoardPlayerEngine::failedSaveRetriedAndReportedOnce()
{
    // A plain file where the cache folder should be: saving fails whoever runs the test.
    const QString folder = QFileInfo(PPathManager::getInstance()->joinCachePath(QStringLiteral("x"))).absolutePath();
    // The folder has to go first, since a file cannot be created under the name of an existing
    // folder. The block below then creates the empty file and closes it again.
    QDir(folder).removeRecursively();
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    LogCapture log;
    BoardPlayerEngine engine;
    auto *capture = new BoardPlayerCapture(&engine);
    QSignalSpy finished(capture, &BoardPlayerCapture::finished);
    QSignalSpy positions(&engine, &BoardPlayerEngine::posChanged);
    engine.setFile(m_video);
    engine.setCaptureOutput(capture);
    engine.play();
    // Two failure lines prove a second attempt; one would only prove the failure. If the wait runs
    // out, the message shows the last 600 characters of the capture's log.
    QTRY_VERIFY2_WITH_TIMEOUT(log.lines().filter(QStringLiteral("snapshot not saved")).size() >= 2,
                              qPrintable(log.lines().filter(QStringLiteral("boardplayercapture")).join(QLatin1Char('\n')).right(600)), 10000);
    QCOMPARE(finished.count(), 0);
    // The file must be removed before mkpath(), which cannot make a folder where a plain file
    // stands. From here on the next attempt can succeed.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(finished.wait(10000));
    const int seen = positions.count();
    QTRY_VERIFY_WITH_TIMEOUT(positions.count() > seen, 10000); // a later report of the clip
    QCOMPARE(finished.count(), 1);
    // Reading the file back shows that the retried save wrote a complete picture.
    QVERIFY(QImage(finished.first().at(0).toString()).size() == QSize(512, 288));
}

void TestBoardPlayerEngine::snapshotNamesDoNotCollide()
{
    const QString time = QStringLiteral("20261219120000");
    const QString first = BoardPlayerCapture::snapshotPath(time);
    QVERIFY(first.endsWith(QStringLiteral("/VideoSnapshot_20261219120000.png")));
    // The home is new for each test and opening a file does not create its folder, so the folder
    // is made first.
    QVERIFY(QDir().mkpath(QFileInfo(first).absolutePath()));
    // The temporary QFile creates an empty file and closes it at the end of the statement. That
    // the name exists is enough for snapshotPath() to move on to the suffix _1, and then to _2.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = BoardPlayerCapture::snapshotPath(time);
    QVERIFY(second.endsWith(QStringLiteral("/VideoSnapshot_20261219120000_1.png")));
    QFile(second).open(QIODevice::WriteOnly);
    QVERIFY(BoardPlayerCapture::snapshotPath(time).endsWith(QStringLiteral("_2.png")));
}

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included at
// the end for its meta-object code to be compiled.
QTEST_MAIN(TestBoardPlayerEngine)
#include "tst_boardplayerengine.moc"
