// What the user does on the canvas: the bars' buttons, the tab bar, paste, drag and drop, the
// undo and redo buttons and the region screenshot.
#include "canvasview.h"

#include "answersheetboardview.h"
#include "answersheetview.h"
#include "boardview.h"
#include "boardviewmanager.h"
#include "classroomuploadwidget.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "coursewaresourcewidget.h"
#include "gadgetsmanager.h"
#include "handupview.h"
#include "imagebudget.h"
#include "klocale.h"
#include "mainbottombarview.h"
#include "maintabbarview.h"
#include "maintoolbarview.h"
#include "oescreenshot.h"
#include "pclientmanager.h"
#include "pcoursemanager.h"
#include "ppathmanager.h"
#include "publicchatview.h"
#include "puserlistdialog.h"
#include "pusermanager.h"
#include "toastwidget.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace KX {

namespace {
// Passed to the toast calls as their display time, in milliseconds.
constexpr int kToastMs = 3000;
// Wait between the button click and the making of the screenshot tool. It starts after the hide()
// call, which gives the window time to leave the screen.
constexpr int kScreenshotDelayMs = 300;
// Measured after division by the screen ratio. At ratio 2 a picture 28 pixels wide becomes 14 and
// is refused, while one of 30 becomes 15 and passes.
constexpr int kMinScreenshotSide = 15;
constexpr int kMaxDroppedFiles = 10;

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

void toast(QWidget *parent, const char *id) { ToastWidget::showToast(parent, text(id), kToastMs); }

// Tool bar ids of the drawing tools and the board action each one selects.
int boardActionOf(int toolId)
{
    // The ids and the actions don't run in step: tool 2 selects action 13 and tool 5 selects
    // action 2. Action 0 is valid, so "not a drawing tool" has to be -1 and callers must test for
    // >= 0.
    switch (toolId) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 13;
    case 3: return 11;
    case 4: return 12;
    case 5: return 2;
    case 6: return 3;
    default: return -1;
    }
}

QString debugText(const QImage &image)
{
    QString out;
    // The temporary QDebug is destroyed at the end of this statement, which flushes its text into
    // the string before it is returned. A null image gives text too.
    QDebug(&out).nospace() << image;
    return out;
}
} // namespace

// Can be null, since CreateBars makes no tab bar outside live mode.
MainTabbarView *CanvasView::Tabbar() const { return m_tabbar.data(); }

void CanvasView::CreateBars()
{
    // Outside live mode none of the three bars is made here, so code that uses them has to test
    // the pointers first.
    if (mode_ != ClassModeLive)
        return;
    // The tool and bottom bars sit on the background view around the canvas.
    QWidget *barParent = parentWidget() ? parentWidget() : this;
    // The tab bar is a child of the canvas, unlike the other two, so its geometry is in canvas
    // coordinates while theirs is in the parent's. LayoutBars depends on this difference.
    m_tabbar = new MainTabbarView(this);
    m_toolbar = new MainToolbarView(barParent);
    m_bottombar = new MainBottombarView(barParent);
    m_toolbar->hide();
    m_bottombar->hide();

    connect(m_tabbar, &MainTabbarView::added, this, &CanvasView::onTabbarAdded);
    // The tab bar passes ids as signed short and coursewares use quint16. The cast restores the
    // value: 40000 arrives as -25536 and becomes 40000 again.
    connect(m_tabbar, &MainTabbarView::tabClosed, this, [this](short id) { CloseCourseware(quint16(id)); });
    connect(m_tabbar, &MainTabbarView::tabClicked, this, &CanvasView::onTabbarTabClicked);
    connect(m_tabbar, &MainTabbarView::clicked, this, &CanvasView::RaiseTabbarOverPK);
    connect(m_toolbar, &MainToolbarView::needAdjust, this, &CanvasView::LayoutBars);
    connect(m_toolbar, &MainToolbarView::buttonClicked, this, &CanvasView::onToolbarButtonClicked);
    connect(m_bottombar, &MainBottombarView::buttonClicked, this, &CanvasView::onBottombarButtonClicked);
    UpdateTabbarVisible(false);
}

