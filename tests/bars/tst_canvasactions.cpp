// What the user does on the live canvas: tool ids, the sheet and share tools, hand-up through
// the room, paste, drag and drop, and the naming of waiting pictures.
#include "guispy.h"
#include "gadgetsmanager.h"
#include "boardeventhandler.h"
#include "boardinput.h"
#include "boardview.h"
#include "boxview.h"
#include "answersheetmainview.h"
#include "answersheetview.h"
#include "boardviewmanager.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomuploadwidget.h"
#include "izoneframe.h"
#include "klocale.h"
#include "mainbottombarview.h"
#include "maintabbarview.h"
#include "maintabview.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "coursewarebasewidget.h"
#include "coursewaresourcewidget.h"
#include "ploginmanager.h"
#include "proomuserlistwidget.h"
#include "puserlistdialog.h"
#include "puserlistwidget.h"
#include "replayfile.h"
#include "roompuppet.h"
#include "screenshareselectwnd.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "userlistitemmodel.h"
#include "userlistview.h"
#include "zoneframefeed.h"
#include "synctypeconvert.h"
#include "roomkeys.h"
#include "zoneframewrapper.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

using namespace KX;
using namespace classroomfixture;

namespace {
quint32 s_room = 4410;
constexpr quint32 kLocal = 500;
constexpr quint32 kTeacher = 900;
constexpr quint32 kStudent = 600;

QString toastText(QWidget *parent)
{
    const QList<ToastWidget *> toasts = parent->findChildren<ToastWidget *>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

QString pictureFile(const QString &folder, const QString &name)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = folder + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

QMimeData *mimeOf(const QStringList &files, bool withImage)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(file);
    if (!urls.isEmpty())
        mime->setUrls(urls);
    if (withImage) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        mime->setImageData(image);
    }
    return mime;
}

// The answer of "course/tool/sheet/info": a sheet for these students.
TestService::Reply sheetInfo(const QList<quint32> &uids)
{
    QJsonArray list;
    for (quint32 uid : uids)
        list.append(QJsonObject{{"uid", int(uid)}, {"nick_name", QStringLiteral("s%1").arg(uid)}, {"group_name", ""}});
    return ok(QJsonObject{{"max_online_count", 50}, {"user_list", list}});
}

QByteArray boardMeta(int id, int zorder)
{
    CWMetaSyncCmd meta;
    meta.cw_id = id;
    meta.cw_zorder = zorder;
    meta.cw_type = CoursewareBoard;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("second board");
    return ConvertSyncCmdToJson(&meta);
}
} // namespace

class TestCanvasActions : public QObject
{
    Q_OBJECT
    Classroom m_room;
    TestService &m_service = m_room.service();
    QTemporaryDir m_files;
    RoomPuppet *m_student = nullptr;

    // The launcher opens the class as identity, its window shown as the user sees it.
    ClassroomWindow *openAs(int identity)
    {
        ClassroomWindow *window = m_room.openLive(identity);
        if (!window)
            return nullptr;
        window->show();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    bool clickGadget(CanvasView *canvas, const QString &item) { return clickBoxItem(canvas->Toolbar(), 100, item); }

    // A tab is clicked once its show animation has made it visible.
    bool clickTab(MainTabbarView *bar, short id)
    {
        MainTabView *tab = bar->tab(id);
        return tab && QTest::qWaitFor([tab] { return tab->tabButton()->isVisible(); }, 5000) && click(tab->tabButton());
    }

    // The teacher's sheet, opened from the gadget box with the service's list of students.
    bool openSheet(CanvasView *canvas)
    {
        m_service.setReply("/course/tool/sheet/info", sheetInfo({kStudent}));
        return clickGadget(canvas, QStringLiteral("AnswerSheet"))
               && QTest::qWaitFor([canvas] { return canvas->GetAnswerSheet() != nullptr; }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        QVERIFY(m_files.isValid());
        m_room.course.id = QStringLiteral("C-1");
        m_room.course.hostUid = int(kLocal);
        for (const char *path : {"/course/tool/sheet/start", "/course/tool/sheet/end", "/course/tool/destroy"})
            m_service.setReply(path, ok({}));
    }

    void init()
    {
        m_room.begin(kLocal);
        m_room.course.room = ++s_room;
        m_student = m_room.addPuppet(kStudent, 6, QStringLiteral("S"));
        QVERIFY(m_student);
    }

    void cleanup()
    {
        QGuiApplication::clipboard()->clear();
        m_room.end();
        m_student = nullptr;
    }

    void liveCanvasHasBars()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas->Tabbar() && canvas->Toolbar() && canvas->Bottombar());
        QCOMPARE(canvas->Toolbar()->parentWidget(), canvas->parentWidget());
        QCOMPARE(canvas->Bottombar()->parentWidget(), canvas->parentWidget());
        QVERIFY(canvas->IsOperable());
    }

