/*
 * Shows a slide deck in a web page and keeps its position in step with the room. Text from the
 * page enters at OnRecvJSMsg and is passed on as signals, whose slots update the toolbar, the
 * drawing board and ppt_progress_info_. Positions from the room are kept until the page has
 * loaded, or are run in it as scripts; local moves run as scripts too, and Sync() writes the
 * resulting position to the room. applying_sync_cmd_ holds back sending while a received position
 * is being applied. The switcher decides whether web_view_ exists, so code that uses it has to
 * allow for null.
 */
#include "pptwebengineview.h"

#include "boardview.h"
#include "command/pptscriptcommand.h"
#include "customwebengineview.h"
#include "downloadstatusview.h"
#include "convertingpanel.h"
#include "coursewarecachesolver.h"
#include "layerboardview.h"
#include "loadfailpanel.h"
#include "pagetoolbarview.h"
#include "pptpackageschemehandler.h"
#include "pptwebenginerecoveryhelper.h"
#include "pptwebengineswitcher.h"
#include "roomkeys.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QTimer>
#include <QWebEngineSettings>

#include <algorithm>

namespace KX {

namespace {
QString contentColour()
{
    // The file preview outside a classroom has no current course to ask.
    QColor colour = BoardView::backgroundColor();
    // The name of an invalid QColor is "#000000", which would paint the frame black.
    if (!colour.isValid())
        colour = QColor(QStringLiteral("#2b4f3f"));
    return colour.name();
}
} // namespace

int PPTWebEngineView::progressDelayMs = 0;

PPTWebEngineView::PPTWebEngineView(ClassMode mode, const CoursewareInfo &info, QWidget *parent, bool preview)
    : CoursewareBaseWidget(mode, info, parent), preview_(preview), factory_(this, this)
{
    if (GetCacheSolver())
        GetCacheSolver()->SetDownloadEnabled(true);

    content_frame_ = new QFrame(this);
    content_frame_->setObjectName(QStringLiteral("PPTContentFrame"));
    content_frame_->setStyleSheet(QStringLiteral("QFrame{background-color:%1 }").arg(contentColour()));
    SetContentWidget(content_frame_);

    ppt_toolbar_ = new PageToolbarView(this);
    SetBottomBar(ppt_toolbar_);
    // The web view, the board and the fail panel are placed in this frame by hand, so its resize
    // events have to be caught in eventFilter.
    content_frame_->installEventFilter(this);

    layer_board_ = new LayerBoardView(content_frame_);
    if (!preview_)
        layer_board_->setBoardId(qint16(cw_info_.id));
    SetBoardView(layer_board_);
    layer_board_->show();
    connect(layer_board_, &BoardView::ready, this, [this] { processPendingBoardCommands(); });
    connect(layer_board_, &LayerBoardView::sigPreClicked, this, &PPTWebEngineView::slotPreTrigger);
    connect(layer_board_, &LayerBoardView::sigNextClicked, this, &PPTWebEngineView::slotNextTrigger);

    // A queued connection copies its arguments through the meta type system, so the types are
    // registered before the connections below are used.
    qRegisterMetaType<KX::PPTInitInfo>("PPTInitInfo");
    qRegisterMetaType<KX::PPTProgressInfo>("PPTProgressInfo");
    recovery_helper_ = new PPTWebEngineRecoveryHelper(this);
    m_switcher = new PPTWebEngineSwitcher(this);

    connect(ppt_toolbar_, &PageToolbarView::currentPageChanged, this, &PPTWebEngineView::OnPageChanged);
    // Queued slots run after OnRecvJSMsg has returned, in the order the messages came. The
    // switcher and the recovery helper connect to signal_pptLoadingEnd without queueing and so
    // hear of it before OnPPTLoadingEnd does.
    connect(this, &PPTWebEngineView::signal_pptInitInfo, this, &PPTWebEngineView::OnPPTInitInfo, Qt::QueuedConnection);
    connect(this, &PPTWebEngineView::signal_pptLoadingEnd, this, &PPTWebEngineView::OnPPTLoadingEnd, Qt::QueuedConnection);
    connect(this, &PPTWebEngineView::signal_pptPlayingStart, this, &PPTWebEngineView::OnPPTPlayingStart,
            Qt::QueuedConnection);
    connect(this, &PPTWebEngineView::signal_pptPlayingEnd, this, &PPTWebEngineView::OnPPTPlayingEnd, Qt::QueuedConnection);
    connect(this, &PPTWebEngineView::signal_pptMediaState, this, &PPTWebEngineView::OnPPTMediaState, Qt::QueuedConnection);
    connect(this, &PPTWebEngineView::signal_pptProgressInfo, this, &PPTWebEngineView::OnPPTProgressInfo,
            Qt::QueuedConnection);
    connect(this, &PPTWebEngineView::signal_pptTriggerEvent, this, &PPTWebEngineView::OnPPTTriggerEvent,
            Qt::QueuedConnection);

    // Comes after the toolbar is created, since SetOperable uses ppt_toolbar_ without a check.
    SetOperable(cw_info_.operable);
}

PPTWebEngineView::~PPTWebEngineView()
{
    // The page edit reports its last text when it loses focus as the widgets go: not to us.
    if (ppt_toolbar_)
        disconnect(ppt_toolbar_, nullptr, this, nullptr);
    // Destroys the web view while the members and the helper objects still exist; child objects
    // are otherwise deleted only in the base destructor.
    m_switcher->switchOut();
}

bool PPTWebEngineView::isPackageDeck() const
{
    return IsPackageDeckUrl(cw_info_.original_file_url) && cw_info_.type == CoursewareSlides;
}

// The web view follows the new state only when the page reported triggers of its own or the deck
// is a zip. For other decks it keeps the state OnPPTInitInfo gave it, and moves come from the
// board and the toolbar.
void PPTWebEngineView::SetOperable(bool operable)
{
    ppt_toolbar_->setEnabled(operable);
    if (web_view_ && (init_info_.event_trigger || IsPackageDeckUrl(cw_info_.original_file_url)))
        web_view_->setEnabled(operable);
    CoursewareBaseWidget::SetOperable(operable);
}

void PPTWebEngineView::SetFreeScrollEnabled(bool) {}

// The two copies live differently: pending_cmd_ is cleared once the page reports that position,
// while initial_ stays as the last choice of lastCmd().
void PPTWebEngineView::keepPending(const PPTSyncCommand &cmd)
{
    pending_cmd_ = cmd;
    initial_ = cmd;
}

// Stores the position in any case and jumps at once only if the page has already loaded. Otherwise
// the switcher applies it after the load, through lastCmd(). The base class receives the command
// whatever its type.
void PPTWebEngineView::HandleInitStateCmd(CmdPtr cmd)
{
    if (preview_ || !cmd)
        return;
    if (const auto *ppt = cmd->type == SyncCmdType::CWStateSyncCmd ? dynamic_cast<const PPTSyncCommand *>(cmd.get()) : nullptr) {
        keepPending(*ppt);
        // Slide 1, step 0 is left out because the page starts there. A jump to the position
        // already reported brings no change, and applying_sync_cmd_ is cleared only on a change,
        // so it would stay set and block sending.
        if (loading_end_ && isValid(pending_cmd_) && !(pending_cmd_.slide == 1 && pending_cmd_.step == 0)) {
            applying_sync_cmd_ = true;
            runScriptCommand(PPTScriptCommandFactory::Jump, false, pending_cmd_.slide, pending_cmd_.step);
        }
    }
    CoursewareBaseWidget::HandleInitStateCmd(cmd);
}

void PPTWebEngineView::HandleStateCmd(CmdPtr cmd)
{
    if (preview_ || !cmd)
        return;
    // Until the page has loaded, a newer position simply replaces the kept one, so a burst of
    // commands ends in a single move.
    if (const auto *ppt = cmd->type == SyncCmdType::CWStateSyncCmd ? dynamic_cast<const PPTSyncCommand *>(cmd.get()) : nullptr) {
        if (loading_end_)
            HandlePPTSyncCmd(ppt);
        else
            keepPending(*ppt);
    }
    CoursewareBaseWidget::HandleStateCmd(cmd);
}

void PPTWebEngineView::HandlePPTSyncCmd(const PPTSyncCommand *cmd)
{
    if (preview_ || !cmd)
        return;
    LOG_DEBUG(QStringLiteral("ppt_sync_cmd->slide=%1").arg(cmd->slide) + QLatin1Char(',')
              + QStringLiteral("ppt_sync_cmd->step=%1").arg(cmd->step));
    if (cmd->step == -1 || cmd->slide == -1)
        return;
    // A second 4/2 right after 4/2 is not run again, except in package decks, where each valid
    // command runs. The toolbar is set in both cases.
    const bool repeated = !isPackageDeck() && isValid(last_received_) && last_received_.slide == cmd->slide
        && last_received_.step == cmd->step;
    if (!repeated) {
        LOG_DEBUG(QStringLiteral("PPTWebEngineView::HandlePPTSyncCmd received cmd on switch out state:") + QLatin1Char(':')
                  + QStringLiteral("m_switcher->isSwitchInState()=%1").arg(m_switcher->isSwitchInState()));
        // Stored before the move is tried: runGotoCommand does nothing while the web view is
        // switched out, and the position must then be there for lastCmd() at the next switch-in.
        last_received_ = *cmd;
        runGotoCommand(cmd->slide, cmd->step, false);
    }
    ppt_toolbar_->setCurrentPage(cmd->slide);
}

void PPTWebEngineView::Sync()
{
    if (preview_)
        return;
    PPTSyncCommand cmd;
    cmd.to_uid = 0;
    cmd.ver = 1;
    cmd.cw_id = GetId();
    cmd.cw_zorder = GetZOrder();
    cmd.cw_sync_type = 0;
    cmd.flag = 0;
    // While a received position is being applied, the page may still report places on the way to
    // it. The target is written instead, so the room does not fall back to one of them. A slide
    // and step of -1 mean no position, and HandlePPTSyncCmd ignores them.
    if (applying_sync_cmd_) {
        cmd.slide = isValid(pending_cmd_) ? pending_cmd_.slide : -1;
        cmd.step = isValid(pending_cmd_) ? pending_cmd_.step : -1;
    } else {
        cmd.slide = ppt_progress_info_.slide;
        cmd.step = ppt_progress_info_.step;
    }
    LOG_DEBUG(QStringLiteral("ppt_sync_cmd.step=%1").arg(cmd.step) + QLatin1Char(',')
              + QStringLiteral("ppt_sync_cmd.slide=%1").arg(cmd.slide));
    ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareStateKey(GetId()), &cmd);
    // lastCmd() prefers this copy when the page has to be restored.
    last_sent_ = cmd;
}

