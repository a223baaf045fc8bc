// Board media objects with two participants: the local program and a puppet of the room
// stand-in. The board is a courseware's on the classroom window's canvas: its event handler
// sends the key records and applies the received ones. The program's own engines play a tone the
// service serves; playback itself is the engine tests' part.
#include "guispy.h"
#include "boardaudiomediawidget.h"
#include "boardeventhandler.h"
#include "boardmediaobject.h"
#include "boardplayermediaobject.h"
#include "boardeventsender.h"
#include "boardglobaldata.h"
#include "boardviewmanager.h"
#include "synctypeconvert.h"
#include "zoneframewrapper.h"
#include "boardmultimedialayer.h"
#include "boardplayerengine.h"
#include "boardplayermediawidget.h"
#include "boardplayerrenderer.h"
#include "graphicsitemrenderer.h"
#include "boardrectangularboundingbox.h"
#include "boardscene.h"
#include "../board/boardtestsupport.h"
#include "boardvideomediawidget.h"
#include "klocale.h"
#include "logcapture.h"
#include "boardcwview.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "coursewarecommon.h"
#include "paccountsessionprovider.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "plainboardview.h"
#include "ppathmanager.h"
#include "boardmediasamples.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {
constexpr quint32 kRoom = 93500;
constexpr quint32 kLocal = 93501;   // a student
constexpr quint32 kTeacher = 93502; // the puppet

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestBoardMediaObjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void creatorPlayReachesEverybody();
    void followerClicksChangeNothing();
    void followerTakesPositions_data();
    void followerTakesPositions();
    void playAfterTheEndIsASeekToZero();
    void creatorCardOutOfViewPausesForEverybody();
    void replayPauseAndResume();
    void draggedCardStaysOnScreen();
    void othersAddressesOnlyHttp_data();
    void othersAddressesOnlyHttp();
    void thumbnailCacheName_data();
    void thumbnailCacheName();
    void thumbnailDownloadedOnce();
    void uploadedSnapshotKeptAndAnnounced();
    void maximiseAndRestore();
    void restoreWithoutRememberedRect();
    void syncedMaxChangesInteractivityNotSize();
    void handleNeverBelowMinimum();
    void closeRemovesPlayerEverywhere();

private:
    BoardScene *scene() const { return m_view->boardScene(); }
    BoardEventHandler *handler() const { return m_view->eventHandler(); }
    static std::shared_ptr<BoardMultimediaSyncEvent> readRecord(const QByteArray &json)
    {
        return std::dynamic_pointer_cast<BoardMultimediaSyncEvent>(ConvertJsonToSyncCmd(json));
    }
    template <typename T>
    T *add(quint32 creator, quint16 id, const QString &url = QString());
    // The next key record of that object the puppet receives (that matches, when given).
    std::shared_ptr<BoardMultimediaSyncEvent> nextRecord(
        quint16 id, const std::function<bool(const BoardMultimediaSyncEvent &)> &match = {});
    // A record the puppet stores, as this client receives it.
    void sendFromPuppet(const BoardMultimediaSyncEvent &record, BoardMediaObject *target, bool live);
    QList<QJsonObject> reports() const;

    TestService m_service;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<RoomPuppet> m_teacher;
    std::unique_ptr<ClassroomWindow> m_window;
    PlainBoardView *m_view = nullptr; // the board of the canvas's courseware 1
    int m_seen = -1;
    QTemporaryDir m_files;
    QByteArray m_tone;
};

void TestBoardMediaObjects::initTestCase()
{
    qRegisterMetaType<BoardStandardObject *>();
    PAccountSessionProvider::install();
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    m_home = std::make_unique<TempHome>();
    PDownloadManager::install();
    QVERIFY(m_files.isValid());
    QString error;
    // Longer than every position the cases seek to, and as long as the records say: a follower
    // that seeks opens the file, and its own length then replaces the record's.
    const QString tone = BoardMediaSamples::makeTone(QDir(m_files.path()), 90, &error);
    QVERIFY2(!tone.isEmpty(), qPrintable(error));
    m_tone = readBytes(tone);
    PCourseManager::getInstance()->getCurrentCourse()->updateCourseInfo(QJsonObject{
        {"course_base_info", QJsonObject{{"course_id", QString::number(kRoom)}, {"room_id", int(kRoom)}}}});
    SetLocalViewSize(1920, 1080);
    QVERIFY(BoardTest::initRoom());
    m_teacher = std::make_unique<RoomPuppet>(kRoom, kTeacher, 9, QStringLiteral("teacher"));
    QVERIFY(m_teacher->join());
    // The window is there before the local user joins: the join's full state readies its boards.
    // The teacher gives the student the board, so the student asks for object ids of its own.
    m_window = std::make_unique<ClassroomWindow>(ClassModeLive);
    QVERIFY(BoardTest::joinLocal(kRoom, kLocal, 6));
    QTRY_VERIFY(BoardTest::localKnows(kTeacher));
    QTRY_VERIFY(BoardEventHandler::isSyncReady());
    QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
}