// Wires a courseware page to the tool bar and the toasts. Its board may exist already or only turn
// up with sigCWReady, so the undo and redo signals are connected in both places.
void CanvasView::ConnectWidgetActions(CoursewareBaseWidget *view)
{
    // Only the page in front locks the tool bar; the others' locks wait until they are shown.
    connect(view, &CoursewareBaseWidget::changeToolBarFaded, this, [this, view](bool faded) {
        if (m_toolbar && view == m_currentCW)
            m_toolbar->setToolsLocked(faded);
    });
    connect(view, &CoursewareBaseWidget::sigSyncSlideChangedTip, this, [this](const QString &tip) {
        if (!PCourseManager::getInstance()->isCurrentCourseReplay())
            ToastWidget::showToastAt(this, tip, y() + 20, kToastMs);
    });
    // Reads as null once the page is destroyed, so the handler below returns instead of touching a
    // dead object.
    QPointer<CoursewareBaseWidget> guarded(view);
    connect(view, &CoursewareBaseWidget::sigCWReady, this, [this, guarded] {
        if (!guarded || !guarded->GetBoardView())
            return;
        BoardView *board = guarded->GetBoardView();
        // UniqueConnection drops a repeat when the board was already connected or sigCWReady fires
        // again. It works only with member function slots, so these two can't be turned into
        // lambdas.
        connect(board, &BoardView::sigCanUndoChanged, this, &CanvasView::slotCanUndoChanged, Qt::UniqueConnection);
        connect(board, &BoardView::sigCanRedoChanged, this, &CanvasView::slotCanRedoChanged, Qt::UniqueConnection);
        RefreshUndoRedoButtons();
    });
    if (BoardView *board = view->GetBoardView()) {
        connect(board, &BoardView::sigCanUndoChanged, this, &CanvasView::slotCanUndoChanged, Qt::UniqueConnection);
        connect(board, &BoardView::sigCanRedoChanged, this, &CanvasView::slotCanRedoChanged, Qt::UniqueConnection);
    }
    RefreshUndoRedoButtons();
}

void CanvasView::LayoutBars()
{
    if (m_toolbar) {
        QWidget *parent = m_toolbar->parentWidget();
        // Set before the move, because the width and height read there must be those of the
        // vertical form. With a 1000x800 parent and a 60x400 bar, the bar lands at x 940, y 200.
        m_toolbar->setVertical(true);
        m_toolbar->move(parent->width() - m_toolbar->width(), (parent->height() - m_toolbar->height()) / 2);
        m_toolbar->restoreFoldOffset(true);
    }
    // Centred across the canvas, just below the tab bar. QRect::bottom() is y + height - 1, so a
    // bar at y 5 with height 40 puts the panel at y 54.
    if (m_handupView && m_tabbar)
        m_handupView->move((width() - m_handupView->width()) / 2, m_tabbar->geometry().bottom() + 10);
    if (m_bottombar) {
        QWidget *parent = m_bottombar->parentWidget();
        m_bottombar->move(parent->width() - m_bottombar->width(), parent->height() - m_bottombar->height());
    }
}

void CanvasView::OnBarsResized()
{
    LayoutBars();
    // The zero timer runs once control is back in the event loop, so the chat view is placed after
    // the resize in progress. Having the canvas as context drops the call if the canvas is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { PositionChatView(); });
}

// ---- tool bar ----

