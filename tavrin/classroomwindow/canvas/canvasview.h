#pragma once

#include "answercard.h"
#include "answersheetuser.h"
#include "coursewarecommon.h"
#include "finishdata.h"
#include "wyxhttptool.h"
#include "izoneframe.h"
#include "pgivelikesview.h"
#include "praiserankingwidget.h"
#include "screenshareselectwnd.h"
#include "synctypeconvert.h"
#include "downloadstatusdata.h"
#include "http_wyx/wyxhttpcommon.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QVariant>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PCourse;
class PPeerVideoView;
class QTimer;
class PUserListDialog;
class QMimeData;

namespace KX {

class AnswerSheetView;
class BoardView;
class ClassRoomUploadWidget;
class PBoardSaveDialog;
class CoursewareBaseWidget;
class HandupView;
class PublicChatView;
class ScreenShareView;
class PKObject;
class CoursewareSourceWidget;
class FileItem;
class MainBottombarView;
class MainTabbarView;
class MainToolbarView;
struct PenData;

// The classroom's shared surface: it opens one courseware view per record the room holds,
// hands each view its state and board commands, keeps the courseware counters and closes a view
// when its keys leave the room.
class CanvasView : public QWidget, public MultiSdk::IRemoteVideoFilter
{
    Q_OBJECT
public:
    using CmdPtr = std::shared_ptr<BaseCmd>;

    explicit CanvasView(ClassMode mode, QWidget *parent = nullptr);
    ~CanvasView() override;

    // The view of a courseware's type; a type without one opens nothing.
    static CoursewareBaseWidget *CreateCoursewareView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);

    ClassMode GetMode() const { return mode_; }
    // Closes every view and resets the counters.
    void Clear();

    // Opens a view for the record (its counters are the caller's); null for a type without one.
    CoursewareBaseWidget *OpenCourseware(const CoursewareInfo &info);
    // The user closes a courseware: its room keys go, and the top remaining one is shown.
    void CloseCourseware(quint16 id);
    CoursewareBaseWidget *GetCourseware(quint16 id) const;
    QList<CoursewareBaseWidget *> GetCoursewares() const;
    // The courseware in front: the highest z-order.
    CoursewareBaseWidget *GetCurrentCourseware() const;

    // The room's first full state and its live changes, in the room's own commands
    // (canvasviewcommands.cpp).
    void HandleCWCmd(const CmdPtr &cmd);
    void HandleCWSyncBatch(const std::vector<CmdPtr> &metas, const std::vector<CmdPtr> &states, const CmdPtr &total);
    void HandleCWTotalStateCmd(const CmdPtr &cmd);
    void OnKVDelete(uint key);
    void HandlePPTTriggerCmd(const CmdPtr &cmd);
    void HandleUserCameraStateCmd(const CmdPtr &cmd);
    void HandlePraiseRankingData(const CmdPtr &cmd);
    void HandleAnswerSheetBatch(const std::vector<CmdPtr> &users, const CmdPtr &board, const CmdPtr &action);
    void HandleAnswerSheetCmd(const CmdPtr &cmd);

    // The two-team contest: its room traffic, and the tool bar's start and stop.
    void HandlePKMetaCmd(const CmdPtr &cmd);
    // number: the package's key less its kind.
    void HandlePKPackage(int number, const QByteArray &data);
    void StartPK();
    void StopPK();
    void EnsurePKObject();
    void UpdatePKButton(bool on);
    // The tab bar under the contest panel, or the panel under the tab bar, while it runs.
    void RaisePKOverTabbar();
    void RaiseTabbarOverPK();
    PKObject *GetPKObject() const;
    bool IsPKButtonOn() const { return m_pkButtonOn; }

    // Board commands of an answer-sheet board (id 1000 or more) from the first full sync, kept
    // until the answer sheet opens.
    const std::vector<CmdPtr> &GetAnswerSheetBoardData() const { return m_answerSheetBoardData; }
    quint16 GetAnswerSheetBoardId() const { return m_answerSheetBoardId; }