void TestBoardMediaObjects::init()
{
    m_service.clear();
    m_service.setReply("/event/report", TestService::Reply::json(R"({"code":0,"msg":"ok","data":{}})"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->resize(QSize(1920, 1080) + m_window->size() - m_window->canvasBGView()->size());
    CanvasView *canvas = m_window->GetCanvasView();
    QTRY_COMPARE(canvas->size(), QSize(1920, 1080));
    CoursewareInfo info;
    info.id = 1;
    info.zorder = 2;
    info.type = CoursewareBoard;
    info.operable = info.pen_operable = true;
    info.uid = int(kTeacher);
    info.file_name = QStringLiteral("board");
    auto *board = qobject_cast<BoardCWView *>(canvas->OpenCourseware(info));
    QVERIFY(board && board->GetPlainBoardView());
    m_view = board->GetPlainBoardView();
    QCOMPARE(m_view->boardId(), qint16(1));
    QTRY_COMPARE(m_view->size(), QSize(1920, 1080));
    QVERIFY(m_teacher->settle());
    const QList<RoomRecord> kv = m_teacher->records(QStringLiteral("on_kv_op_notify"));
    m_seen = kv.isEmpty() ? -1 : kv.last().seq;
}

void TestBoardMediaObjects::cleanup()
{
    m_view = nullptr;
    m_window->GetCanvasView()->ClearCanvas();
    BoardViewManager::getInstance()->clear();
}

template <typename T>
T *TestBoardMediaObjects::add(quint32 creator, quint16 id, const QString &url)
{
    auto *media = new T(scene()->multimediaLayer());
    media->setObjectId(id);
    media->setCreator(int(creator));
    if (url.isEmpty())
        m_service.setFile(QStringLiteral("/media/%1.mp3").arg(id).toLatin1(), m_tone);
    media->setUrl(url.isEmpty() ? m_service.httpsUrl() + QStringLiteral("media/%1.mp3").arg(id) : url);
    media->setName(QStringLiteral("medium %1").arg(id));
    media->setBoardPos(QPointF(300, 200));
    media->show();
    // Registered and wired by the board's handler, as every new object is.
    emit scene()->elementAdded(media);
    QCoreApplication::processEvents(); // the layer takes new children from the event loop
    return media;
}

std::shared_ptr<BoardMultimediaSyncEvent> TestBoardMediaObjects::nextRecord(
    quint16 id, const std::function<bool(const BoardMultimediaSyncEvent &)> &match)
{
    const quint32 key = BoardEventSender::objectKey(qint16(id));
    const int after = m_seen;
    auto record = m_teacher->waitFor(QStringLiteral("on_kv_op_notify"), [&](const RoomRecord &r) {
        if (r.seq <= after || quint32(r.args.value(1)) != key)
            return false;
        const auto event = readRecord(r.data);
        return event && (!match || match(*event));
    });
    if (!record)
        return nullptr;
    m_seen = record->seq;
    return readRecord(record->data);
}

void TestBoardMediaObjects::sendFromPuppet(const BoardMultimediaSyncEvent &record, BoardMediaObject *target, bool live)
{
    // The puppet's record, on courseware 1.
    const auto event = readRecord(ConvertSyncCmdToJson(&record));
    QVERIFY(event);
    event->cw_id = 1;
    QCOMPARE(handler()->object(record.object_id), target);
    if (live) {
        // Stored in the room: the window hands it to the courseware as it arrives.
        GuiSpy received(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_kv_op_notify);
        QCOMPARE(m_teacher->kvSet(BoardEventSender::objectKey(record.object_id), ConvertSyncCmdToJson(event.get())), 0);
        QTRY_VERIFY(!received.isEmpty());
        QCoreApplication::processEvents();
    } else {
        // Part of the room's state at a join: the teacher stores it while the local user is away,
        // beside the board's own record, and the local user comes back.
        const QList<RoomRecord> before = m_teacher->records();
        const int since = before.isEmpty() ? -1 : before.last().seq;
        QCOMPARE(ZoneFrameWrapper::instance()->GetZoneFrame()->leave_room(), 0);
        QVERIFY(m_teacher->waitFor(QStringLiteral("on_del_user"), [since](const RoomRecord &r) {
            return r.seq > since && r.user.uid == kLocal;
        }));
        CWMetaSyncCmd board;
        board.cw_id = 1;
        board.cw_zorder = 2;
        board.cw_type = CoursewareBoard;
        board.cw_flags = 1; // the class's board
        board.uid = int(kTeacher);
        board.cw_name = QStringLiteral("board");
        QCOMPARE(m_teacher->kvSet(0x01000001u, ConvertSyncCmdToJson(&board)), 0);
        QCOMPARE(m_teacher->kvSet(BoardEventSender::objectKey(record.object_id), ConvertSyncCmdToJson(event.get())), 0);
        GuiSpy state(ZoneFrameWrapper::instance(), &ZoneFrameWrapper::signal_on_kv_sync_notify);
        QVERIFY(BoardTest::joinLocal(kRoom, kLocal, 6));
        QTRY_VERIFY(!state.isEmpty());
        // Given the board again, as when the class began.
        QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
        QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
    }
}

QList<QJsonObject> TestBoardMediaObjects::reports() const
{
    QList<QJsonObject> out;
    for (const TestService::Request &r : m_service.requests("/event/report"))
        out << QJsonDocument::fromJson(r.body).object();
    return out;
}

void TestBoardMediaObjects::creatorPlayReachesEverybody()
{
    auto *audio = add<BoardAudioMediaObject>(kLocal, 101);
    auto *widget = qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget());
    QVERIFY(widget);
    widget->playButton()->click();
    auto record = nextRecord(101);
    QVERIFY(record);
    QCOMPARE(record->object_type, quint8(5));
    QCOMPARE(record->key, 2);
    QVERIFY(record->play);
    QCOMPARE(record->url, audio->url());
    QCOMPARE(record->creator_id, int(kLocal));
    QTRY_COMPARE(reports().size(), 1);
    QCOMPARE(reports().first().value("event_id").toInt(), 10049);
    QCOMPARE(reports().first().value("param1").toString(), audio->url());
    BoardPlayerEngine *engine = scene()->multimediaLayer()->currentEngine();
    QVERIFY(engine);
    QCOMPARE(engine->file(), audio->url());
    QTRY_VERIFY_WITH_TIMEOUT(engine->isRunning(), 10000);

    // Playing, the creator's copy reports its position as it goes; the pause is a play change.
    widget->pauseButton()->click();
    record = nextRecord(101, [](const BoardMultimediaSyncEvent &e) { return e.key == 2; });
    QVERIFY(record);
    QVERIFY(!record->play);
    QTRY_COMPARE(reports().size(), 2);
    QCOMPARE(reports().last().value("event_id").toInt(), 10050);
}

void TestBoardMediaObjects::followerClicksChangeNothing()
{
    auto *audio = add<BoardAudioMediaObject>(kTeacher, 102);
    auto *widget = qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget());
    QSignalSpy played(audio, &BoardMediaObject::played);
    QSignalSpy changed(audio, &BoardMediaObject::changed);
    QSignalSpy seeked(audio, &BoardMediaObject::seeked);
    QSignalSpy modified(audio, &BoardStandardObject::modified);
    widget->playButton()->click();
    QSlider *slider = widget->slider();
    QVERIFY(slider);
    QSignalSpy dragged(widget, &BoardMediaWidget::progressSliderDragged);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 5, slider->height() / 2));
    // The press reached the widget, which passed it on: the object did nothing with it, nor
    // with the play, which left no pause to press.
    QCOMPARE(dragged.count(), 1);
    QVERIFY(widget->pauseButton()->isHidden());
    QVERIFY(!audio->isPlaying());
    QCOMPARE(played.count() + changed.count() + seeked.count() + modified.count(), 0);
    QVERIFY(!audio->isMovable());
    QCOMPARE(scene()->multimediaLayer()->engineCount(), 0);
    // Nothing is on its way either: the local user's own play after them reaches the room and
    // the service, and is the only thing that does.
    auto *mine = add<BoardAudioMediaObject>(kLocal, 112);
    qobject_cast<BoardAudioMediaWidget *>(mine->mediaWidget())->playButton()->click();
    auto record = nextRecord(112);
    QVERIFY(record);
    QVERIFY(record->play);
    for (const RoomRecord &r : m_teacher->records(QStringLiteral("on_kv_op_notify")))
        QVERIFY(quint32(r.args.value(1)) != BoardEventSender::objectKey(102));
    QTRY_VERIFY(!reports().isEmpty());
    QStringList reported;
    for (const QJsonObject &r : reports())
        reported << QString::number(r.value("event_id").toInt()) + ' ' + r.value("param1").toString();
    QCOMPARE(reported, QStringList{QStringLiteral("10049 ") + mine->url()});
}

