#pragma once

#include "coursewarecommon.h"
#include "downloadstatusdata.h"
#include "http_wyx/wyxhttpcommon.h"
#include "synctypeconvert.h"

#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace KX {

class BoardView;
class ConvertingPanel;
class CoursewareCacheSolver;
class CoursewareFileStatusListener;
class DownloadStatusView;
class LoadFailPanel;
class PenEvent;

// The base of every courseware view on the classroom canvas: the record, the optional board
// drawn over the content, fetching the file (cache or plain download) with its status view,
// waiting for the service's conversion, the queue of board commands that arrive before the
// board can take them, the room's meta and state commands, z-order and the bottom bar.
class CoursewareBaseWidget : public QFrame
{
    Q_OBJECT
public:
    using CmdPtr = std::shared_ptr<BaseCmd>;
    using CmdList = std::vector<CmdPtr>;

    static constexpr int kMouseDetectIntervalMs = 300;
    static constexpr int kBottomBarHideDelayMs = 3000;

    CoursewareBaseWidget(ClassMode mode, const CoursewareInfo &info, QWidget *parent = nullptr);
    ~CoursewareBaseWidget() override;

    virtual void SetOperable(bool operable);
    virtual void SetPenOperable(bool pen_operable);
    virtual void HideMouseIndicator();
    virtual void SetFreeScrollEnabled(bool enabled);
    virtual void HandleInitStateCmd(CmdPtr cmd);
    virtual void HandleInitBoardCmds(CmdList cmds);
    virtual void HandleStateCmd(CmdPtr cmd);
    virtual void HandleBoardCmd(CmdPtr cmd);
    virtual void Sync();
    virtual void OnCWConverted(const QString &converted_url);
    virtual void Pause();
    virtual void Resume();
    virtual void SetSpeed(float speed);
    virtual void OnBringToForeground();
    virtual void OnBringToBackground();
    virtual void CloseContext();
    virtual bool IsBoardToolsDisabled() const;
    // Whether the view holds the canvas's tool bar locked while it is in front.
    virtual bool IsToolbarLocked() const;
    virtual void ResizeBoardView(const QSize &size, bool refit);
    virtual void OnDownloadSucceed(const QString &file_path);
    virtual void OpenFile();
    // Called by a window that shows the view on its own, outside the canvas, once it is shown.
    virtual void OnShown();
    virtual void OpenFileOnDownloadSucceed(const QString &file_path);
    virtual CWMetaSyncCmd MakeMetaSyncCmd() const;
    virtual void LoadFile();
    virtual void StartDownload();

    quint16 GetId() const { return cw_info_.id; }
    quint16 GetZOrder() const { return cw_info_.zorder; }
    int GetType() const { return cw_info_.type; }
    ClassMode GetMode() const { return mode_; }
    CoursewareInfo GetCoursewareInfo() const { return cw_info_; }
    BoardView *GetBoardView() const { return board_view_; }
    QString GetLocalFilePath() const { return display_name_; }
    bool HasBoardLayer() const;
    void RaiseZOrder();
    void ClearSyncState();
    void RemoveBoardPageData(int value);
    void UpdateMetaData(const CoursewareInfo &info);
    void DoReplayPause(bool pause);
    void DispatchPenEvent(const PenEvent &event);
    void AppendPicture(const QString &path);
    int InsertPicture(const QString &path);
    void InsertMediaObject(int kind, const QString &url, const QString &name);
    void NotifyUploadResult(int id, const QString &url);
    void SetViewSize(const QSize &size);
    void SetContentWidget(QWidget *widget);
    void SetBottomBar(QWidget *bar);
    void DownloadFile(const QString &url);
    void WaitForConversion();
    void SetSyncType(int sync_type);
    bool IsFollowingScroll() const;

    // Where a plain download of the URL is kept: in the user's cache folder, named by the URL's
    // MD5 and its decoded file name made into a single harmless name.
    static QString PlainDownloadPath(const QString &url);
    static QString PlainDownloadName(const QString &url);
    static QString SafeFileName(const QString &name);

    // For tests and the canvas: the parts the view shows while it is not ready.
    DownloadStatusView *GetDownloadStatusView() const { return download_status_view_; }
    ConvertingPanel *GetConvertingPanel() const { return converting_panel_; }
    LoadFailPanel *GetLoadFailPanel() const { return load_fail_panel_; }
    CoursewareFileStatusListener *GetFileStatusListener() const { return file_status_listener_; }
    CoursewareCacheSolver *GetCacheSolver() const { return cache_solver_; }
    QTimer *GetMouseDetectTimer() { return &mouse_detect_timer_; }
    QTimer *GetBottomBarHideTimer() { return &bottombar_hide_timer_; }
    size_t PendingBoardCommandCount() const { return pending_board_cmds_.size(); }

signals:
    void shouldClose(short id);
    void changeToolBarFaded(bool faded);
    void sigSyncSlideChangedTip(QString tip);
    void sigCWReady();

public slots:
    void OnMouseDetectTimer();
    void OnBottombarHideTimer();
    void OnRetryDownloadClicked();
    void OnDownloadProgress(QString file_path, qlonglong bytes_sent, qlonglong bytes_total);
    void OnDownloadNetError(QString file_path, int code, QString msg);
    void OnCacheMiss();

protected slots:
    void processPendingBoardCommands();

private slots:
    void onBoardViewSnapshotToBeUploaded(int id, QString icon);
    void onDownloadStatusChanged(WYXHttp::DownloadStatusData data);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The board view counts as ready when it exists and its readiness query answers true.
    virtual bool IsBoardViewReady() const;
    // Hands one board-object command to the board view's sync handler (operation 3).
    virtual void ApplyBoardSyncEvent(const CmdPtr &cmd, bool live);
    void SetBoardView(BoardView *view) { board_view_ = view; }
    void ShowDownloadStatusView();
    // The fetched file cannot be opened: the load-fail panel covers the view. Its reload drops
    // the unusable copy from the user's cache and fetches the file again.
    void ShowLoadFailed(const QString &file_path);
    // Applies the state command's z-order and sync type; false for other command classes.
    bool ApplyBaseState(const CmdPtr &cmd, bool emitTip);

    ClassMode mode_;
    CoursewareInfo cw_info_;

private:
    QString display_name_;
    QString download_url_;
    QVBoxLayout *layout_ = nullptr;
    QWidget *content_widget_ = nullptr;
    QPointer<QWidget> bottom_bar_;
    BoardView *board_view_ = nullptr;
    DownloadStatusView *download_status_view_ = nullptr;
    QTimer mouse_detect_timer_;
    QTimer bottombar_hide_timer_;
    ConvertingPanel *converting_panel_ = nullptr;
    LoadFailPanel *load_fail_panel_ = nullptr;
    QString unusable_file_;
    CoursewareFileStatusListener *file_status_listener_ = nullptr;
    CoursewareCacheSolver *cache_solver_ = nullptr;
    CmdList pending_board_cmds_;
    WYXHttp::PDownloadId download_id_;
};

} // namespace KX