    // The canvas's own writes: a record's meta key; a new courseware opened, shown and announced
    // with its meta and the courseware total.
    void SyncCoursewareMeta(const CoursewareInfo &info);
    void OpenAndSyncCW(const CoursewareInfo &info);
    // Only empty or web URLs are fetched from a meta record another participant wrote.
    static bool HasSafeUrls(const CWMetaSyncCmd &meta);

    // The course shown: SetCourse for a replay, UpdateCourse for a live class (which reloads a
    // teacher's main courseware when its file changed).
    void SetCourse(QSharedPointer<PCourse> course);
    void UpdateCourse(QSharedPointer<PCourse> course);
    QSharedPointer<PCourse> GetCourse() const { return m_course; }

    // The registry: a widget by type (null for types without one), registered under its id and
    // left hidden; the caller shows it.
    CoursewareBaseWidget *CreateCWWidget(const CoursewareInfo &info);
    // Shows the widget and hides the one shown before; null changes nothing.
    void SetCurrDisplayWidget(CoursewareBaseWidget *widget);
    CoursewareBaseWidget *GetCurrDisplayWidget() const;
    // The highest z-order; the lowest id wins a tie.
    CoursewareBaseWidget *GetTopCourseware() const;
    void RemoveCoursewareWidget(quint16 id, bool *wasExtension);
    void CreateBlankBoard();
    void CreateMainCW();
    void ReloadMainCourseware();
    void SyncCoursewareMeta(CoursewareBaseWidget *widget);
    static int TypeFromFileName(const QString &name);

    // Rights of the local user; they only change where the tool and tab bars exist (live).
    void SetOperable(int stateBits, bool teacher);
    bool IsOperable() const { return m_operable; }
    bool IsPenOperable() const { return m_penOperable; }
    bool HasBars() const;

    void Pause();
    void Resume();
    void SetReplaySpeed(float speed);
    void SetReplayPaused(bool paused);
    void CloseH5Contexts();
    void PrepareRebuild();
    // Everything removed and the counters reset, for a rebuilt room or a replay seek.
    void ClearCanvas();
    void LayoutBars();
    void PositionChatView();
    void EnterFullScreen() { m_fullScreen = 1; }
    void LeaveFullScreen() { m_fullScreen = 0; }
    bool IsFullScreen() const { return m_fullScreen == 1; }
    bool IsSynced() const { return m_synced; }

    // A record from a received meta command: the wire fields, with the canvas's current rights.
    CoursewareInfo MakeCoursewareInfo(const CWMetaSyncCmd &meta) const;

    // Digital pen input, called on the pen's thread: posted to the canvas, which hands it to the
    // courseware in front.
    void PostPenData(const PenData *data);
    void PostPenEventKind2();
    void PostPenEventKind1();

    // ---- Participants, pens, the screen share and the big video tiles (canvasviewusers.cpp) ----
public:
    // What the local user's identity gives: the tool bar's boxes, a privileged chat and the
    // gadgets' role (1 teacher, 2 student, 3 watching).
    struct LocalRole
    {
        bool toolBoxes = false;
        bool chatPrivileged = false;
        int gadgetRole = 2;
    };
    static LocalRole RoleForIdentity(int identity);
    LocalRole GetLocalRole() const { return m_localRole; }

    // A short notice over the canvas, or over the share window while the local screen is shared.
    void ShowNotice(const QString &text);
    // The tool bar's screen-share button: asks the room for the share channel.
    void RequestScreenShare();
    // The answer sheet keeps pen input flowing while it is open, whatever the pen right.
    void SetAnswerSheetOpen(bool open);

    void PublishBigViewLayout();
    std::shared_ptr<UserCameraStateCmd> BuildUserCameraStateCmd() const;
    // Every living big tile takes its own state again against the canvas's new size.
    void ReapplyBigViews();
    // Every enlarged tile back to the strip, without publishing a layout.
    void DropBigViews();
    // The room's records applied to the big tiles they name.
    void ApplyBigViewRecords(const QVector<BigViewState> &records);
    QTimer *bigViewReapplyTimer() const { return m_bigViewTimer; }
    QMap<uint32_t, QPointer<PPeerVideoView>> GetBigViews() const { return m_bigViews; }

