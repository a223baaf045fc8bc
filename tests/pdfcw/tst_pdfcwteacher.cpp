// The teacher's PDF courseware with a student in the same room: the scroll position leaves as a
// page and a logical offset, the sync switch leaves with its sync type, applied commands are not
// echoed, and a preview writes nothing.
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "pagetoolbarview.h"
#include "pdfboardview.h"
#include "pdfcwfixture.h"
#include "pdfview.h"
#include "roomkeys.h"
#include "viewsize.h"

#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7432; // each case has a room of its own from here on
constexpr quint32 kTeacher = 1432;
constexpr quint32 kStudent = 2432;
constexpr quint32 kAssistant = 3432;
constexpr quint16 kId = 2; // the course's own courseware

QList<std::shared_ptr<BaseCmd>> received(const RoomPuppet &puppet)
{
    QList<std::shared_ptr<BaseCmd>> out;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
        if (r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == RoomKey::coursewareStateKey(kId))
            out << ConvertJsonToSyncCmd(r.data);
    }
    return out;
}

int pageOf(const std::shared_ptr<BaseCmd> &cmd)
{
    const auto *pdf = dynamic_cast<const PDFSyncCommand *>(cmd.get());
    return pdf ? pdf->page : -1;
}
} // namespace

class TestPdfCWTeacher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scrollReachesStudent_data();
    void scrollReachesStudent();
    void syncSwitchWritesSyncType();
    void appliedCommandNotEchoed();
    void previewWritesNothing();

private:
    // The teacher's class with the course's five-page PDF, opened by the launcher with its
    // canvas 1920 x 1080; back once the PDF is ready.
    PDFView *open();

    classroomfixture::Classroom m_room;
    RoomPuppet *m_student = nullptr;
    quint32 m_nextRoom = kRoom;
};

void TestPdfCWTeacher::initTestCase()
{
    QVERIFY(m_room.start());
    m_room.serveFile(QStringLiteral("five.pdf"), PdfCwFixture::colouredPdf(5));
}

void TestPdfCWTeacher::init()
{
    m_room.begin(kTeacher);
    m_room.course.room = m_nextRoom++;
    m_room.course.hostUid = int(kTeacher);
    m_room.course.mainFile = QStringLiteral("five.pdf");
    m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
    QVERIFY(m_student);
}

void TestPdfCWTeacher::cleanup()
{
    m_room.end();
    m_student = nullptr;
}

PDFView *TestPdfCWTeacher::open()
{
    ClassroomWindow *window = m_room.openLive(9);
    if (!window)
        return nullptr;
    window->show();
    window->resize(QSize(1920, 1080) + window->size() - window->canvasBGView()->size());
    PDFView *view = nullptr;
    if (!QTest::qWaitForWindowExposed(window)
        || !QTest::qWaitFor([&] { return GetLocalViewSize() == QSize(1920, 1080); }, 5000)
        || !QTest::qWaitFor(
            [&] {
                view = qobject_cast<PDFView *>(window->GetCanvasView()->GetCourseware(kId));
                return view && view->GetPDFBoardView() && view->GetPDFBoardView()->isReady();
            },
            10000))
        return nullptr;
    // Whatever opening wrote is not what the cases look at.
    m_student->settle();
    m_student->clear();
    return view;
}

void TestPdfCWTeacher::scrollReachesStudent_data()
{
    // Positions in page heights and pixels; what the bar shows and what the student gets.
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("barPage");
    QTest::addColumn<int>("page");
    // The offset into the page in the room's units: ten to a pixel at 1920x1080.
    QTest::addColumn<int>("offset");
    QTest::newRow("page and a half") << 1 << 566 << 2 << 1 << 5660;
    QTest::newRow("last pixel of page 1") << 1 << -1 << 2 << 0 << 27160;
    QTest::newRow("top of page 3") << 2 << 0 << 3 << 2 << 0;
}

