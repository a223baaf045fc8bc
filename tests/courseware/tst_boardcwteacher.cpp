// The board courseware of the room's teacher, with a student in the same room: scrolling is
// written in logical units, a received position is applied without echo, and a preview board
// writes nothing.
#include "boardcwview.h"
#include "coursewaretestsupport.h"
#include "convertingpanel.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "serverconfig.h"
#include "testservice.h"
#include "pcoursemanager.h"
#include "pagetoolbarview.h"
#include "plainboardview.h"
#include "roomkeys.h"
#include "temphome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7411;
constexpr quint32 kTeacher = 1411;
constexpr quint32 kStudent = 2411;

CoursewareInfo mainBoard()
{
    CoursewareInfo info;
    info.id = 1;
    info.zorder = 1;
    info.type = CoursewareBoard;
    info.flags = 1;
    info.operable = true;
    info.pen_operable = true;
    return info;
}

std::shared_ptr<BaseCmd> mainView(int pos, int syncType)
{
    auto cmd = std::make_shared<MainViewSyncCommand>();
    cmd->cw_id = 1;
    cmd->cw_zorder = 1;
    cmd->pos = pos;
    cmd->cw_sync_type = syncType;
    return cmd;
}

// The main-view commands that reached the student under the board's key.
QList<std::shared_ptr<BaseCmd>> received(const RoomPuppet &puppet, quint32 key)
{
    QList<std::shared_ptr<BaseCmd>> out;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
        if (r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == key)
            out << ConvertJsonToSyncCmd(r.data);
    }
    return out;
}
} // namespace

class TestBoardCWTeacher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scrollReachesStudent_data();
    void scrollReachesStudent();
    void syncSwitchWritesSyncType();
    void appliedPositionNotEchoed();
    void previewWritesNothing();
    void teacherStateTakesNoTip();
    void clearSyncStateDeletesKeys();
    void teacherPublishesConvertedUrls();

private:
    TestService m_service;
    std::unique_ptr<RoomPuppet> m_student;
    std::unique_ptr<TempHome> m_home;
};

void TestBoardCWTeacher::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    PAccountSessionProvider::install(); // as start-up does
    QVERIFY(CoursewareTest::joinLocal(kRoom, kTeacher, 9));
    m_student = std::make_unique<RoomPuppet>(kRoom, kStudent, 6);
    QVERIFY(m_student->join());
    QTRY_VERIFY(CoursewareTest::localKnows(kStudent));
    QVERIFY(ZoneFrameWrapper::instance()->IsLocalTeacher());
}

void TestBoardCWTeacher::init()
{
    m_home = std::make_unique<TempHome>();
    PCourseManager::getInstance()->setCurrentCourseEnterType(true);
    QVERIFY(m_student->settle());
    m_student->clear();
}

void TestBoardCWTeacher::cleanup() { m_home.reset(); }

void TestBoardCWTeacher::scrollReachesStudent_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("logical");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 540 << 5400;
    QTest::newRow("960 x 540") << QSize(960, 540) << 135 << 2700;
}

void TestBoardCWTeacher::scrollReachesStudent()
{
    QFETCH(QSize, size);
    QFETCH(int, pixels);
    QFETCH(int, logical);
    SetLocalViewSize(size.width(), size.height());
    BoardCWView view(ClassModeLive, mainBoard());
    view.resize(size);
    view.show();
    PlainBoardView *board = view.GetPlainBoardView();
    QCOMPARE(board->boardId(), qint16(1));
    board->scrollTo(pixels);
    QCOMPARE(board->scrollPosition(), pixels);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    const auto cmds = received(*m_student, RoomKey::coursewareStateKey(1));
    QCOMPARE(cmds.size(), 1);
    const auto *cmd = dynamic_cast<const MainViewSyncCommand *>(cmds.first().get());
    QVERIFY(cmd);
    QCOMPARE(cmd->pos, logical);
    QCOMPARE(cmd->cw_cmd_type, 2);
    QCOMPARE(cmd->cw_id, 1);
    QCOMPARE(cmd->cw_zorder, 1);
    QCOMPARE(cmd->cw_sync_type, 0);
    QCOMPARE(cmd->to_uid, 0);
}

void TestBoardCWTeacher::syncSwitchWritesSyncType()
{
    SetLocalViewSize(1920, 1080);
    BoardCWView view(ClassModeLive, mainBoard());
    view.resize(1920, 1080);
    view.show();
    QSignalSpy tips(&view, &CoursewareBaseWidget::sigSyncSlideChangedTip);
    emit view.GetPlainBoardView()->sigSyncSlideChanged(1, 0);
    QCOMPARE(tips.count(), 1);
    QCOMPARE(tips.first().first().toString(), QStringLiteral("该文档内容已不在成员窗口同步滑动"));
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    const auto cmds = received(*m_student, RoomKey::coursewareStateKey(1));
    QCOMPARE(cmds.size(), 1);
    QCOMPARE(static_cast<const MainViewSyncCommand *>(cmds.first().get())->cw_sync_type, 1);
}

