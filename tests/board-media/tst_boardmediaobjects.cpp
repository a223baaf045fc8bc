// Board media objects with two participants: the local program and a puppet of the room
// stand-in. The board is the class's own on the classroom window the launcher opens: its event
// handler sends the key records and applies the received ones. The student's media come from the
// cloud disk through the courseware source picker, the teacher's from the room. The program's own
// engines play a tone the service serves; playback itself is the engine tests' part.
#include "boardaudiomediawidget.h"
#include "boardeventhandler.h"
#include "boardmediaobject.h"
#include "boardplayermediaobject.h"
#include "boardeventsender.h"
#include "boardglobaldata.h"
#include "synctypeconvert.h"
#include "boardinput.h"
#include "boardmediaclass.h"
#include "boardmultimedialayer.h"
#include "boardplayerengine.h"
#include "boardplayermediawidget.h"
#include "boardplayerrenderer.h"
#include "graphicsitemrenderer.h"
#include "boardrectangularboundingbox.h"
#include "boardscene.h"
#include "boardvideomediawidget.h"
#include "logcapture.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "plainboardview.h"
#include "ppathmanager.h"
#include "boardmediasamples.h"
#include "viewsize.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include <type_traits>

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
    // A medium on the class's board: the teacher's (kTeacher) stored in the room under that
    // object id, the local student's picked from the cloud disk (its id is the board's next).
    template <typename T>
    T *add(quint32 creator, quint16 id, const QString &url = QString());
    // The local student's player window: a picked video played.
    BoardPlayerMediaObject *addPlayer(quint16 id);
    // The next key record of that object the puppet receives (that matches, when given).
    std::shared_ptr<BoardMultimediaSyncEvent> nextRecord(
        quint16 id, const std::function<bool(const BoardMultimediaSyncEvent &)> &match = {});
    // A record the puppet stores, as this client receives it: live, or in the room's state when
    // the local user comes back into the class. The object that has it afterwards.
    BoardMediaObject *sendFromPuppet(const BoardMultimediaSyncEvent &record, BoardMediaObject *target, bool live);
    // The class opened as the student the teacher gave the board; false when a step failed.
    bool openClass();
    QList<QJsonObject> reports() const;

    classroomfixture::Classroom m_room;
    TestService &m_service = m_room.service();
    RoomPuppet *m_teacher = nullptr;
    PlainBoardView *m_view = nullptr; // the class's board
    int m_seen = -1;
    quint32 m_case = 0;
    QTemporaryDir m_files;
    QByteArray m_tone;
};

void TestBoardMediaObjects::initTestCase()
{
    qRegisterMetaType<BoardStandardObject *>();
    SetLocalViewSize(1920, 1080);
    QVERIFY(m_room.start());
    QVERIFY(m_files.isValid());
    QString error;
    // Longer than every position the cases seek to, and as long as the records say: a follower
    // that seeks opens the file, and its own length then replaces the record's.
    const QString tone = BoardMediaSamples::makeTone(QDir(m_files.path()), 90, &error);
    QVERIFY2(!tone.isEmpty(), qPrintable(error));
    m_tone = readBytes(tone);
}

void TestBoardMediaObjects::init()
{
    m_room.begin(kLocal);
    // A room of its own per case: the objects of a case stay in its room's state.
    m_room.course.room = kRoom * 100 + ++m_case;
    m_room.course.hostUid = int(kTeacher);
    m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
    QVERIFY(m_teacher);
    QVERIFY(openClass());
    // The teacher gives the student the board, so the student asks for object ids of its own.
    QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
    QVERIFY(m_teacher->settle());
    const QList<RoomRecord> kv = m_teacher->records(QStringLiteral("on_kv_op_notify"));
    m_seen = kv.isEmpty() ? -1 : kv.last().seq;
}

void TestBoardMediaObjects::cleanup()
{
    m_view = nullptr;
    m_teacher = nullptr;
    m_room.end();
}

bool TestBoardMediaObjects::openClass()
{
    ClassroomWindow *window = m_room.openLive(6);
    if (!window)
        return false;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->resize(QSize(1920, 1080) + window->size() - window->canvasBGView()->size());
    CanvasView *canvas = window->GetCanvasView();
    if (!QTest::qWaitFor([&] { return canvas->size() == QSize(1920, 1080); }, 5000)
        || !QTest::qWaitFor([&] { return qobject_cast<PlainBoardView *>(canvas->GetMainBoardView()); }, 5000))
        return false;
    m_view = qobject_cast<PlainBoardView *>(canvas->GetMainBoardView());
    return m_view->boardId() == 1 && QTest::qWaitFor([&] { return m_view->size() == QSize(1920, 1080); }, 5000);
}