void CanvasView::onToolbarButtonClicked(int id)
{
    // Drawing tools go straight to the board manager; other ids fall through to the switch.
    const int action = boardActionOf(id);
    if (action >= 0) {
        BoardViewManager::getInstance()->setAction(action);
        return;
    }
    switch (id) {
    case 50:
    case 52: StartRegionScreenshot(true); break;
    case 51: StartRegionScreenshot(false); break;
    case 101: GadgetsManager::getInstance()->createGadget(GadgetsId::Dice); break;
    case 102: GadgetsManager::getInstance()->createGadget(GadgetsId::Race); break;
    case 103: GadgetsManager::getInstance()->createGadget(GadgetsId::Timer); break;
    case 104: OpenAnswerCard(); break;
    // An open answer sheet makes button 105 do nothing. Otherwise only the request is sent here
    // and its id kept; the sheet is not created at this point.
    case 105:
        if (!m_answerSheetView)
            m_sheetInfoRequestId =
                PCourseManager::getInstance()->requestSheetInfo(PCourseManager::getInstance()->getCurrentCourseId());
        break;
    case 502: ShowPraiseRanking(); break;
    case 601: StartPK(); break;
    case 106:
        // Refused with a toast while another participant's screen is shown.
        RequestScreenShare();
        break;
    case 107: SaveBoardData(); break;
    case 108: doLoadDataRequested(); break;
    // Button 700 passes true to requestUndo and 701 passes false. A sheet that has no board yet
    // leaves the request to the page in front, and with no board there either the click does
    // nothing.
    case 700:
    case 701:
        // While a sheet is open its board is the one written on.
        if (KX::AnswerSheetView *sheet = GetAnswerSheet(); sheet && sheet->boardView())
            sheet->boardView()->requestUndo(id == 700);
        else if (BoardView *view = getCurrentView())
            view->requestUndo(id == 700);
        break;
    default: break; // 100 opens its own box; gadgets and board files are wired by their owners
    }
}

void CanvasView::StartRegionScreenshot(bool hideWindow)
{
    QPointer<ClassroomWindow> classroom = ClassroomWindow::currentWindow();
    if (hideWindow && classroom)
        classroom->hide();
    WYXHttp::EventData event;
    event.event_id = 10022;
    // Inverted against the argument: "0" is reported when the window is hidden and "1" when it
    // stays.
    event.param1 = hideWindow ? QStringLiteral("0") : QStringLiteral("1");
    PClientManager::getInstance()->reportEvent(event);
    // The delay applies even when the window stays visible. The canvas is the timer's context, so
    // no tool is made if the canvas is gone by then.
    QTimer::singleShot(kScreenshotDelayMs, this, [this] {
        auto *tool = new OEScreenshot;
        connect(tool, &OEScreenshot::gotScreenshot, this, &CanvasView::onScreenshotTaken);
        // Brings the windows back whether or not they were hidden, as show() on a visible window
        // changes nothing. The classroom window is looked up again because it may have closed
        // while the tool was open.
        connect(tool, &OEScreenshot::signalClose, this, [this] {
            if (QWidget *top = window())
                top->show();
            if (ClassroomWindow *classroom = ClassroomWindow::currentWindow())
                classroom->show();
        });
        tool->show();
    });
}

void CanvasView::onScreenshotTaken(const QPixmap &picture)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The cast cuts off the fraction: ratio 2 turns a 200x100 picture into 100x50, while 1.5
    // counts as 1 and leaves the size alone. Without a screen the ratio is 1.
    const int ratio = qMax(1, screen ? int(screen->devicePixelRatio()) : 1);
    const QSize size(qRound(double(picture.width()) / ratio), qRound(double(picture.height()) / ratio));
    if (size.width() < kMinScreenshotSide || size.height() < kMinScreenshotSide) {
        toast(this, "IDS_SCREEN_SHOT_TOO_SMALL");
        return;
    }
    const QImage image = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage();
    SavePicture(image, text("IDS_SCREEN_SHOT"));
}