void PPTWebEngineView::OnCWConverted(const QString &converted_url)
{
    CoursewareBaseWidget::OnCWConverted(converted_url);
    if (GetCacheSolver())
        GetCacheSolver()->SetCoursewareInfo(&cw_info_);
}

void PPTWebEngineView::OnBringToForeground()
{
    CoursewareBaseWidget::OnBringToForeground();
    // With the download panel up the web view is not created yet; OpenFileOnDownloadSucceed
    // switches in when the package has arrived.
    if (!m_switcher->isSwitchInState() && !(GetDownloadStatusView() && GetDownloadStatusView()->isVisible()))
        m_switcher->switchIn();
}

void PPTWebEngineView::OnShown()
{
    CoursewareBaseWidget::OnShown();
    // Outside the canvas nobody brings the deck to the front: its page starts loading here.
    if (!m_switcher->isSwitchInState() && !(GetDownloadStatusView() && GetDownloadStatusView()->isVisible()))
        m_switcher->switchIn();
}

// Media stops, but the web view is left in place, so the deck keeps its page and position for the
// next time it comes forward.
void PPTWebEngineView::OnBringToBackground()
{
    CoursewareBaseWidget::OnBringToBackground();
    stopMediaAndSync();
}

void PPTWebEngineView::OpenFile()
{
    if (GetDownloadStatusView() && GetDownloadStatusView()->isVisible())
        GetDownloadStatusView()->hide();
    // When switched out there is no web view to load into; switchIn opens the source itself
    // through openCurrentSource.
    if (m_switcher->isSwitchInState())
        loadNetworkUrl(cw_info_.converted_file_url);
}