template <typename T>
T *TestBoardMediaObjects::add(quint32 creator, quint16 id, const QString &url)
{
    constexpr bool video = !std::is_same<T, BoardAudioMediaObject>::value;
    const QString name = QStringLiteral("medium %1.%2").arg(id).arg(video ? "mp4" : "mp3");
    QString address = url;
    if (address.isEmpty()) {
        m_room.serveFile(QStringLiteral("%1.mp3").arg(id), m_tone);
        address = m_room.fileUrl(QStringLiteral("%1.mp3").arg(id));
    }
    if (creator == kLocal) {
        const QJsonObject file = BoardMediaClass::cloudFile(name, address);
        m_service.setReply("/netdisk/dir/cd", BoardMediaClass::cloudRoot({file}));
        CanvasView *canvas = ClassroomWindow::currentWindow()->GetCanvasView();
        if (!BoardMediaClass::pickFromCloud(canvas, m_service, file))
            return nullptr;
        T *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QGraphicsItem *item : scene()->multimediaLayer()->childItems()) {
                    auto *media = dynamic_cast<T *>(item);
                    if (media && media->name() == name)
                        found = media;
                }
                return found != nullptr;
            },
            10000);
        QCoreApplication::processEvents(); // the layer takes new children from the event loop
        // Its first record tells the room it is there; the cases look at what follows.
        if (found && !nextRecord(found->objectId()))
            return nullptr;
        return found;
    }
    std::shared_ptr<BoardMultimediaSyncEvent> record;
    if (std::is_same<T, BoardAudioMediaObject>::value)
        record = std::make_shared<BoardAudioSyncEvent>();
    else if (std::is_same<T, BoardVideoMediaObject>::value)
        record = std::make_shared<BoardVideoSyncEvent>();
    else
        record = std::make_shared<BoardPlayerSyncEvent>();
    record->cw_id = 1;
    record->object_id = qint16(id);
    record->creator_id = int(creator);
    record->url = address;
    record->name = name;
    record->pos_x = 300;
    record->pos_y = 200;
    if (m_teacher->kvSet(BoardEventSender::objectKey(qint16(id)), ConvertSyncCmdToJson(record.get())) != 0
        || !m_room.passedThrough(m_teacher))
        return nullptr;
    QCoreApplication::processEvents(); // the layer takes new children from the event loop
    return qobject_cast<T *>(handler()->object(id));
}

BoardPlayerMediaObject *TestBoardMediaObjects::addPlayer(quint16 id)
{
    auto *video = add<BoardVideoMediaObject>(kLocal, id, QStringLiteral("https://media.invalid/p%1.mp4").arg(id));
    if (!video)
        return nullptr;
    video->setIcon(QStringLiteral("https://media.invalid/p.png")); // no snapshot wanted
    qobject_cast<BoardVideoMediaWidget *>(video->mediaWidget())->playButton()->click();
    QCoreApplication::processEvents(); // the layer takes its new window in from the event loop
    BoardPlayerMediaObject *player = scene()->multimediaLayer()->playerObject();
    return player && player->mid() == video->objectId() ? player : nullptr;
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

BoardMediaObject *TestBoardMediaObjects::sendFromPuppet(const BoardMultimediaSyncEvent &record,
                                                        BoardMediaObject *target, bool live)
{
    // The puppet's record, on courseware 1.
    const auto event = readRecord(ConvertSyncCmdToJson(&record));
    if (!event || handler()->object(record.object_id) != target)
        return nullptr;
    event->cw_id = 1;
    if (live) {
        // Stored in the room: the window hands it to the courseware as it arrives.
        if (m_teacher->kvSet(BoardEventSender::objectKey(record.object_id), ConvertSyncCmdToJson(event.get())) != 0
            || !m_room.passedThrough(m_teacher))
            return nullptr;
        QCoreApplication::processEvents();
        return target;
    }
    // In the room's state at a join: the teacher stores it while the local user is away,
    // and the local user comes back into the class, given the board again.
    const QList<RoomRecord> before = m_teacher->records();
    const int since = before.isEmpty() ? -1 : before.last().seq;
    m_view = nullptr;
    classroomfixture::closeOpenWindow();
    if (!m_teacher->waitFor(QStringLiteral("on_del_user"),
                            [since](const RoomRecord &r) { return r.seq > since && r.user.uid == kLocal; }))
        return nullptr;
    if (m_teacher->kvSet(BoardEventSender::objectKey(record.object_id), ConvertSyncCmdToJson(event.get())) != 0
        || !m_teacher->settle() || !openClass()
        || m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth) != 0
        || !QTest::qWaitFor([] { return BoardGlobalData::getInstance()->hasIdRange(); }, 5000))
        return nullptr;
    QCoreApplication::processEvents();
    return qobject_cast<BoardMediaObject *>(handler()->object(record.object_id));
}

