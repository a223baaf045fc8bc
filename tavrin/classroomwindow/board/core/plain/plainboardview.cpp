/*
 * Shows a vertical stack of 50 pages in a 16:9 shape and keeps the page tool bar and the scroll
 * position in step. A scroll bar change is re-emitted as a position, from which the tool bar's
 * page is computed; a page asked for in the tool bar goes the other way and becomes a scroll
 * position. Resizing rescales the scene and restores the relative position. The watermark arrives
 * through a download and is painted with the background, at a place computed from the view's size
 * and the scroll offset.
 */
#include "plainboardview.h"

#include "boardscene.h"
#include "pagetoolbarview.h"
#include "pcoursemanager.h"
#include "pdownloadmanager.h"
#include "pplatformutils.h"
#include "ppathmanager.h"
#include "puengine.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <climits>
#include <cmath>

namespace KX {

PlainBoardView::PlainBoardView(QWidget *parent)
    : BoardView(false, QColor(PUEngine::getThemeColor(QStringLiteral("#F6F6F6"))), parent)
{
    m_pageToolbar = new PageToolbarView(this);
    fitScene(kPageCount, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The total goes first: while it is 0 the tool bar refuses page 1.
    m_pageToolbar->setTotalPage(kPageCount);
    m_pageToolbar->setCurrentPage(1);

    const WYXHttp::CourseConfigInfo config = PCourseManager::getInstance()->getCurrentCourse()->getConfigInfo();
    if (!ZoneFrameWrapper::instance()->IsLocalTeacher()) {
        m_boardIcon = new QLabel(this);
        m_boardIcon->move(6, 6);
        m_boardIcon->setFixedSize(60, 26);
        m_boardIcon->setObjectName(config.theme.board_mode ? "BoardIconBlack" : "BoardIcon");
    }

    connect(this, &PlainBoardView::boardPositionChanged, this, &PlainBoardView::onBoardPositionChanged);
    // Scrolling by any route arrives here, so the tool bar follows without separate calls. Its
    // setCurrentPage emits nothing, which keeps the two directions from chasing each other.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PlainBoardView::boardPositionChanged);
    connect(m_pageToolbar, &PageToolbarView::currentPageChanged, this, &PlainBoardView::onCurrentPageChanged);
    connect(m_pageToolbar, &PageToolbarView::sigSyncSlideChanged, this,
            [this](int value) { emit sigSyncSlideChanged(value, scrollPosition()); });

    m_watermarkInfo = config.theme.watermark_white_board;
    LOG_INFO(QString("TEST_WARTER:m_watermarkInfo=%1").arg(m_watermarkInfo.toLogString()));
    if (!m_watermarkInfo.image_url.isEmpty()) {
        // Hashing the address gives a file name free of special characters, and the same address
        // leads to the same cache file each time.
        const QString name = QString("%1.png").arg(QString::fromLatin1(
            QCryptographicHash::hash(m_watermarkInfo.image_url.toUtf8(), QCryptographicHash::Md5).toHex()));
        const QString path = PPathManager::getInstance()->joinCacheSubPath(QStringLiteral("images"), name);
        PDownloadManager *downloads = PDownloadManager::getInstance();
        // Connected first: a file already there is reported at once.
        connect(downloads, &PDownloadManager::sigDownloadStatusChanged, this, &PlainBoardView::onDownloadStatusChanged);
        // Set before the call because the report can come while downloadFile is still running, and
        // onDownloadStatusChanged compares its id with this member. The returned id then replaces
        // it.
        m_watermarkDownload = WYXHttp::PDownloadId(m_watermarkInfo.image_url, path);
        m_watermarkDownload = downloads->downloadFile(m_watermarkInfo.image_url, path, false);
        LOG_INFO(QString("TEST_WARTER:filePath=%1").arg(path));
    }
}

PlainBoardView::~PlainBoardView()
{
    // The page edit reports its last text when it loses focus as the widgets go: not to us.
    if (m_pageToolbar)
        disconnect(m_pageToolbar, nullptr, this, nullptr);
}

// Integer division drops the fraction: a width of 1000 gives 562, not 562.5. Scene size, scrolling
// and conversion have to round alike, or the error would add up over 50 pages.
int PlainBoardView::pageHeight() const { return width() * 1080 / 1920; }

void PlainBoardView::setPageToolbarVisible(bool visible)
{
    if (!m_pageToolbar)
        return;
    m_pageToolbar->setVisible(visible);
    m_pageToolbar->setSyncSlideBtnVisible(visible);
}

void PlainBoardView::setPageToolbarMode(bool synced)
{
    if (m_pageToolbar)
        m_pageToolbar->setSyncSlideState(synced);
}

void PlainBoardView::setBoardIconVisible(bool visible)
{
    if (m_boardIcon)
        m_boardIcon->setVisible(visible);
}

void PlainBoardView::setWatermarkEnabled(bool on)
{
    m_watermarkEnabled = on;
    viewport()->update();
}

// The corner icon and the tool bar change places: the icon shows while the board cannot be
// operated, the tool bar while it can.
void PlainBoardView::setOperable(bool on)
{
    BoardView::setOperable(on);
    if (m_boardIcon)
        m_boardIcon->setVisible(!on);
    if (m_pageToolbar) {
        m_pageToolbar->setVisible(on);
        m_pageToolbar->setSyncSlideBtnVisible(on);
    }
}

QPointF PlainBoardView::toScenePos(const BoardPosition &position) const
{
    // Page numbers come from files and the room: the product is taken in floating point.
    return QPointF(position.point.x(), position.point.y() + qreal(position.page) * pageHeight());
}

BoardPosition PlainBoardView::fromScenePos(const QPointF &q, int page) const
{
    const int h = pageHeight();
    // Only -1 asks for the page to be worked out; another number is kept and y is taken relative
    // to it. With pages of 540, y 1200 gives page 2 and y 120. Points above the scene stay on page
    // 0 with a negative y, and a height of 0 also gives page 0.
    if (page == -1) {
        const qreal pages = h > 0 ? std::trunc(q.y() / h) : 0;
        page = std::isfinite(pages) ? int(qBound<qreal>(INT_MIN, pages, INT_MAX)) : 0;
    }
    return BoardPosition{page, QPointF(q.x(), q.y() - qreal(page) * h)};
}

void PlainBoardView::onBoardPositionChanged(int position)
{
    const int h = pageHeight();
    if (m_pageToolbar && h > 0)
        m_pageToolbar->setCurrentPage((height() + position - 2) / h + 1);
}

void PlainBoardView::onCurrentPageChanged(int page)
{
    // Tool bar pages count from 1, so page 3 with pages of 540 scrolls to 1080. The tool bar's own
    // page is updated by the scroll that follows.
    const int target = (page - 1) * pageHeight();
    if (target != scrollPosition())
        scrollTo(target);
}

void PlainBoardView::onDownloadStatusChanged(WYXHttp::DownloadStatusData status)
{
    // The signal covers other downloads too, so the id decides. Progress reports and failures are
    // passed over and leave the present image in place.
    if (status.id != m_watermarkDownload || !status.finished || !status.success)
        return;
    m_watermarkImage = PPlatformUtils::loadImage(status.id.file_save_path, false, QSize());
    if (!m_watermarkImage.isNull())
        viewport()->update();
}

void PlainBoardView::resizeEvent(QResizeEvent *event)
{
    // Uses the remembered size, as width() is already the new one here. Before the first resize
    // the width is -1, which divides to 0, so there is no old position to restore.
    const int oldTotal = (m_lastSize.width() * 1080 / 1920) * kPageCount;
    const int oldPosition = scrollPosition();
    m_lastSize = event->size();
    QGraphicsView::resizeEvent(event);
    if (width() > 0) {
        const int total = (width() * 1080 / 1920) * kPageCount;
        const QSizeF scene = pagedSceneSize().value_or(QSizeF());
        // The scene comes before the scroll position, because its rectangle sets the range the
        // scroll bar accepts. Going from width 960 to 1920 turns a total of 27000 into 54000 and
        // position 540 into 1080.
        if (m_scene && !scene.isEmpty())
            m_scene->setSceneRect(QRectF(QPointF(0, 0), scene));
        if (oldTotal > 0)
            setScrollPosition(int(std::trunc(double(total) * oldPosition / oldTotal)));
    }
    if (m_pageToolbar)
        m_pageToolbar->move((width() - m_pageToolbar->width()) / 2, height() - m_pageToolbar->height() - 11);
}

std::optional<QSizeF> PlainBoardView::pagedSceneSize() const
{
    const int total = (width() * 1080 / 1920) * kPageCount;
    if (width() <= 0 || total == 0)
        return QSizeF();
    // In 64 bits: width times total passes the int range on boards wider than about 8,900 px.
    return QSizeF(rect().width(), qreal(qint64(width()) * total / rect().width()));
}

QRect PlainBoardView::watermarkRect() const
{
    if (!m_watermarkInfo.isValid() || m_watermarkImage.isNull() || !m_watermarkEnabled)
        return QRect();
    // The course gives size and place as fractions of the view: 0.2 of a width of 1000 is 200.
    // Adding the vertical scroll value to y keeps the picture at the same spot on screen while the
    // pages move.
    const int w = int(m_watermarkInfo.image_width * width());
    const int h = int(m_watermarkInfo.image_height * height());
    const int x = int(m_watermarkInfo.image_x * width());
    const int y = int(m_watermarkInfo.image_y * height() + verticalScrollBar()->value());
    return QRect(x, y, w, h);
}

void PlainBoardView::drawBackground(QPainter *painter, const QRectF &exposed)
{
    QGraphicsView::drawBackground(painter, exposed);
    const QRect target = watermarkRect();
    if (target.isNull() || !painter || !target.intersects(exposed.toRect()))
        return;
    const qreal r = qApp->devicePixelRatio();
    // The image is held in device pixels: a 200 by 100 target at ratio 2 needs 400 by 200. For the
    // same reason the source rectangle passed to drawImage is in pixels while the target is in
    // scene units.
    const QSize pixels(int(std::floor(target.width() * r + 0.5)), int(std::floor(target.height() * r + 0.5)));
    // Scaled once per size and kept.
    if (m_watermarkImage.size() != pixels)
        m_watermarkImage = m_watermarkImage.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_watermarkImage.setDevicePixelRatio(r);
    painter->drawImage(QRectF(target), m_watermarkImage, QRectF(QPointF(0, 0), QSizeF(pixels)));
}

} // namespace KX
