/*
 * Keeps an interactive page and the room's stored page state in step. A page step by click, key or
 * toolbar just runs a script; the page answers with a bridge request, and OnUrlRequest hands its
 * numbers to StorePageState, which updates members and toolbar and publishes them if this
 * participant is operable. State from the room goes the other way, through ApplyStateCmd into
 * scripts. A command that comes before page_ready_ is set waits in pending_state_cmd_ until
 * SEND_PLAYER_INIT or OnLoadFinished applies it.
 */
#include "h5cwview.h"

#include "customwebengineview.h"
#include "h5cwbridge.h"
#include "h5cwtoolbar.h"
#include "h5cwurlinterceptor.h"
#include "layerboardview.h"
#include "pcoursemanager.h"
#include "roomkeys.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace KX {

namespace {
// The address as the log may show it: a sign-in token's value never appears.
QString loggable(const QString &url)
{
    // The name must follow the start, "?", "&" or "#", so "?id=7&token=abc&x=1" becomes
    // "?id=7&token=&x=1" while "mytoken=" stays.
    static const QRegularExpression token(QStringLiteral("(^|[?&#])(token=)[^&#]*"));
    QString text = url;
    return text.replace(token, QStringLiteral("\\1\\2"));
}

int decimal(const QMap<QString, QString> &params, const QString &key)
{
    bool ok = false;
    const int value = params.value(key).toInt(&ok, 10);
    return ok ? value : 0;
}
} // namespace

H5CWView::H5CWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
    url_interceptor_ = new H5CWUrlInterceptor(this);
    web_view_ = new CustomWebEngineView(this);
    toolbar_ = new H5CWToolbar(this);
    SetContentWidget(web_view_);
    toolbar_->setEnabled(cw_info_.operable);

    // Created after SetContentWidget so that it shares the parent the web view has by then. Click
    // focus lets it receive the arrow keys after a click.
    overlay_ = new QWidget(web_view_->parentWidget());
    overlay_->setObjectName(QStringLiteral("H5CWOverlay"));
    overlay_->setFocusPolicy(Qt::ClickFocus);
    overlay_->installEventFilter(this);
    overlay_->show();

    auto *board = new LayerBoardView(this);
    board->setBoardId(qint16(cw_info_.id));
    SetBoardView(board);
    board->show();
    board->setHostWidget(overlay_);

    connect(board, &BoardView::ready, this, [this] { processPendingBoardCommands(); });
    connect(toolbar_, &H5CWToolbar::signal_nextClicked, this, &H5CWView::OnNextClicked);
    connect(toolbar_, &H5CWToolbar::signal_preClicked, this, &H5CWView::OnPrevClicked);
    connect(toolbar_, &H5CWToolbar::signal_pageChanged, this, &H5CWView::OnPageChanged);
    // Queued, so the handling, which may run scripts in the page, starts after interceptRequest
    // has returned.
    connect(url_interceptor_, &H5CWUrlInterceptor::signal_urlRequestInfo, this, &H5CWView::OnUrlRequest,
            Qt::QueuedConnection);

    // On this page only: the profile is shared by every web view and holds one interceptor.
    web_view_->page()->setUrlRequestInterceptor(url_interceptor_);
    web_view_->page()->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

H5CWView::~H5CWView()
{
    // The interceptor was created before the web view, so child deletion may reach it first; the
    // page must not keep a pointer to it.
    if (web_view_ && web_view_->page())
        web_view_->page()->setUrlRequestInterceptor(nullptr);
    if (toolbar_)
        disconnect(toolbar_, nullptr, this, nullptr);
}

LayerBoardView *H5CWView::layerBoardView() const { return qobject_cast<LayerBoardView *>(GetBoardView()); }

bool H5CWView::IsLoadableUrl(const QUrl &url)
{
    // An address without a host, a local file or a script URL fails here. So does about:blank,
    // which is why CloseContext calls load() itself.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool H5CWView::LoadPageUrl(const QUrl &url)
{
    // Commands held for the page before are for the new one.
    page_ready_ = false;
    if (!IsLoadableUrl(url)) {
        LOG_WARNING(QStringLiteral("web view load url refused:scheme=%1").arg(url.scheme()));
        return false;
    }
    web_view_->load(url);
    return true;
}

void H5CWView::loadCourseware()
{
    LOG_INFO(QStringLiteral("web view load url") + QStringLiteral(":")
             + QStringLiteral("cw_info_.original_file_url=%1").arg(loggable(cw_info_.original_file_url)));
    LoadPageUrl(QUrl(cw_info_.original_file_url, QUrl::TolerantMode));
}

void H5CWView::CloseContext()
{
    LOG_INFO(QStringLiteral("web view load url") + QStringLiteral(":") + QStringLiteral("url=about:blank"));
    page_ready_ = false;
    web_view_->load(QUrl(QStringLiteral("about:blank")));
}

void H5CWView::Sync() { SendPageState(0); }

void H5CWView::SendPageState(quint8 flag)
{
    // Followers must not write the shared state, and a waiting command must not be sent back while
    // it is being applied.
    if (applying_cmd_ || !cw_info_.operable)
        return;
    H5CWSyncCommand cmd;
    cmd.to_uid = 0;
    cmd.ver = 1;
    cmd.cw_id = cw_info_.id;
    cmd.cw_zorder = cw_info_.zorder;
    cmd.cw_sync_type = 0;
    cmd.total_page = total_pages_;
    cmd.curr_page = curr_page_;
    cmd.flag = flag;
    ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareStateKey(GetId()), &cmd);
}

void H5CWView::HandleInitStateCmd(CmdPtr cmd)
{
    // One command is held: a newer one replaces it, as its page number supersedes the older.
    if (page_ready_)
        ApplyStateCmd(cmd);
    else
        pending_state_cmd_ = cmd;
    CoursewareBaseWidget::HandleInitStateCmd(cmd);
}

