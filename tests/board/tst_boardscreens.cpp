// Pictures of the class's board on the shared X display, saved in the folder named by
// TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/board). Each picture is also checked for
// what it shows. Every case opens the teacher's class through the launcher, with a student in it.
#include "appinit.h"
#include "boardboundingbox.h"
#include "boardcolor.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "coursewarecommon.h"
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardindicator.h"
#include "boardinput.h"
#include "boardmultimedialayer.h"
#include "boardobjectlayer.h"
#include "boardpictureobject.h"
#include "boardplayermediaobject.h"
#include "boardscene.h"
#include "boardshapeobject.h"
#include "boardstickerobject.h"
#include "boardtoolbar.h"
#include "boardwritinglayer.h"
#include "klocale.h"
#include "layerboardview.h"
#include "pagetoolbarview.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "penevent.h"
#include "pixelcheck.h"
#include "plainboardview.h"
#include "puengine.h"
#include "synctypeconvert.h"
#include "viewsize.h"
#include "zoneframewrapper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7500; // and on: a room for each case, with nothing drawn yet
constexpr quint32 kLocal = 1314;
constexpr quint32 kStudent = 2314;
constexpr qint16 kBoard = 1; // the class's board

// A writing segment as a participant sends it to the class's board.
QByteArray segment(int colour, quint32 unit, QPoint p1, QPoint p2)
{
    // The bytes not named start as zero, so the segment lies on page 0.
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(kBoard, d + 2);
    d[4] = 1;
    d[7] = uchar(colour);
    qToLittleEndian<quint32>(unit, d + 8);
    qToLittleEndian<qint32>(p1.x(), d + 12);
    qToLittleEndian<qint32>(p1.y(), d + 16);
    qToLittleEndian<qint32>(p2.x(), d + 20);
    qToLittleEndian<qint32>(p2.y(), d + 24);
    d[28] = 50; // 4.0 wide
    // sizeof d is 30 because d is still an array here. The constructor copies the bytes, so the
    // result does not depend on the local buffer.
    return QByteArray(reinterpret_cast<const char *>(d), sizeof d);
}

// A laser pointer's position on page 0 of the class's board.
QByteArray pointer(QPoint p)
{
    // Shorter than a segment: the position starts at byte 6, right after the two bytes left at
    // zero for the page, with x and y as 32-bit values.
    uchar d[14] = {1, 1};
    qToLittleEndian<qint16>(kBoard, d + 2);
    qToLittleEndian<qint32>(p.x(), d + 6);
    qToLittleEndian<qint32>(p.y(), d + 10);
    return QByteArray(reinterpret_cast<const char *>(d), sizeof d);
}

// The tool bar's button of each board tool.
int toolButtonOf(int action)
{
    // Just the tools picked in these cases are listed; another action gives -1.
    switch (action) {
    case BoardActionSelect: return 1;
    case BoardActionPen: return 2;
    case BoardActionText: return 3;
    case BoardActionShape: return 4;
    default: return -1;
    }
}
} // namespace

// There is no init() here: each case calls show() itself when it needs a class. The watermark case
// has to set the course's theme before that, and the layer board case opens no class at all.
class TestBoardScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void strokes();
    void shapes();
    void sticker();
    void textBeingEdited();
    void selectedPicture();
    void watermarkAndPageToolbar();
    void layerBoardOverAPage();
    void indicators();
    void remote();

private:
    // The teacher's class opened and shown with its canvas 1280 x 720; m_view is its board.
    void show();
    void save(QWidget *widget, const QString &name);
    QPoint at(const QPointF &p) const { return m_view->mapFromScene(p); }
    // The tool picked on the tool bar, as the user picks it.
    bool pick(int action);

    QString m_dir;
    classroomfixture::Classroom m_room;
    QPointer<PlainBoardView> m_view;
    QTemporaryDir m_files;
    RoomPuppet *m_student = nullptr;
    // Each class goes into a room of its own, so strokes and stored objects of one case do not
    // turn up in the picture of another.
    quint32 m_nextRoom = kRoom;
};

