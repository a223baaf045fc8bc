// The board courseware of the room's teacher, with a student in the same room: scrolling is
// written in logical units, a received position is applied without echo, and a preview board
// writes nothing.
#include "boardcwview.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "convertingpanel.h"
#include "maintabbarview.h"
#include "maintabview.h"
#include "pagetoolbarview.h"
#include "pdfview.h"
#include "plainboardview.h"
#include "roomkeys.h"
#include "viewsize.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7411; // each case has a room of its own from here on
constexpr quint32 kTeacher = 1411;
constexpr quint32 kStudent = 2411;
constexpr quint32 kAssistant = 3411;

QByteArray boardMeta(int id, int zorder, int flags = 0)
{
    CWMetaSyncCmd meta;
    meta.cw_id = id;
    meta.cw_zorder = zorder;
    meta.cw_type = CoursewareBoard;
    meta.cw_flags = flags;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("board%1.bs").arg(id);
    return ConvertSyncCmdToJson(&meta);
}

QByteArray mainView(int pos, int syncType)
{
    MainViewSyncCommand cmd;
    cmd.cw_id = 1;
    cmd.cw_zorder = 1;
    cmd.pos = pos;
    cmd.cw_sync_type = syncType;
    return ConvertSyncCmdToJson(&cmd);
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

int positionOf(const std::shared_ptr<BaseCmd> &cmd)
{
    const auto *view = dynamic_cast<const MainViewSyncCommand *>(cmd.get());
    return view ? view->pos : -1;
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
    // The teacher's class opened by the launcher, its letter-boxed canvas of that size.
    ClassroomWindow *open(const QSize &canvas = QSize(1920, 1080));
    bool resize(ClassroomWindow *window, const QSize &canvas);
    // The class's board: the window's own.
    BoardCWView *board(quint16 id = 1) const
    {
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        return window ? qobject_cast<BoardCWView *>(window->GetCanvasView()->GetCourseware(id)) : nullptr;
    }

    classroomfixture::Classroom m_room;
    RoomPuppet *m_student = nullptr;
    quint32 m_nextRoom = kRoom;
};

void TestBoardCWTeacher::initTestCase() { QVERIFY(m_room.start()); }

void TestBoardCWTeacher::init()
{
    m_room.begin(kTeacher);
    m_room.course.mainFile.clear();
    m_room.course.room = m_nextRoom++;
    m_room.course.hostUid = int(kTeacher);
    m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
    QVERIFY(m_student);
}

void TestBoardCWTeacher::cleanup()
{
    m_room.end();
    m_student = nullptr;
}

bool TestBoardCWTeacher::resize(ClassroomWindow *window, const QSize &canvas)
{
    window->show();
    window->resize(canvas + window->size() - window->canvasBGView()->size());
    return QTest::qWaitForWindowExposed(window)
        && QTest::qWaitFor([&] { return window->GetCanvasView()->size() == canvas; }, 5000)
        && QTest::qWaitFor([&] { return GetLocalViewSize() == canvas; }, 5000);
}

ClassroomWindow *TestBoardCWTeacher::open(const QSize &canvas)
{
    ClassroomWindow *window = m_room.openLive(9);
    if (!window || !resize(window, canvas) || !QTest::qWaitFor([this] { return board() != nullptr; }, 5000))
        return nullptr;
    // Whatever opening wrote is not what the cases look at.
    m_student->settle();
    m_student->clear();
    return window;
}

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
    QVERIFY(open(size));
    PlainBoardView *plain = board()->GetPlainBoardView();
    QCOMPARE(plain->boardId(), qint16(1));
    plain->scrollTo(pixels);
    QCOMPARE(plain->scrollPosition(), pixels);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    QVERIFY(m_student->settle());
    const auto cmds = received(*m_student, RoomKey::coursewareStateKey(1));
    QCOMPARE(cmds.size(), 1);
    const auto *cmd = dynamic_cast<const MainViewSyncCommand *>(cmds.first().get());
    QVERIFY(cmd);
    QCOMPARE(cmd->pos, logical);
    QCOMPARE(cmd->cw_cmd_type, 2);
    QCOMPARE(cmd->cw_id, 1);
    QCOMPARE(cmd->cw_zorder, int(board()->GetZOrder()));
    QCOMPARE(cmd->cw_sync_type, 0);
    QCOMPARE(cmd->to_uid, 0);
}

