/*
 * Keeps the classroom's open coursewares in a map from id to view and decides which of them is in
 * front. CreateCWWidget turns a record into a view: it picks the class by type, sizes, registers
 * and connects the view, and leaves it hidden for OpenCourseware or SetCurrDisplayWidget to show.
 * When a view is removed, the z-orders decide which one takes over. The rights set by SetOperable
 * are stored here, pushed to the open views and copied into records made later. ClearCanvas
 * empties the map, resets the counters and ends in PrepareRebuild, which drops the tool windows.
 */
#include "canvasview.h"

#include "answersheetview.h"
#include "boardcwview.h"
#include "boardviewmanager.h"
#include "classroomuploadwidget.h"
#include "coursewaretype.h"
#include "gadgetsmanager.h"
#include "handupview.h"
#include "klocale.h"
#include "mainbottombarview.h"
#include "maintabbarview.h"
#include "maintoolbarview.h"
#include "pboardsavedialog.h"
#include "pclientmanager.h"
#include "pdownloadmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "mmvideoplayerqtavview.h"
#include "pdfview.h"
#include "publicchatview.h"
#include "puserlistdialog.h"
#include "pkobject.h"
#include "webmodule.h"
#include "coursewarebasewidget.h"
#include "roomkeys.h"
#include "screenshareview.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QFileInfo>
#include <QResizeEvent>

#include <algorithm>

namespace KX {

namespace {
// Ids 1 and 2 are fixed for the blank board and the main courseware below, so the counter for
// other coursewares starts above them.
constexpr quint16 kFirstFreeCoursewareId = 10;
constexpr quint16 kFirstZOrder = 1;

// Both counters go back together, for a new canvas and for a cleared one; z-orders handed out
// earlier mean nothing once the views are gone.
void resetCounters()
{
    SetMaxCoursewareId(kFirstFreeCoursewareId);
    SetMaxZOrder(kFirstZOrder);
}

} // namespace

CanvasView::CanvasView(ClassMode mode, QWidget *parent) : QWidget(parent), mode_(mode)
{
    setObjectName(QStringLiteral("CanvasView"));
    m_handupView = new HandupView(this);
    m_uploadWidget = new ClassRoomUploadWidget(this);
    connect(m_uploadWidget, &ClassRoomUploadWidget::sigFileUploadDone, this, &CanvasView::onUploadSuccess);
    m_boardSaveDialog = new PBoardSaveDialog(this);
    connect(m_boardSaveDialog, &PBoardSaveDialog::sigSaveFinished, this, &CanvasView::onSaveFinished);
    m_handupView->hide();
    PCourseManager::getInstance()->setLocalScreenSharing(false);
    PCourseManager::getInstance()->setRemoteScreenShown(false);
    resetCounters();
    // A new class starts without a board tool, as its tool bar shows, whatever the last one used.
    BoardViewManager::getInstance()->setAction(0);
    CreateBars();
    setAcceptDrops(true);
    if (mode_ == ClassModeLive)
        CreateChatView();
    connectParticipants();
    connectAnswerSheet();
    connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
            &CanvasView::onDownloadStatus);
    // The canvas listens to its own signal, so any code that emits it with a saved picture's path
    // starts the upload.
    connect(this, &CanvasView::pictureToBeUploaded, this, &CanvasView::doUploadImage);
}

CanvasView::~CanvasView()
{
    // The tool windows' ends would otherwise reach a canvas that is half gone.
    for (QObject *tool : {static_cast<QObject *>(m_answerSheetView.data()), static_cast<QObject *>(m_praiseRankingWidget.data())}) {
        if (tool)
            disconnect(tool, nullptr, this, nullptr);
    }
    // Deleted in the destructor's body, while the canvas's members still exist; children left to
    // QWidget's destructor go only after those members. Deleting a null pointer does nothing, so a
    // tool that was never opened needs no check.
    delete m_answerSheetView.data();
    delete m_chatView;
    destroyParticipants();
    PCourseManager::getInstance()->setLocalScreenSharing(false);
}

