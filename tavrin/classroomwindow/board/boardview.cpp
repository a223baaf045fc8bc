/*
 * Builds the scene and its event handler, then turns widget-level input and outside calls into
 * calls on those two. Setting a tool updates the scene's action, the cursor, mouse tracking and,
 * on boards that are transparent when idle, whether mouse events pass through the widget. Pen
 * events are shifted by the scroll offset on their way to the scene, while tablet events are
 * rebuilt as mouse events and given straight to the graphics view base. The operable and
 * free-scroll flags together decide whether the scroll bars work. The board id has to be set
 * before the view is registered with the view manager, which the destructor undoes.
 */
#include "boardview.h"

#include "boardcolor.h"
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardscene.h"
#include "boardviewmanager.h"
#include "imagebudget.h"
#include "pclientmanager.h"
#include "pcoursemanager.h"
#include "penevent.h"
#include "tabletproximity.h"
#include "wyxlog.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabletEvent>

#include <cmath>

namespace KX {

namespace {
template <typename T> QString debugText(const T &value)
{
    // The temporary QDebug writes into the string and is destroyed at the end of that statement,
    // so the text is complete when it is returned.
    QString out;
    QDebug(&out).nospace() << value;
    return out;
}
} // namespace

BoardView::BoardView(bool transparentWhenIdle, const QColor &background, QWidget *parent)
    : QGraphicsView(parent), m_transparentWhenIdle(transparentWhenIdle)
{
    // The scene comes first because the handler is built on it, and its parent must be this view
    // for its view-bound parts to work.
    m_scene = new BoardScene(this);
    m_handler = new BoardEventHandler(m_scene, this);
    setScene(m_scene);
    setAcceptDrops(false);
    setRenderHint(QPainter::Antialiasing);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
    viewport()->setAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents, false);
    // The colour passed in only selects between two cases: transparent gives a see-through board,
    // and any other value gives the current course's board colour. The name is written as #rrggbb,
    // so alpha does not reach the style sheet.
    const bool transparent = background == QColor(Qt::transparent);
    setStyleSheet(QString("QGraphicsView{ border:none; background-color:%1 }")
                      .arg(transparent ? QString("transparent") : backgroundColor().name(QColor::HexRgb)));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BoardView::yOffsetChanged);
    connect(m_handler, &BoardEventHandler::sigCanRedoChanged, this, &BoardView::sigCanRedoChanged);
    connect(m_handler, &BoardEventHandler::sigCanUndoChanged, this, &BoardView::sigCanUndoChanged);
}

BoardView::~BoardView()
{
    BoardViewManager::getInstance()->unregisterView(this);
    // The handler's undo stack reports its clearing while it goes: not to this half-gone view.
    if (m_handler)
        disconnect(m_handler, nullptr, this, nullptr);
}

QColor BoardView::backgroundColor()
{
    // Needs a current course, since the result of getCurrentCourse() is used without a null check;
    // the constructor of a non-transparent board relies on this too.
    return QColor(PCourseManager::getInstance()->getCurrentCourse()->getConfigInfo().theme.whiteBoardBgColor());
}

void BoardView::setBoardId(qint16 id)
{
    m_boardId = id;
    if (m_handler)
        m_handler->setBoardId(id);
    // Registration comes last, so that the manager meets a view whose own id and handler's id are
    // already set. The constructor does not register the view.
    BoardViewManager::getInstance()->registerView(this);
}

void BoardView::handleSyncEvent(int operation, int objectId, const std::shared_ptr<BaseCmd> &cmd)
{
    if (m_handler)
        m_handler->dispatchSyncEvent(operation, objectId, cmd);
}

int BoardView::action() const { return m_scene ? m_scene->action() : 0; }