QList<QJsonObject> TestBoardMediaObjects::reports() const
{
    // The media's own reports (play and pause); the class reports more of its own.
    QList<QJsonObject> out;
    for (const TestService::Request &r : m_service.requests("/event/report")) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        const int id = body.value("event_id").toInt();
        if (id == 10049 || id == 10050)
            out << body;
    }
    return out;
}

void TestBoardMediaObjects::creatorPlayReachesEverybody()
{
    auto *audio = add<BoardAudioMediaObject>(kLocal, 101);
    QVERIFY(audio);
    auto *widget = qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget());
    QVERIFY(widget);
    widget->playButton()->click();
    auto record = nextRecord(audio->objectId());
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
    record = nextRecord(audio->objectId(), [](const BoardMultimediaSyncEvent &e) { return e.key == 2; });
    QVERIFY(record);
    QVERIFY(!record->play);
    QTRY_COMPARE(reports().size(), 2);
    QCOMPARE(reports().last().value("event_id").toInt(), 10050);
}

void TestBoardMediaObjects::followerClicksChangeNothing()
{
    auto *audio = add<BoardAudioMediaObject>(kTeacher, 102);
    QVERIFY(audio);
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
    QVERIFY(mine);
    qobject_cast<BoardAudioMediaWidget *>(mine->mediaWidget())->playButton()->click();
    auto record = nextRecord(mine->objectId());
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
    QVERIFY(audio);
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
    // Back in the class, the room's state makes the object anew.
    BoardMediaObject *after = sendFromPuppet(record, audio, live);
    QVERIFY(after);
    QCOMPARE(after->playPosition(), expected);
    QCOMPARE(after->duration(), 90);
    if (live)
        QCOMPARE(seeked.count(), expected == 5 ? 0 : 1);
    QCOMPARE(after->mediaWidget()->position(), expected);
}

void TestBoardMediaObjects::playAfterTheEndIsASeekToZero()
{
    auto *audio = add<BoardAudioMediaObject>(kLocal, 104);
    QVERIFY(audio);
    const quint16 id = audio->objectId();
    auto *widget = qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget());
    widget->playButton()->click();
    QVERIFY(nextRecord(id));
    // A click at the slider's end: the engine plays the last second and reaches the end.
    QTRY_COMPARE_WITH_TIMEOUT(audio->duration(), 90, 10000);
    QSlider *slider = widget->slider();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(audio->playPosition(), -1, 10000);
    QVERIFY(!audio->isPlaying());
    auto end = nextRecord(id, [](const BoardMultimediaSyncEvent &e) { return e.pos == -1; });
    QVERIFY(end);
    QCOMPARE(end->pos, -1);
    widget->playButton()->click();
    auto restart = nextRecord(id); // the position back to 0 first, as a plain update
    QVERIFY(restart);
    QCOMPARE(restart->key, 0);
    restart = nextRecord(id);
    QVERIFY(restart);
    QCOMPARE(restart->key, 1);
    QCOMPARE(restart->pos, 0);
    QVERIFY(restart->play);

    // A follower that saw the end seeks to 0 and plays.
    auto *copy = add<BoardAudioMediaObject>(kTeacher, 105);
    QVERIFY(copy);
    copy->setPlayPosition(-1);
    restart->object_id = 105;
    restart->creator_id = int(kTeacher);
    QSignalSpy seeked(copy, &BoardMediaObject::seeked);
    QVERIFY(sendFromPuppet(*restart, copy, true));
    QCOMPARE(copy->playPosition(), 0);
    QVERIFY(copy->isPlaying());
    QCOMPARE(seeked.count(), 1);
}

void TestBoardMediaObjects::creatorCardOutOfViewPausesForEverybody()
{
    auto *audio = add<BoardAudioMediaObject>(kLocal, 106);
    QVERIFY(audio);
    const quint16 id = audio->objectId();
    QTRY_VERIFY(scene()->trackedObjects().contains(audio));
    qobject_cast<BoardAudioMediaWidget *>(audio->mediaWidget())->playButton()->click();
    QVERIFY(nextRecord(id));
    m_view->scrollTo(m_view->pageHeight() * 5);
    QTRY_VERIFY(audio->isPausedByBackground());
    QVERIFY(!audio->isPlaying());
    auto paused = nextRecord(id);
    QVERIFY(paused);
    QCOMPARE(paused->key, 2);
    QVERIFY(!paused->play);
    m_view->scrollTo(0);
    QTRY_VERIFY(audio->isPlaying());
    auto resumed = nextRecord(id);
    QVERIFY(resumed);
    QCOMPARE(resumed->key, 2);
    QVERIFY(resumed->play);
}