// A type with no branch here, pictures among them, yields null. CreateCWWidget then registers
// nothing and adds no tab.
CoursewareBaseWidget *CanvasView::CreateCoursewareView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
{
    if (info.type == CoursewareBoard)
        return new BoardCWView(mode, info, parent);
    if (info.type == CoursewarePdf || info.type == CoursewareDocument)
        return new PDFView(mode, info, parent, false);
    if (info.type == CoursewareAudio || info.type == CoursewareVideo)
        return new MMVideoPlayerQtAVView(mode, info, parent);
    if (info.type == CoursewareSlides || info.type == CoursewareWeb) {
        // Without the web module the courseware cannot open; the caller shows it as failed.
        WebModule *web = WebModule::instance();
        if (!web)
            return nullptr;
        if (info.type == CoursewareSlides)
            return web->createSlidesView(mode, info, parent, false);
        return web->createWebCourseware(mode, info, parent);
    }
    return nullptr;
}

void CanvasView::Clear() { ClearCanvas(); }

// Identity, order, type and URLs come from the room's record, but the rights come from this
// canvas, not from the participant who wrote the record.
CoursewareInfo CanvasView::MakeCoursewareInfo(const CWMetaSyncCmd &meta) const
{
    CoursewareInfo info;
    info.id = quint16(meta.cw_id);
    info.zorder = quint16(meta.cw_zorder);
    // The rights the canvas holds now: a student granted the board writes on what opens later.
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    info.flags = meta.cw_flags;
    info.uid = meta.uid;
    info.type = meta.cw_type;
    info.net_path = meta.cw_netpath;
    info.file_name = meta.cw_name;
    info.original_file_url = meta.cw_ori_url;
    info.converted_file_url = meta.cw_conv_url;
    info.zip_file_url = meta.cw_package_url;
    for (const CWBookmark &mark : meta.bookmark)
        info.bookmark_vec.append(CoursewareBookmark{mark.pos, mark.desc});
    return info;
}

// Asking again for an open id returns the existing view unchanged, with no second signal. An entry
// whose widget has been deleted counts as absent, so a new view is made. The view is shown and
// stacked by z-order but does not become the current one; that takes SetCurrDisplayWidget.
CoursewareBaseWidget *CanvasView::OpenCourseware(const CoursewareInfo &record)
{
    CoursewareInfo info = record;
    // Done before the view is made, because the widget receives the record in its constructor.
    PreferConvertedMediaUrl(info);
    if (views_.value(info.id))
        return views_.value(info.id);
    CoursewareBaseWidget *view = CreateCWWidget(info);
    if (!view)
        return nullptr;
    view->SetOperable(info.operable);
    view->SetPenOperable(info.pen_operable);
    view->show();
    restack();
    emit coursewareOpened(info.id);
    return view;
}

void CanvasView::connectWidget(CoursewareBaseWidget *view)
{
    connect(view, &CoursewareBaseWidget::shouldClose, this, &CanvasView::onCoursewareShouldClose);
    connect(view, &CoursewareBaseWidget::changeToolBarFaded, this, &CanvasView::changeToolBarFaded);
    connect(view, &CoursewareBaseWidget::sigSyncSlideChangedTip, this, &CanvasView::sigSyncSlideChangedTip);
}

CoursewareBaseWidget *CanvasView::CreateCWWidget(const CoursewareInfo &info)
{
    LOG_INFO(QStringLiteral("info.id=%1,info.type=%2").arg(info.id).arg(info.type));
    CoursewareBaseWidget *view = CreateCoursewareView(mode_, info, this);
    if (!view) {
        LOG_INFO(QStringLiteral("no view for courseware:id=%1,type=%2").arg(info.id).arg(info.type));
        return nullptr;
    }
    view->hide();
    // The canvas's resizeEvent only reaches views that already exist, so a new one must be given
    // the present size here.
    view->SetViewSize(size());
    // The callers create only ids not yet present; a stale entry is replaced.
    if (QPointer<CoursewareBaseWidget> old = views_.value(info.id)) {
        if (old != view)
            old->deleteLater();
    }
    views_.insert(info.id, view);
    if (m_tabbar)
        m_tabbar->insertTab(short(info.id), info.file_name, info.flags);
    connectWidget(view);
    ConnectWidgetActions(view);
    return view;
}