    // A replay's canvas has no bars at all, so nothing there can be clicked, and a recording
    // that names the viewer a teacher gives it no rights.
    void replayCanvasHasNone()
    {
        zedur::ReplayTimeline t;
        t.startTs = 1700000000;
        t.durationMs = 60000;
        t.users = {user(kTeacher, 9, QStringLiteral("T")), user(kLocal, 9, QStringLiteral("local"))};
        t.values.emplace_back(RoomKey::coursewareMetaKey(11), boardMeta(11, 2));
        m_service.setFile("/files/rec-bars", zedur::encodeReplay(t));
        ClassroomWindow *window = m_room.openReplay("/files/rec-bars");
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetCourseware(11), 10000);
        QVERIFY(!canvas->Tabbar() && !canvas->Toolbar() && !canvas->Bottombar());
        QVERIFY(window->findChildren<MainToolbarView *>().isEmpty());
        QVERIFY(window->findChildren<MainBottombarView *>().isEmpty());
        QVERIFY(window->findChildren<MainTabbarView *>().isEmpty());
        QVERIFY(!canvas->IsOperable());
    }

    void toolButtonsToBoardActions_data()
    {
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

    void toolButtonsToBoardActions()
    {
        QFETCH(int, id);
        QFETCH(int, action);
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        MainToolbarView *toolbar = window->GetCanvasView()->Toolbar();
        QWidget *target = id < 0 ? static_cast<QWidget *>(toolbar->separator()) : toolbar->button(id);
        QVERIFY(target);
        // The current tool is shown disabled: another one first.
        if (!target->isEnabled())
            QVERIFY(click(toolbar->button(id == 1 ? 2 : 1)));
        BoardViewManager::getInstance()->setAction(-7);
        if (id < 0)
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        else
            QVERIFY(click(target));
        QCOMPARE(BoardViewManager::getInstance()->action(), action);
    }

    // The sheet item asks the service for a sheet only while none is open.
    void sheetToolOnlyWithoutOpenSheet()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas->SheetInfoRequestId().isNull());
        m_service.setReply("/course/tool/sheet/info", sheetInfo({kStudent}));
        QVERIFY(clickGadget(canvas, QStringLiteral("AnswerSheet")));
        QVERIFY(!canvas->SheetInfoRequestId().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetAnswerSheet(), 10000);
        QVERIFY(canvas->SheetInfoRequestId().isNull());
        // The request goes out as the item is clicked, so its absence shows at once.
        QVERIFY(clickGadget(canvas, QStringLiteral("AnswerSheet")));
        QVERIFY(canvas->SheetInfoRequestId().isNull());
    }

    // A screen share can not start while the class watches another one's screen.
    void shareToolWhileReceivingAShare()
    {
        RoomPuppet *other = m_room.addPuppet(kTeacher, 9, QStringLiteral("T"));
        QVERIFY(other);
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(other->frame()->request_screen_share(1), 0);
        QVERIFY(other->waitFor(QStringLiteral("on_vch_start_record"), ofPicture(1)));
        QCOMPARE(other->frame()->start_screen_capture(0, 0, 640, 360), 0);
        QTRY_VERIFY_WITH_TIMEOUT(PCourseManager::getInstance()->isRemoteScreenShown(), 10000);
        QVERIFY(clickGadget(canvas, QStringLiteral("ScreenShare")));
        QCOMPARE(toastText(canvas), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCREEN_SHARING")));
        QVERIFY(!canvas->GetShareSelectWnd());
    }

    // The teacher's way to a share: the gadget button, its box, the share item.
    void shareToolReachesTheRoom()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        MainToolbarView *toolbar = canvas->Toolbar();
        QVERIFY(toolbar->isVisible());
        QVERIFY(canvas->Bottombar()->isVisible());
        QVERIFY(canvas->Bottombar()->button(MainBottombarView::UserListButton)->isVisible());
        QVERIFY(clickGadget(canvas, QStringLiteral("ScreenShare")));

        // The room hands the local user the share channel, and the share window opens.
        QTRY_VERIFY(canvas->GetShareSelectWnd());
        QVERIFY(toastText(canvas).isEmpty());
        zedur::ScreenShareState state;
        QVERIFY(zedur::screen_share_state(s_room, &state));
        QCOMPARE(state.sharer, kLocal);
        auto reported = [this] {
            const QList<TestService::Request> events = m_service.requests("/event/report");
            return std::any_of(events.cbegin(), events.cend(),
                               [](const TestService::Request &r) { return r.body.contains("10023"); });
        };
        QTRY_VERIFY(reported());
        // Once the screen runs, the student receives it.
        QVERIFY(click(canvas->GetShareSelectWnd()->startButton()));
        QVERIFY(m_student->waitFor(QStringLiteral("on_vch_start_play"), ofPicture(1)));
        canvas->GetShareSelectWnd()->close();
        QTRY_VERIFY(!canvas->GetShareSelectWnd());
        QVERIFY(m_student->waitFor(QStringLiteral("on_vch_stop_play"), ofPicture(1)));
    }

    // A click on a tab shows its courseware; the tab's close takes the courseware and the tab.
    void tabClickRaisesTheCourseware()
    {
        RoomPuppet *assistant = m_room.addPuppet(kTeacher, 12, QStringLiteral("A"));
        QVERIFY(assistant);
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        CoursewareBaseWidget *first = canvas->GetCourseware(1);
        QVERIFY(first);
        QCOMPARE(assistant->kvSet(RoomKey::coursewareMetaKey(11), boardMeta(11, GetMaxZOrder() + 1)), 0);
        QTRY_VERIFY(canvas->GetCourseware(11));
        CoursewareBaseWidget *other = canvas->GetCourseware(11);
        MainTabbarView *bar = canvas->Tabbar();
        QTRY_COMPARE(bar->tabCount(), 2);
        QVERIFY(clickTab(bar, 1));
        QCOMPARE(canvas->GetCurrDisplayWidget(), first);
        QCOMPARE(bar->currentTabId(), short(1));
        QVERIFY(clickTab(bar, 11));
        QCOMPARE(canvas->GetCurrDisplayWidget(), other);
        QCOMPARE(bar->currentTabId(), short(11));
        QCOMPARE(canvas->getCurrentBoardView(), other->GetBoardView());
        QCOMPARE(canvas->GetMainBoardView(), first->GetBoardView());

        QVERIFY(click(bar->tab(11)->closeButton()));
        QTRY_VERIFY(!canvas->GetCourseware(11));
        QVERIFY(bar->closingIds().contains(11) || !bar->tab(11));
        QCOMPARE(canvas->GetCurrDisplayWidget(), first);
    }

    // Undo and redo act on the board shown: a stroke drawn on the main board is undone only
    // there.
    void undoAndRedoFollowTheCurrentBoard()
    {
        RoomPuppet *assistant = m_room.addPuppet(kTeacher, 12, QStringLiteral("A"));
        QVERIFY(assistant);
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(assistant->kvSet(RoomKey::coursewareMetaKey(11), boardMeta(11, 1)), 0);
        QTRY_VERIFY(canvas->GetCourseware(11));
        CoursewareBaseWidget *first = canvas->GetCourseware(1);
        CoursewareBaseWidget *second = canvas->GetCourseware(11);
        QTRY_VERIFY(first->GetBoardView() && first->GetBoardView()->eventHandler());
        QTRY_VERIFY(second->GetBoardView() && second->GetBoardView()->eventHandler());
        QCOMPARE(canvas->GetCurrDisplayWidget(), first);
        QUndoStack *stack = first->GetBoardView()->eventHandler()->undoStack();
        MainToolbarView *toolbar = canvas->Toolbar();
        QPushButton *undo = toolbar->undoButton();
        QPushButton *redo = toolbar->redoButton();
        QVERIFY(!undo->isEnabled());

        QVERIFY(click(toolbar->button(2)));
        BoardView *view = first->GetBoardView();
        const QPoint middle = view->viewport()->rect().center();
        BoardInput::drag(view, {middle, middle + QPoint(40, 10), middle + QPoint(80, 30)});
        QTRY_COMPARE(stack->index(), 1);
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        QVERIFY(clickTab(canvas->Tabbar(), 11));
        QVERIFY(!undo->isEnabled()); // the other board: nothing to undo
        QCOMPARE(stack->index(), 1);

        QVERIFY(clickTab(canvas->Tabbar(), 1));
        QVERIFY(click(undo));
        QCOMPARE(stack->index(), 0);
        QVERIFY(!undo->isEnabled());
        QVERIFY(click(redo));
        QCOMPARE(stack->index(), 1);
    }

    void pasteFromClipboard_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("imageData");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("one file") << 1 << false << ctrl << int(Qt::Key_V) << true;
        QTest::newRow("two files: image data not tried") << 2 << true << ctrl << int(Qt::Key_V) << false;
        QTest::newRow("image data") << 0 << true << ctrl << int(Qt::Key_V) << true;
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
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QGuiApplication::clipboard()->setMimeData(mimeOf(paths, imageData));
        QSignalSpy pictures(canvas, &CanvasView::pictureToBeUploaded);
        QTest::keyClick(canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pictures.count(), saved ? 1 : 0);
        if (saved) {
            const QString path = pictures.first().first().toString();
            QVERIFY(QImage(path).width() > 0);
            QVERIFY(QFileInfo(path).fileName().startsWith(
                Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PICTURE")) + QLatin1Char('-')));
        }
    }

    // A student without rights pastes nothing.
    void pasteNeedsRights()
    {
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(!canvas->IsOperable());
        QGuiApplication::clipboard()->setMimeData(mimeOf({}, true));
        QSignalSpy pictures(canvas, &CanvasView::pictureToBeUploaded);
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pictures.count(), 0);
    }

    void twoPastesInOneSecondGetTwoNames()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QGuiApplication::clipboard()->setMimeData(mimeOf({}, true));
        QSignalSpy pictures(canvas, &CanvasView::pictureToBeUploaded);
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pictures.count(), 2);
        const QString first = pictures.at(0).first().toString();
        const QString second = pictures.at(1).first().toString();
        QVERIFY(first != second);
        QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
        // Once the first upload is done its name is free again.
        const QString a = canvas->ReservePictureName(QStringLiteral("p"));
        const QString b = canvas->ReservePictureName(QStringLiteral("p"));
        if (a.left(a.size() - 4) == b.left(a.size() - 4))
            QCOMPARE(b, a.left(a.size() - 4) + QStringLiteral("-2.png"));
        canvas->ReleasePictureName(a);
        const QString c = canvas->ReservePictureName(QStringLiteral("p"));
        QVERIFY(c != b);
    }

    void screenshotSavedUnlessTooSmall_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("saved");
        QTest::newRow("big enough") << QSize(15, 15) << true;
        QTest::newRow("too narrow") << QSize(14, 200) << false;
        QTest::newRow("too low") << QSize(200, 14) << false;
    }

    void screenshotSavedUnlessTooSmall()
    {
        QFETCH(QSize, size);
        QFETCH(bool, saved);
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QSignalSpy pictures(canvas, &CanvasView::pictureToBeUploaded);
        QPixmap shot(size);
        shot.fill(Qt::green);
        canvas->onScreenshotTaken(shot);
        QCOMPARE(pictures.count(), saved ? 1 : 0);
        if (saved) {
            const QString name = QFileInfo(pictures.first().first().toString()).fileName();
            QVERIFY(name.startsWith(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCREEN_SHOT")) + '-'));
            QCOMPARE(QImage(pictures.first().first().toString()).size(), size);
        } else {
            QCOMPARE(toastText(canvas), Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCREEN_SHOT_TOO_SMALL")));
        }
    }

    void dragEnter_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one file") << 1 << 9 << true;
        QTest::newRow("two files") << 2 << 9 << false;
        QTest::newRow("a student without rights") << 1 << 6 << false;
    }

    void dragEnter()
    {
        QFETCH(int, files);
        QFETCH(int, identity);
        QFETCH(bool, accepted);
        ClassroomWindow *window = openAs(identity);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QStringList paths;
        for (int i = 0; i < files; ++i)
            paths << pictureFile(m_files.path(), QStringLiteral("drag%1.png").arg(i));
        QScopedPointer<QMimeData> mime(mimeOf(paths, false));
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(canvas, &event);
        QCOMPARE(event.isAccepted(), accepted);
    }

    // A dropped file goes up to the cloud disk's root, except while the answer sheet is open.
    void dropFromOutsideUploadsToTheRoot()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        const QString path = pictureFile(m_files.path(), QStringLiteral("dropped.png"));
        QScopedPointer<QMimeData> mime(mimeOf({path}, false));
        // A drop reaches the widget that accepted the drag's entry.
        auto enter = [&] {
            QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &event);
            return event.isAccepted();
        };

        QVERIFY(openSheet(canvas));
        QVERIFY(enter());
        QDropEvent ignored(QPointF(10, 10), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &ignored);
        QVERIFY(!canvas->UploadWidget()->isVisible());
        QVERIFY(canvas->UploadWidget()->uploadingPaths().isEmpty());

        // The teacher closes the sheet; the next drop is taken.
        AnswerSheetMainView *panel = canvas->GetAnswerSheet()->mainView();
        QVERIFY(panel);
        QQuickItem *close = nullptr;
        QTRY_VERIFY((close = boxItem(panel->rootObject(), QStringLiteral("closeButton"))) && close->isVisible());
        const QPointF centre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_VERIFY(!canvas->GetAnswerSheet() || !canvas->GetAnswerSheet()->isVisible());
        QVERIFY(enter());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime.data(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &drop);
        QVERIFY(canvas->UploadWidget()->isVisible());
        QVERIFY(canvas->UploadWidget()->uploadingPaths().contains(QStringLiteral("/dropped.png")));
    }

    void studentHandupReachesTheRoomOnce()
    {
        RoomPuppet *teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("T"));
        QVERIFY(teacher);
        ClassroomWindow *window = openAs(6);
        QVERIFY(window);
        MainBottombarView *bar = window->GetCanvasView()->Bottombar();
        QPushButton *handup = bar->button(MainBottombarView::HandupButton);
        QVERIFY(click(handup));
        QTest::mouseClick(handup, Qt::LeftButton); // locked: a second press sends nothing
        QVERIFY(teacher->waitFor(QStringLiteral("on_ctrl_message")));
        // The student puppet's own hand-up, after the local program's, has passed the teacher.
        QVERIFY(m_student->sendCtrl(0, 0, QByteArray("{\"type\":2,\"data\":{\"uid\":600}}")) == 0);
        QVERIFY(teacher->waitFor(QStringLiteral("on_ctrl_message"),
                                 [](const RoomRecord &r) { return r.args.value(0) == kStudent; }));
        int fromLocal = 0;
        for (const RoomRecord &r : teacher->records(QStringLiteral("on_ctrl_message")))
            fromLocal += r.args.value(0) == kLocal ? 1 : 0;
        QCOMPARE(fromLocal, 1);
        bar->handupLockTimer()->start(1);
        QTRY_VERIFY(handup->isEnabled());
    }

    // A teacher's hand-up button sends nothing: the dice the teacher opens after it reaches the
    // student alone.
    void teacherHandupSendsNothing()
    {
        m_service.setReply("/course/tool/dice/start", ok({}));
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(click(canvas->Bottombar()->button(MainBottombarView::HandupButton)));
        QTRY_VERIFY(GadgetsManager::getInstance()->isInitialized());
        QVERIFY(clickGadget(canvas, QStringLiteral("Dice")));
        // The dice goes to the service first; its command follows the answer.
        const auto diceSeen = [this] {
            for (const RoomRecord &r : m_student->records(QStringLiteral("on_ctrl_message"))) {
                const auto cmd = ConvertJsonToSyncCmd(r.data);
                if (cmd && cmd->type == 21)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(diceSeen(), 10000);
        for (const RoomRecord &r : m_student->records(QStringLiteral("on_ctrl_message"))) {
            const auto cmd = ConvertJsonToSyncCmd(r.data);
            QVERIFY(cmd && cmd->type == 21);
        }
    }

    void userListButtonTogglesTheList()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        MainBottombarView *bar = canvas->Bottombar();
        QPushButton *button = bar->button(MainBottombarView::UserListButton);
        QVERIFY(click(button));
        QVERIFY(canvas->UserListView() && canvas->UserListView()->isVisible());
        QVERIFY(button->isChecked());
        QVERIFY(click(button));
        QVERIFY(!canvas->UserListView()->isVisible());
        QVERIFY(!button->isChecked());

        // One dialog for the canvas's life; a rebuild of the room state empties its in-room rows
        // until the room lists them again.
        PUserListDialog *dialog = canvas->UserListView();
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget *>(canvas));
        QVERIFY(click(button));
        QCOMPARE(canvas->UserListView(), dialog);
        KX::UserListItemModel *rows = dialog->userListWidget()->roomUserListWidget()->userListView()->model();
        QTRY_COMPARE(rows->rowCount(), 1);
        TestService::Reply slow = m_room.course.roomConnect(kLocal, 9);
        slow.delayMs = 1000;
        m_service.setReply("/course/room/connect", slow);
        QVERIFY(m_room.dropLocalConnection());
        QTRY_COMPARE(rows->rowCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->IsSynced() && rows->rowCount() == 1, 10000);
    }

    // The tab bar's add button opens the courseware picker and holds the bar opaque while it is
    // shown; a hidden picker comes back, a closed one is made anew.
    void addButtonOpensTheRealPicker()
    {
        ClassroomWindow *window = openAs(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        MainTabbarView *bar = canvas->Tabbar();
        QVERIFY(click(bar->addButton()));
        QPointer<CoursewareSourceWidget> picker = qobject_cast<CoursewareSourceWidget *>(canvas->SourcePanel());
        QVERIFY(picker);
        QCOMPARE(picker.data(), canvas->CoursewareSource());
        QVERIFY(picker->isVisible());
        QVERIFY(bar->isHeld());
        picker->hide();
        QVERIFY(!bar->isHeld());
        QVERIFY(click(bar->addButton()));
        QCOMPARE(canvas->SourcePanel(), picker.data());
        QVERIFY(picker->isVisible());
        QVERIFY(bar->isHeld());
        picker->close();
        QVERIFY(!canvas->SourcePanel());
        QVERIFY(!bar->isHeld());
        QTRY_VERIFY(!picker);
        QVERIFY(click(bar->addButton()));
        auto *next = qobject_cast<CoursewareSourceWidget *>(canvas->SourcePanel());
        QVERIFY(next && next->isVisible());
        QCOMPARE(next, canvas->CoursewareSource());
        QVERIFY(bar->isHeld());
    }
};

QTEST_MAIN(TestCanvasActions)
#include "tst_canvasactions.moc"