// Without a cached package the deck is opened from its converted address.
void PPTWebEngineView::OnCacheMiss() { OpenFile(); }

void PPTWebEngineView::OpenFileOnDownloadSucceed(const QString &file_path)
{
    LOG_INFO(QStringLiteral("file_path=%1").arg(file_path));
    // In the switched-out case file_path is not loaded here: switchIn creates the web view, and
    // openCurrentSource then picks the source again.
    if (m_switcher->isSwitchInState())
        loadLocalHtml(file_path);
    else
        m_switcher->switchIn();
    CoursewareBaseWidget::OpenFileOnDownloadSucceed(file_path);
}

CWMetaSyncCmd PPTWebEngineView::MakeMetaSyncCmd() const
{
    CWMetaSyncCmd cmd = CoursewareBaseWidget::MakeMetaSyncCmd();
    cmd.cw_package_url = cw_info_.zip_file_url;
    return cmd;
}

void PPTWebEngineView::openCurrentSource()
{
    // Checked first, so a deck that has a package address but no converted address yet still waits
    // for the conversion. After that a package takes precedence over the network page.
    if (cw_info_.converted_file_url.isEmpty()) {
        if (GetConvertingPanel())
            GetConvertingPanel()->show();
        else
            WaitForConversion();
    } else if (!cw_info_.zip_file_url.isEmpty()) {
        StartDownload();
    } else {
        loadNetworkUrl(cw_info_.converted_file_url);
    }
}