void TestPdfCWTeacher::scrollReachesStudent()
{
    QFETCH(int, pages);
    QFETCH(int, pixels);
    QFETCH(int, barPage);
    QFETCH(int, page);
    QFETCH(int, offset);
    PDFView *view = open();
    QVERIFY(view);
    PDFBoardView *board = view->GetPDFBoardView();
    QCOMPARE(board->pageHeight(), 2717);
    board->setScrollPosition(pages * 2717 + pixels);
    QCOMPARE(view->GetPageToolbar()->currentPage(), barPage);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    QVERIFY(m_student->settle());
    const auto cmds = received(*m_student);
    QCOMPARE(cmds.size(), 1);
    const auto *cmd = dynamic_cast<const PDFSyncCommand *>(cmds.first().get());
    QVERIFY(cmd);
    QCOMPARE(cmd->cw_cmd_type, 4);
    QCOMPARE(cmd->cw_id, int(kId));
    QCOMPARE(cmd->cw_zorder, 3);
    QCOMPARE(cmd->page, page);
    QCOMPARE(cmd->offset, offset);
    QCOMPARE(board->scrollPosition(), pages * 2717 + pixels);
    QCOMPARE(cmd->ver, 1);
    QCOMPARE(cmd->to_uid, 0);
}

void TestPdfCWTeacher::syncSwitchWritesSyncType()
{
    PDFView *view = open();
    QVERIFY(view);
    QSignalSpy tips(view, &CoursewareBaseWidget::sigSyncSlideChangedTip);
    PageToolbarView *bar = view->GetPageToolbar();
    auto *button = bar->findChild<QWidget *>(QStringLiteral("SyncSlideBtn"));
    QVERIFY(button);
    QVERIFY(button->isVisible()); // the teacher's to press
    bar->setSyncSlideState(false);
    QVERIFY(!bar->syncSlideState());
    bar->setSyncSlideState(true);
    QVERIFY(bar->syncSlideState());
    // The teacher turns members' following off.
    QVERIFY(classroomfixture::click(bar->syncSlideButton()));
    QCOMPARE(tips.count(), 1);
    QCOMPARE(view->GetCoursewareInfo().sync_type, 1);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    QVERIFY(m_student->settle());
    const auto cmds = received(*m_student);
    QCOMPARE(cmds.size(), 1);
    QCOMPARE(static_cast<const PDFSyncCommand *>(cmds.first().get())->cw_sync_type, 1);
}

void TestPdfCWTeacher::appliedCommandNotEchoed()
{
    RoomPuppet *assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
    QVERIFY(assistant);
    PDFView *view = open();
    QVERIFY(view);
    PDFSyncCommand cmd;
    cmd.cw_id = kId;
    cmd.page = 2;
    QCOMPARE(assistant->kvSet(RoomKey::coursewareStateKey(kId), ConvertSyncCmdToJson(&cmd)), 0);
    QTRY_COMPARE(view->GetPDFBoardView()->scrollPosition(), 2 * view->GetPDFBoardView()->pageHeight());
    // The teacher's own next scroll comes after anything applying could have written.
    view->GetPDFBoardView()->setScrollPosition(3 * view->GetPDFBoardView()->pageHeight());
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
        return quint32(r.args.value(1)) == RoomKey::coursewareStateKey(kId) && pageOf(ConvertJsonToSyncCmd(r.data)) == 3;
    }));
    QList<int> pages;
    for (const auto &c : received(*m_student))
        pages << pageOf(c);
    QCOMPARE(pages, (QList<int>{2, 3})); // the assistant's, then the teacher's scroll
}

void TestPdfCWTeacher::previewWritesNothing()
{
    PDFView *live = open();
    QVERIFY(live);
    // A preview is made beside the class, never by it, under an id the class does not use.
    CoursewareInfo info;
    info.id = 31;
    info.zorder = 3;
    info.type = CoursewarePdf;
    info.operable = true;
    info.pen_operable = true;
    info.file_name = QStringLiteral("five.pdf");
    info.original_file_url = m_room.fileUrl(QStringLiteral("five.pdf"));
    PDFView view(ClassMode(0), info, nullptr, true);
    view.resize(800, 600);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(view.GetPDFBoardView() && view.GetPDFBoardView()->isReady(), 10000);
    QCOMPARE(view.GetPDFBoardView()->boardId(), qint16(0));
    view.GetPDFBoardView()->setScrollPosition(500);
    view.Sync();
    // The class's PDF scrolls after the preview did: its write is the only one.
    live->GetPDFBoardView()->setScrollPosition(live->GetPDFBoardView()->pageHeight());
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    QVERIFY(m_student->settle());
    const QList<RoomRecord> writes = m_student->records(QStringLiteral("on_kv_op_notify"));
    QCOMPARE(writes.size(), 1);
    QCOMPARE(quint32(writes.first().args.value(1)), RoomKey::coursewareStateKey(kId));
    QCOMPARE(pageOf(ConvertJsonToSyncCmd(writes.first().data)), 1);
}

QTEST_MAIN(TestPdfCWTeacher)
#include "tst_pdfcwteacher.moc"
