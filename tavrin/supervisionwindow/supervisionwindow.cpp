/*
 * Runs the supervision window, of which g_window holds the current one. The constructor creates
 * the managers, computes the grid, builds the widgets and then sends two requests. The address
 * reply gives the peeker service its host and only then starts the course list; the config reply
 * fills the filter bar. The first page to arrive lifts the loading mask, and later pages switch
 * between the tiles and the empty notice. Selecting a tile goes to the classroom launcher, with
 * the mask up until the launch fails or the current classroom window changes.
 */
#include "supervisionwindow.h"

#include "classroomlauncher.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "commontitlebar.h"
#include "custommsgbox.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pselectdepartmentwidget.h"
#include "psupervisionfiltertoolbar.h"
#include "puloadingwidget.h"
#include "supervisioncoursemanager.h"
#include "supervisionlistview.h"
#include "supervisionpagesize.h"
#include "supervisionpageselector.h"
#include "supervisionpeekerservice.h"
#include "supervisionstyle.h"
#include "toastwidget.h"
#include "wyxhttpaccount.h"
#include "wyxlog.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {
namespace {
// These heights also make up kTop in supervisionpagesize.cpp, from which the rows and the frame
// height are computed, so a change here needs the same change there.
constexpr int kTitleHeight = 34;
constexpr int kFilterHeight = 64;
constexpr int kMarginY = 8;
constexpr int kToastMs = 3000;

SupervisionWindow *g_window = nullptr;

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

SupervisionWindow::SupervisionWindow() : ShadowDlg(nullptr)
{
    m_courseManager = new SupervisionCourseManager(this);
    m_peekerService = new SupervisionPeekerService(m_courseManager, this);
    m_launcher = new ClassroomLauncher(this);
    // Has to come before buildInterface, which fixes the inner frame to the size kept in the grid.
    supervisionComputeGrid();
    buildInterface();

    connect(m_courseManager, &SupervisionCourseManager::fetchCourseFailed, this,
            [this] { showFailure(text("IDS_NET_ERROR")); });
    connect(m_courseManager, &SupervisionCourseManager::pageMateUpdated, this, &SupervisionWindow::onPageArrived);
    // In SupervisionPageManager a first course pushed onto an empty list raises the page count
    // from 0 to 1 without pageMateUpdated, so the empty notice is taken down here.
    connect(m_courseManager, &SupervisionCourseManager::pageCountIncreased, this, [this](int) {
        hideEmptyState();
        m_pageSelector->show();
    });
    connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
            &SupervisionWindow::onRequestFinished);
    connect(m_pageSelector, &SupervisionPageSelector::previousPage, m_courseManager,
            &SupervisionCourseManager::gotoPrevPage);
    connect(m_pageSelector, &SupervisionPageSelector::nextPage, m_courseManager,
            &SupervisionCourseManager::gotoNextPage);
    // This handler, the rejection below and the change of classroom window are the ways out of the
    // mask that onCourseSelected puts up.
    connect(m_launcher, &ClassroomLauncher::fetchCourseInfoNetError, this, [this] {
        ToastWidget::showToast(this, text("IDS_FETCH_COURSE_INFO_NET_ERROR"), kToastMs);
        hideMask();
    });
    connect(m_launcher, &ClassroomLauncher::enterRoomRejected, this, [this](QString detail) {
        ToastWidget::showToast(this, detail, kToastMs);
        hideMask();
    });
    connect(m_listView, &SupervisionListView::courseSelected, this, &SupervisionWindow::onCourseSelected);
    connect(ClassroomWindowNotifier::getInstance(), &ClassroomWindowNotifier::currentClassroomWindowChanged, this,
            [this] { hideMask(); });

    // Replies are matched by these ids, which are stored only when the calls return, so a reply
    // must arrive after that to be recognised.
    m_configRequestId = PCourseManager::getInstance()->requestOrgConfig(-1);
    m_addressRequestId = PCourseManager::getInstance()->requestMonitorAddress();
}

SupervisionWindow::~SupervisionWindow()
{
    // The SDK calls back into the list view and the service: stopped before either goes.
    m_peekerService->destroyPeeker();
    // Deletion after a close is deferred, so g_window may already hold a newer window, which must
    // not be cleared.
    if (g_window == this)
        g_window = nullptr;
}