void TestBoardScreens::initTestCase()
{
    // Without the variable the pictures go below the folder the test is started in.
    m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/board"));
    QVERIFY(QDir().mkpath(m_dir));
    QVERIFY(m_room.start());
    PUEngine::initThemeColors();
    // Set once for the whole application, so the widgets are drawn in their own style in each
    // picture.
    qApp->setStyleSheet(KX::ApplicationStyleSheet());
    SetLocalViewSize(1280, 720);
}

void TestBoardScreens::cleanup()
{
    m_room.end();
    // The course outlives the class, so the theme set by the watermark case is taken out again;
    // otherwise its watermark would show in the cases after it.
    m_room.course.config = QJsonObject();
}

void TestBoardScreens::show()
{
    m_room.begin(kLocal);
    m_room.course.room = m_nextRoom++;
    // The local user is the host, so the board can be used without anyone handing it over.
    m_room.course.hostUid = int(kLocal);
    // The writer whose name the indicators show.
    m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("Lin"));
    QVERIFY(m_student);
    ClassroomWindow *window = m_room.openLive(9);
    QVERIFY(window);
    window->show();
    // The window gets the canvas size plus whatever its own parts take up, which leaves 1280 x 720
    // for the canvas itself.
    window->resize(QSize(1280, 720) + window->size() - window->canvasBGView()->size());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    CanvasView *canvas = window->GetCanvasView();
    QTRY_COMPARE(canvas->size(), QSize(1280, 720));
    QTRY_VERIFY(canvas->GetMainBoardView());
    m_view = qobject_cast<PlainBoardView *>(canvas->GetMainBoardView());
    QVERIFY(m_view);
    QTRY_COMPARE(m_view->size(), QSize(1280, 720));
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
    // Strokes need the writing canvas, which may appear some time after the board, so no case goes
    // on before it is there.
    QTRY_VERIFY(m_view->boardScene()->writingLayer()->canvas());
}

bool TestBoardScreens::pick(int action)
{
    // No click is made when the tool is already set; otherwise the change of the action is waited
    // for after the click.
    if (m_view->action() == action)
        return true;
    MainToolbarView *toolbar = ClassroomWindow::currentWindow()->GetCanvasView()->Toolbar();
    return classroomfixture::click(toolbar->button(toolButtonOf(action)))
        && QTest::qWaitFor([&] { return m_view->action() == action; }, 5000);
}

void TestBoardScreens::save(QWidget *widget, const QString &name)
{
    // Lets pending layout and paint events run, so the picture shows the widget's latest state.
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    QVERIFY(!picture.isNull());
    const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // The path is given as the message, so a failure to write names the file concerned.
    QVERIFY2(picture.save(path), qPrintable(path));
}

