// Plain and layer boards: pages, scrolling, the page tool bar and icon, mouse transparency, keys,
// cursors, tablet input and the course watermark fetched from the service. The class's own board
// is opened through the launcher for a local student; the page and layer geometry cases build
// boards of their own, outside any class.
#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardinput.h"
#include "boardscene.h"
#include "boardtestsupport.h"
#include "boardwritinglayer.h"
#include "canvasbgview.h"
#include "classroomfixture.h"
#include "coursewarebasewidget.h"
#include "layerboardview.h"
#include "pagetoolbarview.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "pixelcheck.h"
#include "plainboardview.h"
#include "ppathmanager.h"
#include "roomkeys.h"
#include "synctypeconvert.h"
#include "viewsize.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7600; // and on: a room for each class
constexpr quint32 kLocal = 1313;
constexpr quint32 kTeacher = 2313;

// Loads a course whose theme holds the given board settings; an empty object means no watermark.
// The course manager is a singleton, so it is uninitialized first to keep an earlier case's course
// from carrying over.
void setWatermark(const QJsonObject &whiteBoard)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(QJsonObject{
        {"course_base_info", QJsonObject{{"course_id", "c-board"}}},
        {"course_config_info", QJsonObject{{"theme", QJsonObject{{"white_board", whiteBoard}}}}}});
    manager->setCurrentCourseId(QStringLiteral("c-board"));
}

// Qt holds back the resize event of a hidden widget until it is shown, so show() is needed for the
// pages to be laid out for this size before the checks begin.
std::unique_ptr<PlainBoardView> plainBoard(int width, int height)
{
    auto view = std::make_unique<PlainBoardView>();
    view->resize(width, height);
    view->show();
    return view;
}
} // namespace

// A case either builds a bare board or calls openClass() for a real class. init() and cleanup()
// open and close the classroom around each case; settings for a class go into m_room.course before
// openClass().
class TestBoardViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void plainPages_data();
    void plainPages();
    void wideningKeepsTheShare();
    void toolbarFollowsThePosition();
    void toolbarChoosesThePage();
    void plainPageMapping();
    void studentIconAndToolbar();
    void scrollBarsFollowOperable();
    void layerPages();
    void layerReadyOnce();
    void mouseTransparency_data();
    void mouseTransparency();
    void layerKeysAndWheel();
    void penCursorFollowsTheWritingColour();
    void tabletMovesWithinOnePixel();
    void freshBoard();
    void watermark_data();
    void watermark();

    void cleanup();

private:
    // The student's class opened by the launcher and shown with its canvas of that size; back
    // with the class's board.
    // The canvas keeps 16:9. beforeOpen runs once the teacher is in the room.
    PlainBoardView *openClass(QSize canvas = QSize(1920, 1080), const std::function<bool()> &beforeOpen = {});
    // The teacher hands the local student the board, or takes it back.
    bool authorise(bool on);
    // The teacher's word on the class's board: 1 lets everyone scroll freely, 0 leads the pages.
    bool lead(int syncType);

    classroomfixture::Classroom m_room;
    // Set by openClass() before it runs beforeOpen, so lead() already works inside that callback.
    // authorise() also needs the open window.
    RoomPuppet *m_teacher = nullptr;
    // Goes up with each class, so no class meets the state that an earlier one left in its room.
    quint32 m_nextRoom = kRoom;
};

void TestBoardViews::initTestCase()
{
    // QSignalSpy can store a signal's argument once its type is registered.
    qRegisterMetaType<BoardWritingData>();
    QVERIFY(m_room.start());
    SetLocalViewSize(1920, 1080);
}

// The boards built here start from fresh settings and a course without a watermark; a class sets
// its own when its window opens.
void TestBoardViews::init()
{
    m_room.begin(kLocal);
    BoardGlobalData::getInstance()->reset();
    setWatermark(QJsonObject());
}

void TestBoardViews::cleanup()
{
    m_room.end();
    // The configuration would otherwise pass on to the next class, which could then open with the
    // dark board or a watermark.
    m_room.course.config = QJsonObject();
}