// Needs the two managers, which the list view and page selector take as arguments, and must
// precede the constructor's connections to those widgets. The filter bar and page selector stay
// out of the layout; it only leaves a gap of 64 + 8 pixels under the title bar, and showEvent
// positions them.
void SupervisionWindow::buildInterface()
{
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    setWindowTitle(text("IDS_COURSE_SUPERVISION"));
    // Closing also deletes the window, so showing it again means building a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(supervisionStyleSheet());
    setTitleButtons(CloseButton | MinimizeButton);
    setTitleButtonObjectName(CloseButton, QStringLiteral("CommonWndCloseBtn"));
    setTitleButtonObjectName(MinimizeButton, QStringLiteral("CommonWndMinBtn"));
    setTitleButtonSize(CloseButton, QSize(20, 20));
    setTitleButtonSize(MinimizeButton, QSize(20, 20));
    setTitleButtonTop(9);
    setDragHeight(kTitleHeight);

    QFrame *inner = innerFrame();
    inner->setObjectName(QStringLiteral("SupervisionWindow"));
    inner->setFixedSize(supervisionGrid().inner);
    auto *titleBar = new CommonTitleBar(inner);
    titleBar->setObjectName(QStringLiteral("SupervisionWindowTitleBar"));
    titleBar->setLabelObjectName(QStringLiteral("SupervisionWindowTitle"));
    titleBar->setFixedHeight(kTitleHeight);
    titleBar->setTitle(text("IDS_COURSE_SUPERVISION"));

    m_listView = new SupervisionListView(m_courseManager, m_peekerService, inner);
    m_pageSelector = new SupervisionPageSelector(m_courseManager, inner);
    m_filterBar = new PSupervisionFilterToolbar(this);
    connect(m_filterBar, &PSupervisionFilterToolbar::sigFilterDataChanged, m_courseManager,
            &SupervisionCourseManager::applyFilter);
    // Another organisation needs both its filter choices and its courses. Overwriting the config
    // id makes onRequestFinished ignore a reply still due for the previous choice.
    connect(m_filterBar, &PSupervisionFilterToolbar::sigOrgChanged, this, [this](int orgId) {
        m_configRequestId = PCourseManager::getInstance()->requestOrgConfig(orgId);
        m_courseManager->requestMonitorCourses(orgId);
    });

    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addSpacing(kFilterHeight);
    layout->addSpacing(kMarginY);
    layout->addWidget(m_listView);
}

// Null while no window is open.
SupervisionWindow *SupervisionWindow::instance() { return g_window; }

// Reuses the open window, restoring it if minimized; otherwise it creates one, and with it a new
// round of requests.
void SupervisionWindow::showSupervisionWindow()
{
    if (!g_window)
        g_window = new SupervisionWindow;
    g_window->showNormal();
    g_window->activateWindow();
}

void SupervisionWindow::closeSupervisionWindow()
{
    if (!g_window)
        return;
    SupervisionWindow *window = g_window;
    // Cleared before the close, so that a call to showSupervisionWindow from here on creates a new
    // window instead of reviving one about to be deleted.
    g_window = nullptr;
    window->close();
}

// Picks out this window's two requests by id and ignores other replies. Each id is reset once
// matched, so a reply is handled a single time. A failed address request ends in a message box
// that closes the window, as no courses can be requested without it; a failed config request only
// shows a toast and leaves the filter bar as it was.
void SupervisionWindow::onRequestFinished(WYXHttp::FinishData data)
{
    if (!m_addressRequestId.isNull() && data.uuid == m_addressRequestId) {
        m_addressRequestId = QUuid();
        if (!data.success) {
            showFailure(data.msg);
            return;
        }
        // The host is set before the courses are requested, so it is in place when the first page
        // arrives.
        m_peekerService->initHostInfo(data.data.toString());
        m_courseManager->requestMonitorCourses(-1);
        return;
    }
    if (!m_configRequestId.isNull() && data.uuid == m_configRequestId) {
        m_configRequestId = QUuid();
        if (!data.success) {
            ToastWidget::showToast(this, text("IDS_FETCH_SUBJECT_NET_ERROR"), kToastMs);
            return;
        }
        // A payload of another type becomes a default record, so the filter bar still gets a
        // defined state.
        m_filterBar->setFilterInfo(data.data.canConvert<WYXHttp::RspOrgConfig>()
                                       ? data.data.value<WYXHttp::RspOrgConfig>()
                                       : WYXHttp::RspOrgConfig());
    }
}

