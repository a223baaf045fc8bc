#pragma once

#include "classroompresence.h"
#include "coursewarecommon.h"
#include "downloadstatusdata.h"
#include "http_wyx/finishdata.h"
#include "http_wyx/wyxhttpcommon.h"
#include "http_wyx/wyxhttpcourse.h"
#include "irobotpenenginelistener.h"
#include "ispcdpenenginelistener.h"
#include "izoneframe.h"
#include "movableframelessdlg.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QMultiMap>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class PCourse;
class PPeerListViewH;
class PWaterMark;
class QComboBox;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace MultiSdk {
class IReplayReader;
class IZoneFrame;
struct JoinParameters;
}

namespace KX {

class CanvasBGView;
class CanvasView;
class ClassOverNotificationWidget;
class ClassroomWndTitlebar;
class MMMaskLayer;
class ReplayDownloadFailPanel;
class ReplayDownloadPanel;
class ReplayRecord;
class LocalRecordControl;
class RobotPenWindows;
class ZoneFrameWrapper;
struct BaseCmd;

// The single classroom window of a live course or a replay: title bar, the participants' video
// strip and the canvas area, and the receiver of every room event.
class ClassroomWindow : public MovableFramelessDlg, public IRobotPenEngineListener, public ISPCDPenEngineListener
{
    Q_OBJECT
public:
    explicit ClassroomWindow(ClassMode mode = ClassModeLive, QWidget *parent = nullptr);
    ~ClassroomWindow() override;

    // The only way to open a classroom: reuses the open window (only its course changes) or
    // makes, shows and announces a new one.
    static void OpenForCourse(QSharedPointer<PCourse> course, ClassMode mode);

    // The open classroom window, or null.
    static ClassroomWindow *currentWindow();
    static bool hasCurrentWindow();
    static ClassroomPresence::State presence();
    static bool isReplayWindowOpen();

    // The size a window takes on a screen area: the title bar, the video strip and the largest
    // 16:9 canvas that leaves 20 pixels of the area free.
    static QSize fittedSize(const QRect &available, int barHeight, int cameraHeight);

    QSharedPointer<PCourse> GetCourse() const { return m_currentCourse; }
    bool isReplay() const { return m_classMode == ClassModeReplay; }
    void SetCourse(QSharedPointer<PCourse> course);
    uint GetRoomId() const;

    void EnterFullScreen();
    void LeaveFullScreen();
    void RestoreNormalWindow();
    // 1 normal, 3 full screen.
    int windowStateValue() const { return m_windowState; }
    bool canLeaveFocusMode() const;

    // The join record of the signed-in user for the window's course.
    void FillJoinParams(MultiSdk::JoinParameters &params) const;
    // Leaving twice is harmless.
    void LeaveRoom();
    // A lost or failed connection: the room is left and joined again in this window.
    void Rejoin();
    void ShowRebuildMask();
    void ProcessCameraViewRebuild();
    QWidget *rebuildMask() const { return m_rebuildMask; }
    // Started by the full state while the rebuild mask is shown; its end fades the mask out.
    QTimer *maskFadeTimer() const { return m_maskFadeTimer; }
    // The delayed retry of a join the room refused because it did not exist yet.
    QTimer *connectRetryTimer() const { return m_connectRetryTimer; }
    int connectRetryCount() const { return m_connectRetryCount; }

    void showToastWidget(const QString &text, int display_time);
    void reportClassroomEvent(int step, const QString &courseId);

    ClassroomWndTitlebar *titleBar() const { return m_titleBar; }
    PPeerListViewH *peerViewList() const { return m_peerViewList; }
    CanvasBGView *canvasBGView() const { return m_canvasBGView; }
    QWidget *canvasView() const { return m_canvasView; }

    // Where the class-over notice finds the parts of the window; empty or the origin without them.
    QSize titleBarSize() const;
    QPoint titleBarPos() const;
    QSize peerViewListSize() const;
    QPoint peerViewListPos() const;
    QSize canvasSize() const;
    QPoint canvasPos() const;

    // Opens the running-pig game over the window; one at a time.
    void showSuperSwineMan();

public slots:
    // The base dialog's full-screen and normal operations are the window's own.
    void doFullScreen() override { EnterFullScreen(); }
    void doNormal() override { RestoreNormalWindow(); }
    void InitSize();
    void OnFullScreenModeChange();
    void OnTitleBarMaximizeClicked();
    void OnTitleBarMinimizeClicked();
    void slotForceLogout();