void TestBoardCWTeacher::syncSwitchWritesSyncType()
{
    QVERIFY(open());
    QSignalSpy tips(board(), &CoursewareBaseWidget::sigSyncSlideChangedTip);
    // The teacher turns members' following off on the board's page bar.
    QVERIFY(classroomfixture::click(board()->GetPlainBoardView()->pageToolbar()->syncSlideButton()));
    QCOMPARE(tips.count(), 1);
    QCOMPARE(tips.first().first().toString(), QStringLiteral("该文档内容已不在成员窗口同步滑动"));
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    QVERIFY(m_student->settle());
    const auto cmds = received(*m_student, RoomKey::coursewareStateKey(1));
    QCOMPARE(cmds.size(), 1);
    QCOMPARE(static_cast<const MainViewSyncCommand *>(cmds.first().get())->cw_sync_type, 1);
}

void TestBoardCWTeacher::appliedPositionNotEchoed()
{
    // An assistant moves the class's board while the teacher is there.
    RoomPuppet *assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
    QVERIFY(assistant);
    QVERIFY(open());
    QCOMPARE(assistant->kvSet(RoomKey::coursewareStateKey(1), mainView(2700, 0)), 0);
    QTRY_COMPARE(board()->GetPlainBoardView()->scrollPosition(), 270);
    QCOMPARE(assistant->kvSet(RoomKey::coursewareStateKey(1), mainView(5400, 0)), 0);
    QTRY_COMPARE(board()->GetPlainBoardView()->scrollPosition(), 540);
    // The connection drops: the window builds its canvas again from the room's full state,
    // the board's position with it.
    QPointer<BoardCWView> before = board();
    QVERIFY(m_room.dropLocalConnection());
    QTRY_VERIFY_WITH_TIMEOUT(board() && board() != before, 10000);
    QTRY_COMPARE(board()->GetPlainBoardView()->scrollPosition(), 540);
    // The teacher's own next scroll comes after anything applying could have written.
    board()->GetPlainBoardView()->scrollTo(100);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
        return quint32(r.args.value(1)) == RoomKey::coursewareStateKey(1)
            && positionOf(ConvertJsonToSyncCmd(r.data)) == 1000;
    }));
    QList<int> positions;
    for (const auto &cmd : received(*m_student, RoomKey::coursewareStateKey(1)))
        positions << positionOf(cmd);
    QCOMPARE(positions, (QList<int>{2700, 5400, 1000})); // the assistant's, then the teacher's scroll
}

void TestBoardCWTeacher::previewWritesNothing()
{
    QVERIFY(open());
    // A preview is made beside the class, never by it; it has no board id of the room's, so the
    // window's own board 1 is not the one looked at.
    CoursewareInfo info;
    info.id = 1;
    info.zorder = 1;
    info.type = CoursewareBoard;
    info.flags = 1;
    info.operable = true;
    info.pen_operable = true;
    BoardCWView view(ClassModeLive, info, nullptr, true);
    view.resize(1920, 1080);
    view.show();
    PlainBoardView *plain = view.GetPlainBoardView();
    QCOMPARE(plain->boardId(), qint16(0));
    QVERIFY(plain->pageToolbar()->isHidden());
    plain->scrollTo(300);
    view.Sync();
    view.HandleStateCmd(ConvertJsonToSyncCmd(mainView(5400, 0)));
    view.HandleInitStateCmd(ConvertJsonToSyncCmd(mainView(5400, 0)));
    QCOMPARE(plain->scrollPosition(), 300);
    // The class's board scrolls after the preview did: its write is the only one.
    board()->GetPlainBoardView()->scrollTo(100);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    QVERIFY(m_student->settle());
    const QList<RoomRecord> writes = m_student->records(QStringLiteral("on_kv_op_notify"));
    QCOMPARE(writes.size(), 1);
    QCOMPARE(quint32(writes.first().args.value(1)), RoomKey::coursewareStateKey(1));
    QCOMPARE(positionOf(ConvertJsonToSyncCmd(writes.first().data)), 1000);
}