void TestBoardMediaObjects::followerTakesPositions_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("live update") << true << 0 << 5;
    QTest::newRow("live play change") << true << 2 << 5;
    QTest::newRow("live seek") << true << 1 << 30;
    QTest::newRow("full state") << false << 0 << 30;
}

void TestBoardMediaObjects::followerTakesPositions()
{
    QFETCH(bool, live);
    QFETCH(int, key);
    QFETCH(int, expected);
    auto *audio = add<BoardAudioMediaObject>(kTeacher, 103);
    audio->setPlayPosition(5);
    BoardAudioSyncEvent record;
    record.object_id = 103;
    record.creator_id = int(kTeacher);
    record.key = key;
    record.pos = 30;
    record.time = 90;
    record.play = true;
    record.name = audio->name();
    record.url = audio->url();
    QSignalSpy seeked(audio, &BoardMediaObject::seeked);
    sendFromPuppet(record, audio, live);
    QCOMPARE(audio->playPosition(), expected);
    QCOMPARE(audio->duration(), 90);
    QCOMPARE(seeked.count(), expected == 5 ? 0 : 1);
    QCOMPARE(audio->mediaWidget()->position(), expected);
}

void TestBoardMediaObjects::playAfterTheEndIsASeekToZero()
{
    auto *audio = add<BoardAudioMediaObject>(kLocal, 104);
    auto *widget = qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget());
    widget->playButton()->click();
    QVERIFY(nextRecord(104));
    audio->onPlaybackFinished(); // the engine reached the end
    QCOMPARE(audio->playPosition(), -1);
    QVERIFY(!audio->isPlaying());
    auto end = nextRecord(104);
    QVERIFY(end);
    QCOMPARE(end->pos, -1);
    widget->playButton()->click();
    auto restart = nextRecord(104); // the position back to 0 first, as a plain update
    QVERIFY(restart);
    QCOMPARE(restart->key, 0);
    restart = nextRecord(104);
    QVERIFY(restart);
    QCOMPARE(restart->key, 1);
    QCOMPARE(restart->pos, 0);
    QVERIFY(restart->play);

    // A follower that saw the end seeks to 0 and plays.
    auto *copy = add<BoardAudioMediaObject>(kTeacher, 105);
    copy->setPlayPosition(-1);
    restart->object_id = 105;
    restart->creator_id = int(kTeacher);
    QSignalSpy seeked(copy, &BoardMediaObject::seeked);
    sendFromPuppet(*restart, copy, true);
    QCOMPARE(copy->playPosition(), 0);
    QVERIFY(copy->isPlaying());
    QCOMPARE(seeked.count(), 1);
}