    // Connection and the ends of the class, connected to the room wrapper's signals.
    void OnConnectNotify(uint result);
    void OnDisconnectNotify();
    void OnReconnectNotify(qulonglong notify_code);
    void OnKickoutNotify(uint uid);
    void OnError(uint code);
    void OnLockNotify();
    // The title bar's finish button.
    void OnFinishClass();
    void OnClassOver();
    void OnRoomClassOver();

    // Room traffic, connected to the room wrapper's signals.
    void OnKVSyncNotify(QMap<uint, QByteArray> kv_data);
    void OnKVOpNotify(uint op, uint key, QByteArray data);
    void OnCtrlMessage(uint sender_id, uint reciver_id, uchar pri, QByteArray data);
    void OnAtomicIdNotify(uint type, uint base, uint limit);
    // Room mode bits and participants (classroomwindowdispatch.cpp).
    void OnRoomStateInitNotify(uint room_id, ushort room_mode, ushort room_state);
    void OnRoomStateChangeNotify(uint room_id, ushort room_mode, ushort room_state);
    void OnAddLocalUser(MultiSdk::UserInfo user_info);
    void OnAddRemoteUser(MultiSdk::UserInfo user_info);
    void OnDelUser(MultiSdk::UserInfo user_info);
    void OnOpenLocalMicNotify();
    void OnCloseLocalMicNotify();
    void OnOpenRemoteMicNotify(uint uid);
    void OnCloseRemoteMicNotify(uint uid);
    void OnMicQueueNotify(QVector<uint> ids_vec);
    void OnUserAuthStateChange(uint uid, bool set);
    void OnUserHeadStateChange(uint uid, bool set);
    // Board routes: graph events go to the board view manager (classroomwindowboard.cpp).
    void OnGraphData(uint sender_id, QByteArray data);
    void OnGraphSyncData(QMultiMap<qint32, QByteArray> data);

    // Replay (classroomwindowreplay.cpp): the reader's notices, the mask's wishes, the download.
    void OnReplayReading(uint process);
    void OnReplayReadNotify(int replay_times, qlonglong replay_start_ts);
    void OnReplayPlaying(uint curr_time);
    void OnReplaySeeking(uint process);
    void OnReplaySeekNotify(uint result);
    void OnReplayFinishedNotify();
    void OnReplayMaskPlayClicked();
    void OnReplayMaskPauseClicked();
    void OnReplayMaskPosChanged(int pos);
    void onReplayStageChanged(int status);
    void onReplaySpeedChanged(float speed);
    void OnDownloadReplayFileSucceed(QString file_path);
    void OnDownloadReplayFileError();
    void OnReDownloadReplayFile();
    void OnDownloadStatusChanged(WYXHttp::DownloadStatusData data);
    void OnReplayToobarDisplayTimer();

    // Notices (classroomwindownotices.cpp).
    void onRotateErrorHappend(int type);
    void onPushCounterDataChanged(WYXHttp::PushCounterData info);
    void onRequestFinished(WYXHttp::FinishData data);

signals:
    void signal_close();
    void signal_endClass();
    void signal_forceLogout_close();
    void signal_spcdPenConnected();
    void signal_spcdPenDisconnected();
    void signal_robotPenFound(QString dev_name);
    void signal_robotPenConnected();
    void signal_robotPenConnectFailed();
    void signal_robotPenDisconnected();
    void signal_robotPenChanged(int status);
    void signal_userPraiseCountChanged(int uid, int praiseCount);
    void signal_enterFullScreen();
    void signal_leaveFullScreen();
    void signal_restoreNormalWindow();
    void sigStartLocalRecord(QString fileName);
    void sigStopLocalRecord();

public:
    // Replay mode: the course's file when it is in the replays folder, else its download.
    void OpenReplayFile(const QString &file_path);
    void DownloadReplayFile(const QString &url);
    void StartReplayAfterRead();
    void ReplaySeek(int seconds);
    void ToggleReplayPlay();
    void ReportReplayProgress(bool throttled);
    void LayoutReplayOverlays();
    // The replay file of a course: its id reduced to letters, digits, '-' and '_', ".rec", in the
    // replays folder; empty for an id with none of those.
    static QString replayFilePath(const QString &courseId);