// Passing the widget that is already current skips the hide and the background call, but still
// raises it, selects its tab and calls OnBringToForeground again.
void CanvasView::SetCurrDisplayWidget(CoursewareBaseWidget *widget)
{
    if (!widget)
        return;
    if (m_currentCW && m_currentCW != widget) {
        m_currentCW->hide();
        m_currentCW->OnBringToBackground();
    }
    // A lock belongs to the page that set it: another page in front has its own say.
    if (m_toolbar)
        m_toolbar->setToolsLocked(widget->IsToolbarLocked());
    widget->raise();
    widget->show();
    RaiseTabbar();
    // Set before the tab switch and the foreground call, so code reached from them that asks for
    // the current widget gets the new one.
    m_currentCW = widget;
    if (m_tabbar)
        m_tabbar->setCurrentTab(short(widget->GetId()));
    widget->OnBringToForeground();
    LOG_INFO(QStringLiteral("widget->GetCoursewareInfo()=%1,%2").arg(widget->GetId()).arg(widget->GetType()));
    if (m_toolbar) {
        m_toolbar->setSaveDataEnable(true);
        RefreshUndoRedoButtons();
    }
}

CoursewareBaseWidget *CanvasView::GetCurrDisplayWidget() const { return m_currentCW.data(); }

CoursewareBaseWidget *CanvasView::GetTopCourseware() const
{
    CoursewareBaseWidget *top = nullptr;
    // Ascending ids: a later widget wins only with a strictly greater z-order.
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        if (!top || view->GetZOrder() > top->GetZOrder())
            top = view;
    }
    return top;
}

// wasExtension is written only when the removed view was the current one, so the caller must
// initialise it. An entry whose widget is already gone is just dropped, with no tab closed and no
// signal.
void CanvasView::RemoveCoursewareWidget(quint16 id, bool *wasExtension)
{
    QPointer<CoursewareBaseWidget> view = views_.value(id);
    if (!view) {
        views_.remove(id);
        return;
    }
    const bool extension = view->GetCoursewareInfo().IsExtensionSource();
    const bool current = view == m_currentCW;
    // Unregistered before its context closes, so a nested call for the same id finds no view and
    // returns early.
    views_.remove(id);
    view->CloseContext();
    view->close();
    if (current) {
        if (wasExtension)
            *wasExtension = extension;
        // With no current view, the comparison below brings up the top remaining one. When the
        // last view closes both sides are null and nothing more happens.
        m_currentCW = nullptr;
    }
    // Later: the request may come from one of the widget's own signals.
    if (view) {
        view->hide();
        view->deleteLater();
    }
    if (m_tabbar)
        m_tabbar->closeTab(short(id));
    emit coursewareClosed(id);
    CoursewareBaseWidget *top = GetTopCourseware();
    // Also true when a background view was closed while the current one did not have the highest
    // z-order: the top one then takes over.
    if (top != m_currentCW) {
        SetCurrDisplayWidget(top);
        if (top)
            top->RaiseZOrder();
    }
}

void CanvasView::CloseCourseware(quint16 id)
{
    CoursewareBaseWidget *view = GetCourseware(id);
    if (!view)
        return;
    // Copied now, because the view may no longer exist after the removal and the event below needs
    // its type and URL.
    const CoursewareInfo info = view->GetCoursewareInfo();
    view->ClearSyncState();
    bool wasExtension = false;
    RemoveCoursewareWidget(id, &wasExtension);
    if (info.type != CoursewareWeb) {
        WYXHttp::EventData event;
        event.event_id = 10021;
        event.param1 = info.original_file_url;
        PClientManager::getInstance()->reportEvent(event);
    }
}