// The index and total go unused here, since the page selector listens to the same signal itself.
void SupervisionWindow::onPageArrived(int, int, QList<WYXHttp::MonitorCourseInfo> courses)
{
    if (m_firstLoad) {
        hideMask();
        m_pageSelector->hide();
        m_firstLoad = false;
    }
    if (courses.isEmpty()) {
        showEmptyState();
    } else {
        hideEmptyState();
        m_pageSelector->show();
    }
}

// Built on first need and reused. The frame is a child of the window rather than of the inner
// frame, so the list view's corner has to be mapped to window coordinates; raising it puts it over
// the tiles.
void SupervisionWindow::showEmptyState()
{
    if (!m_emptyWidget) {
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("SupervisionWindowEmptyWidget"));
        frame->setFixedSize(m_listView->size());
        auto *icon = new QLabel(frame);
        icon->setObjectName(QStringLiteral("SupervisionWindowEmptyWidget_icon"));
        icon->setFixedSize(74, 22);
        icon->setScaledContents(true);
        auto *layout = new QVBoxLayout(frame);
        layout->addWidget(icon, 0, Qt::AlignCenter);
        m_emptyWidget = frame;
    }
    m_emptyWidget->move(m_listView->mapTo(this, QPoint(0, 0)) + QPoint(5, 0));
    m_emptyWidget->show();
    m_emptyWidget->raise();
    m_pageSelector->hide();
}

void SupervisionWindow::hideEmptyState()
{
    if (m_emptyWidget)
        m_emptyWidget->hide();
}

// Also built once and reused. It takes the window's size when created and is not resized later,
// which relies on the inner frame being of fixed size.
void SupervisionWindow::showMask()
{
    if (!m_maskWidget) {
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("SupervisionWindowMask"));
        frame->resize(size());
        auto *layout = new QVBoxLayout(frame);
        layout->addStretch();
        auto *loading = new PULoadingWidget(frame);
        loading->setFixedSize(60, 60);
        layout->addWidget(loading, 0, Qt::AlignHCenter);
        layout->addStretch();
        m_maskWidget = frame;
    }
    m_maskWidget->move(0, 0);
    m_maskWidget->show();
    m_maskWidget->raise();
}

void SupervisionWindow::hideMask()
{
    if (m_maskWidget)
        m_maskWidget->hide();
}

// For failures that leave the window without content: the message box's callback closes it, and
// closing deletes it.
void SupervisionWindow::showFailure(const QString &message)
{
    ShowCustomMsgBox(this, text("IDS_TIP"), message, [this] { close(); }, {}, 1);
}

// Runs on every show, so a window that was moved returns to its computed position. The mask and
// the hidden selector apply only until the first page has arrived.
void SupervisionWindow::showEvent(QShowEvent *event)
{
    if (m_firstLoad) {
        showMask();
        m_pageSelector->hide();
    }
    m_filterBar->move(shadowWidth() + 16, kFilterHeight);
    m_pageSelector->move(width() - shadowWidth() - 256 + 74, kFilterHeight);
    move(supervisionWindowPosition());
    MovableFramelessDlg::showEvent(event);
}

void SupervisionWindow::closeEvent(QCloseEvent *event)
{
    // Stops the peeker at once instead of waiting for the deferred deletion. The destructor calls
    // it again, so destroyPeeker has to accept a second call.
    m_peekerService->destroyPeeker();
    ShadowDlg::closeEvent(event);
    if (g_window == this)
        g_window = nullptr;
}

// A user already in a class gets a toast and nothing is launched. A started launch shows the mask,
// which the handlers connected in the constructor take down; a course already open has its window
// brought forward. Other results are only logged here.
void SupervisionWindow::onCourseSelected(const QString &courseId)
{
    if (ClassroomLauncher::currentCourseMatchesLocalUser()) {
        ToastWidget::showToast(this, text("IDS_PLEASE_LEAVE_CLASS"), kToastMs);
        return;
    }
    const int result = m_launcher->launchByCourseId(courseId);
    LOG_INFO(QStringLiteral("TEST_SELECT") + QLatin1Char(':') + QStringLiteral("res=%1").arg(result));
    if (result == ClassroomLauncher::LAUNCH_STARTED) {
        showMask();
    } else if (result == ClassroomLauncher::LAUNCH_ALREADY_OPEN) {
        if (QWidget *window = ClassroomWindow::currentWindow()) {
            window->showNormal();
            window->activateWindow();
        }
    }
}

} // namespace KX