void BoardView::setAction(int action)
{
    if (m_scene)
        m_scene->setAction(action);
    updateCursor(action);
    // The pointer tool has to follow the mouse with no button held; the other tools get moves only
    // during a drag.
    setMouseTracking(action == BoardActionPointer);
    if (!m_transparentWhenIdle)
        return;
    if (action == BoardActionNone) {
        // A subclass can refuse transparency through this virtual, in which case the idle board
        // keeps taking the mouse instead of letting it through to the widget beneath.
        const bool on = isMouseTransparentWhenIdle();
        LOG_INFO(QString("TEST_VIEW:") + QStringList({QString("action=%1").arg(action),
                                                      QString("on=%1").arg(on ? "true" : "false")})
                                             .join(","));
        setAttribute(Qt::WA_TransparentForMouseEvents, on);
    } else {
        // Any real tool needs the mouse, so this undoes what an earlier switch to no tool may have
        // set.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
}

void BoardView::updateCursor(int action)
{
    BoardPenImageCache *cache = BoardPenImageCache::getInstance();
    QCursor cursor(Qt::ArrowCursor);
    switch (action) {
    case BoardActionSelect:
        cursor = cache->getCursor(3, QPoint(0, 0));
        break;
    case BoardActionEraser:
        cursor = cache->getCursor(1, QPoint(0, 16));
        break;
    case BoardActionPointer:
        cursor = cache->getCursor(2, QPoint(16, 16));
        break;
    case BoardActionText:
        cursor = QCursor(Qt::IBeamCursor);
        break;
    case BoardActionShape:
        cursor = QCursor(Qt::CrossCursor);
        break;
    case BoardActionPen: {
        // The colour is read at the time of the call, so a later colour change shows in the cursor
        // only after another call.
        const int code = castFromColor(BoardGlobalData::getInstance()->writingColor());
        // Codes 1 to 8 map to cursor images 10 to 17, so code 3 takes image 12. Any other code
        // keeps the arrow.
        if (code >= 1 && code <= 8)
            cursor = cache->getCursor(code + 9, QPoint(0, 0));
        break;
    }
    default:
        break;
    }
    // Set on the viewport, because that child widget covers the view's area and is the one under
    // the mouse.
    viewport()->setCursor(cursor);
}

void BoardView::updateScrollBars()
{
    // Either flag is enough, so switching operation off leaves the bars working while the free
    // scroll is on.
    const bool on = m_operable || m_extraScroll;
    verticalScrollBar()->setEnabled(on);
    horizontalScrollBar()->setEnabled(on);
}

void BoardView::setOperable(bool on)
{
    m_operable = on;
    if (m_scene)
        m_scene->setOperable(on);
    updateScrollBars();
}

void BoardView::setExtraScrollEnabled(bool on)
{
    m_extraScroll = on;
    updateScrollBars();
}

void BoardView::setPenOperable(bool on)
{
    m_penOperable = on;
    if (m_scene)
        m_scene->setPenOperable(on);
}

void BoardView::fitScene(int pageCount, double aspectRatio)
{
    m_pageCount = pageCount;
    // An aspect of about 0 would be useless as a ratio, so 16/9 takes its place. Both values are
    // stored before fit(), which is passed no arguments.
    m_aspectRatio = std::abs(aspectRatio) <= 1e-12 ? 16.0 / 9.0 : aspectRatio;
    if (m_scene)
        m_scene->fit();
}

void BoardView::adjustSize(const QSize &size)
{
    LOG_INFO(QString("PictureSyncEvent:setSceneRect:")
             + QStringList({QString("size=%1").arg(debugText(size)),
                            QString("m_scene=%1").arg(debugText(static_cast<const void *>(m_scene)))})
                   .join(","));
    if (!m_scene)
        return;
    // The layers scale the board to the scene: one widget's height of scene over stacked pages
    // would squash everything on them.
    if (const std::optional<QSizeF> paged = pagedSceneSize()) {
        // An empty size means the pages are not laid out yet, and the scene then keeps its present
        // rectangle.
        if (!paged->isEmpty())
            m_scene->setSceneRect(QRectF(QPointF(0, 0), *paged));
        return;
    }
    m_scene->setSceneRect(0, 0, size.width(), size.height());
}

int BoardView::scrollPosition() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar ? bar->value() : 0;
}

int BoardView::horizontalScrollPosition() const
{
    const QScrollBar *bar = horizontalScrollBar();
    return bar ? bar->value() : 0;
}

QPoint BoardView::scrollOffset() const { return QPoint(horizontalScrollPosition(), scrollPosition()); }