    // What the tests look at.
    MultiSdk::IReplayReader *replayReader() const { return m_replayReader; }
    MMMaskLayer *replayMask() const { return m_replayMask; }
    ReplayDownloadPanel *replayDownloadPanel() const { return m_replayDownloadPanel; }
    ReplayDownloadFailPanel *replayDownloadFailPanel() const { return m_replayDownloadFailPanel; }
    PWaterMark *waterMark() const;
    ClassOverNotificationWidget *classTimeWidget() const;
    bool replaySeeking() const { return m_replaySeeking; }
    bool replayFinished() const { return m_replayFinished; }
    int replayPosition() const { return m_replayPosition; }
    int replayId() const { return m_replayId; }
    // The report clock: when the last progress report went.
    void setReplayReportTime(const QDateTime &time) { m_replayReportTime = time; }

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

public:
    // The classroom's mode, handed to every courseware view.
    ClassMode GetClassMode() const { return m_classMode; }
    // The canvas that shows the courseware: the background view's.
    CanvasView *GetCanvasView() const;
    // Whether a control message's sender may send it: the managers' commands only from a
    // teacher or assistant, a participant's own commands only under its own uid.
    static bool AcceptsCtrlSender(uint sender_id, const BaseCmd &cmd);
    // Fades the rebuild mask out and deletes it; returns when the fade has ended.
    void FadeOutRebuildMask();

private slots:
    void onPublicSignal(int signalId, QVariant value);

private:
    // The board's part of a granted atomic value: an object id block or a z-order.
    static void applyBoardGrant(uint type, uint base, uint limit);

    void connectDispatchSignals();
    void applyRoomMode(ushort room_mode, bool initial);
    void updateStudentCount();
    // The enlarged tiles' layout command, for the canvas.
    void HandleUserCameraStateCmd(const std::shared_ptr<BaseCmd> &cmd);

    friend class ClassroomWindowNotifier;
    static void clearCurrentWindow(ClassroomWindow *window);

    void buildFrame();
    void createPeerViewList();
    void createAIComboBox();
    void connectSignals();
    void reshowChildDialogs(bool staysOnTop);
    void connectRoomSignals();
    void joinRoom();
    void reportClassOverOnce();
    // A box with OK only; OK closes the window after the optional step is reported.
    void showClosingBox(const QString &titleId, const QString &text, int step);

    bool m_firstShow = true;
    bool m_forceLogout = false;
    ClassMode m_classMode = ClassModeLive;
    QSharedPointer<PCourse> m_currentCourse;
    int m_windowState = 1;
    QRect m_normalGeometry;
    QVBoxLayout *m_contentLayout = nullptr;
    ClassroomWndTitlebar *m_titleBar = nullptr;
    PPeerListViewH *m_peerViewList = nullptr;
    QWidget *m_canvasView = nullptr;
    CanvasBGView *m_canvasBGView = nullptr;
    ZoneFrameWrapper *m_zoneFrameWrapper = nullptr;
    MultiSdk::IZoneFrame *m_zoneFrame = nullptr;
    QWidget *m_deviceSelectionWidget = nullptr;
    // Guarded: the mask goes with the window's children, after the window is no window any more.
    QPointer<QWidget> m_rebuildMask;
    QPointer<QLabel> m_rebuildMaskText;
    QPointer<QWidget> m_rebuildMaskGif;
    QDateTime m_joinTime;
    QComboBox *m_aiComboBox = nullptr;
    QString m_courseName;
    QUuid m_classToolRequestUuid;
    QUuid m_cardInfoRequestUuid;
    int m_connectRetryCount = 0;
    bool m_closedByPublicSignal = false;
    bool m_classOverReported = false;
    QPointer<CanvasView> m_canvas;

