// The PDF courseware view against a real HTTPS service: a downloaded document opens with its
// page count, the tool bar scrolls by pages, hiding pauses the reader without a new download,
// commands before the file opens keep only the last, a document still converting waits for its
// converted URL, and a file that is no PDF leaves the view empty but ready.
#include "convertingpanel.h"
#include "coursewarecommon.h"
#include "downloadstatusview.h"
#include "klocale.h"
#include "kxpdfreader.h"
#include "loadfailpanel.h"
#include "pagetoolbarview.h"
#include "pdfboardview.h"
#include "pdfbook.h"
#include "pdfcwfixture.h"
#include "pdfview.h"
#include "paccountsessionprovider.h"
#include "pdownloadmanager.h"
#include "ploginmanager.h"
#include "pushtestserver.h"
#include "pwebsocketmanager.h"
#include "websocketlistener.h"
#include "temphome.h"
#include "testservice.h"
#include "viewsize.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
std::shared_ptr<BaseCmd> pdfState(int page, int offset, int syncType = 0)
{
    auto cmd = std::make_shared<PDFSyncCommand>();
    cmd->cw_id = 21;
    cmd->cw_zorder = 2;
    cmd->page = page;
    cmd->offset = offset;
    cmd->cw_sync_type = syncType;
    return cmd;
}
} // namespace

class TestPdfView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void downloadedFileOpens();
    void toolbarPages_data();
    void toolbarPages();
    void hideAndShowResume();
    void onlyLastEarlyCommandApplies();
    void documentWaitsForConversion();
    void notAPdfShowsLoadFailure();

private:
    CoursewareInfo record(int type, const QByteArray &path) const;
    std::unique_ptr<PDFView> shown(const CoursewareInfo &info);
    QString url(const QByteArray &path) const { return m_service.httpsUrl() + QString::fromLatin1(path.mid(1)); }

    TestService m_service;
    PushTestServer m_push;
    std::unique_ptr<TempHome> m_home;
};

void TestPdfView::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    PDownloadManager::install();
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    SetLocalViewSize(1920, 1080);
    PAccountSessionProvider::install();
    QVERIFY(m_push.listen());
    PLoginManager::LoginInfo login;
    login.uid = 601;
    login.token = QStringLiteral("pdf-token");
    PLoginManager::getInstance()->setInfo(login);
    PWebSocketManager::getInstance()->listener()->setEndpoint(QStringLiteral("127.0.0.1:%1").arg(m_push.port()));
}

void TestPdfView::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_service.clear();
    m_service.setFile("/files/three.pdf", PdfCwFixture::colouredPdf(3));
}

void TestPdfView::cleanup() { m_home.reset(); }

CoursewareInfo TestPdfView::record(int type, const QByteArray &path) const
{
    CoursewareInfo info;
    info.id = 21;
    info.zorder = 2;
    info.type = type;
    info.net_path = QStringLiteral("/lessons") + QString::fromLatin1(path);
    info.file_name = QString::fromLatin1(path.mid(path.lastIndexOf('/') + 1));
    info.original_file_url = url(path);
    return info;
}

std::unique_ptr<PDFView> TestPdfView::shown(const CoursewareInfo &info)
{
    auto view = std::make_unique<PDFView>(ClassModeLive, info, nullptr, false);
    view->resize(800, 600);
    view->show();
    return view;
}