    ScreenShareSelectWnd *VisibleShareSelectWnd() const;
    ScreenShareSelectWnd *GetShareSelectWnd() const { return m_shareSelectWnd; }
    ScreenShareView *GetScreenShareView() const { return m_screenShareView; }

    // The media SDK's video thread: pictures of a shared screen.
    void on_remote_video(uint32_t uid, uint8_t pic_id, const MultiSdk::VideoFrame &frame) override;

public slots:
    void OnAddLocalUser(MultiSdk::UserInfo info);
    void OnAddRemoteUser(MultiSdk::UserInfo info);
    void OnRemoveRemoteUser(MultiSdk::UserInfo info);
    void OnUserAuthStateChange(uint uid, bool set);
    void OnUserPenStateChange(uint uid, bool set);
    void OnUserChatStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserHandup(uint uid);
    void OnChatMessage(uint sender_id, uint reciver_id, uchar pri, QByteArray txt, uint sender_gid);
    void OnVchStartRecord(uchar pic_id);
    void OnVchStartPlay(uint uid, uchar pic_id);
    void OnVchStopPlay(uint uid, uchar pic_id);
    void onBigViewCreated(QPointer<PPeerVideoView> view, bool isLocal);
    void onBigGeometryChanged(uint32_t uid, bool useCmd);
    void onBigClosed(uint32_t uid);
    void onUserDataChanged(uint32_t uid, int types, QVariant value);

signals:
    // A chat message for the chat panel: sender, text, sender's group.
    void chatMessageReceived(uint uid, QString text, uint senderGid);

private:
    void connectParticipants();
    void destroyParticipants();
    void clearParticipants();
    void onShareStart(const ScreenShareSelectWnd::ShareRect &rect);
    void onShareClosed();
    void deleteScreenShareView();
    bool readLocalUser(MultiSdk::UserInfo *info) const;
    void applyLocalRights();
    // The tool bar's boxes and the bottom bar by the local identity.
    void applyLocalBars(int identity);
    // The pen threads read these, never the widgets.
    void publishPenFlags();

    LocalRole m_localRole;
    QMutex m_videoMutex;
    ScreenShareView *m_screenShareView = nullptr;
    QPointer<ScreenShareSelectWnd> m_shareSelectWnd;
    QMap<uint32_t, QPointer<PPeerVideoView>> m_bigViews;
    QTimer *m_bigViewTimer = nullptr;
    // Set while the canvas itself applies a tile's state: the tile's echo publishes nothing.
    bool m_applyingBigState = false;
    std::atomic<bool> m_penAllowed{false};
    std::atomic<bool> m_answerSheetOpen{false};
    // ---- end of participants ----

public:
    // The courseware source picker: made on first use as the canvas's child, kept while open.
    CoursewareSourceWidget *ShowCoursewareSource();
    CoursewareSourceWidget *CoursewareSource() const;

    // ---- Board files, picture uploads and opening files (canvasviewfiles.cpp) ----
    // Opens a record by its file type; false for a type that is no courseware.
    bool HandleCWOpen(CoursewareInfo info);
    // A new tab unless the same file is open already (then it is shown).
    void OpenTabbarCW(CoursewareInfo info);
    CoursewareInfo CoursewareInfoFromUpload(const QString &fileName, const WYXHttp::FileInfo &info) const;
    void doLoadDataRequested();
    // Asks before the board is cleared and the file loaded into it.
    void doLoadDataFromFile(const QString &filePath);
    void SaveBoardData();
    void doUploadImage(const QString &file_path);
    PBoardSaveDialog *BoardSaveDialog() const { return m_boardSaveDialog; }
    QString LoadDefaultPath() const { return m_dataLocalDefalutPath; }
    QString DownloadingBoardFile() const { return m_currentDownloadWBDataPath; }
    QHash<QString, QPair<int, int>> UploadingPictures() const { return m_uploadingPictures; }
    // Cache file of a cloud-disk board file.
    static QString BoardFileCachePath(const QString &url, const QString &sizeText);

public slots:
    void OnOpenFileSysFile(const KX::FileItem *item);
    void OpenExtensionCourseware(QString url, QString courseName, int gameType);
    void onDownloadFileSucceed(QString file_path);
    void onSaveFinished(int id, bool ok);
    void onUploadSuccess(WYXHttp::FileInfo info);

private:
    void onDownloadStatus(const WYXHttp::DownloadStatusData &status);
    void clearAndLoad(const QString &filePath);
    bool sheetTakesPictures() const;