void TestBoardScreens::strokes()
{
    show();
    BoardGlobalData *data = BoardGlobalData::getInstance();
    // Colour and width chosen in the pen's box, as the user chooses them.
    MainToolbarView *toolbar = ClassroomWindow::currentWindow()->GetCanvasView()->Toolbar();
    QVERIFY(classroomfixture::clickBoxItem(toolbar, 2, QStringLiteral("colors_#EC3450")));
    QVERIFY(classroomfixture::clickBoxItem(toolbar, 2, QStringLiteral("widths_8")));
    // Waits until the box's choice has reached the shared writing settings, since the next stroke
    // takes its colour and width from there.
    QTRY_COMPARE(data->writingWidth(), 8);
    QCOMPARE(data->writingColor(), castToColor(1));
    // The tool was not picked separately: a choice in the pen's box sets the pen too.
    QCOMPARE(m_view->action(), int(BoardActionPen));
    // The wave has 41 points from x = 100 to x = 700 and stays between y = 140 and y = 260, inside
    // the area that is searched for its colour.
    QList<QPoint> wave;
    for (int i = 0; i <= 40; ++i)
        wave << at(QPointF(100 + i * 15, 200 + 60 * std::sin(i / 4.0)));
    BoardInput::drag(m_view.data(), wave);
    QVERIFY(classroomfixture::clickBoxItem(toolbar, 2, QStringLiteral("colors_#3381FF")));
    QVERIFY(classroomfixture::clickBoxItem(toolbar, 2, QStringLiteral("widths_4")));
    QTRY_COMPARE(data->writingWidth(), 4);
    QCOMPARE(data->writingColor(), castToColor(2));
    BoardInput::drag(m_view.data(), {at({150, 400}), at({300, 330}), at({450, 420}), at({600, 350})});
    // A student's stroke from the room and a pen stroke with pressure.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(m_student->sendGraph(1, segment(4, 1, {12000 + i * 400, 3000 + i * 300},
                                                 {12400 + i * 400, 3300 + i * 300})),
                 0);
    // The unit may not exist yet while this is polled, so the first half guards the call to
    // lines() in the second. Ten segments with one unit number have to end up in one unit.
    QTRY_VERIFY(m_view->boardScene()->writingLayer()->unit((quint64(1) << 32) | kStudent)
                && m_view->boardScene()->writingLayer()->unit((quint64(1) << 32) | kStudent)->lines().size() == 10);
    m_view->dispatchPenEvent(PenEvent(PenEvent::Down, {800, 500}, {800, 500}));
    QPointF last(800, 500);
    // Each move carries the previous position as well as the new one, so last has to follow next.
    // The path curves up from (800, 500) to (1000, 300), and the event's last value grows from 0.6
    // to 3.3.
    for (int i = 1; i <= 10; ++i) {
        const QPointF next(800.0 + i * 20, 500.0 - i * i * 2);
        m_view->dispatchPenEvent(PenEvent(PenEvent::WritingMove, last, next, 0, 0.3 + i * 0.3));
        last = next;
    }
    m_view->dispatchPenEvent(PenEvent(PenEvent::Up, {1000, 480}, {1000, 480}));
    const QImage shot = m_view->viewport()->grab().toImage();
    QVERIFY(PixelCheck::countNear(shot, QRect(100, 120, 620, 160), castToColor(1), 30) > 500);
    QVERIFY(PixelCheck::countNear(shot, QRect(150, 320, 460, 110), castToColor(2), 30) > 200);
    // Colour 4 is the student's. At 15 logical units to a pixel its stroke runs from (800, 200) to
    // about (1067, 400) and crosses this area from its upper edge to its right one. The pen stroke
    // nearby has the colour chosen last, which is 2.
    QVERIFY(PixelCheck::countNear(shot, QRect(780, 280, 240, 240), castToColor(4), 30) > 50);
    save(m_view.data(), "plain_strokes");
}

void TestBoardScreens::shapes()
{
    show();
    QVERIFY(pick(BoardActionShape));
    // Colour, width and each shape chosen in the shape box, as the user chooses them.
    MainToolbarView *toolbar = ClassroomWindow::currentWindow()->GetCanvasView()->Toolbar();
    QVERIFY(classroomfixture::clickBoxItem(toolbar, 4, QStringLiteral("colors_#A429CA")));
    QVERIFY(classroomfixture::clickBoxItem(toolbar, 4, QStringLiteral("widths_4")));
    for (int type = 1; type <= 6; ++type) {
        QVERIFY(classroomfixture::clickBoxItem(toolbar, 4, QStringLiteral("shapes_%1").arg(type)));
        QTRY_COMPARE(m_view->action(), int(BoardActionShape));
        // The shapes stand 200 pixels apart and are 160 wide, so the sixth starts at 1080 and ends
        // at 1240, still on the board.
        const QPointF origin(80 + (type - 1) * 200, 200);
        BoardInput::drag(m_view.data(), {at(origin), at(origin + QPointF(80, 80)), at(origin + QPointF(160, 160))});
    }
    // The chosen shape, colour and width belong to the class and not to this board, so they would
    // otherwise carry over to later cases.
    BoardShapeObject::resetDefaults();
    QCOMPARE(m_view->boardScene()->objectLayer()->childItems().size() >= 6, true);
    const QImage shot = m_view->viewport()->grab().toImage();
    // Each search area reaches 10 pixels beyond its shape on every side. At 180 pixels wide and
    // 200 apart the areas do not overlap, so each count speaks for one shape.
    for (int type = 1; type <= 6; ++type)
        QVERIFY2(PixelCheck::countNear(shot, QRect(70 + (type - 1) * 200, 190, 180, 180), castToColor(5), 40) > 50,
                 qPrintable(QString::number(type)));
    save(m_view.data(), "shapes");
}

