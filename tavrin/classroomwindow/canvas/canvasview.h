#pragma once

#include "coursewarecommon.h"
#include "synctypeconvert.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PCourse;
class PUserListDialog;
class QMimeData;

namespace KX {

class BoardView;
class ClassRoomUploadWidget;
class CoursewareBaseWidget;
class MainBottombarView;
class MainTabbarView;
class MainToolbarView;
struct PenData;

// The classroom's shared surface: it opens one courseware view per record the room holds,
// hands each view its state and board commands, keeps the courseware counters and closes a view
// when its keys leave the room.
class CanvasView : public QWidget
{
    Q_OBJECT
public:
    using CmdPtr = std::shared_ptr<BaseCmd>;
    using ViewFactory = std::function<CoursewareBaseWidget *(ClassMode, const CoursewareInfo &, QWidget *)>;

    explicit CanvasView(ClassMode mode, QWidget *parent = nullptr);
    ~CanvasView() override;

    // The views of the types other parts of the program bring; a type without one opens nothing.
    static void SetViewFactory(int type, ViewFactory factory);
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

    // The room's first full state and its live changes, in the room's own commands.
    void HandleFullSync(const std::vector<CmdPtr> &metas, const std::vector<CmdPtr> &states, const CmdPtr &total);
    void HandleKVSet(uint key, const CmdPtr &cmd);
    void HandleKVDelete(uint key);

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
    bool IsSynced() const { return m_synced; }

    // A record from a received meta command: the wire fields, with the local rights.
    CoursewareInfo MakeCoursewareInfo(const CWMetaSyncCmd &meta) const;
    bool IsLocalOperable() const;
    bool IsLocalPenOperable() const;

    // Digital pen input, called on the pen's thread: posted to the canvas, which hands it to the
    // courseware in front.
    void PostPenData(const PenData *data);
    void PostPenEventKind2();
    void PostPenEventKind1();
    void SetPenInputAccepted(bool accepted) { pen_accepted_ = accepted; }
    bool IsPenInputAccepted() const { return pen_accepted_; }

public slots:
    // Names the board snapshot and uploads it to the cloud disk; only logged until an uploader
    // exists in the classroom.
    void onSnapshotToBeUploaded(int snapshot_id, int cw_id, QString icon_path);

signals:
    void coursewareOpened(quint16 id);
    void coursewareClosed(quint16 id);
    void sigSyncSlideChangedTip(QString tip);
    void changeToolBarFaded(bool faded);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void handleMeta(const CWMetaSyncCmd &meta);
    void raiseCounters(const CWMetaSyncCmd &meta);
    void restack();

    void connectWidget(CoursewareBaseWidget *view);

    ClassMode mode_;
    QSharedPointer<PCourse> m_course;
    int m_fullScreen = 0;
    bool m_synced = false;
    bool m_operable = false;
    bool m_penOperable = false;
    QPointer<CoursewareBaseWidget> m_currentCW;
    QMap<quint16, QPointer<CoursewareBaseWidget>> views_;
    std::atomic<bool> pen_accepted_{true};

    // ---- The bars and the user's actions on the canvas (live mode; canvasviewactions.cpp) ----
public:
    MainTabbarView *Tabbar() const;
    MainToolbarView *Toolbar() const { return m_toolbar; }
    MainBottombarView *Bottombar() const { return m_bottombar; }
    ClassRoomUploadWidget *UploadWidget() const { return m_uploadWidget; }
    PUserListDialog *UserListView() const { return user_list_view_; }
    QWidget *SourcePanel() const { return m_sourceWidget.data(); }
    // The panel the tab bar's add button opens; the courseware source picker installs its own.
    using SourcePanelFactory = std::function<QWidget *(CanvasView *canvas)>;
    static void SetSourcePanelFactory(SourcePanelFactory factory);
    // While an answer sheet is open, drops, pastes into it and the sheet tool are refused.
    void SetAnswerSheetView(QWidget *sheet) { m_answerSheetView = sheet; }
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
    void EnsureUploadWidget();

    QPointer<MainTabbarView> m_tabbar;
    MainToolbarView *m_toolbar = nullptr;
    MainBottombarView *m_bottombar = nullptr;
    ClassRoomUploadWidget *m_uploadWidget = nullptr;
    PUserListDialog *user_list_view_ = nullptr;
    QPointer<QWidget> m_sourceWidget;
    QPointer<QWidget> m_answerSheetView;
    QUuid m_sheetInfoRequestId;
    QSet<QString> m_pendingPictureNames;
};

} // namespace KX
