// What the user does on the live canvas: tool ids, the sheet and share tools, hand-up through
// the room, paste, drag and drop, and the naming of waiting pictures.
#include "guispy.h"
#include "barsfixture.h"
#include "boardeventhandler.h"
#include "boardview.h"
#include "boxview.h"
#include "boardviewmanager.h"
#include "canvasview.h"
#include "classroomuploadwidget.h"
#include "izoneframe.h"
#include "klocale.h"
#include "mainbottombarview.h"
#include "maintabbarview.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "coursewarebasewidget.h"
#include "coursewaresourcewidget.h"
#include "ploginmanager.h"
#include "proomuserlistwidget.h"
#include "puserlistdialog.h"
#include "puserlistwidget.h"
#include "roompuppet.h"
#include "screenshareselectwnd.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "toolbarfixture.h"
#include "userlistitemmodel.h"
#include "userlistview.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

using namespace KX;
using namespace barsfixture;

namespace {
// The local user and the puppets must use the same room number to receive each other's messages,
// and each needs a uid of its own. kLocal is also the uid expected as sharer in the room's state.
constexpr quint32 kRoom = 4410;
constexpr quint32 kLocal = 500;
constexpr quint32 kTeacher = 900;
constexpr quint32 kStudent = 600;

// The search covers all descendants of the parent and takes the last toast found. An empty string
// means there is no toast, which lets a test also check that none was shown.
QString toastText(QWidget *parent)
{
    const QList<ToastWidget *> toasts = parent->findChildren<ToastWidget *>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

// Writes a small red picture whose format follows the suffix of the name. An existing file of that
// name is overwritten, and a failed save gives an empty path.
QString pictureFile(const QString &folder, const QString &name)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = folder + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

// The caller gets ownership. The clipboard takes it over in setMimeData(), while the drag tests
// have to hold the object in a QScopedPointer, because drag and drop events only point to it.
QMimeData *mimeOf(const QStringList &files, bool withImage)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(file);
    // With no files the URL entry is left out altogether, so that image-only data does not look
    // like a list of files.
    if (!urls.isEmpty())
        mime->setUrls(urls);
    if (withImage) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        mime->setImageData(image);
    }
    return mime;
}

// Initialises the wrapper if needed, sets the local uid, asks to join and waits for the room's
// answer. A test that gets true is inside the room and has to call leave_room() when it is done.
bool joinLocal(int identity)
{
    // Static because the wrapper is a singleton that is initialised only once with this path. A
    // local folder would be deleted on return, while later joins still use the wrapper.
    static QTemporaryDir folder;
    ZoneFrameWrapper *wrapper = ZoneFrameWrapper::instance();
    if (!wrapper->isInited() && !wrapper->Init(folder.path()))
        return false;
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = int(kLocal);
    PLoginManager::getInstance()->setInfo(info);
    // The spy has to exist before join_room() is called, or an early notification would be missed
    // and the wait would run out.
    GuiSpy connected(wrapper, &ZoneFrameWrapper::signal_on_connect_notify);
    MultiSdk::JoinParameters params = RoomPuppet::joinParameters(kRoom, kLocal, identity, QStringLiteral("local"), 0);
    if (wrapper->GetZoneFrame()->join_room(&params) != 0)
        return false;
    // join_room() returning 0 only means that the request was taken. The join counts when one
    // notification arrives within 5 seconds and its first value, the result code, is 0.
    return QTest::qWaitFor([&] { return connected.count() == 1; }, 5000) && connected.first().value(0).toUInt() == 0;
}
} // namespace

// Most tests build a Live canvas outside any room and call its slots or send it Qt events. Two go
// further, shareToolReachesTheRoom and studentHandupReachesTheRoomOnce: they join with joinLocal()
// before the canvas is built, let a RoomPuppet join the same room, and check what the puppet
// receives. init() makes the teacher the default identity, so a test for a student has to call
// joinAs(6) itself. Course manager, board manager, clipboard and room connection outlast a test,
// so whatever a test changes there must be put back or set again.
class TestCanvasActions : public QObject
{
    Q_OBJECT
    TestService m_service;
    QScopedPointer<TempHome> m_home;
    // Lives as long as the test object, so file paths on the clipboard or in a drag stay valid
    // during a test. Data rows reuse the same file names and overwrite them.
    QTemporaryDir m_files;

