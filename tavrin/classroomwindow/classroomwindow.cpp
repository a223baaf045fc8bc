#include "classroomwindow.h"

#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomwindownotifier.h"
#include "classroomwndtitlebar.h"
#include "klocale.h"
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

using CmdPtr = std::shared_ptr<BaseCmd>;

template <typename T>
const T *as(const CmdPtr &cmd, qint32 type)
{
    return cmd && cmd->type == type ? dynamic_cast<const T *>(cmd.get()) : nullptr;
}

// A receiver that comes with a later part of the classroom: noted, then dropped.
void notYetHandled(const QString &what, qint32 type)
{
    LOG_DEBUG(QStringLiteral("receiver=%1,type=%2").arg(what).arg(type));
}

void logRotation(const RotateStageData &data)
{
    LOG_DEBUG(QStringLiteral("rotate_stage_data->is_on=%1").arg(data.is_on ? QStringLiteral("true") : QStringLiteral("false"))
              + QLatin1Char(',') + QStringLiteral("rotate_stage_data->time_in_seconds=%1").arg(data.time));
}

// The one open classroom window; set when a window is made, cleared when it closes.
QPointer<ClassroomWindow> s_currentWindow;

} // namespace

ClassroomWindow::ClassroomWindow(ClassMode mode, QWidget *parent) : MovableFramelessDlg(parent), m_classMode(mode)
{
    setWindowTitle(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")));
    s_currentWindow = this;
    m_zoneFrameWrapper = ZoneFrameWrapper::instance();
    m_zoneFrame = m_zoneFrameWrapper->GetZoneFrame();

    PCourseManager *courses = PCourseManager::getInstance();
    courses->setCurrentCourseEnterType(mode == ClassModeLive);
    courses->setCurrentReplaySpeed(1.0f);

    buildFrame();
    createAIComboBox();
    connectSignals();
    InitSize();

    connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this,
            &ClassroomWindow::onPublicSignal);
}

ClassroomWindow::~ClassroomWindow()
{
    stopPens();
    QPixmapCache::clear();
    PKTeamMap::instance().clear();
    BoardGlobalData::getInstance()->reset();
    if (s_currentWindow == this)
        s_currentWindow = nullptr;
}

ClassroomWindow *ClassroomWindow::currentWindow() { return s_currentWindow.data(); }

bool ClassroomWindow::hasCurrentWindow() { return currentWindow() != nullptr; }

bool ClassroomWindow::isReplayWindowOpen()
{
    ClassroomWindow *window = currentWindow();
    return window && window->isReplay();
}

void ClassroomWindow::clearCurrentWindow(ClassroomWindow *window)
{
    if (!window || s_currentWindow == window)
        s_currentWindow = nullptr;
}