void TestBoardCWTeacher::teacherStateTakesNoTip()
{
    RoomPuppet *assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
    QVERIFY(assistant);
    ClassroomWindow *window = open();
    QVERIFY(window);
    QSignalSpy tips(window->GetCanvasView(), &CanvasView::sigSyncSlideChangedTip);
    // A board the assistant opens, then a state for it with members scrolling freely.
    QSignalSpy opened(window->GetCanvasView(), &CanvasView::coursewareOpened);
    QCOMPARE(assistant->kvSet(RoomKey::coursewareMetaKey(12), boardMeta(12, 2)), 0);
    QVERIFY(opened.wait(5000));
    QVERIFY(board(12));
    PDFSyncCommand pdf;
    pdf.cw_id = 12;
    pdf.cw_zorder = 6;
    pdf.cw_sync_type = 1;
    QCOMPARE(assistant->kvSet(RoomKey::coursewareStateKey(12), ConvertSyncCmdToJson(&pdf)), 0);
    QTRY_COMPARE(board(12)->GetZOrder(), quint16(6));
    QVERIFY(m_room.passedThrough(assistant));
    QCOMPARE(tips.count(), 0);
    QCOMPARE(board(12)->GetCoursewareInfo().sync_type, 0);

    // The teacher comes back: the room's state sets it, still without a tip.
    classroomfixture::closeOpenWindow();
    window = m_room.launchLive(9);
    QVERIFY(window);
    QSignalSpy tipsAgain(window->GetCanvasView(), &CanvasView::sigSyncSlideChangedTip);
    QVERIFY(m_room.waitJoined(window));
    QVERIFY(board(12));
    QCOMPARE(board(12)->GetCoursewareInfo().sync_type, 1);
    QVERIFY(m_room.passedThrough(assistant));
    QCOMPARE(tipsAgain.count(), 0);
}

void TestBoardCWTeacher::clearSyncStateDeletesKeys()
{
    RoomPuppet *assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
    QVERIFY(assistant);
    ClassroomWindow *window = open();
    QVERIFY(window);
    QSignalSpy opened(window->GetCanvasView(), &CanvasView::coursewareOpened);
    QCOMPARE(assistant->kvSet(RoomKey::coursewareMetaKey(13), boardMeta(13, 2)), 0);
    QVERIFY(opened.wait(5000));
    QVERIFY(board(13));
    board(13)->GetPlainBoardView()->scrollTo(200);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
        return quint32(r.args.value(1)) == RoomKey::coursewareStateKey(13);
    }));
    QVERIFY(m_student->settle());
    m_student->clear();
    // The teacher closes its tab.
    MainTabView *tab = window->GetCanvasView()->Tabbar()->tab(13);
    QVERIFY(tab);
    // The tab has finished coming in when its close button shows.
    QTRY_VERIFY(tab->closeButton() && tab->closeButton()->isVisible());
    QVERIFY(classroomfixture::click(tab->closeButton()));
    QTRY_VERIFY(!window->GetCanvasView()->GetCourseware(13));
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
    // The course's own file still converting when the teacher opens the class: the teacher asks
    // the service once; a file converted by then is published to the room.
    m_room.serveFile(QStringLiteral("deck.pdf"), classroomfixture::samplePdf(2));
    m_room.course.mainFile = QStringLiteral("/lessons/deck.docx");
    const QJsonObject file{{"file_path", "/lessons/deck.docx"},
                           {"trans_status", 2},
                           {"trans_url", m_room.fileUrl(QStringLiteral("deck.pdf"))},
                           {"trans_zip_url", "https://cdn.test/deck.zip"}};
    TestService::Reply reply = classroomfixture::ok(QJsonObject{{"file", file}});
    reply.held = true; // the panel is seen before the answer
    m_room.service().setReply("/netdisk/file/info", reply);
    ClassroomWindow *window = m_room.openLive(9);
    QVERIFY(window);
    QVERIFY(resize(window, QSize(1280, 720)));
    auto *view = qobject_cast<PDFView *>(window->GetCanvasView()->GetCourseware(2));
    QVERIFY(view);
    QVERIFY(view->GetConvertingPanel());
    QVERIFY(view->GetConvertingPanel()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_room.service().requests("/netdisk/file/info").size(), 1, 10000);
    m_room.service().releaseHeld();
    // The meta written on opening has no converted address yet; the one after the answer has.
    const auto converted = [this] {
        QList<CWMetaSyncCmd> out;
        for (const auto &cmd : received(*m_student, RoomKey::coursewareMetaKey(2))) {
            if (const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(cmd.get()); meta && !meta->cw_conv_url.isEmpty())
                out << *meta;
        }
        return out;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!converted().isEmpty(), 15000);
    QVERIFY(!view->GetConvertingPanel()->isVisible());
    QVERIFY(m_student->settle());
    const QList<CWMetaSyncCmd> metas = converted();
    QCOMPARE(metas.size(), 1);
    QCOMPARE(metas.first().cw_conv_url, m_room.fileUrl(QStringLiteral("deck.pdf")));
    QCOMPARE(metas.first().cw_id, 2);
    QCOMPARE(m_room.service().requests("/netdisk/file/info").size(), 1);
    QCOMPARE(view->GetCoursewareInfo().zip_file_url, QStringLiteral("https://cdn.test/deck.zip"));
}

QTEST_MAIN(TestBoardCWTeacher)
#include "tst_boardcwteacher.moc"
