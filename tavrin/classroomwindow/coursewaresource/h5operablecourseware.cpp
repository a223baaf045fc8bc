/*
 * Shows an outside web page with a drawing board laid over it and lets the page steer that board.
 * Commands arrive from the web view as text or as JSON and meet in onCommandReceived: "jump" shows
 * the board at a page, "endjump" hides it, and layout sizes are kept in m_layoutSize. From those
 * sizes updatBoardView works out the board's place and width, and syncBoardScroll keeps its scroll
 * bar in step with the page. Wheel turns over the board are passed on to the page, whose reported
 * scrollTop then moves the board. After a load the board is hidden until the next jump.
 */
#include "h5operablecourseware.h"

#include "classroomwindow.h"
#include "coursewaresourceurlmaker.h"
#include "customwebengineview.h"
#include "h5cwtoolbar.h"
#include "layerboardview.h"
#include "pwebmanager.h"
#include "roomkeys.h"
#include "logbounds.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QCoreApplication>
#include <climits>
#include <QCursor>
#include <QJsonDocument>
#include <QScrollBar>
#include <QTimer>
#include <QWebEnginePage>
#include <QWheelEvent>

namespace KX {

const QString H5OperableCourseware::kCommandKey = QStringLiteral("command");
const QString H5OperableCourseware::kClose = QStringLiteral("close");
const QString H5OperableCourseware::kJump = QStringLiteral("jump");
const QString H5OperableCourseware::kEndJump = QStringLiteral("endjump");
const QString H5OperableCourseware::kLayoutSize = QStringLiteral("layoutSize");
const QString H5OperableCourseware::kCommandPrefix = QStringLiteral("qvm_cw_cmd://");

int H5OperableCourseware::loadSettleMs = 500;

namespace {
// A missing key or a value that is not a number, such as the string "3", gives the fallback. The
// jump command passes -1, which processJumpToBoard rejects.
int intOr(const QJsonObject &object, const QString &key, int fallback)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toInt() : fallback;
}
} // namespace