// Brings the teacher in, runs beforeOpen, opens the window and waits until the board has the
// wanted size. Any step that fails or takes over 5 seconds gives null, so callers must check the
// result before using it.
PlainBoardView *TestBoardViews::openClass(QSize size, const std::function<bool()> &beforeOpen)
{
    m_room.course.room = m_nextRoom++;
    m_room.course.hostUid = int(kTeacher);
    m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("Wang"));
    if (!m_teacher || (beforeOpen && !beforeOpen()))
        return nullptr;
    ClassroomWindow *window = m_room.openLive(6);
    if (!window)
        return nullptr;
    window->show();
    // The window gets the canvas size plus whatever surrounds the canvas. With a window of 1300 by
    // 800 around a canvas of 1280 by 720, asking for 1920 by 1080 gives 1940 by 1160.
    window->resize(size + window->size() - window->canvasBGView()->size());
    CanvasView *canvas = window->GetCanvasView();
    // The order counts: the main board is looked for once the canvas has its size, and the board's
    // own size is awaited after that, since the layout may reach it later.
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&] { return canvas->size() == size; }, 5000)
        || !QTest::qWaitFor([&] { return canvas->GetMainBoardView() != nullptr; }, 5000))
        return nullptr;
    auto *board = qobject_cast<PlainBoardView *>(canvas->GetMainBoardView());
    if (!board || !QTest::qWaitFor([&] { return board->size() == size; }, 5000))
        return nullptr;
    return board;
}

// Returns true once the board itself has followed the change, so callers can check its effects
// without waiting again. The window must be open, as the board is looked up in it.
bool TestBoardViews::authorise(bool on)
{
    PlainBoardView *board = qobject_cast<PlainBoardView *>(
        ClassroomWindow::currentWindow()->GetCanvasView()->GetMainBoardView());
    return m_teacher->setState(on ? MultiSdk::op_set_user_bits : MultiSdk::op_clear_user_bits, kLocal, MultiSdk::auth) == 0
        && QTest::qWaitFor([&] { return board->isOperable() == on; }, 5000);
}

void TestBoardViews::plainPages_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("page");
    QTest::newRow("1920") << 1920 << 1080;
    // 1000 * 9 / 16 is 562.5. The half is dropped for each page, so 50 pages are 28100 high and
    // not 28125.
    QTest::newRow("1000 drops the fraction") << 1000 << 562;
    QTest::newRow("1280") << 1280 << 720;
    // Width times the total height passes 32 bits here.
    QTest::newRow("9600, a wall of screens") << 9600 << 5400;
}

void TestBoardViews::plainPages()
{
    QFETCH(int, width);
    QFETCH(int, page);
    auto view = plainBoard(width, 600);
    // The page height follows from the width alone; the view is 600 high in all rows.
    QCOMPARE(view->pageHeight(), page);
    QCOMPARE(view->boardScene()->sceneRect(), QRectF(0, 0, width, 50 * page));
    QCOMPARE(view->pageCount(), 50);
    QCOMPARE(view->aspectRatio(), 16.0 / 9);
    // Tool bar centred 11 pixels above the bottom edge.
    PageToolbarView *bar = view->pageToolbar();
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge.
    QCOMPARE(bar->geometry().bottom() + 1, 600 - 11);
    QCOMPARE(bar->x(), (width - bar->width()) / 2);
    QCOMPARE(bar->totalPage(), 50);
}

void TestBoardViews::wideningKeepsTheShare()
{
    auto view = plainBoard(1000, 600);
    // 5620 of 28100 is a fifth of the whole height. Widening must keep that share and not the
    // pixel value: a fifth of 50 * 1125 = 56250 is 11250.
    view->scrollTo(10 * 562);
    QCOMPARE(view->scrollPosition(), 5620);
    view->resize(2000, 600);
    QTRY_COMPARE(view->width(), 2000);
    QCOMPARE(view->scrollPosition(), 11250); // ten pages of 1125
    // The drawing is scaled against a width of 1920, whatever the board's own size is.
    QCOMPARE(view->boardScene()->writingLayer()->scaleX(), 2000.0 / 1920);
}

void TestBoardViews::toolbarFollowsThePosition()
{
    auto view = plainBoard(1280, 720);
    QCOMPARE(view->pageToolbar()->currentPage(), 1);
    view->scrollTo(720);
    QCOMPARE(view->pageToolbar()->currentPage(), 2);
    // The lowest visible row is 719 + 720 - 1 = 1438, which lies on the second page (720 to 1439),
    // although one row of the first page still shows at the top.
    view->scrollTo(719);
    QCOMPARE(view->pageToolbar()->currentPage(), 2); // the page under the bottom edge
    view->scrollTo(0);
    QCOMPARE(view->pageToolbar()->currentPage(), 1);
    QVERIFY(!view->pageToolbar()->previousButton()->isEnabled());
}