// Scroll bar values serve as scene coordinates, which holds because the scene rectangles set here
// start at (0, 0). With the vertical bar at 900, an 800 by 600 view gives the rectangle from (0,
// 900) of that size.
QRect BoardView::visibleSceneRect() const { return QRect(scrollOffset(), size()); }

void BoardView::setScrollPosition(int position)
{
    // A negative position is ignored, and one past the end is clamped by the scroll bar. A real
    // change of value also emits yOffsetChanged.
    if (position >= 0 && verticalScrollBar())
        verticalScrollBar()->setValue(position);
}

void BoardView::setHorizontalScrollPosition(int position)
{
    if (position >= 0 && horizontalScrollBar())
        horizontalScrollBar()->setValue(position);
}

void BoardView::setScrollBarsEnabled(bool on)
{
    // Bypasses the two flags, so the setting lasts only until updateScrollBars() runs again.
    verticalScrollBar()->setEnabled(on);
    horizontalScrollBar()->setEnabled(on);
}

int BoardView::insertPicture(const QString &pathOrUrl)
{
    setFocus();
    if (!m_scene)
        return -1;
    // A local picture also replaces the clipboard's contents; text starting with "http" counts as
    // an address and leaves the clipboard alone.
    if (!pathOrUrl.startsWith(QLatin1String("http")))
        QApplication::clipboard()->setImage(loadImageWithinBudget(pathOrUrl), QClipboard::Clipboard);
    return m_scene->insertPicture(pathOrUrl);
}

void BoardView::insertMedia(int kind, const QString &url, const QString &name)
{
    setFocus();
    if (m_scene)
        m_scene->insertMedia(kind, url, name);
}

void BoardView::notifyUploadFinished(int uploadId, const QString &url)
{
    // The waiting objects are shared by all boards, so the call is static and the view it arrives
    // through makes no difference.
    if (m_scene)
        BoardScene::notifyUploadFinished(uploadId, url);
}

void BoardView::dispatchPenEvent(const PenEvent &event)
{
    if (!event.hasEffect() || !m_scene)
        return;
    // Pen positions are relative to the visible area, so on a board scrolled down by 900 the event
    // is shifted by 900 before the scene gets it.
    const QPoint offset = scrollOffset();
    if (offset != QPoint(0, 0))
        m_scene->handlePenEvent(event.translated(offset.x(), offset.y()));
    else
        m_scene->handlePenEvent(event);
}

void BoardView::handleGraphEvent(const QByteArray &record)
{
    if (m_handler)
        m_handler->handleGraphEvent(record);
}

void BoardView::handleGraphEvents(const QList<QByteArray> &records)
{
    if (m_handler)
        m_handler->applyGraphEvents(records, true);
}

void BoardView::requestUndo(bool undo)
{
    if (m_handler)
        m_handler->onUndoRequested(undo);
}

bool BoardView::canUndo() const { return m_handler && m_handler->undoStack()->canUndo(); }

bool BoardView::canRedo() const { return m_handler && m_handler->undoStack()->canRedo(); }

int BoardView::loadDataFromFile(const QString &path, bool sync)
{
    if (!m_handler)
        return -1;
    // Reported before loading starts, so the event goes out whatever the load returns.
    if (sync) {
        WYXHttp::EventData event;
        event.event_id = 10044;
        PClientManager::getInstance()->reportEvent(event);
    }
    return m_handler->doLoadDataFromFile(path, sync);
}

int BoardView::saveDataToFile(const QString &path) { return m_handler ? m_handler->doSaveDataToFile(path) : -1; }

void BoardView::DoReplayPause(bool pause)
{
    if (m_scene)
        m_scene->DoReplayPause(pause);
}

void BoardView::SetSpeed(float speed)
{
    if (m_scene)
        m_scene->SetSpeed(speed);
}

void BoardView::hideMouseIndicator()
{
    if (m_scene)
        m_scene->hideMouseIndicator();
}

void BoardView::OnBringToBackground()
{
    if (m_scene)
        m_scene->OnBringToBackground();
}

void BoardView::OnBringToForeground()
{
    if (m_scene)
        m_scene->OnBringToForeground();
}

void BoardView::setSceneOption(bool backgroundRelease)
{
    if (m_scene)
        m_scene->setBackgroundReleaseEnabled(backgroundRelease);
}

