// The page strip and its board view with real documents: layout by the view's width, the scroll
// position kept across a resize, pages asked for at device pixels and only around the current
// page, board positions by page, and the last page of a very long document.
#include "kxpdfreader.h"
#include "pdfboardview.h"
#include "pdfbook.h"
#include "pdfcwfixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
// The view is built on a raw pointer to the reader. Members are destroyed in reverse order, so the
// view declared last goes first and never outlives its reader.
struct Opened
{
    std::unique_ptr<KXPdfReader> reader = std::make_unique<KXPdfReader>();
    std::unique_ptr<PDFBoardView> view;
};
} // namespace

class TestPdfBook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutFollowsWidth();
    void resizeKeepsPlace();
    void pagesAtDevicePixels();
    void onlyPagesAroundCurrent();
    void positionsByPage_data();
    void positionsByPage();
    void lastPageOfLongDocument();

private:
    // The document of that many pages, in a shown view of that size.
    bool open(Opened &o, int pages, const QSize &size);
    QString pdf(int pages);

    QTemporaryDir m_dir;
};

void TestPdfBook::initTestCase() { QVERIFY(m_dir.isValid()); }

// Documents are cached by page count: cases asking for the same number of pages share one file in
// m_dir, which matters for the 3000-page one. An empty string means the file could not be written.
QString TestPdfBook::pdf(int pages)
{
    const QString path = m_dir.filePath(QStringLiteral("doc%1.pdf").arg(pages));
    if (!QFile::exists(path) && !PdfCwFixture::writeColouredPdf(path, pages))
        return QString();
    return path;
}

bool TestPdfBook::open(Opened &o, int pages, const QSize &size)
{
    const QString path = pdf(pages);
    if (path.isEmpty() || !o.reader->open(path))
        return false;
    // The reader already has its document when the view is made, and the size is set before show
    // so that the first layout uses the width the case asked for.
    o.view = std::make_unique<PDFBoardView>(o.reader.get());
    o.view->resize(size);
    o.view->show();
    return QTest::qWaitForWindowExposed(o.view.get()) && o.view->isReady();
}