void TestBoardViews::toolbarChoosesThePage()
{
    auto view = plainBoard(1920, 1080);
    QSignalSpy position(view.get(), &PlainBoardView::boardPositionChanged);
    view->pageToolbar()->nextButton()->click();
    view->pageToolbar()->nextButton()->click();
    // Two pages of 1080. The tool bar counts from 1, so this is its page 3.
    QCOMPARE(view->scrollPosition(), 2160);
    QCOMPARE(view->pageToolbar()->currentPage(), 3);
    QCOMPARE(position.last().first().toInt(), 2160);
    QSignalSpy sync(view.get(), &PlainBoardView::sigSyncSlideChanged);
    view->setOperable(true);
    QTest::mouseClick(view->pageToolbar()->syncSlideButton(), Qt::LeftButton);
    QCOMPARE(sync.count(), 1);
    QCOMPARE(sync.first().at(0).toInt(), 1);
    // The switch reports the position along with its state, here the one the two clicks on the
    // next button reached.
    QCOMPARE(sync.first().at(1).toInt(), 2160);
}

void TestBoardViews::plainPageMapping()
{
    auto view = plainBoard(1920, 1080);
    // Pages count from 0 here: 2500 = 2 * 1080 + 340.
    const BoardPosition p = view->fromScenePos(QPointF(100, 2500));
    QCOMPARE(p.page, 2);
    QCOMPARE(p.point, QPointF(100, 340));
    // With the page given, the point is measured from that page's top even when it lies beyond its
    // end: 2500 - 1080 = 1420, more than a page's 1080.
    const BoardPosition kept = view->fromScenePos(QPointF(100, 2500), 1);
    QCOMPARE(kept.page, 1);
    QCOMPARE(kept.point, QPointF(100, 1420));
    QCOMPARE(view->toScenePos(BoardPosition{2, QPointF(100, 340)}), QPointF(100, 2500));
}

// Writes the state of courseware 1 into the room and returns once the write is accepted. The
// student's board follows later, so its effects have to be waited for.
bool TestBoardViews::lead(int syncType)
{
    MainViewSyncCommand cmd;
    cmd.ver = 1;
    cmd.cw_id = 1;
    cmd.cw_zorder = 1;
    cmd.cw_sync_type = syncType;
    return m_teacher->kvSet(RoomKey::coursewareStateKey(1), ConvertSyncCmdToJson(&cmd)) == 0;
}

void TestBoardViews::studentIconAndToolbar()
{
    // The teacher let everyone scroll freely before the student came: the student's page bar
    // takes no sync state from that.
    PlainBoardView *view = openClass(QSize(1920, 1080), [this] {
        CWMetaSyncCmd board; // the class's board as the teacher's program opened it
        board.cw_id = 1;
        board.cw_zorder = 1;
        board.cw_type = 1;
        board.cw_flags = 1;
        board.uid = int(kTeacher);
        board.cw_name = QStringLiteral("board");
        return m_teacher->kvSet(RoomKey::coursewareMetaKey(1), ConvertSyncCmdToJson(&board)) == 0 && lead(1)
            && m_teacher->settle();
    });
    QVERIFY(view);
    // Waiting for this shows that the teacher's state has reached the student. Without it, the
    // next check could pass merely because nothing had arrived yet.
    QTRY_VERIFY(!ClassroomWindow::currentWindow()->GetCanvasView()->GetCourseware(1)->IsFollowingScroll());
    QVERIFY(view->pageToolbar()->syncSlideState());
    QLabel *icon = view->boardIcon();
    QVERIFY(icon);
    QCOMPARE(icon->objectName(), QString("BoardIcon"));
    QCOMPARE(icon->geometry(), QRect(6, 6, 60, 26));
    QVERIFY(!view->isOperable());
    QVERIFY(icon->isVisible());
    QVERIFY(!view->pageToolbar()->isVisible());
    QVERIFY(authorise(true));
    // No wait is needed, since authorise() returns after the board has become operable: the icon
    // gives way to the page bar.
    QVERIFY(!icon->isVisible());
    QVERIFY(view->pageToolbar()->isVisible());
    // Leading the others' pages is the teacher's: the switch stays hidden, and so does its state.
    QVERIFY(!view->pageToolbar()->syncSlideButton()->isVisible());
    QVERIFY(view->pageToolbar()->syncSlideState());

    // A course with the dark board.
    m_room.end();
    m_room.begin(kLocal);
    m_room.course.config = QJsonObject{{"theme", QJsonObject{{"board_mode", 1}}}};
    PlainBoardView *dark = openClass();
    QVERIFY(dark);
    QCOMPARE(dark->boardIcon()->objectName(), QString("BoardIconBlack"));
}

