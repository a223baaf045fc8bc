/*
 * Builds the classroom window, ties it to the room, the web socket and the public signals, and
 * takes it all down again. One static guarded pointer names the current window, and the static
 * queries answer from it. Construction goes from the frame to the signals to the replay part,
 * since each step uses widgets or objects made before it. closeEvent() leaves the room and reports
 * the closing, while the destructor empties the shared managers that outlive the window. Title bar
 * clicks and an invalid session both end in close(), so they share that path.
 */
#include "classroomwindow.h"

#include "boardglobaldata.h"
#include "boardshapeobject.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomwindownotifier.h"
#include "classroomwndtitlebar.h"
#include "gadgetsmanager.h"
#include "klocale.h"
#include "localrecordcontrol.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pkteammap.h"
#include "ploginmanager.h"
#include "ppeerlistviewh.h"
#include "ppeerlistviewhandler.h"
#include "ppeervideoview.h"
#include "psignalmiddleware.h"
#include "puengine.h"
#include "pusermanager.h"
#include "pwebsocketmanager.h"
#include "pstagemanager.h"
#include "roomkeys.h"
#include "superswineman.h"
#include "synctypeconvert.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QPixmapCache>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace KX {
namespace {

// The one open classroom window; set when a window is made, cleared when it closes.
QPointer<ClassroomWindow> s_currentWindow;

} // namespace

// The course manager must already hold a current course: the last step reads its base info without
// a check. The build order matters too, as connectSignals() uses the title bar that buildFrame()
// creates.
ClassroomWindow::ClassroomWindow(ClassMode mode, QWidget *parent) : MovableFramelessDlg(parent), m_classMode(mode)
{
    setWindowTitle(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")));
    s_currentWindow = this;
    // The parts below the classroom ask whether one is open (server errors, the cloud disk).
    ClassroomPresence::setProbe(&ClassroomWindow::presence);
    m_zoneFrameWrapper = ZoneFrameWrapper::instance();
    m_zoneFrame = m_zoneFrameWrapper->GetZoneFrame();

    PCourseManager *courses = PCourseManager::getInstance();
    courses->setCurrentCourseEnterType(mode == ClassModeLive);
    courses->setCurrentReplaySpeed(1.0f);

    // A new class starts with the standard shape style, not the last class's.
    BoardShapeObject::resetDefaults();
    buildFrame();
    createAIComboBox();
    connectSignals();
    connectNotices();
    if (isReplay())
        setupReplay();
    InitSize();

    connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this,
            &ClassroomWindow::onPublicSignal);
    // The class's timing as the course record had it; later pushes update it.
    onPushCounterDataChanged(courses->getCurrentCourse()->getBaseInfo().toPushCounterData());
}

ClassroomWindow::~ClassroomWindow()
{
    // A recording still running is stopped while the window is whole.
    delete m_localRecord;
    m_localRecord = nullptr;
    stopPens();
    QPixmapCache::clear();
    // These singletons live as long as the program, so whatever stays in them would turn up in the
    // next class.
    PKTeamMap::instance().clear();
    GadgetsManager::getInstance()->reset();
    BoardGlobalData::getInstance()->reset();
    // A newer window may have taken the slot by now, and its entry must stay.
    if (s_currentWindow == this)
        s_currentWindow = nullptr;
}

ClassroomWindow *ClassroomWindow::currentWindow() { return s_currentWindow.data(); }

void ClassroomWindow::showSuperSwineMan()
{
    // The game is a child of the window, so finding one means it is already there and a second is
    // not made.
    if (findChild<SuperSwineMan *>())
        return;
    auto *game = new SuperSwineMan(this);
    game->show();
    game->raise();
}

bool ClassroomWindow::hasCurrentWindow() { return currentWindow() != nullptr; }