void ClassroomWindow::buildFrame()
{
    setObjectName(QStringLiteral("ClassroomWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    auto *back = new QFrame(this);
    back->setObjectName(QStringLiteral("ClassroomBackFrame"));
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
    createPeerViewList();
    m_canvasBGView = new CanvasBGView(m_classMode, back);
    m_canvasView = m_canvasBGView->canvas();
    m_canvas = qobject_cast<CanvasView *>(m_canvasView);
    if (m_canvas)
        connect(m_peerViewList, &PPeerListViewBase::sigBigViewCreated, m_canvas.data(), &CanvasView::onBigViewCreated);
    m_contentLayout->addWidget(m_canvasBGView, 1);
    // The title bar carries the window's own buttons; the base's stay unused.
    setDragHeight(m_titleBar->height());
}

void ClassroomWindow::createPeerViewList()
{
    int index = -1;
    if (m_peerViewList) {
        index = m_contentLayout->indexOf(m_peerViewList);
        delete m_peerViewList;
    }
    m_peerViewList = new PPeerListViewH(m_titleBar->parentWidget());
    m_contentLayout->insertWidget(index >= 0 ? index : 1, m_peerViewList);
    m_peerViewList->handler()->setOperatorEnable(true);
    m_peerViewList->handler()->setOperatorEnable(PUserManager::getInstance()->isLocalTeacher());
    if (m_canvas)
        connect(m_peerViewList, &PPeerListViewBase::sigBigViewCreated, m_canvas.data(), &CanvasView::onBigViewCreated);
}

void ClassroomWindow::createAIComboBox()
{
    const QStringList lines = BoardGlobalData::getInstance()->getAIList();
    if (lines.isEmpty())
        return;
    m_aiComboBox = new QComboBox(this);
    m_aiComboBox->setFixedSize(200, 25);
    m_aiComboBox->addItems(lines);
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
    // The room-wide chat ban: until the room-state dispatch takes it over.
    connect(room, &ZoneFrameWrapper::signal_on_room_state_init_notify, this, [this](uint, ushort mode, ushort) {
        if (m_canvas)
            m_canvas->SetChatGlobalProhibit(mode & 0x100, true);
    });
    connect(room, &ZoneFrameWrapper::signal_on_room_state_change_notify, this, [this](uint, ushort mode, ushort) {
        if (m_canvas)
            m_canvas->SetChatGlobalProhibit(mode & 0x100, false);
    });
    connectRoomSignals();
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
    // Saving a replay's position comes with the replay part of the window.
    m_connectRetryTimer->stop();
    m_roomConnectUuid = QUuid();
    LeaveRoom();
    if (m_forceLogout)
        emit signal_forceLogout_close();
    if (m_closedByPublicSignal)
        emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_CLASSROOM_CLOSED_BY_INVALID_SESSION,
                                                               QVariant(7));
    emit signal_close();
    event->accept();
}


void ClassroomWindow::OnKVSyncNotify(QMap<uint, QByteArray> kv_data)
{
    std::vector<CmdPtr> metas;
    std::vector<CmdPtr> states;
    std::vector<CmdPtr> sheetUsers;
    CmdPtr total, camera, rotation, ranking, sheetBoard, sheetAction, pkMeta;
    QByteArray pkPackage;
    quint32 pkKey = 0;
    bool havePackage = false;
    // Local media stay quiet while the room's state is put on the boards.
    BoardEventHandler::setSyncReady(false);

    // QMap walks its keys in ascending order, so "the last one" is the one of the highest key.
    for (auto it = kv_data.constBegin(); it != kv_data.constEnd(); ++it) {
        if (RoomKey::kindOf(it.key()) == RoomKey::PKPackage) {
            pkPackage = it.value();
            pkKey = it.key();
            havePackage = true;
            continue;
        }
        CmdPtr cmd = ConvertJsonToSyncCmd(it.value());
        if (!cmd) {
            LOG_ERROR(QStringLiteral("parse kv sync json data failed: ") + QString::fromUtf8(it.value()));
            continue;
        }
        switch (cmd->type) {
        case 4: metas.push_back(cmd); break;
        case 5: states.push_back(cmd); break;
        case 6: total = cmd; break;
        case 9: camera = cmd; break;
        case 10: rotation = cmd; break;
        case 11: ranking = cmd; break;
        case 40: sheetUsers.push_back(cmd); break;
        case 41: sheetBoard = cmd; break;
        case 42: sheetAction = cmd; break;
        case 44: pkMeta = cmd; break;
        default: break;
        }
    }

    if (!metas.empty() || !states.empty() || total)
        routeCoursewareSync(metas, states, total);
    if (!sheetUsers.empty() || sheetBoard || sheetAction)
        notYetHandled(QStringLiteral("answer sheet batch"), 40);
    if (camera)
        notYetHandled(QStringLiteral("enlarged videos"), camera->type);
    if (const auto *data = as<RotateStageData>(rotation, 10)) {
        logRotation(*data);
        PStageManager::getInstance()->setRotating(data->is_on, false);
    }
    if (ranking)
        notYetHandled(QStringLiteral("praise ranking"), ranking->type);
    if (havePackage)
        LOG_DEBUG(QStringLiteral("receiver=contest package,key=%1,size=%2")
                      .arg(RoomKey::pkPackageIdOf(pkKey))
                      .arg(pkPackage.size()));
    if (pkMeta)
        notYetHandled(QStringLiteral("contest meta"), pkMeta->type);
    BoardEventHandler::setSyncReady(true);
}

void ClassroomWindow::OnKVOpNotify(uint op, uint key, QByteArray data)
{
    if (op == MultiSdk::kv_op_set) {
        if (RoomKey::kindOf(key) == RoomKey::PKPackage) {
            LOG_DEBUG(QStringLiteral("receiver=contest package,key=%1,size=%2")
                          .arg(RoomKey::pkPackageIdOf(key))
                          .arg(data.size()));
            return;
        }
        const CmdPtr cmd = ConvertJsonToSyncCmd(data);
        if (!cmd) {
            LOG_ERROR(QStringLiteral("parse kv json failed: ") + QString::fromUtf8(data));
            return;
        }
        switch (cmd->type) {
        case 4:
        case 5:
        case 6: routeCoursewareSet(key, cmd); break;
        case 9: notYetHandled(QStringLiteral("enlarged videos"), cmd->type); break;
        case 10:
            if (const auto *rotation = as<RotateStageData>(cmd, 10)) {
                logRotation(*rotation);
                PStageManager::getInstance()->setRotating(rotation->is_on, false);
            }
            break;
        case 11: notYetHandled(QStringLiteral("praise ranking"), cmd->type); break;
        case 40:
        case 41:
        case 42: notYetHandled(QStringLiteral("answer sheet"), cmd->type); break;
        case 44: notYetHandled(QStringLiteral("contest meta"), cmd->type); break;
        default: break;
        }
    } else if (op == MultiSdk::kv_op_delete) {
        LOG_DEBUG(QStringLiteral("receiver=key delete,key=%1").arg(key));
        routeKeyDelete(key);
        if (key == RoomKey::kRotateStageKey)
            PStageManager::getInstance()->setRotating(false, false);
    }
}

void ClassroomWindow::SetCanvasView(CanvasView *canvas) { m_canvas = canvas; }

CanvasView *ClassroomWindow::GetCanvasView() const { return m_canvas.data(); }

void ClassroomWindow::routeCoursewareSync(const std::vector<CmdPtr> &metas, const std::vector<CmdPtr> &states,
                                          const CmdPtr &total)
{
    if (m_canvas)
        m_canvas->HandleFullSync(metas, states, total);
    else
        notYetHandled(QStringLiteral("courseware batch"), 4);
}

void ClassroomWindow::routeCoursewareSet(uint key, const CmdPtr &cmd)
{
    if (m_canvas)
        m_canvas->HandleKVSet(key, cmd);
    else
        notYetHandled(QStringLiteral("courseware"), cmd->type);
}

void ClassroomWindow::routeKeyDelete(uint key)
{
    if (m_canvas)
        m_canvas->HandleKVDelete(key);
}

void ClassroomWindow::OnCtrlMessage(uint sender_id, uint reciver_id, uchar pri, QByteArray data)
{
    Q_UNUSED(reciver_id)
    Q_UNUSED(pri)
    const CmdPtr cmd = ConvertJsonToSyncCmd(data);
    if (!cmd) {
        LOG_ERROR(QStringLiteral("parse ctrl json data failed: ") + QString::fromUtf8(data));
        return;
    }
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    switch (cmd->type) {
    case 2:
        if (const auto *handup = as<HandupCmd>(cmd, 2))
            room->OnUserHandup(uint(handup->uid));
        break;
    case 7:
        if (const auto *praise = as<PraiseCmd>(cmd, 7))
            room->OnUserPraised(uint(praise->uid));
        break;
    case 12:
        if (const auto *card = as<AnswerCardSyncCmd>(cmd, 12))
            emit room->signal_sync_answer_card(*card);
        break;
    case 13:
        if (const auto *score = as<ScoreSyncCmd>(cmd, 13))
            emit room->signal_sync_score(*score);
        break;
    case 43:
        if (const auto *afk = as<UserAFKStateChangedCmd>(cmd, 43)) {
            LOG_DEBUG(QStringLiteral("sender_id=%1").arg(sender_id) + QLatin1Char(',')
                      + QStringLiteral("cmd->afkState=%1").arg(afk->state));
            emit room->signal_on_user_afk_state_changed(uint(afk->uid), uint(afk->state));
        }
        break;
    case 45:
        // The state belongs to whoever sent the message, not to a uid the body could claim.
        if (const auto *auth = as<UserDeviceAuthorizationStateCmd>(cmd, 45))
            emit room->signal_on_user_dev_auth_state_changed(sender_id, auth->state_bits);
        break;
    case 46: room->PreOpenCamera(); break;
    case 8: notYetHandled(QStringLiteral("report echo"), cmd->type); break;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: notYetHandled(QStringLiteral("gadgets"), cmd->type); break;
    case 30: notYetHandled(QStringLiteral("slide trigger"), cmd->type); break;
    default: break;
    }
}

void ClassroomWindow::OnAtomicIdNotify(uint type, uint base, uint limit)
{
    applyBoardGrant(type, base, limit);
    if (type != MultiSdk::atomic_board_object_ids) {
        LOG_DEBUG(QStringLiteral("receiver=z order,base=%1").arg(base));
        return;
    }
    // Claims the granted block in the room so every participant knows whose ids these are.
    BoardTagSyncEvent tag;
    tag.object_id = qint16(quint16(base));
    tag.base = qint32(base);
    tag.limit = qint32(limit);
    tag.creator_id = PLoginManager::getInstance()->getInfo().uid;
    ZoneFrameWrapper::instance()->KVSet(RoomKey::boardObjectKey(quint16(base)), &tag);
    LOG_DEBUG(QStringLiteral("receiver=board id range,base=%1,limit=%2").arg(base).arg(limit));
}

} // namespace KX