void TestBoardViews::scrollBarsFollowOperable()
{
    PlainBoardView *view = openClass();
    QVERIFY(view);
    QVERIFY(!view->verticalScrollBar()->isEnabled());
    // The teacher lets everyone scroll the board freely, then leads its pages again.
    QVERIFY(lead(1));
    // The bar is enabled either by free scrolling or by the student's right to the board. lead()
    // does not wait for the board, hence the QTRY here, while the check after authorise() can be
    // direct.
    QTRY_VERIFY(view->verticalScrollBar()->isEnabled());
    QVERIFY(lead(0));
    QTRY_VERIFY(!view->verticalScrollBar()->isEnabled());
    QVERIFY(authorise(true));
    QVERIFY(view->verticalScrollBar()->isEnabled());
}

void TestBoardViews::layerPages()
{
    LayerBoardView view;
    view.resize(1280, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.setPageCount(3), 0);
    // Without a height factor a page is as high as the view: page 2 starts at 1200 and the three
    // pages make 1800.
    QCOMPARE(view.pageHeight(), 600);
    QCOMPARE(view.toScenePos(BoardPosition{2, QPointF(10, 20)}), QPointF(10, 1220));
    QCOMPARE(view.boardScene()->sceneRect(), QRectF(0, 0, 1280, 1800));
    view.setCurrentPage(2);
    QCOMPARE(view.scrollPosition(), 1200);
    // Pages run from 0 to 2, so this call must leave the current page as it was.
    view.setCurrentPage(3); // outside
    QCOMPARE(view.currentPage(), 2);

    view.setPageHeightFactor(2);
    // With a factor the width decides: two screens of 1280 by 720 give 1440, whereas twice the
    // view's height would be 1202. The aspect ratio is then 1280 / 1440 = 8 / 9.
    view.resize(1280, 601);
    QTRY_COMPARE(view.height(), 601);
    QCOMPARE(view.pageHeight(), 1440);
    QCOMPARE(view.aspectRatio(), 8.0 / 9);
    QCOMPARE(view.totalHeight(), 3 * 1440);
    // Page 2 runs from 2880 to 4319.
    QCOMPARE(view.fromScenePos(QPointF(5, 3000)).page, 2);
    // Two 16:9 screens per page scale the board by the width alone.
    QCOMPARE(view.boardScene()->writingLayer()->scaleX(), 1280.0 / 1920);
    QCOMPARE(view.boardScene()->writingLayer()->scaleY(), 1280.0 / 1920);
}

void TestBoardViews::layerReadyOnce()
{
    LayerBoardView view;
    view.resize(800, 450);
    QVERIFY(!view.isReady());
    QSignalSpy ready(&view, &BoardView::ready);
    // A count of 0 is accepted and a negative one is returned as the error, but neither makes the
    // board ready; that takes the first real page.
    QCOMPARE(view.setPageCount(0), 0);
    QCOMPARE(view.setPageCount(-2), -2);
    QCOMPARE(ready.count(), 0);
    QVERIFY(!view.isReady());
    QCOMPARE(view.setPageCount(3), 0);
    QCOMPARE(ready.count(), 1);
    QVERIFY(view.isReady());
    // The writing canvas waited for the pages.
    QTRY_VERIFY(view.boardScene()->writingLayer()->canvas());
    // A plain board has its pages from the start, so its canvas comes without setPageCount(). It
    // is awaited because it need not exist right after construction.
    PlainBoardView plain;
    QTRY_VERIFY(plain.boardScene()->writingLayer()->canvas());
}

void TestBoardViews::mouseTransparency_data()
{
    QTest::addColumn<bool>("layer");
    QTest::addColumn<bool>("operable");
    QTest::addColumn<bool>("penOperable");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("transparent");
    // The mouse passes through when three things meet: a layer board, one that may be used by
    // either right, and no tool chosen. Each of the last three rows misses one of them.
    QTest::newRow("layer operable idle") << true << true << false << 0 << true;
    QTest::newRow("layer pen operable idle") << true << false << true << 0 << true;
    QTest::newRow("layer operable with pen") << true << true << false << 13 << false;
    QTest::newRow("layer not usable idle") << true << false << false << 0 << false;
    QTest::newRow("plain idle") << false << true << true << 0 << false;
}