void TestPdfBook::layoutFollowsWidth()
{
    Opened o;
    QSignalSpy ready(o.reader.get(), &KXPdfReader::sigReadFinished);
    QVERIFY(open(o, 3, QSize(800, 600)));
    PDFBook *book = o.view->book();
    QCOMPARE(book->zValue(), 0.0);
    QCOMPARE(book->pageWidth(), 800);
    // Page height follows the width in the page's proportions, truncated: 842 x 800 / 595 =
    // 1132.1, so 1132.
    QCOMPARE(o.view->pageHeight(), 1132);
    QCOMPARE(book->totalHeight(), 1132 * 3);
    QCOMPARE(o.view->sceneRect(), QRectF(0, 0, 800, 1132 * 3));
    QCOMPARE(o.view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(o.view->verticalScrollBar()->maximum(), 1132 * 3 - o.view->viewport()->height());
}

void TestPdfBook::resizeKeepsPlace()
{
    Opened o;
    QVERIFY(open(o, 10, QSize(800, 600)));
    QSignalSpy readySpy(o.view.get(), &BoardView::ready);
    // 2264 is the top of page 2 at 1132 a page. Halving the width halves the page height to 566,
    // so the same place becomes 2264 x 566 / 1132 = 1132, again the top of page 2.
    o.view->setScrollPosition(2264);
    QCOMPARE(o.view->scrollPosition(), 2264);
    o.view->resize(400, 600);
    QCOMPARE(o.view->pageHeight(), 566);
    QCOMPARE(o.view->scrollPosition(), 1132);
    QCOMPARE(o.view->currentPage(), 2);
    QCOMPARE(o.view->offsetInPage(), 0);
    // Ready is told once, at the first resize while shown.
    QCOMPARE(readySpy.count(), 0);
}

void TestPdfBook::pagesAtDevicePixels()
{
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const QSize expected = factor == "2" ? QSize(1600, 2264) : QSize(800, 1132);
    QCOMPARE(qApp->devicePixelRatio(), factor == "2" ? 2.0 : 1.0);
    Opened o;
    // The spy is attached before open, because pages may finish while open is still waiting for
    // the window.
    QSignalSpy finished(o.reader.get(), &KXPdfReader::sigReadFinished);
    QVERIFY(open(o, 3, QSize(800, 600)));
    // Argument 0 of the signal is the page and argument 1 the size it was made at. Once page 0 has
    // arrived, each page reported so far must have the device-pixel size, not the logical one.
    QTRY_VERIFY(std::any_of(finished.begin(), finished.end(), [](const QList<QVariant> &args) {
        return args.at(0).toInt() == 0;
    }));
    for (const QList<QVariant> &args : qAsConst(finished))
        QCOMPARE(args.at(1).toSize(), expected);
    QTRY_VERIFY(!o.reader->getPagePixmap(0, expected, true).isNull());
}

void TestPdfBook::onlyPagesAroundCurrent()
{
    Opened o;
    QVERIFY(open(o, 20, QSize(800, 600)));
    QSignalSpy finished(o.reader.get(), &KXPdfReader::sigReadFinished);
    QSet<int> asked;
    connect(o.reader.get(), &KXPdfReader::sigReadFinished, this, [&asked](int page) { asked.insert(page); });
    // Let the first pages settle, then jump far away.
    QTRY_VERIFY(asked.contains(0) && asked.contains(1) && asked.contains(2));
    // Forget the opening pages, so that what is collected from here on comes from the jump.
    asked.clear();
    // The top of page 10: the view is shorter than one page, so no other page is visible.
    o.view->setScrollPosition(10 * 1132);
    QCOMPARE(o.view->currentPage(), 10);
    // Refreshing directly instead of through the timer makes the request for the new place happen
    // now.
    o.view->book()->refreshTimer()->stop();
    o.view->refresh();
    // The visible page with focus, then the two read-ahead pages.
    QTRY_VERIFY(asked.contains(10) && asked.contains(11) && asked.contains(12));
    // Page 9, just before the visible one, is tolerated but not waited for; anything from the
    // skipped pages 3 to 8 fails.
    for (int page : qAsConst(asked))
        QVERIFY2(page >= 9 && page <= 12, qPrintable(QString::number(page)));
}

void TestPdfBook::positionsByPage_data()
{
    QTest::addColumn<QPointF>("scene");
    QTest::addColumn<int>("givenPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<QPointF>("inPage");
    // A givenPage of -1 has the page looked up from the scene position. Pages are 1000 high in
    // this case, so y 2500 is page 2 at 500.
    QTest::newRow("found page") << QPointF(10, 2500) << -1 << 2 << QPointF(10, 500);
    QTest::newRow("page boundary") << QPointF(0, 1000) << -1 << 1 << QPointF(0, 0);
    // A given page is kept even when the point lies below it: 2500 counted from the top of page 1
    // is 1500, not cut to the page height.
    QTest::newRow("given page") << QPointF(10, 2500) << 1 << 1 << QPointF(10, 1500);
    QTest::newRow("top") << QPointF(3, 4) << -1 << 0 << QPointF(3, 4);
}

void TestPdfBook::positionsByPage()
{
    QFETCH(QPointF, scene);
    QFETCH(int, givenPage);
    QFETCH(int, page);
    QFETCH(QPointF, inPage);
    Opened o;
    // 707 wide: trunc(842 x 707 / 595) = 1000.
    QVERIFY(open(o, 4, QSize(707, 600)));
    QCOMPARE(o.view->pageHeight(), 1000);
    const BoardPosition pos = o.view->fromScenePos(scene, givenPage);
    QCOMPARE(pos.page, page);
    QCOMPARE(pos.point, inPage);
    // The way back must give the same scene point, also for an offset larger than the page: 1 x
    // 1000 + 1500 = 2500.
    QCOMPARE(o.view->toScenePos(pos), scene);
}

void TestPdfBook::lastPageOfLongDocument()
{
    Opened o;
    QVERIFY(open(o, 3000, QSize(400, 600)));
    QCOMPARE(o.view->pageHeight(), 566);
    QScrollBar *bar = o.view->verticalScrollBar();
    o.view->setScrollPosition(bar->maximum());
    // At the very bottom the current page is the one at the top edge of the view, not the last.
    // With a viewport 600 high the maximum is 3000 x 566 - 600 = 1697400, which is on page 2998.
    QCOMPARE(o.view->currentPage(), bar->maximum() / 566);
    QVERIFY(o.view->offsetInPage() < 566);
    // Low in the view lies the last page; with the page lagging it would stay white.
    const QColor expected = PdfCwFixture::pageColour(2999);
    // In that example page 2999 starts 34 pixels down the view, so a point 20 pixels above the
    // bottom edge is well inside it and below its heading.
    const QPoint probe(200, o.view->viewport()->height() - 20);
    QTRY_VERIFY_WITH_TIMEOUT(PdfCwFixture::near(o.view->viewport()->grab().toImage().pixelColor(probe), expected),
                             20000);
}

QTEST_MAIN(TestPdfBook)
#include "tst_pdfbook.moc"