void PPTWebEngineView::loadLocalHtml(const QString &dir)
{
    const QString htmlPath = dir + QDir::separator() + QStringLiteral("index.html");
    LOG_INFO(QStringLiteral("htmlPath=%1").arg(htmlPath));
    if (!web_view_)
        return;
    // The page gets its own folder through our scheme, never the local file system.
    QString folder = dir;
    // The path may name a file instead of a folder: /c/7/index.html serves the folder /c/7. The
    // root must be the folder, because the page's own scripts and images are looked up below it.
    if (QFileInfo(dir).isFile())
        folder = QFileInfo(dir).absolutePath();
    // The id in the root name keeps the decks apart: the deck with id 12 is served under cw12.
    const QUrl url = PPTPackageSchemeHandler::instance()->addRoot(QStringLiteral("cw%1").arg(GetId()), folder,
                                                                  QStringLiteral("index.html"));
    LOG_INFO(QStringLiteral("web view load url") + QLatin1Char(':') + QStringLiteral("file_path=%1").arg(dir)
             + QLatin1Char(',') + QStringLiteral("url=%1").arg(url.toString()));
    web_view_->load(url);
    web_view_->setEnabled(cw_info_.operable);
}

void PPTWebEngineView::loadNetworkUrl(const QString &url)
{
    if (!web_view_)
        return;
    LOG_INFO(QStringLiteral("web view load url") + QLatin1Char(':') + QStringLiteral("url=%1").arg(url) + QLatin1Char(',')
             + QStringLiteral("cw_info_.converted_file_url=%1").arg(cw_info_.converted_file_url));
    const QUrl target(cw_info_.converted_file_url);
    const QString scheme = target.scheme().toLower();
    // An address without a scheme parses as valid but has an empty scheme, so it is refused along
    // with file addresses and the like.
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        LOG_INFO(QStringLiteral("deck url refused:scheme=%1").arg(scheme));
        showLoadFailPanel();
        return;
    }
    web_view_->load(target);
}

// Expects that no web view exists, which switchIn checks; the old pointer is overwritten here.
// Connections end with the web view they belong to, so each new one is wired up again.
void PPTWebEngineView::initWebView()
{
    web_view_ = new CustomWebEngineView(content_frame_);
    recovery_helper_->watchWebView(web_view_);
    connect(web_view_, &QWebEngineView::loadFinished, this, &PPTWebEngineView::OnLoadFinished);
    connect(web_view_, &CustomWebEngineView::signal_contexMenuEvent, this, &PPTWebEngineView::OnWebViewContextMenuEvent);
    connect(web_view_, &PWebEngineView::recvdH5Msg, this, &PPTWebEngineView::OnRecvJSMsg);
    connect(web_view_, &QWebEngineView::titleChanged, this, [](const QString &) {});
    QWebEngineSettings *settings = web_view_->settings();
    // Playback is also started by script when a command from the room arrives, with no click in
    // this page; the engine would block that by default.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    web_view_->show();
    // A new child widget lies on top of its siblings, so the web view would cover the board.
    layer_board_->raise();
}