    // A teacher's live canvas on a background widget, operable.
    struct Live
    {
        // Declared before the canvas because members are built in this order and the canvas needs
        // its parent. The background owns the canvas and deletes it, so canvas is a plain pointer
        // without a delete.
        QWidget background;
        CanvasView *canvas;
        Live() : canvas(new CanvasView(ClassModeLive, &background))
        {
            background.resize(1280, 720);
            canvas->resize(1280, 720);
            // The paste and drop tests rely on this. The cases without rights either withdraw it
            // again or build a canvas of their own.
            canvas->SetOperable(0, true);
        }
    };

private slots:
    void initTestCase()
    {
        loadStrings();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        m_service.setReply("/event/report", TestService::Reply::json(R"({"code":0,"msg":"ok","data":{}})"));
        QVERIFY(m_files.isValid());
    }

    void init()
    {
        m_home.reset(new TempHome);
        useCourse(0);
        // Runs before the test body, so a Live canvas is built for a teacher unless the test calls
        // joinAs() again first.
        joinAs(9);
    }
    void cleanup()
    {
        // The clipboard belongs to the application and not to the canvas, so its content would
        // otherwise still be there for the next test.
        QGuiApplication::clipboard()->clear();
        m_home.reset();
    }

    void liveCanvasHasBarsReplayNone()
    {
        Live live;
        QVERIFY(live.canvas->Tabbar() && live.canvas->Toolbar() && live.canvas->Bottombar());
        // The bars are siblings of the canvas on the background, not its children. Showing or
        // hiding the canvas alone therefore does not carry them along.
        QCOMPARE(live.canvas->Toolbar()->parentWidget(), &live.background);
        QCOMPARE(live.canvas->Bottombar()->parentWidget(), &live.background);
        QVERIFY(live.canvas->IsOperable());
        CanvasView replay(ClassModeReplay);
        QVERIFY(!replay.Tabbar() && !replay.Toolbar() && !replay.Bottombar());
        // A replay canvas must stay inoperable even when it is told otherwise.
        replay.SetOperable(0, true);
        QVERIFY(!replay.IsOperable());
        replay.onToolbarButtonClicked(700); // no views, no bars: nothing happens
        replay.onBottombarButtonClicked(3);
    }

    void toolIdsToBoardActions_data()
    {
        // The action -7 stands for "unchanged": the test presets it, and the ignored ids must
        // leave it alone.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("action");
        QTest::newRow("no tool") << 0 << 0;
        QTest::newRow("select") << 1 << 1;
        QTest::newRow("pen") << 2 << 13;
        QTest::newRow("text") << 3 << 11;
        QTest::newRow("shape") << 4 << 12;
        QTest::newRow("eraser") << 5 << 2;
        QTest::newRow("laser") << 6 << 3;
        QTest::newRow("gadget box: ignored") << 100 << -7;
        QTest::newRow("separator: ignored") << -1 << -7;
    }

    void toolIdsToBoardActions()
    {
        QFETCH(int, id);
        QFETCH(int, action);
        Live live;
        // Without this preset an ignored id could not be told from id 0, which really sets action
        // 0, or from an action left by the row before.
        BoardViewManager::getInstance()->setAction(-7);
        live.canvas->onToolbarButtonClicked(id);
        QCOMPARE(BoardViewManager::getInstance()->action(), action);
    }

    void sheetToolOnlyWithoutOpenSheet()
    {
        Live live;
        // A plain widget will do, since only the pointer being set matters here.
        QWidget sheet;
        live.canvas->SetAnswerSheetView(&sheet);
        live.canvas->onToolbarButtonClicked(105);
        // A null request id shows that no sheet request was started. After the pointer is cleared,
        // the same click must produce an id.
        QVERIFY(live.canvas->SheetInfoRequestId().isNull());
        live.canvas->SetAnswerSheetView(nullptr);
        live.canvas->onToolbarButtonClicked(105);
        QVERIFY(!live.canvas->SheetInfoRequestId().isNull());
    }