void H5CWView::HandleStateCmd(CmdPtr cmd)
{
    if (page_ready_)
        ApplyStateCmd(cmd);
    else
        pending_state_cmd_ = cmd;
    CoursewareBaseWidget::HandleStateCmd(cmd);
}

void H5CWView::SetOperable(bool operable)
{
    toolbar_->setEnabled(operable);
    CoursewareBaseWidget::SetOperable(operable);
}

bool H5CWView::IsBoardToolsDisabled() const { return true; }

void H5CWView::RunScript(const QString &script)
{
    if (web_view_ && web_view_->page())
        web_view_->page()->runJavaScript(script);
}

void H5CWView::GotoPage(int page) { RunScript(H5CWScript::GotoPage(page)); }

void H5CWView::OnNextClicked() { RunScript(H5CWScript::NextStep()); }

void H5CWView::OnPrevClicked() { RunScript(H5CWScript::PreStep()); }

void H5CWView::OnPageChanged(int page_num) { GotoPage(page_num); }

void H5CWView::OnCreateNewClicked()
{
    // Sent before the script, so the state still names the page the user was on: on page 3 of 5,
    // followers get page 3 with flag 1, go there and add a slide too. When the page then reports
    // its new numbers, they go out with flag 0.
    SendPageState(1);
    RunScript(H5CWScript::NewSlide());
}

void H5CWView::OnCopyClicked()
{
    SendPageState(2);
    RunScript(H5CWScript::CopySlide());
}

void H5CWView::OnLoadFinished()
{
    page_ready_ = true;
    ApplyPendingStateCmd();
}

void H5CWView::ApplyPendingStateCmd()
{
    if (!pending_state_cmd_)
        return;
    // Covers sends made during this call only: runJavaScript returns before the page answers. The
    // reset below keeps a second ready signal from applying the command again.
    applying_cmd_ = true;
    ApplyStateCmd(pending_state_cmd_);
    applying_cmd_ = false;
    pending_state_cmd_.reset();
}

// The one place here that writes the two page members, which thus hold what was last reported, not
// what was asked for.
void H5CWView::StorePageState(int total, int current)
{
    total_pages_ = total;
    curr_page_ = current;
    toolbar_->setTotalPage(total);
    toolbar_->setCurrentPage(current);
    Sync();
}

void H5CWView::OnUrlRequest(QString type, QMap<QString, QString> param_map)
{
    LOG_INFO(QStringLiteral("type=%1").arg(type) + QStringLiteral(",")
             + QStringLiteral("param_map=%1").arg(H5CWParametersText(param_map)));
    const bool init = type == QLatin1String("SEND_PLAYER_INIT");
    // SEND_PLAYER_INIT marks the page ready and also carries page numbers, so it passes through
    // both branches.
    if (init) {
        page_ready_ = true;
        ApplyPendingStateCmd();
    }
    if (init || type == QLatin1String("SEND_PLAYER_PAGE"))
        StorePageState(decimal(param_map, QStringLiteral("totalPage")), decimal(param_map, QStringLiteral("activePage")));
}

void H5CWView::OnStateChange(int total_pages, int curr_page, QString)
{
    StorePageState(total_pages, curr_page);
}

void H5CWView::HandleH5CWSyncCmd(H5CWSyncCommand *h5cw_sync_cmd)
{
    if (h5cw_sync_cmd)
        ApplyPageCommand(*h5cw_sync_cmd);
}

void H5CWView::ApplyPageCommand(const H5CWSyncCommand &cmd)
{
    // The page change comes first, so the slide is added or copied from the sender's page.
    // curr_page_ stays as it is until the page reports back. flag is a bit set: 3 would run both
    // scripts.
    if (cmd.curr_page != curr_page_)
        GotoPage(cmd.curr_page);
    if (cmd.flag & 0x1)
        RunScript(H5CWScript::NewSlide());
    if (cmd.flag & 0x2)
        RunScript(H5CWScript::CopySlide());
}

void H5CWView::ApplyStateCmd(const CmdPtr &cmd)
{
    const auto *state = cmd && cmd->type == SyncCmdType::CWStateSyncCmd ? dynamic_cast<const CWStateSyncCmd *>(cmd.get()) : nullptr;
    if (!state)
        return;
    if (const auto *page = dynamic_cast<const H5CWSyncCommand *>(state))
        ApplyPageCommand(*page);
    // Messages relayed to the page are passed on in a replay only; otherwise the page command
    // above is all that applies.
    if (!PCourseManager::getInstance()->isCurrentCourseReplay())
        return;
    if (const auto *relayed = dynamic_cast<const RcCWSyncCommand *>(state))
        web_view_->sendMsgToH5(relayed->data);
}

bool H5CWView::eventFilter(QObject *watched, QEvent *event)
{
    // A participant who is not operable must follow, so clicks and keys make no page step.
    if (watched != overlay_ || !cw_info_.operable)
        return CoursewareBaseWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::LeftButton)
            OnNextClicked();
        else if (button == Qt::RightButton)
            OnPrevClicked();
    } else if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up)
            OnPrevClicked();
        else if (key == Qt::Key_Right || key == Qt::Key_Down || key == Qt::Key_Return)
            OnNextClicked();
    }
    return CoursewareBaseWidget::eventFilter(watched, event);
}

void H5CWView::resizeEvent(QResizeEvent *event)
{
    // The overlay is in no layout, so its size has to follow the widget by hand.
    overlay_->setGeometry(0, 0, width(), height());
    CoursewareBaseWidget::resizeEvent(event);
}

} // namespace KX