void TestBoardMediaObjects::creatorCardOutOfViewPausesForEverybody()
{
    scene()->activate();
    auto *audio = add<BoardAudioMediaObject>(kLocal, 106);
    QTRY_VERIFY(scene()->trackedObjects().contains(audio));
    qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget())->playButton()->click();
    QVERIFY(nextRecord(106));
    m_view->scrollTo(m_view->pageHeight() * 5);
    QTRY_VERIFY(audio->isPausedByBackground());
    QVERIFY(!audio->isPlaying());
    auto paused = nextRecord(106);
    QVERIFY(paused);
    QCOMPARE(paused->key, 2);
    QVERIFY(!paused->play);
    m_view->scrollTo(0);
    QTRY_VERIFY(audio->isPlaying());
    auto resumed = nextRecord(106);
    QVERIFY(resumed);
    QCOMPARE(resumed->key, 2);
    QVERIFY(resumed->play);
}

void TestBoardMediaObjects::replayPauseAndResume()
{
    auto *audio = add<BoardAudioMediaObject>(kTeacher, 107);
    QSignalSpy played(audio, &BoardMediaObject::played);
    QSignalSpy changed(audio, &BoardMediaObject::changed);
    audio->setReplayPaused(false); // never paused by the replay: nothing
    QCOMPARE(played.count(), 0);
    audio->setPlaying(true);
    audio->setReplayPaused(true);
    QVERIFY(!audio->isPlaying());
    QCOMPARE(changed.count(), 1);
    audio->setReplayPaused(false);
    QVERIFY(audio->isPlaying());
    QCOMPARE(played.count(), 2);
    QCOMPARE(changed.count(), 1); // no change goes out on resume
}