void TestBoardViews::mouseTransparency()
{
    QFETCH(bool, layer);
    QFETCH(bool, operable);
    QFETCH(bool, penOperable);
    QFETCH(int, action);
    QFETCH(bool, transparent);
    std::unique_ptr<BoardView> view;
    if (layer)
        view = std::make_unique<LayerBoardView>();
    else
        view = std::make_unique<PlainBoardView>();
    // Starts from the pen, so that going to action 0 is a real change and the idle rows do not
    // just see the state a new view has.
    view->setAction(BoardActionPen);
    view->setOperable(operable);
    view->setPenOperable(penOperable);
    view->setAction(action);
    QCOMPARE(view->testAttribute(Qt::WA_TransparentForMouseEvents), transparent);
    // The layer board follows its settings while idle.
    if (layer && action == 0) {
        view->setOperable(false);
        view->setPenOperable(false);
        QVERIFY(!view->testAttribute(Qt::WA_TransparentForMouseEvents));
        view->setOperable(true);
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

void TestBoardViews::layerKeysAndWheel()
{
    LayerBoardView view;
    view.resize(800, 450);
    view.setPageCount(2);
    QSignalSpy previous(&view, &LayerBoardView::sigPreClicked);
    QSignalSpy next(&view, &LayerBoardView::sigNextClicked);
    QSignalSpy undo(view.boardScene(), &BoardScene::sigUndoRequested);
    view.setAction(BoardActionPen);
    // Right and Down both turn to the next page and Left to the previous one. With the select tool
    // the same key must not turn pages.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(next.count(), 2);
    QCOMPARE(previous.count(), 1);
    view.setAction(BoardActionSelect);
    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(next.count(), 2);
    // Keys reach a layer board's scene whatever its settings.
    view.setOperable(false);
    view.setPenOperable(false);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undo.count(), 1);

    // An angle of 120 is one notch of an ordinary wheel.
    QWheelEvent turn(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &turn);
    QVERIFY(turn.isAccepted()); // swallowed
    view.setOperable(true);
    // A fresh event, because the first keeps the accepted flag it came back with. Qt events start
    // out accepted, so the board has to ignore this one explicitly to pass it on.
    QWheelEvent turn2(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &turn2);
    QVERIFY(!turn2.isAccepted()); // left to the page beneath
    QCOMPARE(view.scrollPosition(), 0);
}

void TestBoardViews::penCursorFollowsTheWritingColour()
{
    PlainBoardView view;
    BoardPenImageCache *cache = BoardPenImageCache::getInstance();
    BoardGlobalData::getInstance()->setWritingColor(castToColor(2));
    view.setAction(BoardActionPen);
    // The pixels are compared, and the null check makes sure that two empty images cannot pass as
    // equal.
    const QImage expected = cache->getCursor(11, QPoint(0, 0)).pixmap().toImage();
    QVERIFY(!expected.isNull());
    QCOMPARE(view.viewport()->cursor().pixmap().toImage(), expected);
    BoardGlobalData::getInstance()->setWritingColor(castToColor(0));
    // The pen is chosen again because the cursor is checked as a result of setAction(). This
    // colour has no pen picture of its own, so the plain arrow stays.
    view.setAction(BoardActionPen);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    view.setAction(BoardActionEraser);
    QCOMPARE(view.viewport()->cursor().hotSpot(), QPoint(0, 16));
    view.setAction(BoardActionText);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::IBeamCursor);
}