void TestBoardCWTeacher::appliedPositionNotEchoed()
{
    SetLocalViewSize(1920, 1080);
    BoardCWView view(ClassModeLive, mainBoard());
    view.resize(1920, 1080);
    view.show();
    view.HandleStateCmd(mainView(2700, 0));
    QCOMPARE(view.GetPlainBoardView()->scrollPosition(), 270);
    view.HandleInitStateCmd(mainView(5400, 0));
    QCOMPARE(view.GetPlainBoardView()->scrollPosition(), 540);
    QVERIFY(m_student->settle());
    QVERIFY(received(*m_student, RoomKey::coursewareStateKey(1)).isEmpty());
}

void TestBoardCWTeacher::previewWritesNothing()
{
    SetLocalViewSize(1920, 1080);
    BoardCWView view(ClassModeLive, mainBoard(), nullptr, true);
    view.resize(1920, 1080);
    view.show();
    PlainBoardView *board = view.GetPlainBoardView();
    QCOMPARE(board->boardId(), qint16(0));
    QVERIFY(board->pageToolbar()->isHidden());
    board->scrollTo(300);
    view.Sync();
    view.HandleStateCmd(mainView(5400, 0));
    view.HandleInitStateCmd(mainView(5400, 0));
    QCOMPARE(board->scrollPosition(), 300);
    QVERIFY(m_student->settle());
    QVERIFY(m_student->records(QStringLiteral("on_kv_op_notify")).isEmpty());
}

void TestBoardCWTeacher::teacherStateTakesNoTip()
{
    CoursewareInfo info = mainBoard();
    info.id = 12;
    BoardCWView view(ClassModeLive, info);
    QSignalSpy tips(&view, &CoursewareBaseWidget::sigSyncSlideChangedTip);
    auto pdf = std::make_shared<PDFSyncCommand>();
    pdf->cw_id = 12;
    pdf->cw_zorder = 6;
    pdf->cw_sync_type = 1;
    view.HandleStateCmd(pdf);
    QCOMPARE(tips.count(), 0);
    QCOMPARE(view.GetZOrder(), quint16(6));
    QCOMPARE(view.GetCoursewareInfo().sync_type, 0);
    view.HandleInitStateCmd(pdf);
    QCOMPARE(view.GetCoursewareInfo().sync_type, 1);
    QCOMPARE(tips.count(), 0);
}

void TestBoardCWTeacher::clearSyncStateDeletesKeys()
{
    CoursewareInfo info = mainBoard();
    info.id = 13;
    BoardCWView view(ClassModeLive, info);
    const CWMetaSyncCmd meta = view.MakeMetaSyncCmd();
    QCOMPARE(ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareMetaKey(13), &meta), 0);
    view.Sync();
    QVERIFY(m_student->settle());
    m_student->clear();
    view.ClearSyncState();
    QList<quint32> deleted;
    QTRY_COMPARE_WITH_TIMEOUT(m_student->records(QStringLiteral("on_kv_op_notify")).size(), 2, 5000);
    for (const RoomRecord &r : m_student->records(QStringLiteral("on_kv_op_notify"))) {
        QCOMPARE(r.args.value(0), qint64(MultiSdk::kv_op_delete));
        deleted << quint32(r.args.value(1));
    }
    QCOMPARE(deleted, (QList<quint32>{RoomKey::coursewareStateKey(13), RoomKey::coursewareMetaKey(13)}));
}

void TestBoardCWTeacher::teacherPublishesConvertedUrls()
{
    // The teacher asks the service once; a file already converted is published to the room.
    const QJsonObject file{{"file_path", "/lessons/deck.pptx"},
                           {"trans_status", 2},
                           {"trans_url", "https://cdn.test/deck.pdf"},
                           {"trans_zip_url", "https://cdn.test/deck.zip"}};
    const QJsonObject body{{"code", 0}, {"msg", "ok"}, {"data", QJsonObject{{"file", file}}}};
    m_service.setReply("/netdisk/file/info", TestService::Reply::json(QJsonDocument(body).toJson()));
    CoursewareInfo info = mainBoard();
    info.id = 14;
    info.type = CoursewareSlides;
    info.net_path = QStringLiteral("/lessons/deck.pptx");
    info.file_name = QStringLiteral("deck.pptx");
    CoursewareBaseWidget view(ClassModeLive, info);
    view.resize(640, 360);
    view.show();
    view.WaitForConversion();
    QVERIFY(view.GetConvertingPanel()->isVisible());
    // The event loop runs meanwhile: the service's answer arrives through it.
    QTRY_VERIFY_WITH_TIMEOUT(!received(*m_student, RoomKey::coursewareMetaKey(14)).isEmpty(), 15000);
    QVERIFY(!view.GetConvertingPanel()->isVisible());
    const auto cmds = received(*m_student, RoomKey::coursewareMetaKey(14));
    QCOMPARE(cmds.size(), 1);
    const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(cmds.first().get());
    QVERIFY(meta);
    QCOMPARE(meta->cw_conv_url, QStringLiteral("https://cdn.test/deck.pdf"));
    QCOMPARE(meta->cw_id, 14);
    QCOMPARE(m_service.requests("/netdisk/file/info").size(), 1);
    QCOMPARE(view.GetCoursewareInfo().zip_file_url, QStringLiteral("https://cdn.test/deck.zip"));
}

QTEST_MAIN(TestBoardCWTeacher)
#include "tst_boardcwteacher.moc"