void TestBoardMediaObjects::draggedCardStaysOnScreen()
{
    auto *audio = add<BoardAudioMediaObject>(kLocal, 112);
    const QRectF shown = scene()->multimediaLayer()->fromScene(QRectF(m_view->visibleSceneRect()));
    const QSizeF size = audio->rect().size();
    QCOMPARE(size, QSizeF(522, 104));
    audio->setBoardPos(QPointF(5000, -300)); // not selected: the base class decides
    QCOMPARE(audio->boardPos(), QPointF(5000, -300));
    audio->setSelected(true);
    QVERIFY(audio->isSelected());
    audio->setBoardPos(QPointF(4000, -200));
    QCOMPARE(audio->boardPos(), QPointF(shown.right() - size.width(), shown.top()));
    audio->setBoardPos(QPointF(-40, 5000));
    QCOMPARE(audio->boardPos(), QPointF(shown.left(), shown.bottom() - size.height()));
    audio->setBoardPos(QPointF(200, 300)); // inside: as it is
    QCOMPARE(audio->boardPos(), QPointF(200, 300));
}

void TestBoardMediaObjects::othersAddressesOnlyHttp_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("taken");
    QTest::newRow("https") << "https://media.invalid/a.mp3" << true;
    QTest::newRow("http") << "http://media.invalid/a.mp3" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("plain path") << "/etc/passwd" << false;
    QTest::newRow("other scheme") << "rtmp://media.invalid/live" << false;
    QTest::newRow("http without host") << "http:/a.mp3" << false;
}

void TestBoardMediaObjects::othersAddressesOnlyHttp()
{
    QFETCH(QString, address);
    QFETCH(bool, taken);
    auto *video = add<BoardVideoMediaObject>(kTeacher, 108, QStringLiteral("https://media.invalid/first.mp4"));
    LogCapture log;
    video->setUrl(address);
    QCOMPARE(video->url(), taken ? address : QStringLiteral("https://media.invalid/first.mp4"));
    QSignalSpy snapshotted(video, &BoardVideoMediaObject::snapshotted);
    video->setIcon(address);
    QCOMPARE(video->icon().isEmpty(), !taken);
    QCOMPARE(snapshotted.count(), 0); // another's text is never a snapshot to upload
    QCOMPARE(log.contains(QStringLiteral("ignored")), !taken);
    // The creator's own snapshot is a local file.
    auto *own = add<BoardVideoMediaObject>(kLocal, 109, QStringLiteral("https://media.invalid/own.mp4"));
    QSignalSpy ownShots(own, &BoardVideoMediaObject::snapshotted);
    own->setIcon(QStringLiteral("/tmp/VideoSnapshot_1.png"));
    QCOMPARE(ownShots.count(), 1);
}