void PPTWebEngineView::destroyWebView()
{
    // Deleted at once and then nulled, because the other methods take a non-null pointer to mean a
    // live page. Deleting null does nothing, so repeated calls are harmless.
    delete web_view_;
    web_view_ = nullptr;
}

// The panel is built on first use and kept; later failures only show and raise it.
void PPTWebEngineView::showLoadFailPanel()
{
    if (!load_fail_panel_) {
        load_fail_panel_ = new LoadFailPanel(content_frame_);
        load_fail_panel_->resize(content_frame_->size());
        connect(load_fail_panel_, &LoadFailPanel::signal_reload, this, [this] {
            recovery_helper_->resetDeaths();
            load_fail_panel_->hide();
            // A package page is loaded from its own scheme address, so reloading keeps that
            // address, whereas loadNetworkUrl would go to the converted one.
            if (isPackageDeck() && web_view_ && !web_view_->url().isEmpty())
                web_view_->reload();
            else
                loadNetworkUrl(cw_info_.converted_file_url);
        });
    }
    load_fail_panel_->show();
    load_fail_panel_->raise();
}

void PPTWebEngineView::OnLoadFinished(bool succeed)
{
    if (!web_view_) {
        LOG_INFO(QStringLiteral("web_view_ is null"));
        return;
    }
    if (!succeed) {
        LOG_INFO(QStringLiteral("OnLoadFinished failed"));
        showLoadFailPanel();
    }
}

void PPTWebEngineView::OnWebViewContextMenuEvent()
{
    // A right click steps back. Slide is -1 until the page first reports, and at slide 1, step 0
    // there is nothing to go back to.
    if (ppt_progress_info_.slide > 0 && !(ppt_progress_info_.slide == 1 && ppt_progress_info_.step == 0))
        runScriptCommand(PPTScriptCommandFactory::StepBack, true, -1, -1);
}

void PPTWebEngineView::OnPageChanged(int page)
{
    if (page == ppt_progress_info_.slide)
        return;
    // Keeps the typed page within the deck: with 20 slides, 0 becomes 1 and 25 becomes 20.
    runScriptCommand(PPTScriptCommandFactory::Jump, true, std::min(init_info_.total_slides, std::max(page, 1)), 0);
}

// Only parses and emits; it changes no state itself, so text that is not a valid message has no
// effect.
void PPTWebEngineView::OnRecvJSMsg(WYX_DEFINES::H5Cmd, QString msg)
{
    LOG_DEBUG(QStringLiteral("msg=%1").arg(msg));
    const auto m = ReadPPTPageMessage(msg);
    if (!m)
        return;
    switch (m->type) {
    case PPTPageMessage::Init: emit signal_pptInitInfo(m->init); break;
    case PPTPageMessage::LoadingStart: emit signal_pptLoadingStart(); break;
    case PPTPageMessage::LoadingEnd: emit signal_pptLoadingEnd(); break;
    case PPTPageMessage::SlideChange: emit signal_pptSlideChange(m->slide); break;
    case PPTPageMessage::NextAnim: emit signal_pptMoveToNextAnim(m->step); break;
    case PPTPageMessage::PreAnim: emit signal_pptMoveToPreAnim(m->step); break;
    case PPTPageMessage::ProgressChange: emit signal_pptProgressChange(); break;
    case PPTPageMessage::PlayingStart: emit signal_pptPlayingStart(); break;
    case PPTPageMessage::PlayingEnd: emit signal_pptPlayingEnd(); break;
    case PPTPageMessage::SlideEnd: emit signal_pptSlideEnd(m->slide, m->pres_end); break;
    case PPTPageMessage::OutlineLoad: emit signal_pptSlideOutlineLoad(); break;
    case PPTPageMessage::MediaState: emit signal_pptMediaState(m->id, m->is_play, m->pos); break;
    case PPTPageMessage::TriggerEvent: emit signal_pptTriggerEvent(m->trigger_id); break;
    case PPTPageMessage::Progress: emit signal_pptProgressInfo(m->slide, m->step, m->report_progress); break;
    default: break;
    }
}