    // Digital pens: called on the pens' own threads, they only emit and post.
public:
    void onRobotPenFound(const std::string &name) override;
    void onRobotPenConnected(const std::string &name) override;
    void onRobotPenConnectFailed() override;
    void onRobotPenDisconnected() override;
    void onRobotPenNotify(int code) override;
    void onRobotPenDown(int x, int y) override;
    void onRobotPenUp(int x, int y) override;
    void onRobotPenMove(const PenData *data) override;
    void onRobotPenChanged(int status) override;
    void onSPCDPenConnected(const std::string &penId, int a, int b, int c, const std::string &value,
                            int d) override;
    void onSPCDPenDisconnected(const std::string &penId, int a, int b, int c) override;
    void onSPCDPenMove(const PenData *data) override;
    void onSPCDPenDown() override;
    void onSPCDPenUp() override;
    RobotPenWindows *robotPen() const { return m_robotPen.get(); }

private:
    void startPens();
    void stopPens();
    std::shared_ptr<RobotPenWindows> m_robotPen;
    QTimer *m_connectRetryTimer = nullptr;
    QTimer *m_maskFadeTimer = nullptr;
    QUuid m_roomConnectUuid;
    QUuid m_finishRequestUuid;

    void connectNotices();

    // Replay state; GUI thread only.
    void setupReplay();
    void enterReplay();
    void closeReplay();
    void updateWaterMarkRange();
    MultiSdk::IReplayReader *m_replayReader = nullptr; // the room object's; never deleted here
    bool m_replaySeeking = false;
    bool m_replayFinished = false;
    int m_replayPosition = 0;
    ReplayDownloadPanel *m_replayDownloadPanel = nullptr;
    ReplayDownloadFailPanel *m_replayDownloadFailPanel = nullptr;
    MMMaskLayer *m_replayMask = nullptr;
    ReplayRecord *m_replayRecord = nullptr;
    int m_replayId = -1;
    QDateTime m_replayReportTime;
    QUuid m_replayRequestUuid;
    WYXHttp::PDownloadId m_replayDownloadId;
    QPointer<PWaterMark> m_waterMark;
    QPointer<ClassOverNotificationWidget> m_classTimeWidget;
    // Devices, pens, the video channel and the statistics (classroomwindowdevices.cpp).
public slots:
    void OnDevStateChanged(QString dev_name, uint new_state);
    void OnDevAdded(QString dev_name);
    void OnDevRemoved(QString dev_name);
    void OnDefaultDeviceChanged(QString dev_name, uint flow, uint role);
    void OnOpenMicFailed();
    void OnOpenSpeakerFailed();
    void OnRecordingError();
    void OnPlayingError();
    void OnDevSelectClicked(QPoint bnt_pos, QSize size);
    void OnBlePenClicked(QPoint btn_pos, QSize size);
    void OnStateInfo(QString info);
    void OnVchConnectNotify(int res);
    void OnVchErrorNotify(int res);
    void OnVchDisconnectNotify();
    void OnVchStartRecord(uchar pic_id);
    void OnVchStopRecord(uchar pic_id);
    void OnVchStartPlay(uint uid, uchar pic_id);
    void OnVchStopPlay(uint uid, uchar pic_id);
    void OnVchState(uint recv_bandwidth, uint send_bandwidth);
    void OnVchAdjust(uchar pic_id, uint rate, int flag);
    void slotOnRobotPenFound(QString dev_name);
    void slotOnRobotPenConnected();
    void slotOnRobotPenConnectFailed();
    void slotOnRobotPenDisconnected();
    void slotOnRobotPenChanged(int status);
    void slotOnSPCDPenConnected();
    void slotOnSPCDPenDisconnected();

public:
    QWidget *deviceSelectionWidget() const { return m_deviceSelectionWidget; }
    QStringList blePenList() const { return m_blePenList; }
    int selectedBlePen() const { return m_selectedBlePen; }

    // The local recording (classroomwindowrecord.cpp).
public slots:
    void OnLocalRecordClicked(QPoint bnt_pos, QSize size);
    void slotStopLocalRecord();
    void stopLocalRecordImp(const QString &reason);
    void onCurrentAudioDeviceChanged(QString name, MultiSdk::EndpointDevFlow flow, int index);

public:
    LocalRecordControl *localRecordControl() const { return m_localRecord; }

private:
    void connectLocalRecord();
    LocalRecordControl *m_localRecord = nullptr;

private:
    void connectDeviceSignals();
    void tearDownVideoChannel();
    QStringList m_blePenList;
    QWidget *m_blePenView = nullptr;
    int m_selectedBlePen = -1;
};

} // namespace KX