void TestBoardMediaObjects::thumbnailCacheName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("extension") << "https://h.invalid/t/x.png" << "c7e7a6782003d43f2c67e768ec717300.png";
    QTest::newRow("no dot") << "https://h.invalid/t/thumb" << "e77a86357bf5d75c996aaf381683e181thumb";
    QTest::newRow("escaped separators") << "https://h.invalid/t/x.%2F..%2Fy"
                                        << "ecb858a3049ffc6a3110ebae1552d0ea.2Fy";
    QTest::newRow("query kept out") << "https://h.invalid/t/x.jpg?a=../../b"
                                    << "e4249397a389eb06fc7de68e9f74698f.jpg";
}

void TestBoardMediaObjects::thumbnailCacheName()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(BoardVideoMediaObject::iconCacheName(address), name);
}

void TestBoardMediaObjects::thumbnailDownloadedOnce()
{
    m_service.setFile("/thumb/a.png", png(QSize(64, 36)));
    auto *video = add<BoardVideoMediaObject>(kTeacher, 110, QStringLiteral("https://media.invalid/v.mp4"));
    auto *widget = qobject_cast<BoardVideoMediaWidget *>(video->mediaWidget());
    const QString address = m_service.httpsUrl() + QStringLiteral("thumb/a.png");
    video->setIcon(address);
    video->setIcon(address);
    QTRY_COMPARE(widget->thumbnail()->pixmap(Qt::ReturnByValue).size(), QSize(64, 36));
    QVERIFY(QFileInfo(video->iconCachePath()).isFile());
    int gets = 0;
    for (const TestService::Request &r : m_service.requests("/thumb/a.png"))
        gets += r.method == "GET" ? 1 : 0;
    QCOMPARE(gets, 1);
}

void TestBoardMediaObjects::uploadedSnapshotKeptAndAnnounced()
{
    auto *video = add<BoardVideoMediaObject>(kLocal, 111, QStringLiteral("https://media.invalid/v.mp4"));
    const QString shot = QDir(PPathManager::getInstance()->getCachePath()).filePath(QStringLiteral("VideoSnapshot_x.png"));
    {
        QFile file(shot);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(QSize(512, 288)));
    }
    video->setIcon(shot);
    QSignalSpy modified(video, &BoardStandardObject::modified);
    video->uploaded(QStringLiteral("https://files.invalid/shots/v.png"));
    QCOMPARE(video->iconUrl(), QStringLiteral("https://files.invalid/shots/v.png"));
    QCOMPARE(readBytes(video->iconCachePath()), readBytes(shot));
    QCOMPARE(modified.count(), 1);
    auto record = nextRecord(111);
    QVERIFY(record);
    QCOMPARE(std::static_pointer_cast<BoardVideoSyncEvent>(record)->icon, QStringLiteral("https://files.invalid/shots/v.png"));
}

