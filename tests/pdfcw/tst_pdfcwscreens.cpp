// A PDF courseware on its second page with the page tool bar, on a real display, into
// TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/pdf).
#include "fileutility.h"
#include "klocale.h"
#include "pagetoolbarview.h"
#include <QLineEdit>
#include "pdfboardview.h"
#include "pdfcwfixture.h"
#include "pdfview.h"
#include "pdownloadmanager.h"
#include "puengine.h"
#include "temphome.h"
#include "testservice.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace KX;

class TestPdfCWScreens : public QObject
{
    Q_OBJECT
private slots:
    void pageTwoWithToolbar();
};

void TestPdfCWScreens::pageTwoWithToolbar()
{
    // The variable has to be set: without it the case fails instead of being skipped.
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    QVERIFY(!dir.isEmpty());
    QVERIFY(QDir().mkpath(dir));
    TempHome home;
    TestService service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    // The view downloads over HTTPS from the local service, so its certificate must be trusted and
    // the download manager installed before the view is made.
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    PDownloadManager::install();
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    const QStringList sheets{QStringLiteral(":/skin.css"), PUEngine::getSkinPath(QStringLiteral(":/style/skin.css")),
                             QStringLiteral(":/widgetkit.css"), PUEngine::getSkinPath(QStringLiteral(":/all.css"))};
    qApp->setStyleSheet(QString::fromUtf8(FileUtility::ReadFiles(sheets)));
    // Served before the view exists, under the same path that original_file_url is built from
    // below.
    service.setFile("/files/slides.pdf", PdfCwFixture::colouredPdf(3));

    CoursewareInfo info;
    info.id = 41;
    info.type = CoursewarePdf;
    info.file_name = QStringLiteral("slides.pdf");
    // The operating participant's bar: enabled, as the teacher sees it.
    info.operable = true;
    info.original_file_url = service.httpsUrl() + QStringLiteral("files/slides.pdf");
    PDFView view(ClassModeLive, info, nullptr, false);
    view.setGeometry(60, 60, 800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The board may not exist until the file has opened, so the pointer is tested before isReady.
    QTRY_VERIFY_WITH_TIMEOUT(view.GetPDFBoardView() && view.GetPDFBoardView()->isReady(), 10000);
    // The bar stays up for the picture.
    view.GetBottomBarHideTimer()->stop();
    // The next-page button of the bar, clicked.
    QTest::mouseClick(view.GetPageToolbar()->nextButton(), Qt::LeftButton);
    PDFBoardView *board = view.GetPDFBoardView();
    // Scroll positions count pages from 0 and the bar from 1: one page height down is the top of
    // the page shown as "2".
    QCOMPARE(board->scrollPosition(), board->pageHeight());
    QCOMPARE(view.GetPageToolbar()->pageEdit()->text(), QStringLiteral("2"));
    QCOMPARE(view.GetPageToolbar()->pageLabel()->text(), QStringLiteral("/3"));
    QVERIFY(view.GetPageToolbar()->isVisible());
    // Page 2 starts at the top edge. On a board 800 wide its heading band ends near 120 x 800 /
    // 595 = 161 pixels, so y 300 hits plain page colour.
    const QPoint probe(board->width() / 2, 300);
    // Scrolling is immediate but the page image may come later. Waiting for its colour keeps a
    // blank page out of the saved picture.
    QTRY_VERIFY_WITH_TIMEOUT(
        PdfCwFixture::near(board->viewport()->grab().toImage().pixelColor(probe), PdfCwFixture::pageColour(1)), 10000);
    // The whole view is grabbed here, not just the board's viewport, so that the tool bar is in
    // the picture.
    const QImage image = view.grab().toImage();
    const QString path = dir + QStringLiteral("/pdf_page2.png");
    QVERIFY2(image.save(path), qPrintable(path));
}

QTEST_MAIN(TestPdfCWScreens)
#include "tst_pdfcwscreens.moc"
