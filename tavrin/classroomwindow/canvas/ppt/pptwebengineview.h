/*
 * Joins two roles in one widget: a courseware view that takes state commands, and a PPTDeckState
 * that other code can ask for progress. Traffic with the page is asynchronous: a message is read
 * by ReadPPTPageMessage() into an optional, so it may yield nothing, and events are declared as
 * signals with slots of the same shape beside them. What was last learnt is kept in fields, and
 * separate records hold the pending, sent, received and initial commands. CoursewareBaseWidget has
 * to stay the first base, because moc expects the QObject side of a multiple inheritance there.
 */
#pragma once

#include "command/pptscriptcommandfactory.h"
#include "coursewarebasewidget.h"
#include "ph5cmd.h"
#include "pptpageprotocol.h"
#include "synctypeconvert.h"

#include <QPointer>
#include <QVector>

class QFrame;
// A forward declaration is enough for pointers, so including this header doesn't pull in Qt
// WebEngine. The types held by value below need their full headers.
class QWebEngineView;

namespace KX {

class CustomWebEngineView;
class LayerBoardView;
class LoadFailPanel;
class PageToolbarView;
class PPTScriptCommand;
class PPTWebEngineRecoveryHelper;
class PPTWebEngineSwitcher;

// A converted slide deck in a web view, with a transparent board over it and a page tool bar;
// its slide and step follow the room.
class PPTWebEngineView : public CoursewareBaseWidget, public PPTDeckState
{
    Q_OBJECT
public:
    using PPTInitInfo = KX::PPTInitInfo;
    using PPTProgressInfo = KX::PPTProgressInfo;

    PPTWebEngineView(ClassMode mode, const CoursewareInfo &info, QWidget *parent = nullptr, bool preview = false);
    ~PPTWebEngineView() override;

    void SetOperable(bool operable) override;
    void SetFreeScrollEnabled(bool enabled) override;
    void HandleInitStateCmd(CmdPtr cmd) override;
    void HandleStateCmd(CmdPtr cmd) override;
    void Sync() override;
    void OnCWConverted(const QString &converted_url) override;
    void OnBringToForeground() override;
    void OnShown() override;
    void OnBringToBackground() override;
    void OpenFile() override;
    void OpenFileOnDownloadSucceed(const QString &file_path) override;
    CWMetaSyncCmd MakeMetaSyncCmd() const override;

    // The flag comes second here but last in runGotoCommand(). Since bool and int convert
    // silently, arguments in the wrong order still compile: slide 3, step 2 is (kind, true, 3, 2)
    // here and (3, 2, true) there.
    void runScriptCommand(int kind, bool sync, int slide, int step);
    void runGotoCommand(int slide, int step, bool sync);
    void HandlePPTSyncCmd(const PPTSyncCommand *cmd);
    void HandlePPTTriggerCmd(const PPTTriggerSyncCommand &cmd);
    void stopMediaAndSync();
    // The position is declared in milliseconds here and in seconds in sendMediaState(). Both are
    // plain doubles, so the compiler can't catch a mix-up: 1500 here is 1.5 there.
    void setMediaState(const QString &id, bool play, double pos_ms);
    void sendMediaState(const QString &id, bool is_play, double pos_s);
    void loadLocalHtml(const QString &dir);
    void loadNetworkUrl(const QString &url);
    void initWebView();
    void destroyWebView();
    void openCurrentSource();
    void layoutWebView();
    void showLoadFailPanel();
    PPTSyncCommand lastCmd() const;

    // These three answer the PPTDeckState interface from stored fields and return copies, so a
    // call never waits for the page and a caller can't change the view's state through the result.
    bool isPlaying() const override { return playing_; }
    PPTProgressInfo currentProgress() const override { return ppt_progress_info_; }
    QVector<int> clickCounts() const override { return click_counts_; }