void PPTWebEngineView::OnPPTInitInfo(KX::PPTInitInfo init_info)
{
    // The signal is queued, so the web view may have been switched out between the message and
    // this call.
    if (!m_switcher->isSwitchInState())
        return;
    LOG_INFO(QStringLiteral("OnPPTInitInfo"));
    init_info_ = init_info;
    factory_.setVersion(init_info.version);
    ppt_toolbar_->setTotalPage(init_info.total_slides);
    ppt_toolbar_->setCurrentPage(1);
    layer_board_->setPageCount(init_info.total_slides);
    // A page with its own triggers needs the mouse, so its web view is enabled. Otherwise the
    // board is raised above a disabled web view and receives the clicks, from which the previous
    // and next signals come.
    if (init_info.event_trigger) {
        if (web_view_)
            web_view_->setEnabled(cw_info_.operable);
    } else {
        layer_board_->show();
        layer_board_->raise();
        if (web_view_)
            web_view_->setEnabled(false);
    }
    // A reloaded page sends its init again: the counts start afresh.
    click_counts_.clear();
    // The answers arrive later and are appended as they come. slotNextTrigger reads the count of
    // slide s at index s - 1, so the requests must go out in slide order.
    for (int i = 1; i <= init_info.total_slides && web_view_; ++i) {
        // An answer can arrive after this widget is gone; the guarded pointer is null by then.
        QPointer<PPTWebEngineView> self(this);
        web_view_->page()->runJavaScript(PPTScript::ClickCount(i), [self](const QVariant &result) {
            if (self)
                self->click_counts_.append(result.toInt());
        });
    }
    // The page's width and height are known only now; until then the layout assumed 16:9.
    layoutWebView();
}

void PPTWebEngineView::OnPPTLoadingEnd() { loading_end_ = true; }

void PPTWebEngineView::OnPPTPlayingStart() { playing_ = true; }

void PPTWebEngineView::OnPPTPlayingEnd() { playing_ = false; }

void PPTWebEngineView::runScript(const QString &script)
{
    if (web_view_)
        web_view_->page()->runJavaScript(script);
}

void PPTWebEngineView::runScriptCommand(int kind, bool sync, int slide, int step)
{
    if (!m_switcher->isSwitchInState())
        return;
    // A package deck has just the one navigation script, which takes a slide, so kind and step are
    // not used for it.
    if (isPackageDeck()) {
        runScript(PPTScript::ActiveClick(slide));
        return;
    }
    current_command_ = factory_.createCommand(kind, slide, step);
    // Set before the run, because onScriptCommandFinished reads it to decide whether the new
    // position goes to the room.
    current_command_->setSync(sync);
    current_command_->run(web_view_);
}

// Pass sync as false for a position that came from the room, as HandlePPTSyncCmd does, so that
// finishing the move does not write it back.
void PPTWebEngineView::runGotoCommand(int slide, int step, bool sync)
{
    if (!m_switcher->isSwitchInState())
        return;
    LOG_DEBUG(QStringLiteral("slide=%1").arg(slide) + QLatin1Char(',') + QStringLiteral("step=%1").arg(step)
              + QLatin1Char(',') + QStringLiteral("sync=%1").arg(sync));
    if (isPackageDeck()) {
        runScript(PPTScript::ActiveClick(slide));
        return;
    }
    current_command_ = factory_.createGotoCommand(slide, step);
    current_command_->setSync(sync);
    current_command_->run(web_view_);
}