void TestPdfView::downloadedFileOpens()
{
    auto view = std::make_unique<PDFView>(ClassModeLive, record(CoursewarePdf, "/files/three.pdf"), nullptr, false);
    QSignalSpy ready(view.get(), &CoursewareBaseWidget::sigCWReady);
    view->resize(800, 600);
    view->show();
    QVERIFY(ready.wait(10000));
    QVERIFY(view->IsFileOpened());
    QCOMPARE(view->PageCount(), 3);
    QCOMPARE(view->GetPageToolbar()->pageLabel()->text(), QStringLiteral("/3"));
    QCOMPARE(view->GetPageToolbar()->pageEdit()->text(), QStringLiteral("1"));
    QCOMPARE(view->GetPageToolbar()->currentPage(), 1);
    PDFBoardView *board = view->GetPDFBoardView();
    QVERIFY(board);
    QCOMPARE(view->GetBoardView(), board);
    QCOMPARE(board->boardId(), qint16(21));
    QTRY_VERIFY_WITH_TIMEOUT(board->isReady(), 15000);
    QVERIFY(!m_service.requests("/files/three.pdf").isEmpty());
}

void TestPdfView::toolbarPages_data()
{
    QTest::addColumn<bool>("operable");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pagesDown");
    QTest::newRow("page 2") << true << 2 << 1;
    QTest::newRow("page 1") << true << 1 << 0;
    QTest::newRow("past the end") << true << 4 << -1;
    QTest::newRow("page 0") << true << 0 << -1;
    // A member's bar while the teacher leads: what is typed goes nowhere.
    QTest::newRow("not operable") << false << 2 << -1;
}

void TestPdfView::toolbarPages()
{
    QFETCH(int, page);
    QFETCH(bool, operable);
    QFETCH(int, pagesDown);
    CoursewareInfo info = record(CoursewarePdf, "/files/three.pdf");
    info.operable = operable;
    auto view = shown(info);
    QTRY_VERIFY_WITH_TIMEOUT(view->GetPDFBoardView() && view->GetPDFBoardView()->isReady(), 15000);
    PDFBoardView *board = view->GetPDFBoardView();
    QVERIFY(board->pageHeight() > 0);
    // Start off page boundaries so that "nothing moves" is seen.
    board->setScrollPosition(37);
    // The page typed into the bar's edit.
    QLineEdit *edit = view->GetPageToolbar()->pageEdit();
    edit->clear();
    QTest::keyClicks(edit, QString::number(page));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(board->scrollPosition(), pagesDown < 0 ? 37 : pagesDown * board->pageHeight());
    if (pagesDown >= 0)
        QCOMPARE(view->GetPageToolbar()->currentPage(), pagesDown + 1);
}