    // The child pointers start as null and are handed out as they stand, so callers have to allow
    // for null.
    CustomWebEngineView *webView() const { return web_view_; }
    PageToolbarView *toolbar() const { return ppt_toolbar_; }
    LoadFailPanel *loadFailPanel() const { return load_fail_panel_; }
    PPTWebEngineSwitcher *switcher() const { return m_switcher; }
    PPTTriggerSyncCommand lastTriggerCmd() const { return last_trigger_; }
    PPTWebEngineRecoveryHelper *recoveryHelper() const { return recovery_helper_; }
    QFrame *contentFrame() const { return content_frame_; }
    PPTInitInfo initInfo() const { return init_info_; }
    bool isLoadingEnd() const { return loading_end_; }
    bool isPackageDeck() const;

    // The page's message as the view reads it; the signals below follow.
    static std::optional<PPTPageMessage> readMessage(const QString &msg) { return ReadPPTPageMessage(msg); }
    // One variable for all instances, and not const: setting it for one view changes it for the
    // others too.
    static int progressDelayMs;

signals:
    // The type is written with its namespace because moc records parameter types as text, and
    // string-based or queued connections look them up by that text.
    void signal_pptInitInfo(KX::PPTInitInfo ppt_info);
    void signal_pptLoadingStart();
    void signal_pptLoadingEnd();
    void signal_pptSlideChange(int slide);
    void signal_pptMoveToNextAnim(int step);
    void signal_pptMoveToPreAnim(int step);
    void signal_pptProgressChange();
    void signal_pptPlayingStart();
    void signal_pptPlayingEnd();
    void signal_pptSlideEnd(int slide, int pres_end);
    void signal_pptSlideOutlineLoad();
    void signal_pptMediaState(QString id, bool is_play, double pos);
    void signal_pptTriggerEvent(int trigger_id);
    void signal_pptProgressInfo(int slide, int step, bool report_progress);

public slots:
    void onScriptCommandFinished();
    void OnLoadFinished(bool succeed);
    void OnWebViewContextMenuEvent();
    void OnPageChanged(int page);
    void OnRecvJSMsg(WYX_DEFINES::H5Cmd cmd, QString msg);
    void OnPPTInitInfo(KX::PPTInitInfo init_info);
    void OnPPTLoadingEnd();
    void OnPPTPlayingStart();
    void OnPPTPlayingEnd();
    void OnPPTMediaState(QString id, bool is_play, double pos);
    void OnPPTProgressInfo(int slide, int step, bool report_progress);
    void OnPPTTriggerEvent(int trigger_id);
    void OnCacheMiss();
    void slotPreTrigger();
    void slotNextTrigger();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runScript(const QString &script);
    // -1 in either number marks a command as unset, while 0 is a real value: slide 3, step 0
    // passes, slide 3, step -1 does not.
    static bool isValid(const PPTSyncCommand &cmd) { return cmd.step != -1 && cmd.slide != -1; }
    void keepPending(const PPTSyncCommand &cmd);

    bool loading_end_ = false;
    bool playing_ = false;
    bool applying_sync_cmd_ = false;
    CustomWebEngineView *web_view_ = nullptr;
    QVector<int> click_counts_;
    PPTInitInfo init_info_;
    PPTProgressInfo ppt_progress_info_;
    PPTSyncCommand pending_cmd_;
    PageToolbarView *ppt_toolbar_ = nullptr;
    LoadFailPanel *load_fail_panel_ = nullptr;
    PPTSyncCommand last_sent_;
    PPTSyncCommand last_received_;
    PPTSyncCommand initial_;
    PPTTriggerSyncCommand last_trigger_;
    // A QPointer turns null by itself when the command object is destroyed, so a finished command
    // can't leave a dangling pointer here.
    QPointer<PPTScriptCommand> current_command_;
    // Has no default here, unlike its neighbours, so the constructor must set it.
    bool preview_;
    PPTWebEngineRecoveryHelper *recovery_helper_ = nullptr;
    PPTWebEngineSwitcher *m_switcher = nullptr;
    PPTScriptCommandFactory factory_;
    QFrame *content_frame_ = nullptr;
    LayerBoardView *layer_board_ = nullptr;
};

} // namespace KX