void PPTWebEngineView::OnPPTProgressInfo(int slide, int step, bool report_progress)
{
    LOG_DEBUG(QStringLiteral("slide=%1").arg(slide) + QLatin1Char(',') + QStringLiteral("step=%1").arg(step)
              + QLatin1Char(',') + QStringLiteral("report_progress=%1").arg(report_progress));
    ppt_toolbar_->setCurrentPage(slide);
    if (slide != ppt_progress_info_.slide || step != ppt_progress_info_.step) {
        // Done before the new position is stored, so media started at the old position stops as
        // the deck leaves it.
        stopMediaAndSync();
        ppt_progress_info_.slide = slide;
        ppt_progress_info_.step = step;
        // With 5/2 pending, reports of 5/0 and 5/1 update ppt_progress_info_ but send nothing and
        // leave the board's page alone. The report of 5/2 clears the flag, and sending resumes
        // with that same report.
        if (applying_sync_cmd_ && slide == pending_cmd_.slide && step == pending_cmd_.step) {
            applying_sync_cmd_ = false;
            pending_cmd_ = PPTSyncCommand();
        }
        if (!applying_sync_cmd_) {
            // Sync() reads ppt_progress_info_, so the new position has to be stored above first.
            if (cw_info_.operable && report_progress)
                Sync();
            ppt_toolbar_->setCurrentPage(slide);
            // The board counts its pages from 0 and the deck from 1: slide 3 is board page 2.
            layer_board_->setCurrentPage(slide - 1);
        }
    }
    // Told of unchanged positions as well, so a command whose target is where the page already
    // stands still gets its report.
    if (current_command_)
        current_command_->checkFinished(slide, step, report_progress);
}

void PPTWebEngineView::onScriptCommandFinished()
{
    if (!applying_sync_cmd_ && cw_info_.operable && current_command_ && current_command_->isSync())
        Sync();
    // A late signal from a command that has since been replaced must not remove the newer one.
    if (current_command_ && current_command_ == sender()) {
        LOG_DEBUG(QStringLiteral("ppt_progress_info_.step=%1").arg(ppt_progress_info_.step) + QLatin1Char(',')
                  + QStringLiteral("ppt_progress_info_.slide=%1").arg(ppt_progress_info_.slide));
        // The command is still inside its own signal here, so it cannot be deleted on the spot.
        current_command_->deleteLater();
        current_command_ = nullptr;
    }
}

void PPTWebEngineView::slotPreTrigger()
{
    stopMediaAndSync();
    runScriptCommand(PPTScriptCommandFactory::StepBack, true, -1, -1);
}

// Works out the next position from the click counts. With counts 3, 0 and 2: 1/1 goes to 1/2, 1/3
// to 2/0, 2/0 to 3/0, and 3/2 is the end of the deck, where nothing happens and media plays on.
void PPTWebEngineView::slotNextTrigger()
{
    const int s = ppt_progress_info_.slide;
    const int t = ppt_progress_info_.step;
    const int n = click_counts_.size();
    if (n > 0 && s == n && t == click_counts_.last())
        return;
    stopMediaAndSync();
    // The slide is -1 before the first report, and n is 0 until the page has answered the count
    // requests; at(s - 1) would then be out of range.
    if (s < 1 || s > n)
        return;
    if (t == click_counts_.at(s - 1))
        runGotoCommand(s + 1, 0, true);
    else
        runGotoCommand(s, t + 1, true);
}

void PPTWebEngineView::OnPPTMediaState(QString id, bool is_play, double pos)
{
    LOG_DEBUG(QStringLiteral("id=%1").arg(id) + QLatin1Char(',') + QStringLiteral("is_play=%1").arg(is_play)
              + QLatin1Char(',') + QStringLiteral("pos=%1").arg(pos));
    sendMediaState(id, is_play, pos);
}

void PPTWebEngineView::sendMediaState(const QString &id, bool is_play, double pos_s)
{
    // Only the teacher's client reports media. While a received position is being applied, changes
    // in the page result from that move and are not sent on.
    if (preview_ || applying_sync_cmd_ || !ZoneFrameWrapper::instance()->IsLocalTeacher())
        return;
    PPTTriggerSyncCommand cmd;
    cmd.cw_id = GetId();
    cmd.element_id = id;
    cmd.flag = is_play ? 1 : 2;
    const double ms = pos_s * 1000.0;
    // The page reports seconds and the command carries whole milliseconds: 1.5 becomes 1500. A
    // number outside the int range becomes 0, since casting it would be undefined.
    cmd.value = (ms > -2147483648.0 && ms < 2147483648.0) ? int(ms) : 0;
    last_trigger_ = cmd;
    ZoneFrameWrapper::instance()->SendCtrlMsg(0, 0, &cmd);
}