    QString m_dataLocalDefalutPath;
    QString m_currentDownloadWBDataPath;
    WYXHttp::PDownloadId m_boardDownloadId;
    QHash<QString, QPair<int, int>> m_uploadingPictures;
    PBoardSaveDialog *m_boardSaveDialog = nullptr;
    // ---- end of board files ----

public:

public slots:
    // A board object's picture that waits for its URL: uploaded to the cloud disk.
    void onSnapshotToBeUploaded(int snapshot_id, int cw_id, QString icon_path);
    // The answer card's room message; handed to the card once the classroom has one.
    void OnSyncAnswerCard(AnswerCardSyncCmd cmd);

signals:
    void coursewareOpened(quint16 id);
    void coursewareClosed(quint16 id);
    void sigSyncSlideChangedTip(QString tip);
    void changeToolBarFaded(bool faded);

    // ---- tool windows: praise ranking, likes tips (canvasviewtools.cpp) ----
public:
    // Tool 502 and a received ranking command; the teacher's opening is mirrored into the room.
    void ShowPraiseRanking();
    PraiseRankingWidget *PraiseRanking() const { return m_praiseRankingWidget.data(); }
    // Keeps the likes tips over the bottom bar's chat button.
    void PlaceLikesView();
    PGiveLikesView *LikesView() const { return m_likesView.data(); }
public slots:
    void onPraiseRankingWidgetClosed();
    void onPraiseRankingWidgetDestroyed();
private:
    // A praise the local user is shown: a likes tip.
    void ShowLikesTip(uint uid);
    QPointer<PraiseRankingWidget> m_praiseRankingWidget;
    QPointer<PGiveLikesView> m_likesView;
public:
    // The answer card's controller for the local role, made on the first card status.
    void EnsureAnswerCard(const WYXHttp::RspCardInfo &status);
    KX::AnswerCard *GetAnswerCard() const { return m_answerCard.data(); }
    // The tool button: opens the card, or, while no card status has come, asks for it again
    // and tells the user when that fails too.
    void OpenAnswerCard();
private:
    QUuid m_cardRetryUuid;
    // Forgotten when it goes; a rebuild closes its pages and deletes it.
    QPointer<KX::AnswerCard> m_answerCard;

    // The answer sheet (canvasviewsheet.cpp): made on first use over the courseware.
public:
    KX::AnswerSheetView *EnsureAnswerSheetView();
    KX::AnswerSheetView *GetAnswerSheet() const;
    const AnswerSheetUserList &AnswerSheetUsers() const { return m_answerSheetUsers; }
public slots:
    void onSheetRequestFinished(WYXHttp::FinishData data);
    void onAnswerSheetAuthorizationError();
    void updateForAnswerSheet();
private:
    // A board command or a deleted object key of the sheet's board; false when it is not the sheet's.
    bool RouteToAnswerSheet(const CmdPtr &cmd);
    void connectAnswerSheet();
    void openAnswerSheet(const AnswerSheetUserList &users, int boardId);
    void onSheetUndoChanged();
    AnswerSheetUserList m_answerSheetUsers;
    // ---- end of tool windows ----