// Returns a file name that is not pending and marks it pending until ReleasePictureName. Within
// one second the first picture gets stem.png, the next stem-2.png, then stem-3.png. Only the set
// of pending names is checked, not the disk.
QString CanvasView::ReservePictureName(const QString &prefix)
{
    const QString stem = prefix + QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    // Uploads are matched by file name: a second picture within the same second needs its own.
    QString name = stem + QStringLiteral(".png");
    for (int n = 2; m_pendingPictureNames.contains(name); ++n)
        name = stem + QStringLiteral("-%1.png").arg(n);
    m_pendingPictureNames.insert(name);
    return name;
}

// SavePicture calls this only when saving fails. After a successful save the name stays reserved,
// so whoever finishes the upload has to release it.
void CanvasView::ReleasePictureName(const QString &fileName) { m_pendingPictureNames.remove(fileName); }

// Shared end of the screenshot and paste paths. The file is written before the signal goes out, so
// a receiver finds it on disk. A failed save is only logged: the name is freed and no signal is
// sent.
void CanvasView::SavePicture(const QImage &image, const QString &prefix)
{
    const QString name = ReservePictureName(prefix);
    const QString path = PPathManager::getInstance()->joinCachePath(name);
    const bool ok = image.save(path);
    LOG_INFO(QStringLiteral("TEST_IMAGE:ok=%1,file_path=%2").arg(ok ? QStringLiteral("true") : QStringLiteral("false"), path));
    if (!ok) {
        ReleasePictureName(name);
        return;
    }
    emit pictureToBeUploaded(path);
}

// ---- bottom bar ----

void CanvasView::onBottombarButtonClicked(int id)
{
    switch (id) {
    case MainBottombarView::HandupButton:
        if (!PUserManager::getInstance()->isLocalTeacher())
            ZoneFrameWrapper::instance()->SendHandup();
        break;
    case MainBottombarView::ChatButton: ToggleChatView(); break;
    // The user list button lands here, as does any id without a case of its own. The button's
    // checked state isn't set here; eventFilter does it when the dialog shows or hides.
    default:
        EnsureUserListView();
        LOG_INFO(QStringLiteral("user_list_view_=%1").arg(quintptr(user_list_view_), 0, 16));
        if (user_list_view_->isVisible()) {
            user_list_view_->hide();
            LOG_INFO(QStringLiteral("user_list_view_=%1").arg(quintptr(user_list_view_), 0, 16));
        } else {
            user_list_view_->show();
            user_list_view_->raise();
            LOG_INFO(QStringLiteral("user_list_view_=%1").arg(quintptr(user_list_view_), 0, 16));
        }
        break;
    }
}

// Makes the dialog on first use and keeps it. It is hidden before the filter is installed, so
// eventFilter doesn't see that first hide. The role is read once, at creation.
void CanvasView::EnsureUserListView()
{
    if (user_list_view_)
        return;
    user_list_view_ = new PUserListDialog(this);
    user_list_view_->hide();
    user_list_view_->installEventFilter(this);
    PUserManager *users = PUserManager::getInstance();
    user_list_view_->setOperable(users->isLocalTeacher() || users->isLocalAssistant());
}

// ---- tab bar ----

void CanvasView::onTabbarAdded()
{
    // May still leave no picker, hence the second null test. An existing hidden picker is shown
    // again rather than rebuilt.
    EnsureCoursewareSourceWidget();
    if (m_sourceWidget && m_sourceWidget->isHidden())
        m_sourceWidget->show();
}

void CanvasView::EnsureCoursewareSourceWidget()
{
    if (m_sourceWidget)
        return;
    m_sourceWidget = ShowCoursewareSource();
    if (!m_sourceWidget)
        return;
    m_sourceWidget->installEventFilter(this);
    // The picker shows itself as it is made, before the filter could see it.
    if (m_tabbar && m_sourceWidget->isVisible())
        m_tabbar->holdOpaque();
}

void CanvasView::onTabbarTabClicked(short id)
{
    CoursewareBaseWidget *view = GetCourseware(quint16(id));
    // An unknown id and a click on the page already in front both end here.
    if (!view || view == m_currentCW)
        return;
    view->RaiseZOrder();
    SetCurrDisplayWidget(view);
}

