// The teacher's PDF courseware with a student in the same room: the scroll position leaves as a
// page and a logical offset, the sync switch leaves with its sync type, applied commands are not
// echoed, and a preview writes nothing.
#include "../courseware/coursewaretestsupport.h"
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
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7432;
constexpr quint32 kTeacher = 1432;
constexpr quint32 kStudent = 2432;
constexpr quint16 kId = 31;

QList<std::shared_ptr<BaseCmd>> received(const RoomPuppet &puppet)
{
    QList<std::shared_ptr<BaseCmd>> out;
    for (const RoomRecord &r : puppet.records(QStringLiteral("on_kv_op_notify"))) {
        if (r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == RoomKey::coursewareStateKey(kId))
            out << ConvertJsonToSyncCmd(r.data);
    }
    return out;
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
    std::unique_ptr<PDFView> openView(bool preview = false);

    TestService m_service;
    std::unique_ptr<RoomPuppet> m_student;
    std::unique_ptr<TempHome> m_home;
};

void TestPdfCWTeacher::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    PDownloadManager::install();
    m_service.setFile("/files/five.pdf", PdfCwFixture::colouredPdf(5));
    QVERIFY(CoursewareTest::joinLocal(kRoom, kTeacher, 9));
    m_student = std::make_unique<RoomPuppet>(kRoom, kStudent, 6);
    QVERIFY(m_student->join());
    QTRY_VERIFY(CoursewareTest::localKnows(kStudent));
    QVERIFY(ZoneFrameWrapper::instance()->IsLocalTeacher());
    SetLocalViewSize(1920, 1080);
}

void TestPdfCWTeacher::init()
{
    m_home = std::make_unique<TempHome>();
    PCourseManager::getInstance()->setCurrentCourseEnterType(true);
}

void TestPdfCWTeacher::cleanup() { m_home.reset(); }

std::unique_ptr<PDFView> TestPdfCWTeacher::openView(bool preview)
{
    CoursewareInfo info;
    info.id = kId;
    info.zorder = 3;
    info.type = CoursewarePdf;
    info.operable = true;
    info.pen_operable = true;
    info.file_name = QStringLiteral("five.pdf");
    info.original_file_url = m_service.httpsUrl() + QStringLiteral("files/five.pdf");
    auto view = std::make_unique<PDFView>(preview ? ClassMode(0) : ClassModeLive, info, nullptr, preview);
    view->resize(800, 600);
    view->show();
    if (!QTest::qWaitFor([&view] { return view->GetPDFBoardView() && view->GetPDFBoardView()->isReady(); }, 10000))
        return nullptr;
    // Whatever opening wrote is not what the tests look at.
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
    QTest::newRow("last pixel of page 1") << 1 << -1 << 2 << 0 << 11310;
    QTest::newRow("top of page 3") << 2 << 0 << 3 << 2 << 0;
}

void TestPdfCWTeacher::scrollReachesStudent()
{
    QFETCH(int, pages);
    QFETCH(int, pixels);
    QFETCH(int, barPage);
    QFETCH(int, page);
    QFETCH(int, offset);
    auto view = openView();
    QVERIFY(view);
    PDFBoardView *board = view->GetPDFBoardView();
    QCOMPARE(board->pageHeight(), 1132);
    board->setScrollPosition(pages * 1132 + pixels);
    QCOMPARE(view->GetPageToolbar()->currentPage(), barPage);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    const auto cmds = received(*m_student);
    QCOMPARE(cmds.size(), 1);
    const auto *cmd = dynamic_cast<const PDFSyncCommand *>(cmds.first().get());
    QVERIFY(cmd);
    QCOMPARE(cmd->cw_cmd_type, 4);
    QCOMPARE(cmd->cw_id, int(kId));
    QCOMPARE(cmd->cw_zorder, 3);
    QCOMPARE(cmd->page, page);
    QCOMPARE(cmd->offset, offset);
    QCOMPARE(board->scrollPosition(), pages * 1132 + pixels);
    QCOMPARE(cmd->ver, 1);
    QCOMPARE(cmd->to_uid, 0);
}

void TestPdfCWTeacher::syncSwitchWritesSyncType()
{
    auto view = openView();
    QVERIFY(view);
    QSignalSpy tips(view.get(), &CoursewareBaseWidget::sigSyncSlideChangedTip);
    PageToolbarView *bar = view->GetPageToolbar();
    auto *button = bar->findChild<QWidget *>(QStringLiteral("SyncSlideBtn"));
    QVERIFY(button);
    bar->setSyncSlideBtnVisible(true);
    QVERIFY(!button->isHidden());
    bar->setSyncSlideState(true);
    QVERIFY(bar->syncSlideState());
    bar->setSyncSlideState(false);
    emit bar->sigSyncSlideChanged(1);
    QCOMPARE(tips.count(), 1);
    QCOMPARE(view->GetCoursewareInfo().sync_type, 1);
    QVERIFY(m_student->waitFor(QStringLiteral("on_kv_op_notify")));
    const auto cmds = received(*m_student);
    QCOMPARE(cmds.size(), 1);
    QCOMPARE(static_cast<const PDFSyncCommand *>(cmds.first().get())->cw_sync_type, 1);
}

void TestPdfCWTeacher::appliedCommandNotEchoed()
{
    auto view = openView();
    QVERIFY(view);
    auto cmd = std::make_shared<PDFSyncCommand>();
    cmd->cw_id = kId;
    cmd->page = 2;
    view->HandleStateCmd(cmd);
    QCOMPARE(view->GetPDFBoardView()->scrollPosition(), 2 * view->GetPDFBoardView()->pageHeight());
    QVERIFY(m_student->settle());
    QVERIFY(received(*m_student).isEmpty());
}

void TestPdfCWTeacher::previewWritesNothing()
{
    auto view = openView(true);
    QVERIFY(view);
    QCOMPARE(view->GetPDFBoardView()->boardId(), qint16(0));
    view->GetPDFBoardView()->setScrollPosition(500);
    view->Sync();
    QVERIFY(m_student->settle());
    QVERIFY(received(*m_student).isEmpty());
}

QTEST_MAIN(TestPdfCWTeacher)
#include "tst_pdfcwteacher.moc"
