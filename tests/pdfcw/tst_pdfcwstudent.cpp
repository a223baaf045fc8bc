// A student's classroom with a puppet teacher: the canvas opens the teacher's PDF, the student
// follows the teacher's page and offset, not while members scroll freely in a live class but
// always in a replay, and neither the student's own scroll nor an applied command is written.
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "customlineedit.h"
#include "pagetoolbarview.h"
#include "pcoursemanager.h"
#include "pdfboardview.h"
#include "pdfcwfixture.h"
#include "pdfview.h"
#include "roomkeys.h"
#include "viewsize.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7433;
constexpr quint32 kStudent = 1433;
constexpr quint32 kTeacher = 2433;
constexpr quint16 kId = 32;

QByteArray pdfStateJson(int page, int offset, int syncType)
{
    PDFSyncCommand cmd;
    cmd.cw_id = kId;
    cmd.cw_zorder = 3;
    cmd.page = page;
    cmd.offset = offset;
    cmd.cw_sync_type = syncType;
    return ConvertSyncCmdToJson(&cmd);
}
} // namespace

class TestPdfCWStudent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followsTeacher();
    void freeScrollNotFollowed();
    void replayAlwaysFollows();
    void studentWritesNothing();
    void syncSwitchIsTheTeachers();

private:
    PDFView *view() const { return qobject_cast<PDFView *>(m_canvas->GetCourseware(kId)); }
    PDFBoardView *board() const { return view() ? view()->GetPDFBoardView() : nullptr; }

    classroomfixture::Classroom m_room;
    RoomPuppet *m_teacher = nullptr;
    CanvasView *m_canvas = nullptr; // the window's own
};

void TestPdfCWStudent::initTestCase()
{
    QVERIFY(m_room.start());
    m_room.serveFile(QStringLiteral("lesson.pdf"), PdfCwFixture::colouredPdf(6));
}

void TestPdfCWStudent::init()
{
    m_room.begin(kStudent);
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
    m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
    QVERIFY(m_teacher);
    ClassroomWindow *window = m_room.openLive(6);
    QVERIFY(window);
    QVERIFY(!ZoneFrameWrapper::instance()->IsLocalTeacher());
    m_canvas = window->GetCanvasView();
    // The window sized so that its letter-boxed canvas is 1280 x 720.
    window->show();
    window->resize(QSize(1280, 720) + window->size() - window->canvasBGView()->size());
    QTRY_COMPARE(GetLocalViewSize(), QSize(1280, 720));
    QCOMPARE(m_canvas->size(), QSize(1280, 720));
    CWMetaSyncCmd meta;
    meta.cw_id = kId;
    meta.cw_zorder = 3; // above the class's board
    meta.cw_type = CoursewarePdf;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("lesson.pdf");
    meta.cw_ori_url = m_room.fileUrl(QStringLiteral("lesson.pdf"));
    QSignalSpy opened(m_canvas, &CanvasView::coursewareOpened);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(kId), ConvertSyncCmdToJson(&meta)), 0);
    QVERIFY(opened.wait(5000));
    QVERIFY(view());
    QVERIFY(!view()->GetCoursewareInfo().operable);
    QTRY_VERIFY_WITH_TIMEOUT(board() && board()->isReady(), 10000);
    QVERIFY(m_teacher->settle());
    m_teacher->clear();
}

void TestPdfCWStudent::cleanup()
{
    if (m_teacher) {
        m_teacher->kvDelete(RoomKey::coursewareMetaKey(kId));
        m_teacher->kvDelete(RoomKey::coursewareStateKey(kId));
        m_teacher->settle();
    }
    m_room.end();
    m_teacher = nullptr;
    m_canvas = nullptr;
}

void TestPdfCWStudent::followsTeacher()
{
    // Half of the canvas height below the top of page 2: 360 of the canvas's 720 pixels.
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kId), pdfStateJson(2, 5400, 0)), 0);
    QTRY_COMPARE(board()->scrollPosition(), 2 * board()->pageHeight() + 360);
}

void TestPdfCWStudent::freeScrollNotFollowed()
{
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kId), pdfStateJson(1, 0, 0)), 0);
    QTRY_COMPARE(board()->scrollPosition(), board()->pageHeight());
    QSignalSpy tips(view(), &CoursewareBaseWidget::sigSyncSlideChangedTip);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kId), pdfStateJson(3, 0, 1)), 0);
    QVERIFY(tips.wait(5000));
    QCOMPARE(view()->GetCoursewareInfo().sync_type, 1);
    QCOMPARE(board()->scrollPosition(), board()->pageHeight());
}

void TestPdfCWStudent::replayAlwaysFollows()
{
    PCourseManager::getInstance()->setCurrentCourseEnterType(false);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kId), pdfStateJson(3, 0, 1)), 0);
    QTRY_COMPARE(board()->scrollPosition(), 3 * board()->pageHeight());
}

void TestPdfCWStudent::studentWritesNothing()
{
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kId), pdfStateJson(1, 0, 0)), 0);
    QTRY_COMPARE(board()->scrollPosition(), board()->pageHeight());
    // While the student follows, the page bar is not the student's to use.
    QVERIFY(!view()->GetPageToolbar()->isEnabled());
    // Members scroll freely: the student pages through the document alone.
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(kId), pdfStateJson(1, 0, 1)), 0);
    QTRY_VERIFY(view()->GetPageToolbar()->isEnabled());
    QVERIFY(m_teacher->settle());
    m_teacher->clear();
    board()->setScrollPosition(board()->pageHeight() * 2 + 10);
    QCOMPARE(view()->GetPageToolbar()->currentPage(), 3);
    // The student types a page into the bar.
    QLineEdit *edit = view()->GetPageToolbar()->pageEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(board()->scrollPosition(), 0);
    QVERIFY(m_teacher->settle());
    QVERIFY(m_teacher->records(QStringLiteral("on_kv_op_notify")).isEmpty());
}

void TestPdfCWStudent::syncSwitchIsTheTeachers()
{
    PageToolbarView *bar = view()->GetPageToolbar();
    auto *button = bar->findChild<QWidget *>(QStringLiteral("SyncSlideBtn"));
    QVERIFY(button);
    bar->setSyncSlideBtnVisible(true);
    QVERIFY(button->isHidden());
    bar->setSyncSlideState(false);
    QVERIFY(bar->syncSlideState());
}

QTEST_MAIN(TestPdfCWStudent)
#include "tst_pdfcwstudent.moc"