    // ---- chat panel (live only) ----
public:
    PublicChatView *ChatView() const;
    // A chat line from the room's chat channel; it is shown under the channel's sender, never
    // under a uid its body names.
    void ReceiveChatMessage(uint senderId, const QByteArray &txt, uint senderGid);
    // At the local user's join: the role first, then the chat right (state bit 0x4).
    void SetChatRole(int identity, uint stateBits);
    void SetLocalChatAllowed(bool allowed);
    void SetChatGlobalProhibit(bool prohibit, bool initial);
    // The bottom bar's chat button: hides a shown panel, else places and shows it.
    void ToggleChatView();
signals:
    // A line arrived while the panel was hidden: one more unread for the bottom bar's badge.
    void chatMessageUnread();
private:
    void CreateChatView();
    QPointer<PublicChatView> m_chatView;
    // ---- end of chat panel ----

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restack();
    void RaiseTabbar();
    void CreateCoursewaresFromMeta(const std::vector<CmdPtr> &metas);
    void ApplyCWStateBatch(const std::vector<CmdPtr> &states);

    void connectWidget(CoursewareBaseWidget *view);

    ClassMode mode_;
    QSharedPointer<PCourse> m_course;
    int m_fullScreen = 0;
    bool m_synced = false;
    bool m_operable = false;
    bool m_penOperable = false;
    QPointer<CoursewareBaseWidget> m_currentCW;
    QMap<quint16, QPointer<CoursewareBaseWidget>> views_;
    QPointer<PKObject> m_pkObject;
    bool m_pkButtonOn = false;
    std::vector<CmdPtr> m_answerSheetBoardData;
    quint16 m_answerSheetBoardId = 0;
    QPointer<CoursewareSourceWidget> m_sourcePicker;

    // ---- The bars and the user's actions on the canvas (live mode; canvasviewactions.cpp) ----
public:
    MainTabbarView *Tabbar() const;
    MainToolbarView *Toolbar() const { return m_toolbar; }
    MainBottombarView *Bottombar() const { return m_bottombar; }
    ClassRoomUploadWidget *UploadWidget() const { return m_uploadWidget; }
    HandupView *GetHandupView() const { return m_handupView; }
    PUserListDialog *UserListView() const { return user_list_view_; }
    // The panel the tab bar's add button opened: the courseware source picker.
    QWidget *SourcePanel() const { return m_sourceWidget.data(); }
    // While an answer sheet is open, drops, pastes into it and the sheet tool are refused.
    QWidget *AnswerSheetView() const { return m_answerSheetView.data(); }

    BoardView *getCurrentBoardView() const;
    BoardView *getCurrentView() const;
    BoardView *GetMainBoardView() const;
    void ActivateTopBoardView();
    void CloseExtensionCourseware();
    void HideMouseIndicators();
    void RefreshUndoRedoButtons();
    void UpdateTabbarVisible(bool show);
    // The cache file name a pasted picture or screenshot gets; taken until ReleasePictureName.
    QString ReservePictureName(const QString &prefix);
    void ReleasePictureName(const QString &fileName);
    QUuid SheetInfoRequestId() const { return m_sheetInfoRequestId; }

public slots:
    void onToolbarButtonClicked(int id);
    void onBottombarButtonClicked(int id);
    void onTabbarAdded();
    void onTabbarTabClicked(short id);
    void onChatProhibitButtonClicked(bool prohibit);
    void onCoursewareShouldClose(short id);
    void slotCanUndoChanged(bool canUndo);
    void slotCanRedoChanged(bool canRedo);
    void onScreenshotTaken(const QPixmap &picture);

signals:
    // A picture saved in the cache that waits for its upload to the board.
    void pictureToBeUploaded(QString path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateBars();
    void ConnectWidgetActions(CoursewareBaseWidget *view);
    void OnBarsResized();
    void StartRegionScreenshot(bool hideWindow);
    void SavePicture(const QImage &image, const QString &prefix);
    void EnsureUserListView();
    void EnsureCoursewareSourceWidget();

    QPointer<MainTabbarView> m_tabbar;
    MainToolbarView *m_toolbar = nullptr;
    MainBottombarView *m_bottombar = nullptr;
    ClassRoomUploadWidget *m_uploadWidget = nullptr;
    HandupView *m_handupView = nullptr;
    PUserListDialog *user_list_view_ = nullptr;
    QPointer<QWidget> m_sourceWidget;
    QPointer<QWidget> m_answerSheetView;
    QUuid m_sheetInfoRequestId;
    QSet<QString> m_pendingPictureNames;
};

} // namespace KX