void CanvasView::onCoursewareShouldClose(short id)
{
    // With a tab bar the courseware isn't closed here directly: the tab bar is asked, and its
    // tabClosed signal leads to CloseCourseware.
    if (m_tabbar)
        m_tabbar->requestCloseTab(id);
    else
        CloseCourseware(quint16(id)); // a canvas without bars still lets a courseware go
}

// An open answer sheet hides the bar whatever is asked. Otherwise it shows only for a teacher or
// an authorized user. The state is read at the time of the call, so a change of role or sheet
// needs another call.
void CanvasView::UpdateTabbarVisible(bool show)
{
    if (!m_tabbar)
        return;
    if (m_answerSheetView) {
        m_tabbar->hide();
        return;
    }
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    m_tabbar->setVisible(show && (room->IsLocalTeacher() || room->IsLocalAuthorized()));
}

void CanvasView::onChatProhibitButtonClicked(bool prohibit) { ZoneFrameWrapper::instance()->SetChatProhibited(prohibit); }

// ---- paste, drag and drop ----

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+V is ignored.
    if (!m_operable || event->modifiers() != Qt::ControlModifier || event->key() != Qt::Key_V)
        return;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QImage image;
    // File URLs win over image data when the clipboard holds both. With several files the image
    // stays null and nothing is pasted.
    if (mime && mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        if (urls.size() == 1)
            image = loadImageWithinBudget(urls.first().toLocalFile());
    } else if (mime && mime->hasImage()) {
        // The variant may hold either a QImage or a QPixmap, so both are tried.
        const QVariant data = mime->imageData();
        if (data.canConvert<QImage>())
            image = data.value<QImage>();
        else if (data.canConvert<QPixmap>())
            image = data.value<QPixmap>().toImage();
    }
    LOG_INFO(QStringLiteral("TEST_IMAGE:image=%1").arg(debugText(image)));
    if (image.isNull())
        return;
    SavePicture(image, text("IDS_PICTURE"));
}

void CanvasView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    // Qt delivers a drop only after the drag was accepted. An empty URL list passes here and is
    // turned away in dropEvent.
    if (m_operable && mime && mime->hasFormat(QStringLiteral("text/uri-list")) && mime->urls().size() <= 1)
        event->acceptProposedAction();
}

void CanvasView::dropEvent(QDropEvent *event)
{
    // source() is set only for drags that began in this application, so those are ignored, as is
    // any drop while an answer sheet is open.
    if (event->source() || m_answerSheetView || !event->mimeData())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    if (urls.size() > kMaxDroppedFiles) {
        toast(this, "IDS_OPEN_TOO_MUCH_FILES");
        return;
    }
    QStringList paths;
    for (const QUrl &url : urls) {
        // toLocalFile() is empty for a URL that isn't a local file, such as a web link. Those are
        // skipped and the remaining files still go up.
        const QString path = url.toLocalFile().trimmed();
        if (!path.isEmpty())
            paths << path;
    }
    if (paths.isEmpty())
        return;
    if (QWidget *top = window()) {
        top->show();
        top->activateWindow();
        top->raise();
    }
    // show() does nothing on a widget that is already visible, so it is hidden first to get a
    // fresh show.
    m_uploadWidget->hide();
    m_uploadWidget->show();
    m_uploadWidget->uploadFiles(QStringLiteral("/"), paths, false);
    event->acceptProposedAction();
}

// ---- watched panels, show ----