// Ignoring null lets CreateBlankBoard and CreateMainCW pass on the result of CreateCWWidget
// unchecked; SetCurrDisplayWidget does the same.
void CanvasView::SyncCoursewareMeta(CoursewareBaseWidget *widget)
{
    if (!widget)
        return;
    const CWMetaSyncCmd meta = widget->MakeMetaSyncCmd();
    ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareMetaKey(widget->GetId()), &meta);
}

void CanvasView::SetCourse(QSharedPointer<PCourse> course) { m_course = course; }

void CanvasView::UpdateCourse(QSharedPointer<PCourse> course)
{
    // Stored first, because ReloadMainCourseware compares the open view's path with the file of
    // m_course.
    m_course = course;
    ReloadMainCourseware();
}

// The id is always 1, so a second call replaces the board view registered before. Without a course
// the board gets the white board's name.
void CanvasView::CreateBlankBoard()
{
    CoursewareInfo info;
    info.id = 1;
    info.zorder = NextZOrder();
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    info.flags = 0x1;
    info.type = CoursewareBoard;
    bool dark = false;
    if (m_course) {
        info.uid = quint32(m_course->getBaseInfo().host_uid);
        dark = m_course->getConfigInfo().theme.board_mode != 0;
    }
    info.file_name = Locale::GetInstance().GetStringFromID(dark ? QStringLiteral("IDS_BLACK_BOARD")
                                                                : QStringLiteral("IDS_WHITE_BOARD"));
    CoursewareBaseWidget *view = CreateCWWidget(info);
    SetCurrDisplayWidget(view);
    SyncCoursewareMeta(view);
}

// Only the text after the last dot counts, in lower case: "Lesson.PDF" is looked up as "pdf" and
// "a.tar.gz" as "gz". A name without a dot gives 0.
int CanvasView::TypeFromFileName(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    return GetCoursewareTypeFromFile(name.mid(dot + 1).toLower());
}

// Opens nothing without a course, without a file path or for a picture, and returns before taking
// a z-order in these cases. It does not look for an open id 2; ReloadMainCourseware removes that
// one first.
void CanvasView::CreateMainCW()
{
    if (!m_course)
        return;
    const WYXHttp::FileInfo file = m_course->getCoursewareInfo();
    if (file.file_path.isEmpty())
        return;
    const QString name = QFileInfo(file.file_path).fileName();
    const int type = TypeFromFileName(name);
    if (type == CoursewarePicture) {
        LOG_ERROR(QStringLiteral("main cw is picture"));
        return;
    }
    CoursewareInfo info;
    info.id = 2;
    info.zorder = NextZOrder();
    info.flags = 0x2;
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    info.uid = quint32(m_course->getBaseInfo().host_uid);
    info.type = type;
    info.net_path = file.file_path;
    info.file_name = name;
    info.original_file_url = file.file_url;
    info.converted_file_url = file.trans_url;
    info.zip_file_url = file.trans_zip_url;
    PreferConvertedMediaUrl(info);
    CoursewareBaseWidget *view = CreateCWWidget(info);
    SetCurrDisplayWidget(view);
    SyncCoursewareMeta(view);
}

void CanvasView::ReloadMainCourseware()
{
    // Before the room's first full state the main courseware is not there to reload: that state
    // opens it, from the room's record when it has one.
    if (!m_synced || !ZoneFrameWrapper::instance()->IsLocalTeacher() || !m_course)
        return;
    // The same path keeps the open view and its state. A different path closes it first, and if
    // the new path is empty no main courseware follows.
    if (CoursewareBaseWidget *main = GetCourseware(2)) {
        if (main->GetCoursewareInfo().net_path == m_course->getCoursewareInfo().file_path)
            return;
        main->ClearSyncState();
        RemoveCoursewareWidget(2, nullptr);
    }
    CreateMainCW();
}

bool CanvasView::HasBars() const { return m_tabbar && m_toolbar; }