// Handed to ClassroomPresence as a plain function, so lower parts can ask for the state without
// knowing this class.
ClassroomPresence::State ClassroomWindow::presence()
{
    const ClassroomWindow *window = currentWindow();
    if (!window)
        return ClassroomPresence::None;
    return window->isReplay() ? ClassroomPresence::Replay : ClassroomPresence::Live;
}

bool ClassroomWindow::isReplayWindowOpen()
{
    ClassroomWindow *window = currentWindow();
    return window && window->isReplay();
}

void ClassroomWindow::clearCurrentWindow(ClassroomWindow *window)
{
    // Null clears the slot whoever holds it; a given window clears it only if it is the current
    // one.
    if (!window || s_currentWindow == window)
        s_currentWindow = nullptr;
}

void ClassroomWindow::buildFrame()
{
    setObjectName(QStringLiteral("ClassroomWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    auto *back = new QFrame(this);
    back->setObjectName(QStringLiteral("ClassroomBackFrame"));
    // The selector names the frame's object, so child frames do not inherit the border and
    // background.
    back->setStyleSheet(QStringLiteral("QFrame#ClassroomBackFrame{border:1px solid %1;background-color:%2;}")
                            .arg(PUEngine::getThemeColor(QStringLiteral("#DDDDDD")),
                                 PUEngine::getThemeColor(QStringLiteral("#2B3A53"))));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(back);

    m_contentLayout = new QVBoxLayout(back);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_titleBar = new ClassroomWndTitlebar(m_classMode, back);
    m_titleBar->setFullScreenState(0);
    m_contentLayout->addWidget(m_titleBar);
    // Needs the content layout and the title bar, whose parent also becomes the list's parent.
    createPeerViewList();
    m_canvasBGView = new CanvasBGView(m_classMode, back);
    m_canvasView = m_canvasBGView->canvas();
    m_canvas = qobject_cast<CanvasView *>(m_canvasView);
    // The list was created before the canvas, so createPeerViewList() could not make this
    // connection on its first run.
    if (m_canvas)
        connect(m_peerViewList, &PPeerListViewBase::sigBigViewCreated, m_canvas.data(), &CanvasView::onBigViewCreated);
    // The stretch of 1 gives the canvas all the height that the title bar and the peer list leave.
    m_contentLayout->addWidget(m_canvasBGView, 1);
    // The title bar carries the window's own buttons; the base's stay unused.
    setDragHeight(m_titleBar->height());
}

// Makes the peer list, or replaces an existing one in the same place. Pointers to the old list and
// connections to it end here.
void ClassroomWindow::createPeerViewList()
{
    int index = -1;
    if (m_peerViewList) {
        // Read before the delete, because the layout forgets a widget once it is destroyed.
        index = m_contentLayout->indexOf(m_peerViewList);
        delete m_peerViewList;
    }
    m_peerViewList = new PPeerListViewH(m_titleBar->parentWidget());
    // On the first run the index is still -1 and the list goes to position 1, right under the
    // title bar. A rebuilt list takes the old one's index.
    m_contentLayout->insertWidget(index >= 0 ? index : 1, m_peerViewList);
    m_peerViewList->setOperatorEnable(true);
    m_peerViewList->setOperatorEnable(PUserManager::getInstance()->isLocalTeacher());
    // Only a rebuild gets here with a canvas; on the first run buildFrame() connects the two
    // later.
    if (m_canvas)
        connect(m_peerViewList, &PPeerListViewBase::sigBigViewCreated, m_canvas.data(), &CanvasView::onBigViewCreated);
}

void ClassroomWindow::createAIComboBox()
{
    const QStringList lines = BoardGlobalData::getInstance()->getAIList();
    // Without any lines no box is made, so m_aiComboBox cannot be assumed to exist.
    if (lines.isEmpty())
        return;
    m_aiComboBox = new QComboBox(this);
    m_aiComboBox->setFixedSize(200, 25);
    m_aiComboBox->addItems(lines);
    // Connected after the lines are added: filling an empty box makes its first line current,
    // which would otherwise be stored as a choice.
    connect(m_aiComboBox, &QComboBox::currentTextChanged, this,
            [](const QString &line) { BoardGlobalData::getInstance()->setAIChoice(line); });
}

void ClassroomWindow::connectSignals()
{
    connect(PWebSocketManager::getInstance(), &PWebSocketManager::sigForceLogoutNotify, this,
            &ClassroomWindow::slotForceLogout);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_minimizeClicked, this,
            &ClassroomWindow::OnTitleBarMinimizeClicked);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_maximizeClicked, this,
            &ClassroomWindow::OnTitleBarMaximizeClicked);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_closeClicked, this, [this] {
        // Reported before close(), while the window is still in the room.
        reportClassroomEvent(1, QString());
        close();
    });

    ZoneFrameWrapper *room = m_zoneFrameWrapper;
    connect(room, &ZoneFrameWrapper::signal_on_kv_sync_notify, this, &ClassroomWindow::OnKVSyncNotify);
    connect(room, &ZoneFrameWrapper::signal_on_kv_op_notify, this, &ClassroomWindow::OnKVOpNotify);
    connect(room, &ZoneFrameWrapper::signal_on_ctrl_message, this, &ClassroomWindow::OnCtrlMessage);
    connect(room, &ZoneFrameWrapper::signal_on_atomic_id_notify, this, &ClassroomWindow::OnAtomicIdNotify);
    connect(room, &ZoneFrameWrapper::signal_on_graph_data, this, &ClassroomWindow::OnGraphData);
    connect(room, &ZoneFrameWrapper::signal_on_graph_sync_data, this, &ClassroomWindow::OnGraphSyncData);
    connectDispatchSignals();
    connectRoomSignals();
    connectDeviceSignals();
    connectLocalRecord();
}