void TestBoardScreens::sticker()
{
    show();
    for (int type = 1; type <= 3; ++type) {
        auto *s = new BoardStickerObject(type, castToColor(type + 5), m_view->boardScene()->objectLayer());
        s->setCreator(int(kLocal));
        // The place is given in scene coordinates and converted for the item, as setPos() counts
        // from the parent layer.
        s->setPos(s->fromScene(QPointF(150 + (type - 1) * 300, 250)));
        s->setDisplaySize(QSizeF(200, 200));
        s->show();
    }
    const QImage shot = m_view->viewport()->grab().toImage();
    // Looks at the upper left quarter of the first sticker, which has colour 6; the other two take
    // 7 and 8.
    QVERIFY(PixelCheck::countNear(shot, QRect(150, 250, 100, 100), castToColor(6), 40) > 100);
    save(m_view.data(), "stickers");
}

void TestBoardScreens::textBeingEdited()
{
    show();
    QVERIFY(pick(BoardActionText));
    BoardInput::click(m_view.data(), at({300, 300}));
    QVERIFY(m_view->boardScene()->isEditingText());
    // The keys go to the viewport, as typed ones do, and reach the text box through the scene's
    // focus.
    QTest::keyClicks(m_view->viewport(), QStringLiteral("Board text"));
    save(m_view.data(), "text_editing");
}

void TestBoardScreens::selectedPicture()
{
    show();
    const QString file = m_files.filePath("picture.png");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(PixelCheck::pngBytes(QSize(360, 240), QColor("#48BD32")));
    out.close();
    // Picked before the insertion, because the case needs the new picture selected, with its box
    // and tool bar shown.
    QVERIFY(pick(BoardActionSelect));
    m_view->insertPicture(file);
    auto *picture = dynamic_cast<BoardPictureObject *>(m_view->boardScene()->focusItem());
    QVERIFY(picture && picture->isSelected());
    picture->setPos(picture->fromScene(QPointF(400, 200)));
    // The picture was moved by code and not by a drag, so its tool bar is put in its place by an
    // explicit call.
    picture->repositionToolBar();
    QVERIFY(picture->boundingBox() && picture->boundingBox()->isVisible());
    QVERIFY(picture->toolBar() && picture->toolBar()->isVisible());
    save(m_view.data(), "picture_selected");
    const QImage shot = m_view->viewport()->grab().toImage();
    // Every pixel must match, 220 * 140 = 30800 of them. The area lies well inside the picture,
    // which covers 400 to 760 across and 200 to 440 down, so the frame and handles at its edges do
    // not disturb the count.
    QVERIFY(PixelCheck::countNear(shot, QRect(410, 210, 220, 140), QColor("#48BD32"), 10) == 220 * 140);
}

void TestBoardScreens::watermarkAndPageToolbar()
{
    // The course's theme names the watermark; the service serves it.
    m_room.serveFile(QStringLiteral("wm.png"), PixelCheck::pngBytes(QSize(120, 40), QColor("#A429CA")));
    // Set before show(), since the class is opened with the course as it stands then. Place and
    // size are fractions and not pixels.
    m_room.course.config = QJsonObject{
        {"theme", QJsonObject{{"white_board", QJsonObject{{"image_x", 0.7}, {"image_y", 0.05}, {"image_width", 0.25},
                                                          {"image_height", 0.1},
                                                          {"image_url", m_room.fileUrl(QStringLiteral("wm.png"))}}}}}};
    show();
    // The image has to be fetched from its address first, so it appears some time after the board.
    QTRY_VERIFY(!m_view->watermarkImage().isNull());
    QVERIFY(m_view->isOperable()); // the teacher's
    m_view->scrollTo(m_view->pageHeight() * 2);
    // The tool bar counts pages from 1, so scrolling down by two page heights shows page 3.
    QCOMPARE(m_view->pageToolbar()->currentPage(), 3);
    const QImage shot = m_view->viewport()->grab().toImage();
    // The rectangle is in the board's coordinates and the grabbed image in those of the viewport,
    // so the scroll position is taken off its y.
    QVERIFY(PixelCheck::countNear(shot, m_view->watermarkRect().translated(0, -m_view->scrollPosition()), QColor("#A429CA"), 20)
            > 5000);
    save(m_view.data(), "watermark_page_toolbar");
}