H5OperableCourseware::H5OperableCourseware(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : H5CWView(mode, info, parent)
{
    m_boardShown = false;
    m_layoutSize = H5LayoutSize();
    toolbar_->hide();
    if (LayerBoardView *board = layerBoardView()) {
        board->setPageHeightFactor(10);
        board->installEventFilter(this);
        // Wheel turns reach a graphics view through its viewport.
        board->viewport()->installEventFilter(this);
    }
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    MultiSdk::UserInfo local;
    // Observers and assistants may scroll the page with the wheel, but not click it.
    if (frame && frame->get_local_user(&local) == 0 && (local.identity == 9 || local.identity == 6))
        overlay_->hide();

    connect(web_view_, &PWebEngineView::recvdH5Msg, this, &H5OperableCourseware::onCommandReceivedString);
    connect(web_view_, &PWebEngineView::recvdJsonObject, this, &H5OperableCourseware::onCommandReceived);
    connect(web_view_, &QWebEngineView::loadFinished, this, &H5OperableCourseware::slotLoadFinished);
    connect(PWebManager::getInstance(), &PWebManager::sigPassthroughMsg, this,
            [this](QString msg) { onPassthroughMsg(msg); });
}

// The address is checked for each message, so delivery stops as soon as the view has moved to a
// page that fails the test.
void H5OperableCourseware::onPassthroughMsg(const QString &msg)
{
    // Other windows' messages may carry what only the session's own pages should see.
    const QUrl page = web_view_->url();
    if (!CoursewareSourceUrlMaker::mayCarryToken(page)) {
        LOG_WARNING(QStringLiteral("passthrough dropped:host=%1").arg(page.host()));
        return;
    }
    web_view_->sendMsgToH5(msg);
}

// The teacher's load is left to the base class; for others the file's address first goes through
// makeRoleCommonUrl. The log gets the loggableUrl form, which leaves out the token's value.
void H5OperableCourseware::loadCourseware()
{
    if (ZoneFrameWrapper::instance()->IsLocalTeacher()) {
        H5CWView::loadCourseware();
        return;
    }
    const QUrl url = CoursewareSourceUrlMaker::makeRoleCommonUrl(QUrl(cw_info_.original_file_url, QUrl::TolerantMode));
    LOG_INFO(QStringLiteral("web view load url") + QStringLiteral(":")
             + QStringLiteral("url=%1").arg(CoursewareSourceUrlMaker::loggableUrl(url.toString())));
    LoadPageUrl(url);
}

void H5OperableCourseware::onCommandReceivedString(WYX_DEFINES::H5Cmd cmd, QString msg)
{
    if (cmd == 3) {
        RcCWSyncCommand state;
        state.to_uid = 0;
        state.ver = 1;
        state.cw_id = cw_info_.id;
        state.cw_zorder = cw_info_.zorder;
        state.cw_sync_type = 0;
        state.data = msg;
        ZoneFrameWrapper::instance()->KVSet(RoomKey::coursewareStateKey(GetId()), &state);
        return;
    }
    const QString text = QString(msg).remove(kCommandPrefix, Qt::CaseSensitive);
    onCommandReceived(QJsonDocument::fromJson(text.toUtf8()).object());
}

void H5OperableCourseware::onCommandReceived(QJsonValue value)
{
    const QJsonObject object = value.toObject();
    const QString command = object.value(kCommandKey).toString();
    if (command == kClose) {
        emit shouldClose(short(cw_info_.id));
    } else if (command == kJump) {
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        if (!window || window->GetClassMode() != ClassModeLive)
            return;
        // The layout comes first, so the board can already take its new place and width before the
        // jump shows it.
        updateLayoutSize(object);
        processJumpToBoard(intOr(object, QStringLiteral("current"), -1), intOr(object, QStringLiteral("total"), -1));
    } else if (command == kEndJump) {
        if (GetBoardView())
            GetBoardView()->hide();
        m_boardShown = false;
        m_toolbarLocked = true;
        emit changeToolBarFaded(true);
    } else if (command == kLayoutSize) {
        updateLayoutSize(object);
    }
}

// Needs all five keys: reading stops at the first missing one, and the board is then left as it
// is. Sizes and scrollTop have separate change flags, because a new size calls for a full relayout
// while a new scrollTop only moves the scroll bar.
void H5OperableCourseware::updateLayoutSize(const QJsonObject &object)
{
    const QString objectText = WYX::debugString(object).trimmed();
    auto read = [&](const QString &key, qint32 &field, bool &changed) {
        if (!object.contains(key)) {
            LOG_INFO(QStringLiteral("json has no key=%1").arg(key) + QStringLiteral(":")
                     + QStringLiteral("json=%1").arg(WYX::payloadText(objectText)));
            LOG_WARNING(QStringLiteral("json is invalid") + QStringLiteral(":") + QStringLiteral("json=%1").arg(WYX::payloadText(objectText)));
            return false;
        }
        // A value that is not a number counts as 0; for one of the four sizes this makes the
        // layout invalid, and updatBoardView then leaves the board alone.
        const qint32 value = object.value(key).toInt(0);
        if (value != field) {
            field = value;
            changed = true;
        }
        return true;
    };
    bool sizeChanged = false;
    bool scrollChanged = false;
    if (!read(QStringLiteral("contentWidth"), m_layoutSize.contentWidth, sizeChanged)
        || !read(QStringLiteral("contentHeight"), m_layoutSize.contentHeight, sizeChanged)
        || !read(QStringLiteral("examWidth"), m_layoutSize.examWidth, sizeChanged)
        || !read(QStringLiteral("examHeight"), m_layoutSize.examHeight, sizeChanged)
        || !read(QStringLiteral("scrollTop"), m_layoutSize.scrollTop, scrollChanged))
        return;
    // updatBoardView ends with syncBoardScroll, so a scrollTop that changed in the same message is
    // handled as well.
    if (sizeChanged) {
        updatBoardView();
        return;
    }
    LOG_WARNING(QStringLiteral("size no changed"));
    if (scrollChanged)
        syncBoardScroll();
}

// Takes the page to fill a centred 16:9 area as high as this view, and gives the board the exam's
// share of its width. In a 1400 x 720 view with contentWidth 1600 and examWidth 1200, d is 720 *
// 1920 / 1080 = 1280, the board is 1200 * 1280 / 1600 = 960 wide, and its x is (1400 - 1280) / 2 =
// 60. A view narrower than d gives a negative x. isValid() must come first, as it rules out a
// division by zero.
void H5OperableCourseware::updatBoardView()
{
    WYX_AUTO_TIMER();
    const H5LayoutSize &l = m_layoutSize;
    if (!l.isValid()) {
        LOG_INFO(QStringLiteral("m_layoutSize is invalid"));
        return;
    }
    BoardView *board = GetBoardView();
    if (!board) {
        LOG_INFO(QStringLiteral("board_view_ is null"));
        return;
    }
    const qint64 d = qint64(height()) * 1920 / 1080;
    const qint64 w = qint64(l.examWidth) * d / l.contentWidth;
    board->move(int((width() - d) / 2), 0);
    board->resize(int(w), height());
    syncBoardScroll();
}

// Adds the page's scroll, scaled from exam units to board pixels, to the top of the current board
// page. On page 2 with a page height of 7200, a board 960 wide, examWidth 1200 and scrollTop 300,
// the value is 2 * 7200 + 960 * 300 / 1200 = 14640. A hidden board is skipped.
void H5OperableCourseware::syncBoardScroll()
{
    LayerBoardView *board = layerBoardView();
    if (!board || board->isHidden() || !m_layoutSize.isValid())
        return;
    const qint64 boardWidth = board->width();
    const qint64 value = qint64(board->currentPage()) * board->pageHeight()
        + boardWidth * m_layoutSize.scrollTop / m_layoutSize.examWidth;
    // Limited while still 64 bits wide, since a huge scrollTop from the page could otherwise wrap
    // round in the cast.
    board->verticalScrollBar()->setValue(int(qBound<qint64>(INT_MIN, value, INT_MAX)));
}

// Page 0 is valid, but a negative page or a total below 1 is refused, which also covers keys
// missing from the command.
void H5OperableCourseware::processJumpToBoard(int current, int total)
{
    LOG_INFO(QStringLiteral("currentPage=%1").arg(current) + QStringLiteral(",") + QStringLiteral("totalPage=%1").arg(total));
    LayerBoardView *board = layerBoardView();
    if (!board || current < 0 || total <= 0) {
        LOG_INFO(QStringLiteral("H5OperableCourseware::processJumpToBoard wrong jump cmd"));
        return;
    }
    if (board->isHidden())
        board->show();
    const int n = board->pageCount();
    LOG_INFO(QStringLiteral("currentPage=%1").arg(current) + QStringLiteral(",") + QStringLiteral("totalPage=%1").arg(total)
             + QStringLiteral(",") + QStringLiteral("boardTotalPages=%1").arg(n));
    // The total is used only for a board that has no pages yet; existing pages are kept even when
    // the numbers differ. It has to be set before the current page, so that there is a page to go
    // to.
    if (n < 1)
        board->setPageCount(total);
    board->setCurrentPage(current);
    m_boardShown = true;
    m_toolbarLocked = false;
    emit changeToolBarFaded(false);
}

// Leaves m_toolbarLocked alone, unlike "endjump", which also locks the tool bar.
void H5OperableCourseware::setBoardViewHidden()
{
    if (GetBoardView())
        GetBoardView()->hide();
    m_boardShown = false;
}

// The slot does not take the signal's success flag, so the board is also reset after a failed
// load. The timer is tied to this object and does not fire once it is destroyed.
void H5OperableCourseware::slotLoadFinished()
{
    QTimer::singleShot(loadSettleMs, this, [this] {
        setBoardViewHidden();
        OnLoadFinished();
    });
}

// Only the sound is cut; nothing here pauses the page while it is in the background.
void H5OperableCourseware::OnBringToBackground()
{
    if (web_view_ && web_view_->page())
        web_view_->page()->setAudioMuted(true);
}

void H5OperableCourseware::OnBringToForeground()
{
    if (web_view_ && web_view_->page() && web_view_->page()->isAudioMuted())
        web_view_->page()->setAudioMuted(false);
}

// The tools work from a "jump" until the next "endjump" or finished load.
bool H5OperableCourseware::IsBoardToolsDisabled() const { return !(GetBoardView() && m_boardShown); }

// Both arguments are ignored: updatBoardView reads this view's own width and height, so those must
// already be final when this is called.
void H5OperableCourseware::ResizeBoardView(const QSize &, bool) { updatBoardView(); }

// Qt WebEngine takes wheel input in an internal child widget, which has to be found by its class
// name. If no child has that name, the wheel turn is lost without any message.
void H5OperableCourseware::forwardWheel(QWheelEvent *event)
{
    const QPoint global = QCursor::pos();
    for (QWidget *child : web_view_->findChildren<QWidget *>()) {
        if (qstrcmp(child->metaObject()->className(), "QtWebEngineCore::RenderWidgetHostViewQtDelegateWidget") != 0)
            continue;
        // A new event is needed because the original position belongs to the board or the overlay;
        // this one is mapped from the cursor into the child's coordinates.
        QWheelEvent copy(QPointF(child->mapFromGlobal(global)), QPointF(global), event->pixelDelta(),
                         event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                         event->inverted());
        QCoreApplication::sendEvent(child, &copy);
    }
}

// Wheel turns on the board, its viewport or the overlay are consumed even when they are not
// forwarded, as happens while a visible board is not operable. Other events go on to their target.
bool H5OperableCourseware::eventFilter(QObject *watched, QEvent *event)
{
    BoardView *board = GetBoardView();
    const bool onBoard = board && (watched == board || watched == board->viewport());
    if ((onBoard || watched == overlay_) && event->type() == QEvent::Wheel) {
        // The board's own pages follow the page's scroll; the wheel never moves the board alone.
        if (web_view_ && (!board || board->isOperable() || !board->isVisible()))
            forwardWheel(static_cast<QWheelEvent *>(event));
        event->accept();
        return true;
    }
    return false;
}

} // namespace KX