// A teacher gets every right whatever the bits say. For others 0x10 grants full operation and 0x50
// is 0x10 or 0x40, so full operation includes the pen. For example, 0x40 gives the pen only, 0x10
// gives both, and 0x4 gives neither and resets the tools.
void CanvasView::SetOperable(int stateBits, bool teacher)
{
    LOG_INFO(QStringLiteral("state=%1,teacher=%2").arg(stateBits).arg(teacher));
    if (!HasBars())
        return;
    if (teacher) {
        m_operable = m_penOperable = true;
        m_toolbar->setOperationMode(MainToolbarView::FullOperationMode);
    } else {
        m_operable = (stateBits & 0x10) != 0;
        m_penOperable = (stateBits & 0x50) != 0;
        if (m_operable)
            m_toolbar->setOperationMode(MainToolbarView::FullOperationMode);
        else if (m_penOperable)
            m_toolbar->setOperationMode(MainToolbarView::PenOperationMode);
        else
            m_toolbar->resetTools();
    }
    m_tabbar->setOperable(m_operable);
    UpdateTabbarVisible(m_operable);
    m_toolbar->setVisible(m_penOperable);
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        view->SetOperable(m_operable);
        view->SetPenOperable(m_penOperable);
    }
    // The pen threads read these published flags instead of the widgets, so they must follow each
    // change of the rights.
    publishPenFlags();
    LayoutBars();
}

void CanvasView::Pause()
{
    for (CoursewareBaseWidget *view : GetCoursewares())
        view->Pause();
}

void CanvasView::Resume()
{
    for (CoursewareBaseWidget *view : GetCoursewares())
        view->Resume();
}

void CanvasView::SetReplaySpeed(float speed)
{
    for (CoursewareBaseWidget *view : GetCoursewares())
        view->SetSpeed(speed);
}

void CanvasView::SetReplayPaused(bool paused)
{
    for (CoursewareBaseWidget *view : GetCoursewares())
        view->DoReplayPause(paused);
}

// Only web coursewares are touched; slides keep their context although the web module makes them
// too. The views stay registered.
void CanvasView::CloseH5Contexts()
{
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        if (view->GetType() == CoursewareWeb)
            view->CloseContext();
    }
}

void CanvasView::PrepareRebuild()
{
    // Its close handler ends the share and lets the window go.
    if (m_shareSelectWnd)
        m_shareSelectWnd->close();
    PCourseManager::getInstance()->setLocalScreenSharing(false);
    if (user_list_view_)
        user_list_view_->clearRoomUsers();
    // The next card status after joining makes a new one.
    if (m_answerCard) {
        // The pages are closed through the card while it still exists; deleting it then clears the
        // QPointer.
        m_answerCard->closeAll();
        delete m_answerCard.data();
    }
    // The rebuilt room's keys bring the ranking and the sheet back, the sheet with its users
    // listed once; a sheet that ended meanwhile stays closed. Deleted, not closed: a teacher's
    // close would delete the room's key.
    if (m_praiseRankingWidget) {
        // Cut off first, so that the widget's end does not run the canvas's closed and destroyed
        // slots during the rebuild.
        disconnect(m_praiseRankingWidget.data(), nullptr, this, nullptr);
        m_praiseRankingWidget->hide();
        m_praiseRankingWidget->deleteLater();
        // deleteLater leaves the object alive for now, so the pointer is cleared by hand;
        // otherwise the old ranking would still look open.
        m_praiseRankingWidget = nullptr;
    }
    delete m_answerSheetView.data();
    m_answerSheetView = nullptr;
    m_answerSheetUsers.clear();
}