void TestBoardMediaObjects::replayPauseAndResume()
{
    auto *audio = add<BoardAudioMediaObject>(kTeacher, 107);
    QVERIFY(audio);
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
    QVERIFY(audio);
    audio->setSelected(false); // a new object comes selected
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
    QVERIFY(video);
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
    QVERIFY(own);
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
    QVERIFY(video);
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
    QVERIFY(video);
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
    auto record = nextRecord(video->objectId(), [](const BoardMultimediaSyncEvent &e) {
        return static_cast<const BoardVideoSyncEvent &>(e).icon.startsWith(QLatin1String("https://files.invalid/"));
    });
    QVERIFY(record);
    QCOMPARE(std::static_pointer_cast<BoardVideoSyncEvent>(record)->icon, QStringLiteral("https://files.invalid/shots/v.png"));
}

void TestBoardMediaObjects::maximiseAndRestore()
{
    auto *player = addPlayer(120);
    QVERIFY(player);
    const quint16 mid = player->mid();
    player->setContentSize(QSizeF(800, 450), true);
    player->setBoardPos(QPointF(100, 120));
    BoardPlayerMediaWidget *widget = player->playerWidget();
    QVERIFY(widget->hasControls());
    widget->enterMaxButton()->click();
    QVERIFY(player->isMaximized());
    QCOMPARE(player->contentSize(), QSizeF(1920, 1080));
    QVERIFY(!(player->flags() & QGraphicsItem::ItemIsMovable));
    auto record = nextRecord(player->objectId(), [](const BoardMultimediaSyncEvent &e) {
        return static_cast<const BoardPlayerSyncEvent &>(e).max;
    });
    QVERIFY(record);
    auto sent = std::static_pointer_cast<BoardPlayerSyncEvent>(record);
    QVERIFY(sent->max);
    QCOMPARE(sent->mid, int(mid));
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
    auto *player = addPlayer(121);
    QVERIFY(player);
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
    QVERIFY(player);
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
    QVERIFY(sendFromPuppet(record, player, true));
    QVERIFY(player->isMaximized());
    QCOMPARE(player->mid(), quint16(9));
    QCOMPARE(player->contentSize(), QSizeF(800, 450)); // the size is the record's own field
    QVERIFY(!(player->flags() & QGraphicsItem::ItemIsFocusable));
    // The creator's copy: only the look and interactivity follow the flag.
    auto *own = addPlayer(123);
    QVERIFY(own);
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
    auto *player = addPlayer(124);
    QVERIFY(player);
    player->setContentSize(QSizeF(800, 450), true);
    // Objects are moved and resized with the tool bar's select tool.
    CanvasView *canvas = ClassroomWindow::currentWindow()->GetCanvasView();
    QVERIFY(m_view->action() == BoardActionSelect || classroomfixture::click(canvas->Toolbar()->button(1)));
    QTRY_COMPARE(m_view->action(), int(BoardActionSelect));
    player->setSelected(true);
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(player->boundingBox());
    QVERIFY(box);
    QCOMPARE(box->minimumSize(), 324.0);
    for (const QPointF &to : {QPointF(790, 440), QPointF(10, 10), QPointF(-500, -500)}) {
        // The bottom-right corner dragged towards the top left with the pointer.
        const QPointF from = box->mapToScene(box->handles().at(3).center());
        BoardInput::drag(m_view, {m_view->mapFromScene(from), m_view->mapFromScene(from + QPointF(-2, -2)),
                                  m_view->mapFromScene(box->mapToScene(to))});
        QVERIFY2(player->contentSize().height() >= 324 && player->contentSize().width() >= 324,
                 qPrintable(QStringLiteral("%1 x %2").arg(player->contentSize().width()).arg(player->contentSize().height())));
        QCOMPARE(player->renderer()->graphicsRenderer()->rendererSize().height(),
                 int(player->contentSize().width() * 9 / 16));
    }
    // The drags did resize it, down to its smallest.
    QCOMPARE(qMin(player->contentSize().width(), player->contentSize().height()), 324.0);
}

void TestBoardMediaObjects::closeRemovesPlayerEverywhere()
{
    auto *video = add<BoardVideoMediaObject>(kLocal, 125, QStringLiteral("https://media.invalid/v.mp4"));
    QVERIFY(video);
    video->setIcon(QStringLiteral("https://media.invalid/v.png")); // no snapshot wanted
    qobject_cast<BoardVideoMediaWidget *>(video->mediaWidget())->playButton()->click();
    QCoreApplication::processEvents(); // the layer takes its new window in from the event loop
    QPointer<BoardPlayerMediaObject> player = scene()->multimediaLayer()->playerObject();
    QVERIFY(player);
    QCOMPARE(player->mid(), video->objectId());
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