void TestBoardViews::tabletMovesWithinOnePixel()
{
    PlainBoardView *view = openClass();
    QVERIFY(view);
    QVERIFY(authorise(true));
    // openClass() waits for the board but not for its writing canvas, which the stroke needs. The
    // tool bar is awaited in the same way after the right was given.
    QTRY_VERIFY(view->boardScene()->writingLayer()->canvas());
    MainToolbarView *toolbar = ClassroomWindow::currentWindow()->GetCanvasView()->Toolbar();
    QTRY_VERIFY(toolbar->isVisible());
    QVERIFY(classroomfixture::click(toolbar->button(2))); // the pen
    QTRY_COMPARE(view->action(), int(BoardActionPen));
    QSignalSpy writed(view->boardScene(), &BoardScene::writingWrited);
    QSignalSpy finished(view->boardScene(), &BoardScene::sigWriteFinished);
    // Three moves follow the press. 150.2 and 150.4 both fall on pixel 150, so the middle one adds
    // nothing; the first and the last are reported, and the whole becomes one unit.
    BoardInput::tabletStroke(view, {QPointF(100, 100), QPointF(150.2, 150.2), QPointF(150.4, 150.4),
                                          QPointF(200, 220)});
    QCOMPARE(writed.count(), 2); // the second move stays in the same pixel
    QCOMPARE(finished.count(), 1);
    QCOMPARE(view->boardScene()->writingLayer()->units().size(), 1);
}

void TestBoardViews::freshBoard()
{
    PlainBoardView view;
    QTemporaryDir dir;
    // A file that is missing gives -1 and must leave no step in the undo history.
    QCOMPARE(view.loadDataFromFile(dir.filePath("missing.bs"), false), -1);
    QVERIFY(!view.canUndo());
    QVERIFY(!view.canRedo());
    view.fitScene(50, 0);
    QCOMPARE(view.aspectRatio(), 16.0 / 9);
}

void TestBoardViews::watermark_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("inside") << 0.5 << true;
    // The values are shares of the board, so 1.2 starts beyond its right edge. The picture is
    // still fetched in this row, but it must not be drawn.
    QTest::newRow("image_x 1.2") << 1.2 << false;
}

void TestBoardViews::watermark()
{
    QFETCH(double, x);
    QFETCH(bool, drawn);
    // Gives wm5.png and wm12.png. With a name of its own each row fetches a new file, so the count
    // of one added cache file holds for both.
    const QString name = QStringLiteral("wm%1.png").arg(int(x * 10));
    m_room.serveFile(name, PixelCheck::pngBytes(QSize(50, 50), Qt::red));
    m_room.course.config = QJsonObject{
        {"theme", QJsonObject{{"white_board", QJsonObject{{"image_x", x}, {"image_y", 0.25}, {"image_width", 0.25},
                                                          {"image_height", 0.5}, {"image_url", m_room.fileUrl(name)}}}}}};
    const QDir images(PPathManager::getInstance()->joinCacheSubPath("images", QString()));
    // Listed before the class opens, because the cache may already hold pictures from earlier
    // cases; just the new file is of interest.
    const QStringList cachedBefore = images.entryList(QDir::Files);
    PlainBoardView *view = openClass(QSize(1280, 720));
    QVERIFY(view);
    QTRY_VERIFY(!view->watermarkImage().isNull());
    // Kept in the picture cache under a name of its own.
    QStringList added = images.entryList(QDir::Files);
    for (const QString &name : cachedBefore)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    QVERIFY(added.first().endsWith(".png"));
    QFile cached(images.filePath(added.first()));
    QVERIFY(cached.open(QIODevice::ReadOnly));
    QCOMPARE(cached.readAll(), PixelCheck::pngBytes(QSize(50, 50), Qt::red));
    view->scrollTo(300); // the watermark stays in place on the screen
    const QImage shot = view->viewport()->grab().toImage();
    // The shares on a board of 1280 by 720: 0.5 * 1280 = 640, 0.25 * 720 = 180, 0.25 * 1280 = 320
    // and 0.5 * 720 = 360. This is the place on the screen, whatever the scroll position.
    const QRect target(640, 180, 320, 360);
    // Ten pixels are left off on each side, so that soft edges from stretching the 50 by 50
    // picture do not count. What remains is 300 by 340.
    const int red = PixelCheck::countNear(shot, target.adjusted(10, 10, -10, -10), Qt::red, 40);
    if (drawn) {
        // In scene coordinates the rectangle moves with the scrolling: 180 + 300 = 480. That is
        // what keeps it in place on the screen.
        QCOMPARE(view->watermarkRect(), QRect(640, 480, 320, 360));
        QCOMPARE(red, 300 * 340);
    } else {
        QVERIFY(view->watermarkRect().isNull());
        QCOMPARE(red, 0);
    }
    view->setWatermarkEnabled(false);
    // Counted over the whole target this time, as not even an edge may remain.
    QCOMPARE(PixelCheck::countNear(view->viewport()->grab().toImage(), target, Qt::red, 40), 0);
}

QTEST_MAIN(TestBoardViews)
#include "tst_boardviews.moc"