void PPTWebEngineView::OnPPTTriggerEvent(int trigger_id)
{
    if (preview_)
        return;
    PPTTriggerSyncCommand cmd;
    cmd.cw_id = GetId();
    cmd.flag = 4;
    // With flag 4 the value field carries a trigger id instead of a media time.
    cmd.value = trigger_id;
    ZoneFrameWrapper::instance()->SendCtrlMsg(0, 0, &cmd);
    LOG_DEBUG(QStringLiteral("trigger_id=%1").arg(trigger_id));
}

void PPTWebEngineView::HandlePPTTriggerCmd(const PPTTriggerSyncCommand &cmd)
{
    if (preview_)
        return;
    // The flag is tested as bits: 1 plays, 2 stops, 4 runs a trigger. Stop is handled before play,
    // so if both are set the element ends up playing.
    if (cmd.flag & 2) {
        setMediaState(cmd.element_id, false, cmd.value);
        last_trigger_ = cmd;
    }
    if (cmd.flag & 1) {
        setMediaState(cmd.element_id, true, cmd.value);
        last_trigger_ = cmd;
    }
    if ((cmd.flag & 4) && web_view_)
        runScript(PPTScript::RunTrigger(cmd.value));
}

void PPTWebEngineView::setMediaState(const QString &id, bool play, double pos_ms)
{
    if (web_view_)
        runScript(PPTScript::SetMediaState(id, play, pos_ms));
}

void PPTWebEngineView::stopMediaAndSync()
{
    // last_trigger_ names the media element last started or stopped, here or by the room; without
    // one there is nothing to stop.
    if (last_trigger_.cw_id <= 0 || last_trigger_.flag == 0 || last_trigger_.element_id.isEmpty())
        return;
    LOG_DEBUG(QStringLiteral("stopMediaAndSync"));
    setMediaState(last_trigger_.element_id, false, last_trigger_.value);
    // Every client stops its own page above, but only the teacher's tells the others.
    if (!applying_sync_cmd_ && ZoneFrameWrapper::instance()->IsLocalTeacher())
        sendMediaState(last_trigger_.element_id, false, last_trigger_.value / 1000);
}

// A position sent from here comes first, then a received one, then the initial state. Callers must
// check the result for -1, as there may be no valid position at all.
PPTSyncCommand PPTWebEngineView::lastCmd() const
{
    for (const PPTSyncCommand *cmd : {&last_sent_, &last_received_, &initial_}) {
        if (isValid(*cmd))
            return *cmd;
    }
    return PPTSyncCommand();
}

// Fits the page into the frame at its own aspect ratio and centres it. A 960x720 deck in a
// 1600x900 frame is limited by height: its width is 960 * 900 / 720 = 1200, with 200 free on each
// side. With equal ratios it fills the frame.
void PPTWebEngineView::layoutWebView()
{
    if (!web_view_)
        return;
    int w = init_info_.width;
    int h = init_info_.height;
    if (w <= 0 || h <= 0) {
        w = 16;
        h = 9;
    }
    const int W = content_frame_->width();
    const int H = content_frame_->height();
    QRect r(0, 0, W, H);
    // Compares the ratios by cross-multiplying, which avoids fractions. The page supplies w and h,
    // so the products are taken in 64 bits to keep large sizes from overflowing.
    if (qint64(W) * h < qint64(w) * H) {
        const int ph = int(qint64(h) * W / w);
        r = QRect(0, (H - ph) / 2, W, ph);
    } else if (qint64(H) * w < qint64(h) * W) {
        const int pw = int(qint64(w) * H / h);
        r = QRect((W - pw) / 2, 0, pw, H);
    }
    web_view_->setGeometry(r);
}

bool PPTWebEngineView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == content_frame_ && event->type() == QEvent::Resize) {
        layoutWebView();
        if (load_fail_panel_)
            load_fail_panel_->resize(content_frame_->size());
        // The filter is installed before the board is created, so a resize may come without one.
        if (layer_board_)
            layer_board_->resize(content_frame_->size());
    }
    return CoursewareBaseWidget::eventFilter(watched, event);
}

} // namespace KX