bool CanvasView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The button follows the panel's real visibility, so it stays right however the panel was
    // opened or closed.
    if (m_bottombar && (type == QEvent::Show || type == QEvent::Hide) && user_list_view_ && watched == user_list_view_)
        m_bottombar->setButtonChecked(MainBottombarView::UserListButton, type == QEvent::Show);
    if (m_bottombar && (type == QEvent::Show || type == QEvent::Hide) && m_chatView && watched == m_chatView.data())
        m_bottombar->setButtonChecked(MainBottombarView::ChatButton, type == QEvent::Show);
    if (m_sourceWidget && watched == m_sourceWidget.data() && m_tabbar) {
        if (type == QEvent::Show) {
            m_tabbar->holdOpaque();
        } else if (type == QEvent::Hide) {
            m_tabbar->releaseOpaque();
        } else if (type == QEvent::Close) {
            // Qt sends Close before the Hide that follows it. Clearing the pointer keeps that Hide
            // from matching, so the hold is released once, and the next click on add makes a new
            // picker.
            m_sourceWidget = nullptr;
            m_tabbar->releaseOpaque();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CanvasView::showEvent(QShowEvent *event)
{
    if (m_tabbar)
        m_tabbar->move(0, 5);
    QWidget::showEvent(event);
}

// ---- boards, undo and redo ----

BoardView *CanvasView::getCurrentBoardView() const
{
    // Stricter than getCurrentView: the page in front must be a board courseware, not just a page
    // that has a board view.
    if (!m_currentCW || m_currentCW->GetType() != CoursewareBoard) {
        LOG_INFO(QStringLiteral("break on this line"));
        return nullptr;
    }
    return m_currentCW->GetBoardView();
}

BoardView *CanvasView::getCurrentView() const
{
    if (m_currentCW && m_currentCW->GetBoardView())
        return m_currentCW->GetBoardView();
    LOG_INFO(QStringLiteral("break on this line"));
    return nullptr;
}

BoardView *CanvasView::GetMainBoardView() const
{
    // The courseware with id 1 is taken as the main board; the result is null while there is none.
    CoursewareBaseWidget *board = GetCourseware(1);
    return board ? board->GetBoardView() : nullptr;
}

void CanvasView::ActivateTopBoardView()
{
    CoursewareBaseWidget *top = GetTopCourseware();
    BoardView *view = top ? top->GetBoardView() : nullptr;
    if (!view)
        return;
    // A board that isn't ready is activated later, through the event loop once it signals ready.
    // The board is both sender and receiver, so the connection ends with it.
    if (view->isReady())
        view->activate();
    else
        connect(view, &BoardView::ready, view, &BoardView::activate, Qt::QueuedConnection);
}

// The argument is ignored because the signal may come from a board that isn't in front. The state
// is read from the current page instead.
void CanvasView::slotCanUndoChanged(bool)
{
    if (!m_toolbar || !m_toolbar->undoButton() || !m_currentCW || !m_currentCW->GetBoardView())
        return;
    m_toolbar->undoButton()->setEnabled(m_currentCW->GetBoardView()->canUndo());
}

void CanvasView::slotCanRedoChanged(bool)
{
    if (!m_toolbar || !m_toolbar->redoButton() || !m_currentCW || !m_currentCW->GetBoardView())
        return;
    m_toolbar->redoButton()->setEnabled(m_currentCW->GetBoardView()->canRedo());
}

void CanvasView::RefreshUndoRedoButtons()
{
    BoardView *view = m_toolbar ? getCurrentView() : nullptr;
    // With no current board the buttons keep the state they had.
    if (!view)
        return;
    if (m_toolbar->undoButton())
        m_toolbar->undoButton()->setEnabled(view->canUndo());
    if (m_toolbar->redoButton())
        m_toolbar->redoButton()->setEnabled(view->canRedo());
}

void CanvasView::CloseExtensionCourseware()
{
    if (!ZoneFrameWrapper::instance()->IsLocalTeacher())
        return;
    // Closes the first extension courseware found and stops. Returning at once also avoids walking
    // on through pages after one has been closed.
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        if (view->GetCoursewareInfo().IsExtensionSource()) {
            CloseCourseware(view->GetId());
            return;
        }
    }
}

void CanvasView::HideMouseIndicators()
{
    for (CoursewareBaseWidget *view : GetCoursewares())
        view->HideMouseIndicator();
}

} // namespace KX