// A web courseware's layer board over its page, built on its own (no class shows one here).
void TestBoardScreens::layerBoardOverAPage()
{
    QWidget page;
    page.setStyleSheet("background:#FFCC01;");
    page.resize(960, 540);
    // The board is a child of the page, and both live on the stack. Declared second, it is
    // destroyed first and leaves its parent before the page would delete it.
    LayerBoardView board(&page);
    board.resize(960, 540);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    board.setPageCount(3);
    QTRY_VERIFY(board.boardScene()->writingLayer()->canvas());
    // There is no tool bar here, so the tool and the colour are set directly.
    board.setAction(BoardActionPen);
    BoardGlobalData::getInstance()->setWritingColor(castToColor(1));
    BoardInput::drag(&board, {QPoint(100, 100), QPoint(300, 200), QPoint(500, 150), QPoint(700, 300)});
    // The page is grabbed and not the board, because the case is about the page showing through
    // the layer above it.
    const QImage shot = page.grab().toImage();
    // Of the 10000 pixels in this corner, which the stroke does not touch, more than 9000 must
    // still have the page's own colour.
    QVERIFY(PixelCheck::countNear(shot, QRect(0, 400, 100, 100), QColor("#FFCC01"), 10) > 9000);
    QVERIFY(PixelCheck::countNear(shot, QRect(100, 100, 600, 200), castToColor(1), 30) > 300);
    save(&page, "layer_board");
}

void TestBoardScreens::indicators()
{
    show();
    RoomPuppet *other = m_room.addPuppet(kStudent + 1, 6, QStringLiteral("Zhao"));
    QVERIFY(other);
    // The window has to know the second student before the strokes arrive, as its indicator
    // belongs to that participant.
    QTRY_VERIFY(m_room.knows(kStudent + 1));
    BoardScene *scene = m_view->boardScene();
    // A zigzag: the y switches between 4000 and 4300, and each segment starts where the one before
    // it ended.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(m_student->sendGraph(1, segment(2, 3, {3000 + i * 600, 4000 + (i % 2) * 300},
                                                 {3600 + i * 600, 4000 + ((i + 1) % 2) * 300})),
                 0);
    QCOMPARE(other->sendGraph(1, segment(1, 4, {3000, 7000}, {6000, 7200})), 0);
    // The student's laser pointer, shown and moved.
    QCOMPARE(m_student->sendGraph(1, pointer({-1, -1})), 0);
    QCOMPARE(m_student->sendGraph(1, pointer({9000, 3000})), 0);
    // The checks below do not poll, so everything both students sent has to have come through
    // first.
    QVERIFY(m_room.passedThrough(m_student));
    QVERIFY(m_room.passedThrough(other));
    // A hovering pen of the local user writes nothing but brings up the pen indicator, which is
    // separate from those of the other writers.
    m_view->dispatchPenEvent(PenEvent(PenEvent::HoverMove, {1000, 500}, {1010, 505}, 0, 0.5));
    QVERIFY(scene->writingIndicator(int(kStudent))->isVisible());
    QCOMPARE(scene->writingIndicator(int(kStudent))->name(), QString("Lin"));
    QVERIFY(scene->writingIndicator(int(kStudent + 1))->isVisible());
    QVERIFY(scene->mouseIndicator()->isVisible());
    QVERIFY(scene->penIndicator()->isVisible());
    save(m_view.data(), "indicators");
}