void ClassroomWindow::onPublicSignal(int signalId, QVariant value)
{
    const auto text = [](const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); };
    switch (signalId) {
    case PSignalMiddleware::SIG_COPIED_TO_CLIPBOARD: showToastWidget(text("IDS_COPY_SUCCESS"), 3000); break;
    case PSignalMiddleware::SIG_LOCAL_RECORD_CHANGED:
        showToastWidget(text(value.toBool() ? "IDS_LOCAL_RECORD_START" : "IDS_LOCAL_RECORD_STOP"), 3000);
        break;
    case PSignalMiddleware::SIG_SESSION_INVALID:
        // Several answers may end the session at once: the classroom closes and reports once.
        if (m_closedByPublicSignal)
            break;
        // Set before close(), because closeEvent() reads it to tell the rest of the program why
        // the classroom closed. The signal it emits comes back to this slot and ends in the
        // default branch.
        m_closedByPublicSignal = true;
        reportClassroomEvent(10, QString());
        close();
        showToastWidget(value.toString(), 3000);
        break;
    case PSignalMiddleware::SIG_CLASSROOM_NOTICE: showToastWidget(value.toString(), 3000); break;
    default: break;
    }
}

void ClassroomWindow::closeEvent(QCloseEvent *event)
{
    closeReplay();
    // No retry may fire for a room that is being left.
    m_connectRetryTimer->stop();
    m_roomConnectUuid = QUuid();
    // A teacher who leaves takes the extension courseware away for the whole room.
    if (m_canvas)
        m_canvas->CloseExtensionCourseware();
    LeaveRoom();
    m_replayReader = nullptr; // ended by the leave
    // The signals that give a reason go out before signal_close, so a listener knows the cause by
    // the time it hears of the closing.
    if (m_forceLogout)
        emit signal_forceLogout_close();
    if (m_closedByPublicSignal)
        emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_CLASSROOM_CLOSED_BY_INVALID_SESSION,
                                                               QVariant(7));
    emit signal_close();
    // The close is accepted in every case; by now the room has been left and there is nothing to
    // go back to.
    event->accept();
}


} // namespace KX