// Takes the views out directly: RemoveCoursewareWidget would bring the next one to the front after
// each removal. ClearSyncState is not called here, unlike when a user closes a courseware.
void CanvasView::ClearCanvas()
{
    m_currentCW = nullptr;
    // With m_synced false, ReloadMainCourseware does nothing until the flag is set again.
    m_synced = m_operable = m_penOperable = false;
    resetCounters();
    // The keys are copied because take() changes the map during the loop.
    const QList<quint16> ids = views_.keys();
    for (quint16 id : ids) {
        QPointer<CoursewareBaseWidget> view = views_.take(id);
        if (view) {
            view->CloseContext();
            view->hide();
            view->deleteLater();
        }
        emit coursewareClosed(id);
    }
    BoardViewManager::getInstance()->clear();
    clearParticipants();
    m_answerSheetBoardData.clear();
    m_answerSheetBoardId = 0;
    if (m_pkObject)
        m_pkObject->deleteLater();
    m_pkButtonOn = false;
    GadgetsManager::getInstance()->reset();
    if (m_tabbar)
        m_tabbar->clearTabs();
    PrepareRebuild();
}

// Places the panel 260 to the left of the chat button's point, with its bottom edge 10 above it.
// For a button at (900, 700) and a panel 400 high, that is (640, 290).
void CanvasView::PositionChatView()
{
    if (!m_bottombar || !m_chatView)
        return;
    const QPoint p = m_bottombar->mapButtonTo(MainBottombarView::ChatButton, window());
    m_chatView->move(p.x() - 260, p.y() - m_chatView->height() - 10);
}

// Gives null both for an unknown id and for a view that has been deleted.
CoursewareBaseWidget *CanvasView::GetCourseware(quint16 id) const { return views_.value(id); }

// Returns a separate list in ascending id order without deleted views, so callers can loop over it
// while the map changes. The tie rules of the methods that search or sort it depend on that order.
QList<CoursewareBaseWidget *> CanvasView::GetCoursewares() const
{
    QList<CoursewareBaseWidget *> list;
    for (const QPointer<CoursewareBaseWidget> &view : views_) {
        if (view)
            list.append(view);
    }
    return list;
}

// On equal z-orders the highest id wins, the reverse of GetTopCourseware: if ids 4 and 7 both have
// z-order 5, this returns 7 and the other returns 4.
CoursewareBaseWidget *CanvasView::GetCurrentCourseware() const
{
    CoursewareBaseWidget *front = nullptr;
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        if (!front || view->GetZOrder() >= front->GetZOrder())
            front = view;
    }
    return front;
}

// Raising from lowest to highest leaves the highest in front. The stable sort keeps equal z-orders
// in id order, so the higher id ends on top, which agrees with GetCurrentCourseware.
void CanvasView::restack()
{
    QList<CoursewareBaseWidget *> list = GetCoursewares();
    std::stable_sort(list.begin(), list.end(), [](CoursewareBaseWidget *a, CoursewareBaseWidget *b) {
        return a->GetZOrder() < b->GetZOrder();
    });
    for (CoursewareBaseWidget *view : list)
        view->raise();
    RaiseTabbar();
}

void CanvasView::RaiseTabbar()
{
    // The tabs name the coursewares and sit over them: a courseware brought up must not cover them.
    if (m_tabbar)
        m_tabbar->raise();
}

void CanvasView::resizeEvent(QResizeEvent *event)
{
    // Set before the views get their size, so that a view which reads the local view size while
    // resizing sees the new value.
    SetLocalViewSize(event->size().width(), event->size().height());
    for (CoursewareBaseWidget *view : GetCoursewares())
        view->SetViewSize(event->size());
    QWidget::resizeEvent(event);
    if (m_screenShareView) {
        // Leaves 50 free on each side: a canvas 1280 wide gives the share 1180, starting at x 50.
        m_screenShareView->setShowRect(QRect(50, 0, width() - 100, height()));
        m_screenShareView->adjustGeometry();
    }
    // Starting a running QTimer restarts it, so the big tiles wait while resize events keep coming
    // faster than its interval.
    m_bigViewTimer->start();
    OnBarsResized();
    PlaceLikesView();
    if (m_pkObject && m_pkObject->isAvailable())
        m_pkObject->onParentResized();
}

} // namespace KX