void TestBoardScreens::remote()
{
    // The student's strokes and objects come through the room to the class's board on the
    // classroom window's canvas.
    show();
    BoardView *view = m_view;
    QCOMPARE(view->boardId(), kBoard);
    int sent = 0;
    // Six strokes of 24 segments make 144 messages, and the unit number stroke + 1 tells the board
    // which belong together.
    for (int stroke = 0; stroke < 6; ++stroke) {
        for (int j = 0; j < 24; ++j) {
            uchar d[30] = {11, 2};
            qToLittleEndian<qint16>(kBoard, d + 2);
            d[4] = 1;
            // The colours run 1, 2, 3, 4, 5 and 1 again, so the first and the last stroke share
            // the colour that is counted below.
            d[7] = uchar(1 + stroke % 5);
            qToLittleEndian<qint32>(stroke + 1, d + 8);
            // Point k of the stroke's wave. Segment j goes from point j to point j + 1, so
            // neighbours meet and the stroke has no gaps.
            const auto at = [&](int k) {
                return QPoint(2000 + k * 600, 1800 + stroke * 1400 + int(500 * std::sin(k / 3.0 + stroke)));
            };
            qToLittleEndian<qint32>(at(j).x(), d + 12);
            qToLittleEndian<qint32>(at(j).y(), d + 16);
            qToLittleEndian<qint32>(at(j + 1).x(), d + 20);
            qToLittleEndian<qint32>(at(j + 1).y(), d + 24);
            d[28] = 60;
            QCOMPARE(m_student->sendGraph(1, QByteArray(reinterpret_cast<const char *>(d), 30)), 0);
            ++sent;
        }
    }
    BoardWritingLayer *layer = view->boardScene()->writingLayer();
    // The 144 segments must be gathered into six units, not drawn as separate ones.
    QTRY_COMPARE(layer->units().size(), 6);
    // The last stroke was sent last, so its 24 lines show that the sending is through.
    QTRY_VERIFY(layer->unit((quint64(6) << 32) | kStudent)->lines().size() == 24);
    QVERIFY(view->boardScene()->writingIndicator(int(kStudent))->isVisible());
    const QImage shot = view->viewport()->grab().toImage();
    QVERIFY(PixelCheck::countNear(shot, QRect(0, 0, 1280, 720), castToColor(1), 30) > 300);

    // The student's objects, stored in the room: the window hands them to the courseware.
    const auto store = [&](quint32 id, auto cmd) {
        // The command is taken by value, so the board's number goes into a copy, and one lambda
        // serves the shape, sticker and text events alike.
        cmd.cw_id = kBoard;
        // The object's number is added to a fixed base to form its key: 501 is 0x1F5, which gives
        // 0x640001F5. A different number for each object keeps one from replacing another.
        return m_student->kvSet(0x64000000u + id, ConvertSyncCmdToJson(&cmd)) == 0;
    };
    BoardShapeSyncEvent rectangle;
    rectangle.object_id = 501;
    rectangle.creator_id = int(kStudent);
    rectangle.type = 4;
    rectangle.width = 3;
    rectangle.style = 1;
    rectangle.color = 3;
    // Two opposite corners. At 15 logical units to a pixel they lie at about (733, 80) and (1167,
    // 280), so the area checked at the end holds the left side and most of the upper and lower
    // ones.
    rectangle.points = {{0, 11000, 1200}, {0, 17500, 4200}};
    QVERIFY(store(501, rectangle));
    // Copied from the rectangle, so the creator, the width and the style are the same; the id,
    // type, colour and points are replaced below.
    BoardShapeSyncEvent arrow = rectangle;
    arrow.object_id = 502;
    arrow.type = 2;
    arrow.color = 4;
    arrow.points = {{0, 11000, 9800}, {0, 17500, 6000}};
    QVERIFY(store(502, arrow));
    BoardStickerSyncEvent star;
    star.object_id = 503;
    star.creator_id = int(kStudent);
    star.type = 1;
    star.color = 2;
    star.width = 1800;
    star.height = 1800;
    // The star is 120 pixels wide and starts at (900, 113), which puts it inside the rectangle.
    // Its colour is 2, so it does not add to the count for the outline.
    star.pos_x = 13500;
    star.pos_y = 1700;
    QVERIFY(store(503, star));
    BoardTextSyncEvent label;
    label.object_id = 504;
    label.creator_id = int(kStudent);
    label.z = 3;
    label.pos_x = 11000;
    label.pos_y = 8200;
    label.color = 1;
    label.font_size = 28;
    label.value = QStringLiteral("Lin: slope = 2");
    QVERIFY(store(504, label));
    BoardEventHandler *handler = view->eventHandler();
    // The objects arrive one by one through the room, so each is waited for by its id before the
    // board is grabbed.
    for (qint16 id : {501, 502, 503, 504})
        QTRY_VERIFY(handler->object(id));
    QCoreApplication::processEvents();
    const QImage withObjects = view->viewport()->grab().toImage();
    // The rectangle's outline in its colour, where no stroke was drawn.
    QVERIFY(PixelCheck::countNear(withObjects, QRect(720, 60, 420, 240), castToColor(3), 40) > 100);
    save(view, "remote");
}

QTEST_MAIN(TestBoardScreens)
#include "tst_boardscreens.moc"