void TestBoardMediaObjects::maximiseAndRestore()
{
    auto *player = add<BoardPlayerMediaObject>(kLocal, 120);
    player->setMid(112);
    player->setContentSize(QSizeF(800, 450), true);
    player->setBoardPos(QPointF(100, 120));
    BoardPlayerMediaWidget *widget = player->playerWidget();
    QVERIFY(widget->hasControls());
    widget->enterMaxButton()->click();
    QVERIFY(player->isMaximized());
    QCOMPARE(player->contentSize(), QSizeF(1920, 1080));
    QVERIFY(!(player->flags() & QGraphicsItem::ItemIsMovable));
    auto record = nextRecord(120, [](const BoardMultimediaSyncEvent &e) {
        return static_cast<const BoardPlayerSyncEvent &>(e).max;
    });
    QVERIFY(record);
    auto sent = std::static_pointer_cast<BoardPlayerSyncEvent>(record);
    QVERIFY(sent->max);
    QCOMPARE(sent->mid, 112);
    QCOMPARE(sent->width, quint16(19200));
    widget->leaveMaxButton()->click();
    QVERIFY(!player->isMaximized());
    QCOMPARE(player->contentSize(), QSizeF(800, 450));
    QCOMPARE(player->boardPos(), QPointF(100, 120));
    QVERIFY(player->flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(player->restoreRect().isEmpty());
}

void TestBoardMediaObjects::restoreWithoutRememberedRect()
{
    auto *player = add<BoardPlayerMediaObject>(kLocal, 121);
    player->setContentSize(QSizeF(800, 450), true);
    player->setMaximized(true); // as a synced record says
    player->playerWidget()->leaveMaxButton()->click();
    QCOMPARE(player->contentSize(), QSizeF(1632, 918));
    const QRectF shown = m_view->boardScene()->multimediaLayer()->fromScene(QRectF(m_view->visibleSceneRect()));
    QCOMPARE(player->boardPos(), QPointF(shown.x() + (shown.width() - 1632) / 2, shown.y() + (shown.height() - 918) / 2));
}

void TestBoardMediaObjects::syncedMaxChangesInteractivityNotSize()
{
    auto *player = add<BoardPlayerMediaObject>(kTeacher, 122);
    player->setContentSize(QSizeF(800, 450), true);
    QVERIFY(!player->playerWidget()->hasControls()); // a follower sees no controls
    BoardPlayerSyncEvent record;
    record.object_id = 122;
    record.creator_id = int(kTeacher);
    record.max = true;
    record.mid = 9;
    record.width = 8000;
    record.height = 4500;
    record.url = player->url();
    sendFromPuppet(record, player, true);
    QVERIFY(player->isMaximized());
    QCOMPARE(player->mid(), quint16(9));
    QCOMPARE(player->contentSize(), QSizeF(800, 450)); // the size is the record's own field
    QVERIFY(!(player->flags() & QGraphicsItem::ItemIsFocusable));
    // The creator's copy: only the look and interactivity follow the flag.
    auto *own = add<BoardPlayerMediaObject>(kLocal, 123);
    own->setContentSize(QSizeF(640, 360), true);
    own->setMaximized(true);
    QCOMPARE(own->contentSize(), QSizeF(640, 360));
    QVERIFY(!own->playerWidget()->leaveMaxButton()->isHidden());
    QVERIFY(!(own->flags() & QGraphicsItem::ItemIsMovable));
    own->setMaximized(false);
    QVERIFY(own->flags() & QGraphicsItem::ItemIsMovable);
}

void TestBoardMediaObjects::handleNeverBelowMinimum()
{
    auto *player = add<BoardPlayerMediaObject>(kLocal, 124);
    player->setContentSize(QSizeF(800, 450), true);
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(player->boundingBox());
    QVERIFY(box);
    QCOMPARE(box->minimumSize(), 324.0);
    for (const QPointF &to : {QPointF(790, 440), QPointF(10, 10), QPointF(-500, -500)}) {
        box->moveHandle(3, to); // the bottom-right corner dragged towards the top left
        emit box->resizing();
        QVERIFY2(player->contentSize().height() >= 324 && player->contentSize().width() >= 324,
                 qPrintable(QStringLiteral("%1 x %2").arg(player->contentSize().width()).arg(player->contentSize().height())));
        QCOMPARE(player->renderer()->graphicsRenderer()->rendererSize().height(),
                 int(player->contentSize().width() * 9 / 16));
    }
}

void TestBoardMediaObjects::closeRemovesPlayerEverywhere()
{
    auto *video = add<BoardVideoMediaObject>(kLocal, 125, QStringLiteral("https://media.invalid/v.mp4"));
    video->setIcon(QStringLiteral("https://media.invalid/v.png")); // no snapshot wanted
    qobject_cast<BoardVideoMediaWidget *>(video->mediaWidget())->playButton()->click();
    QCoreApplication::processEvents(); // the layer takes its new window in from the event loop
    QPointer<BoardPlayerMediaObject> player = scene()->multimediaLayer()->playerObject();
    QVERIFY(player);
    QCOMPARE(player->mid(), quint16(125));
    QCOMPARE(player->contentSize(), QSizeF(1632, 918));
    QVERIFY(!video->isVisible()); // the window stands in for the thumbnail
    const quint16 id = player->objectId();
    player->playerWidget()->closeButton()->click();
    QTRY_VERIFY(!player);
    const quint32 key = BoardEventSender::objectKey(qint16(id));
    QVERIFY(m_teacher->waitFor(QStringLiteral("on_kv_op_notify"), [&](const RoomRecord &r) {
        return quint32(r.args.value(1)) == key && r.data.isEmpty();
    }));
    QVERIFY(!video->isPlaying());
    QVERIFY(video->isVisible());
    QCOMPARE(video->opacity(), 1.0);
}

QTEST_MAIN(TestBoardMediaObjects)
#include "tst_boardmediaobjects.moc"