void TestPdfView::hideAndShowResume()
{
    auto view = shown(record(CoursewarePdf, "/files/three.pdf"));
    // The page size is known once the board has laid out its pages, which may come after the
    // file opened: a size asked for earlier is empty, and no page of it is ever made.
    QTRY_VERIFY_WITH_TIMEOUT(view->GetPDFBoardView() && view->GetPDFBoardView()->isReady(), 15000);
    KXPdfReader *reader = view->GetReader();
    const QSize size(view->GetPDFBoardView()->book()->pageWidth(), view->GetPDFBoardView()->pageHeight());
    QVERIFY(!size.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!reader->getPagePixmap(0, size * qApp->devicePixelRatio(), true).isNull(), 15000);
    const int served = m_service.requests("/files/three.pdf").size();
    view->hide();
    view->show();
    QVERIFY(reader->isOpen());
    QTRY_VERIFY_WITH_TIMEOUT(!reader->getPagePixmap(0, size * qApp->devicePixelRatio(), true).isNull(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!reader->getPagePixmap(1, size * qApp->devicePixelRatio(), true).isNull(), 15000);
    QCOMPARE(m_service.requests("/files/three.pdf").size(), served);
}

void TestPdfView::onlyLastEarlyCommandApplies()
{
    auto view = std::make_unique<PDFView>(ClassModeLive, record(CoursewarePdf, "/files/three.pdf"), nullptr, false);
    view->HandleStateCmd(pdfState(1, 5400));
    view->HandleInitStateCmd(pdfState(2, 0));
    QVERIFY(!view->IsFileOpened());
    view->resize(800, 600);
    view->show();
    QTRY_VERIFY_WITH_TIMEOUT(view->GetPDFBoardView() && view->GetPDFBoardView()->isReady(), 15000);
    PDFBoardView *board = view->GetPDFBoardView();
    // Later resizes keep the place in proportion, truncating by a pixel at most.
    QTRY_VERIFY(qAbs(board->scrollPosition() - 2 * board->pageHeight()) <= 1);
}

void TestPdfView::documentWaitsForConversion()
{
    m_service.setFile("/converted/doc.pdf", PdfCwFixture::colouredPdf(2));
    CoursewareInfo info = record(CoursewareDocument, "/files/doc.docx");
    auto view = shown(info);
    QVERIFY(view->GetConvertingPanel());
    QVERIFY(view->GetConvertingPanel()->isVisible());
    QVERIFY(!view->IsFileOpened());
    // Not the room's teacher: the converted URL comes as a push about the file.
    auto *manager = PWebSocketManager::getInstance();
    manager->initConnection();
    QTRY_VERIFY_WITH_TIMEOUT(manager->listener()->isState(WebSocketListener::Connected), 10000);
    const QJsonObject file{{"file_id", "f7"},
                           {"file_path", info.net_path},
                           {"dir", "/lessons/files"},
                           {"trans_status", 2},
                           {"trans_url", url("/converted/doc.pdf")},
                           {"trans_zip_url", ""}};
    m_push.sendFrame(167, QJsonDocument(QJsonObject{{"file", file}}).toJson());
    QTRY_VERIFY_WITH_TIMEOUT(view->GetCoursewareInfo().converted_file_url == url("/converted/doc.pdf"), 10000);
    QVERIFY(!view->GetConvertingPanel()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(view->IsFileOpened(), 10000);
    QCOMPARE(view->PageCount(), 2);
    // The converted file came after the push: the original was never fetched meanwhile.
    QVERIFY(!m_service.requests("/converted/doc.pdf").isEmpty());
    QVERIFY(m_service.requests("/files/doc.docx").isEmpty());
}

// A file that is no PDF leaves no pages: the load-fail panel says so and hides the "/0" bar;
// its reload fetches the file anew, and a good file then opens.
void TestPdfView::notAPdfShowsLoadFailure()
{
    m_service.setFile("/files/noise.pdf", QByteArray(4096, 'x'));
    auto view = std::make_unique<PDFView>(ClassModeLive, record(CoursewarePdf, "/files/noise.pdf"), nullptr, false);
    QSignalSpy ready(view.get(), &CoursewareBaseWidget::sigCWReady);
    view->resize(800, 600);
    view->show();
    QVERIFY(ready.wait(10000));
    QVERIFY(!view->IsFileOpened());
    QVERIFY(!view->GetPDFBoardView());
    QVERIFY(!view->GetBoardView());
    LoadFailPanel *panel = view->GetLoadFailPanel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), view->rect());
    QCOMPARE(panel->findChild<QLabel *>("LoadFailTip")->text(), Locale::GetInstance().GetStringFromID("IDS_LOAD_FAILED"));
    QVERIFY(!view->GetPageToolbar()->isVisible());
    QVERIFY(!view->GetDownloadStatusView()->isVisible());

    const int asked = m_service.requests("/files/noise.pdf").size();
    m_service.setFile("/files/noise.pdf", PdfCwFixture::colouredPdf(2));
    auto *reload = panel->findChild<QPushButton *>("CommonBtn1");
    QVERIFY(reload);
    QTest::mouseClick(reload, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(view->IsFileOpened(), 10000);
    QVERIFY(m_service.requests("/files/noise.pdf").size() > asked);
    QVERIFY(!panel->isVisible());
    QCOMPARE(view->PageCount(), 2);
    QCOMPARE(view->GetPageToolbar()->pageLabel()->text(), QStringLiteral("/2"));
}

QTEST_MAIN(TestPdfView)
#include "tst_pdfview.moc"
