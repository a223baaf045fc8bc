// A student's classroom with a puppet teacher: the canvas opens the teacher's PDF, the student
// follows the teacher's page and offset, not while members scroll freely in a live class but
// always in a replay, and neither the student's own scroll nor an applied command is written.
#include "../courseware/coursewaretestsupport.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "pagetoolbarview.h"
#include "pcoursemanager.h"
#include "pdfboardview.h"
#include "pdfcwfixture.h"
#include "pdfview.h"
#include "pdownloadmanager.h"
#include "roomkeys.h"
#include "temphome.h"
#include "testservice.h"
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
    cmd.cw_zorder = 2;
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

    TestService m_service;
    std::unique_ptr<RoomPuppet> m_teacher;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ClassroomWindow> m_window;
    CanvasView *m_canvas = nullptr; // the window's own
};

void TestPdfCWStudent::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    PDownloadManager::install();
    m_service.setFile("/files/lesson.pdf", PdfCwFixture::colouredPdf(6));
    QVERIFY(CoursewareTest::joinLocal(kRoom, kStudent, 6));
    m_teacher = std::make_unique<RoomPuppet>(kRoom, kTeacher, 9);
    QVERIFY(m_teacher->join());
    QTRY_VERIFY(CoursewareTest::localKnows(kTeacher));
    QVERIFY(!ZoneFrameWrapper::instance()->IsLocalTeacher());
}

void TestPdfCWStudent::init()
{
    m_home = std::make_unique<TempHome>();
    PCourseManager::getInstance()->setCurrentCourseEnterType(true);
    m_window = std::make_unique<ClassroomWindow>();
    // The fixture joined the room already; a course handed to the window would join it again.
    m_canvas = m_window->GetCanvasView();
    QVERIFY(m_canvas);
    // The window sized so that its letter-boxed canvas is 1280 x 720.
    m_window->show();
    m_window->resize(QSize(1280, 720) + m_window->size() - m_window->canvasBGView()->size());
    QTRY_COMPARE(GetLocalViewSize(), QSize(1280, 720));
    QCOMPARE(m_canvas->size(), QSize(1280, 720));
    CWMetaSyncCmd meta;
    meta.cw_id = kId;
    meta.cw_zorder = 2;
    meta.cw_type = CoursewarePdf;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("lesson.pdf");
    meta.cw_ori_url = m_service.httpsUrl() + QStringLiteral("files/lesson.pdf");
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
    m_teacher->kvDelete(RoomKey::coursewareMetaKey(kId));
    m_teacher->kvDelete(RoomKey::coursewareStateKey(kId));
    QTRY_VERIFY(m_canvas->GetCoursewares().isEmpty());
    m_canvas = nullptr;
    m_window.reset();
    m_home.reset();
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
    QVERIFY(m_teacher->settle());
    m_teacher->clear();
    board()->setScrollPosition(board()->pageHeight() * 2 + 10);
    QCOMPARE(view()->GetPageToolbar()->currentPage(), 3);
    emit view()->GetPageToolbar()->currentPageChanged(1);
    QCOMPARE(board()->scrollPosition(), 0);
    QVERIFY(m_teacher->settle());
    QVERIFY(m_teacher->records(QStringLiteral("on_kv_op_notify")).isEmpty());
}

QTEST_MAIN(TestPdfCWStudent)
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

#include "tst_pdfcwstudent.moc"