void BoardView::activate()
{
    if (m_scene)
        m_scene->activate();
}

// A pen in proximity makes its own mouse events from tablet input: the mouse ones Qt adds would
// draw the stroke twice.
void BoardView::mousePressEvent(QMouseEvent *event)
{
    if (!TabletProximity::entered())
        QGraphicsView::mousePressEvent(event);
    // Accepted even when the base class was skipped or ignored it, so that the event does not
    // travel on to the parent widget.
    event->accept();
}

void BoardView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!TabletProximity::entered())
        QGraphicsView::mouseReleaseEvent(event);
    event->accept();
}

void BoardView::mouseMoveEvent(QMouseEvent *event)
{
    if (!TabletProximity::entered())
        QGraphicsView::mouseMoveEvent(event);
    event->accept();
}

void BoardView::keyPressEvent(QKeyEvent *event)
{
    // Being operable by mouse or by pen is enough for keys to reach the scene. Otherwise QWidget's
    // handler ignores the key, which passes it to the parent widget.
    if (m_operable || m_penOperable)
        QGraphicsView::keyPressEvent(event);
    else
        QWidget::keyPressEvent(event);
}

void BoardView::keyReleaseEvent(QKeyEvent *event)
{
    if (m_operable || m_penOperable)
        QGraphicsView::keyReleaseEvent(event);
    else
        QWidget::keyReleaseEvent(event);
}

void BoardView::paintEvent(QPaintEvent *event) { QGraphicsView::paintEvent(event); }

void BoardView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    LOG_INFO(QString("PictureSyncEvent:setSceneRect:")
             + QStringList({QString("event->size()=%1").arg(debugText(event->size())),
                            QString("event->oldSize()=%1").arg(debugText(event->oldSize())),
                            QString("rect()=%1").arg(debugText(rect()))})
                   .join(","));
    if (m_scene)
        m_scene->setSceneRect(0, 0, width(), height());
}

void BoardView::showEvent(QShowEvent *event)
{
    // On its first show the graphics view centres on the point it kept, a pixel off on an even
    // height: a position the room gave the board while it was hidden stays as it was, and no
    // scroll of the board's own is reported.
    QScrollBar *bar = verticalScrollBar();
    const int position = bar->value();
    {
        // Blocks signals across both the base call and the restore, so neither reaches
        // yOffsetChanged; the block ends with this scope.
        const QSignalBlocker quiet(bar);
        QGraphicsView::showEvent(event);
        bar->setValue(position);
    }
}

void BoardView::tabletEvent(QTabletEvent *event)
{
    // Accepting the tablet event keeps Qt from synthesising a mouse event for it as well.
    event->accept();
    QEvent::Type type;
    switch (event->type()) {
    case QEvent::TabletMove:
        type = QEvent::MouseMove;
        break;
    case QEvent::TabletPress:
        type = QEvent::MouseButtonPress;
        break;
    case QEvent::TabletRelease:
        type = QEvent::MouseButtonRelease;
        break;
    default:
        // Leaves before the type is used, since it is unset for any other tablet event.
        return;
    }
    // Carries position and buttons only: pen pressure and held modifier keys do not reach the
    // scene this way.
    QMouseEvent mouse(type, event->posF(), event->button(), event->buttons(), Qt::NoModifier);
    if (type == QEvent::MouseMove) {
        // Positions are compared in whole pixels, so a move from x 10.2 to 10.4 on the same row is
        // dropped as no movement. The press stores its pixel too, which drops a first move that
        // stays on it.
        if (mouse.pos() == m_lastTabletPos)
            return;
        m_lastTabletPos = mouse.pos();
        QGraphicsView::mouseMoveEvent(&mouse);
    } else if (type == QEvent::MouseButtonPress) {
        m_lastTabletPos = mouse.pos();
        // Calls the base handler directly, as do the move and release branches: this class's own
        // overrides discard mouse events while a pen is in proximity, and the stroke would be
        // lost.
        QGraphicsView::mousePressEvent(&mouse);
    } else {
        QGraphicsView::mouseReleaseEvent(&mouse);
    }
}

} // namespace KX