    void shareToolWhileReceivingAShare()
    {
        Live live;
        PCourseManager::getInstance()->setRemoteScreenShown(true);
        live.canvas->onToolbarButtonClicked(106);
        // The flag sits in the singleton course manager and would block sharing in later tests.
        // The toast already exists by now, so it can still be read afterwards.
        PCourseManager::getInstance()->setRemoteScreenShown(false);
        QCOMPARE(toastText(live.canvas), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCREEN_SHARING")));
    }

    // The teacher's way to a share: the gadget button, its box, the share item.
    void shareToolReachesTheRoom()
    {
        // The local user has to be in the room before the canvas is constructed, as the canvas
        // gets its bars and boxes for the teacher at that point.
        QVERIFY(joinLocal(9));
        RoomPuppet student(kRoom, kStudent, 6, QStringLiteral("S"));
        QVERIFY(student.join());
        joinAs(9);
        QWidget background;
        background.resize(1280, 720);
        auto *canvas = new CanvasView(ClassModeLive, &background);
        canvas->resize(1280, 720);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        // Made inside the room, the canvas has the teacher's boxes and bars.
        MainToolbarView *toolbar = canvas->Toolbar();
        QVERIFY(toolbar->isVisible());
        QVERIFY(canvas->Bottombar()->isVisible());
        QVERIFY(canvas->Bottombar()->button(MainBottombarView::UserListButton)->isVisible());
        BoxView *gadgets = toolbar->boxOf(100);
        QVERIFY(gadgets);
        // Entering the gadget button, not clicking it, opens its box. The box may appear with a
        // delay, hence the wait before an item is clicked.
        send(toolbar->button(100), QEvent::Enter);
        QTRY_VERIFY(gadgets->isVisible());
        QVERIFY(toolbarfixture::clickItem(gadgets, QStringLiteral("ScreenShare")));

        // The room hands the local user the share channel, and the share window opens.
        QTRY_VERIFY(canvas->GetShareSelectWnd());
        // No toast means that the canvas did not turn the share down, as it does in
        // shareToolWhileReceivingAShare.
        QVERIFY(toastText(canvas).isEmpty());
        zedur::ScreenShareState state;
        QVERIFY(zedur::screen_share_state(kRoom, &state));
        // Asks the room itself, so the test does not rest on the canvas's own view of who is
        // sharing.
        QCOMPARE(state.sharer, kLocal);
        // Searches the whole log because it is not cleared here and other events may come before
        // or after the one wanted. An empty log gives false, so the wait simply goes on.
        auto reported = [this] {
            const QList<TestService::Request> events = m_service.requests("/event/report");
            return std::any_of(events.cbegin(), events.cend(),
                               [](const TestService::Request &r) { return r.body.contains("10023"); });
        };
        QTRY_VERIFY(reported());
        // Once the screen runs, the student receives it.
        emit canvas->GetShareSelectWnd()->startButton()->clicked();
        QVERIFY(student.waitFor(QStringLiteral("on_vch_start_play"), ofPicture(1)));
        // Closing the window must end the share as well: the canvas drops its pointer, and the
        // student is told that the picture stopped.
        canvas->GetShareSelectWnd()->close();
        QTRY_VERIFY(!canvas->GetShareSelectWnd());
        QVERIFY(student.waitFor(QStringLiteral("on_vch_stop_play"), ofPicture(1)));
        // The connection belongs to the singleton wrapper and outlives the canvas, so without
        // leaving, the next joinLocal() would start from inside a room.
        ZoneFrameWrapper::instance()->GetZoneFrame()->leave_room();
    }

    void tabClickRaisesTheCourseware()
    {
        Live live;
        CoursewareInfo board;
        board.id = 1;
        board.type = CoursewareBoard;
        // This flag is set for the first board only. That board must remain the main board view
        // below, even while the second one is on display.
        board.flags = 0x1;
        board.file_name = QStringLiteral("board");
        CoursewareInfo second = board;
        second.id = 11;
        second.flags = 0;
        second.file_name = QStringLiteral("second board");
        CoursewareBaseWidget *first = live.canvas->CreateCWWidget(board);
        CoursewareBaseWidget *other = live.canvas->CreateCWWidget(second);
        QVERIFY(first && other);
        MainTabbarView *bar = live.canvas->Tabbar();
        QCOMPARE(bar->tabCount(), 2);
        live.canvas->SetCurrDisplayWidget(first);
        // Tab ids are of type short, and QCOMPARE needs the same type on both sides.
        QCOMPARE(bar->currentTabId(), short(1));
        live.canvas->onTabbarTabClicked(11);
        QCOMPARE(live.canvas->GetCurrDisplayWidget(), other);
        QCOMPARE(bar->currentTabId(), short(11));
        // The current board view follows the tab, while the main one stays with the first board.
        QCOMPARE(live.canvas->getCurrentBoardView(), other->GetBoardView());
        QCOMPARE(live.canvas->GetMainBoardView(), first->GetBoardView());

        // A courseware that asks to close goes the tab's way, and its tab leaves with it.
        emit other->shouldClose(11);
        QVERIFY(!live.canvas->GetCourseware(11));
        // The courseware is already gone at this point, but the bar may still list its tab among
        // those being closed, so the test looks there and not at the tab count.
        QVERIFY(bar->closingIds().contains(11));
        // With the displayed courseware gone, the display has to fall back to the remaining one.
        QCOMPARE(live.canvas->GetCurrDisplayWidget(), first);
    }

    void undoAndRedoFollowTheCurrentBoard()
    {
        Live live;
        CoursewareInfo info;
        info.type = CoursewareBoard;
        info.id = 1;
        info.flags = 0x1;
        CoursewareBaseWidget *first = live.canvas->CreateCWWidget(info);
        info.id = 11;
        info.flags = 0;
        CoursewareBaseWidget *second = live.canvas->CreateCWWidget(info);
        QVERIFY(first && second);
        // The board view and its event handler may be ready only after the event loop has run. The
        // undo stack is reached through both pointers, so both have to be waited for.
        QTRY_VERIFY(first->GetBoardView() && first->GetBoardView()->eventHandler());
        QTRY_VERIFY(second->GetBoardView() && second->GetBoardView()->eventHandler());
        QUndoStack *stack = first->GetBoardView()->eventHandler()->undoStack();
        QPushButton *undo = live.canvas->Toolbar()->undoButton();
        QPushButton *redo = live.canvas->Toolbar()->redoButton();

        live.canvas->SetCurrDisplayWidget(first);
        QVERIFY(!undo->isEnabled());
        // A bare QUndoCommand changes nothing when undone or redone. Only the stack's index moves,
        // here from 0 to 1, which is enough to drive the buttons.
        stack->push(new QUndoCommand(QStringLiteral("mark")));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        live.canvas->onTabbarTabClicked(11);
        // The command is still on the first board's stack; the button goes grey because it now
        // reflects the second board's empty one.
        QVERIFY(!undo->isEnabled());
        live.canvas->onToolbarButtonClicked(700); // the other board: nothing to undo
        QCOMPARE(stack->index(), 1);

        live.canvas->onTabbarTabClicked(1);
        QVERIFY(undo->isEnabled());
        live.canvas->onToolbarButtonClicked(700);
        // Id 700 undoes and takes the index from 1 to 0; id 701 below redoes and brings it back to
        // 1.
        QCOMPARE(stack->index(), 0);
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        live.canvas->onToolbarButtonClicked(701);
        QCOMPARE(stack->index(), 1);
    }

    void pasteFromClipboard_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("imageData");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        // Modifiers and key travel through the table as plain int and are cast back for
        // keyClick().
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("one file") << 1 << false << ctrl << int(Qt::Key_V) << true;
        // Files take precedence: two of them are refused, and the image data that is also present
        // must not serve as a fallback.
        QTest::newRow("two files: image data not tried") << 2 << true << ctrl << int(Qt::Key_V) << false;
        QTest::newRow("image data") << 0 << true << ctrl << int(Qt::Key_V) << true;
        // Only Ctrl+V with no further modifier counts as paste, although the image data itself
        // would be usable.
        QTest::newRow("ctrl+shift+v") << 0 << true << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_V)
                                      << false;
        QTest::newRow("plain v") << 0 << true << int(Qt::NoModifier) << int(Qt::Key_V) << false;
        QTest::newRow("nothing to paste") << 0 << false << ctrl << int(Qt::Key_V) << false;
    }

    void pasteFromClipboard()
    {
        QFETCH(int, files);
        QFETCH(bool, imageData);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(bool, saved);
        QStringList paths;
        for (int i = 0; i < files; ++i)
            paths << pictureFile(m_files.path(), QStringLiteral("clip%1.png").arg(i));
        // Set before the key press, because the canvas reads the clipboard when the shortcut
        // arrives. The clipboard now owns the data.
        QGuiApplication::clipboard()->setMimeData(mimeOf(paths, imageData));
        Live live;
        QSignalSpy pictures(live.canvas, &CanvasView::pictureToBeUploaded);
        QTest::keyClick(live.canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pictures.count(), saved ? 1 : 0);
        if (saved) {
            const QString path = pictures.first().first().toString();
            // The signal carries a path, so the file is loaded to show that a readable picture was
            // really written.
            QVERIFY(QImage(path).width() > 0);
            QVERIFY(QFileInfo(path).fileName().startsWith(
                Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PICTURE")) + QLatin1Char('-')));
        }
    }

    void pasteNeedsRights()
    {
        QGuiApplication::clipboard()->setMimeData(mimeOf({}, true));
        // Not a Live canvas, since that one is made operable in its constructor.
        CanvasView canvas(ClassModeLive);
        canvas.SetOperable(0, false); // a student without rights
        QSignalSpy pictures(&canvas, &CanvasView::pictureToBeUploaded);
        QTest::keyClick(&canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pictures.count(), 0);
    }

    void twoPastesInOneSecondGetTwoNames()
    {
        QGuiApplication::clipboard()->setMimeData(mimeOf({}, true));
        Live live;
        QSignalSpy pictures(live.canvas, &CanvasView::pictureToBeUploaded);
        // The two key presses follow each other without a wait, so they nearly always fall within
        // the same second, where a name made from the time alone would be used twice.
        QTest::keyClick(live.canvas, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(live.canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pictures.count(), 2);
        const QString first = pictures.at(0).first().toString();
        const QString second = pictures.at(1).first().toString();
        QVERIFY(first != second);
        QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
        // Once the first upload is done its name is free again.
        const QString a = live.canvas->ReservePictureName(QStringLiteral("p"));
        const QString b = live.canvas->ReservePictureName(QStringLiteral("p"));
        // Cutting four characters removes ".png". If a were "p-1.png", its stem would be "p-1" and
        // b would have to be "p-1-2.png". When the clock moves on between the two calls the stems
        // differ, no suffix is needed, and the check is left out.
        if (a.left(a.size() - 4) == b.left(a.size() - 4))
            QCOMPARE(b, a.left(a.size() - 4) + QStringLiteral("-2.png"));
        live.canvas->ReleasePictureName(a);
        const QString c = live.canvas->ReservePictureName(QStringLiteral("p"));
        // Only b is still reserved here. c may take the released name or a newer one, but never
        // b's.
        QVERIFY(c != b);
    }

    void screenshotSavedUnlessTooSmall_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("saved");
        QTest::newRow("big enough") << QSize(15, 15) << true;
        // Each side is checked by itself and not the area: 14 by 200 is far more pixels than 15 by
        // 15 and is still refused.
        QTest::newRow("too narrow") << QSize(14, 200) << false;
        QTest::newRow("too low") << QSize(200, 14) << false;
    }

    void screenshotSavedUnlessTooSmall()
    {
        QFETCH(QSize, size);
        QFETCH(bool, saved);
        Live live;
        QSignalSpy pictures(live.canvas, &CanvasView::pictureToBeUploaded);
        QPixmap shot(size);
        shot.fill(Qt::green);
        // Hands the pixmap straight to the slot, so no real screen capture is needed.
        live.canvas->onScreenshotTaken(shot);
        QCOMPARE(pictures.count(), saved ? 1 : 0);
        if (saved) {
            const QString name = QFileInfo(pictures.first().first().toString()).fileName();
            QVERIFY(name.startsWith(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCREEN_SHOT")) + '-'));
            // The picture must be saved in its full size, without scaling or cropping.
            QCOMPARE(QImage(pictures.first().first().toString()).size(), size);
        } else {
            // A refused screenshot must not vanish silently; the user is told why.
            QCOMPARE(toastText(live.canvas),
                     Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCREEN_SHOT_TOO_SMALL")));
        }
    }

    void dragEnter_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("operable");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one file") << 1 << true << true;
        // As with paste, only a single file is taken.
        QTest::newRow("two files") << 2 << true << false;
        QTest::newRow("not operable") << 1 << false << false;
    }

    void dragEnter()
    {
        QFETCH(int, files);
        QFETCH(bool, operable);
        QFETCH(bool, accepted);
        Live live;
        if (!operable) {
            joinAs(6);
            live.canvas->SetOperable(0, false);
        }
        QStringList paths;
        for (int i = 0; i < files; ++i)
            paths << pictureFile(m_files.path(), QStringLiteral("drag%1.png").arg(i));
        // The event keeps just a pointer to the data, so the data has to live until the event has
        // been handled. The scoped pointer frees it afterwards.
        QScopedPointer<QMimeData> mime(mimeOf(paths, false));
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
        // Starts out refused, so that an accepted event can only be the work of the canvas.
        event.setAccepted(false);
        QCoreApplication::sendEvent(live.canvas, &event);
        QCOMPARE(event.isAccepted(), accepted);
    }

    void dropFromOutsideUploadsToTheRoot()
    {
        Live live;
        const QString path = pictureFile(m_files.path(), QStringLiteral("dropped.png"));
        QScopedPointer<QMimeData> mime(mimeOf({path}, false));
        // A drop reaches the widget that accepted the drag's entry.
        auto enter = [&] {
            QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(live.canvas, &event);
            return event.isAccepted();
        };

        QWidget sheet;
        live.canvas->SetAnswerSheetView(&sheet);
        QVERIFY(enter());
        // With a sheet open the entry is still accepted, but the drop itself must do nothing: no
        // upload window and no path in the list.
        QDropEvent ignored(QPointF(10, 10), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(live.canvas, &ignored);
        QVERIFY(!live.canvas->UploadWidget()->isVisible());
        QVERIFY(live.canvas->UploadWidget()->uploadingPaths().isEmpty());

        live.canvas->SetAnswerSheetView(nullptr);
        // A drop ends a drag, so the second one needs an entry of its own.
        QVERIFY(enter());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(live.canvas, &drop);
        QVERIFY(live.canvas->UploadWidget()->isVisible());
        // Uploads are listed by their target path. The root folder gives a leading slash followed
        // by the bare file name, without the local folder.
        QVERIFY(live.canvas->UploadWidget()->uploadingPaths().contains(QStringLiteral("/dropped.png")));
    }

    void studentHandupReachesTheRoomOnce()
    {
        QVERIFY(joinLocal(6));
        RoomPuppet teacher(kRoom, kTeacher, 9, QStringLiteral("T"));
        QVERIFY(teacher.join());
        joinAs(6);
        QWidget background;
        auto *canvas = new CanvasView(ClassModeLive, &background);
        MainBottombarView *bar = canvas->Bottombar();
        bar->applyLocalRole(6);
        bar->show();
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        QPushButton *handup = bar->button(MainBottombarView::HandupButton);
        QTest::mouseClick(handup, Qt::LeftButton);
        // Falls into the rest after the first click, so it must not send a second message.
        QTest::mouseClick(handup, Qt::LeftButton);
        QVERIFY(teacher.waitFor(QStringLiteral("on_ctrl_message")));
        // waitFor() is satisfied by the first message. Settling before the count gives an unwanted
        // second one the chance to show up.
        QVERIFY(teacher.settle());
        QCOMPARE(teacher.records(QStringLiteral("on_ctrl_message")).size(), 1);
        // Shortens the five-second rest by restarting the bar's own timer.
        bar->handupLockTimer()->start(1);
        QTRY_VERIFY(handup->isEnabled());

        // A teacher's hand-up button sends nothing.
        joinAs(9);
        // Calls the slot directly, so the bar's own handling of the button plays no part and only
        // the canvas's decision is tested. The count must stay at the student's one message.
        canvas->onBottombarButtonClicked(MainBottombarView::HandupButton);
        QVERIFY(teacher.settle());
        QCOMPARE(teacher.records(QStringLiteral("on_ctrl_message")).size(), 1);
        ZoneFrameWrapper::instance()->GetZoneFrame()->leave_room();
    }

    void userListButtonTogglesTheList()
    {
        Live live;
        live.background.show();
        live.canvas->show();
        MainBottombarView *bar = live.canvas->Bottombar();
        live.canvas->onBottombarButtonClicked(MainBottombarView::UserListButton);
        QVERIFY(live.canvas->UserListView() && live.canvas->UserListView()->isVisible());
        // The slot is called without a real click, so the checked state has to come from the
        // canvas, which keeps it in step with the list's visibility.
        QVERIFY(bar->button(MainBottombarView::UserListButton)->isChecked());
        live.canvas->onBottombarButtonClicked(MainBottombarView::UserListButton);
        QVERIFY(!live.canvas->UserListView()->isVisible());
        QVERIFY(!bar->button(MainBottombarView::UserListButton)->isChecked());

        // One dialog for the canvas's life; a rebuild of the room state empties its in-room rows.
        PUserListDialog *dialog = live.canvas->UserListView();
        // The cast gives both sides the type QWidget *, which QCOMPARE needs.
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(live.canvas));
        live.canvas->onBottombarButtonClicked(MainBottombarView::UserListButton);
        QCOMPARE(live.canvas->UserListView(), dialog);
        KX::UserListItemModel *rows = dialog->userListWidget()->roomUserListWidget()->userListView()->model();
        MultiSdk::UserInfo student;
        student.uid = 601;
        student.identity = 6;
        // Puts one row into the model by hand, as no room is joined here. Without it the zero
        // after PrepareRebuild() would prove nothing.
        rows->OnUserAdd(student);
        QCOMPARE(rows->rowCount(), 1);
        live.canvas->PrepareRebuild();
        QCOMPARE(rows->rowCount(), 0);
    }

    void sourcePanelHoldsTheTabbarOpaque()
    {
        Live live;
        live.background.show();
        MainTabbarView *bar = live.canvas->Tabbar();
        live.canvas->onTabbarAdded();
        // A QPointer turns null when the panel is deleted, so the test can see the deletion later
        // without touching freed memory.
        QPointer<QWidget> panel = live.canvas->SourcePanel();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(bar->isHeld());
        panel->close();
        // The canvas forgets the panel as soon as it closes, while the object itself is only
        // marked for deletion and still exists at this point.
        QVERIFY(!live.canvas->SourcePanel());
        QVERIFY(!bar->isHeld());
        // Carries out pending deleteLater() calls at once; without a running event loop they would
        // stay queued and the QPointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!panel);
        // A closed panel must not block the next one: the add button has to work again and hold
        // the bar again.
        live.canvas->onTabbarAdded();
        QVERIFY(live.canvas->SourcePanel() && live.canvas->SourcePanel()->isVisible());
        QVERIFY(bar->isHeld());
    }

    void addButtonOpensTheRealPicker()
    {
        Live live;
        live.background.show();
        MainTabbarView *bar = live.canvas->Tabbar();
        live.canvas->onTabbarAdded();
        // The cast gives null for a panel of another class, so the next check also covers the
        // type.
        QPointer<CoursewareSourceWidget> picker = qobject_cast<CoursewareSourceWidget *>(live.canvas->SourcePanel());
        QVERIFY(picker);
        QCOMPARE(picker.data(), live.canvas->CoursewareSource());
        QVERIFY(picker->isVisible());
        QVERIFY(bar->isHeld());
        // Hidden and asked for again: the same picker comes back, the bar held again.
        picker->hide();
        // Hiding releases the bar just as closing does; otherwise it would stay held with no panel
        // in sight.
        QVERIFY(!bar->isHeld());
        live.canvas->onTabbarAdded();
        QCOMPARE(live.canvas->SourcePanel(), picker.data());
        QVERIFY(picker->isVisible());
        QVERIFY(bar->isHeld());
        // Closed, it goes; the next add makes a new one.
        picker->close();
        QVERIFY(!live.canvas->SourcePanel());
        QVERIFY(!bar->isHeld());
        // Deletion comes later than the close, so the event loop has to run before the pointer
        // turns null.
        QTRY_VERIFY(!picker);
        live.canvas->onTabbarAdded();
        auto *next = qobject_cast<CoursewareSourceWidget *>(live.canvas->SourcePanel());
        QVERIFY(next && next->isVisible());
        // Both accessors must have moved on to the new picker; one still naming the old picker
        // would point to a deleted object.
        QCOMPARE(next, live.canvas->CoursewareSource());
        QVERIFY(bar->isHeld());
    }
};

QTEST_MAIN(TestCanvasActions)
#include "tst_canvasactions.moc"
