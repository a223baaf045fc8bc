#include "supervisionlistview.h"

#include "pcoursemanager.h"
#include "supervisioncoursemanager.h"
#include "supervisionlistdelegate.h"
#include "supervisionlistmodel.h"
#include "supervisionpeekerservice.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QMutexLocker>
#include <QScrollBar>
#include <QTimer>

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <cstdlib>
#include <vector>

namespace KX {
namespace {
constexpr int kTileWidth = 256;
constexpr int kTileHeight = 144;
// Pictures reach the tiles at most this often: one repaint of the page carries every tile that
// changed since the last, rather than one repaint and flush for each feeder's handful.
constexpr int kDeliveryIntervalMs = 16;
// The picture on_video_frame is handing over on this thread, by cache key.
thread_local qint64 t_videoPicture = 0;
// How far the border of the current tile and the hover veil reach beyond the tile.
constexpr int kBorderOverhang = 2;
} // namespace

SupervisionListView::SupervisionListView(KX::SupervisionCourseManager *manager, KX::SupervisionPeekerService *service,
                                         QWidget *parent)
    : QListView(parent), m_model(new SupervisionListModel(this)), m_delegate(new SupervisionListDelegate(m_model, this, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setStyleSheet(QStringLiteral("QListView#SupervisionListView{border:none;background:transparent;padding-left:16px;}"));
    setObjectName(QStringLiteral("SupervisionListView"));
    setMouseTracking(true);
    setViewMode(QListView::IconMode);
    setLayoutMode(QListView::SinglePass);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    verticalScrollBar()->setEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(service, &SupervisionPeekerService::singleUserPeekStopped, this, &SupervisionListView::onCourseImageRemoved);
    connect(m_delegate, &SupervisionListDelegate::mouseLeaveIndex, this, &SupervisionListView::updateMouseLeaveIndex);
    connect(m_delegate, &SupervisionListDelegate::indexClicked, this, &SupervisionListView::onIndexClicked);
    connect(manager, &SupervisionCourseManager::currentPageUpdated, this, &SupervisionListView::pageChanged);
    connect(manager, &SupervisionCourseManager::currentPageUpdatedWithoutAdvance, m_model,
            &SupervisionListModel::setCourses);
    connect(manager, &SupervisionCourseManager::pageMateUpdated, this,
            [this](int, int, QList<WYXHttp::MonitorCourseInfo> courses) { pageChanged(courses); });
    // The image is taken where it is made and delivered in batches (see queueImage).
    connect(this, &SupervisionListView::writeImage, this, &SupervisionListView::queueImage, Qt::DirectConnection);
    m_sinceDelivery.start();
    service->setPeekerFilter(this);
    // A changed picture repaints its tile and nothing under it (see paintEvent).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

QBrush SupervisionListView::showThroughBrush() const
{
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground) || w->isWindow())
            return w->palette().brush(w->backgroundRole());
    }
    return palette().brush(QPalette::Window);
}

void SupervisionListView::paintEvent(QPaintEvent *event)
{
    QRegion uncovered = event->region();
    const QRect area = event->rect();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        const QRect rect = visualRect(index);
        if (rect.intersects(area) && m_delegate->coversTile(index))
            uncovered -= rect;
    }
    if (!uncovered.isEmpty()) {
        QPainter painter(viewport());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QBrush brush = showThroughBrush();
        for (const QRect &rect : uncovered)
            painter.fillRect(rect, brush);
    }
    QListView::paintEvent(event);
}

namespace {
// Destination rows scaled from one band of converted source rows.
constexpr int kBandRows = 16;
// Source rows converted beyond a band's share, more than the scaler's filter reaches past it.
constexpr int kBandMargin = 4;

// Converts and scales a frame larger than the tile in bands: a band of source rows is converted
// into a small buffer the thread keeps and scaled at once, while it is still in the cache, where
// the whole converted frame would go out to memory and be read back. The scaler is given the
// band as if it were the whole frame and told to make only the band's destination rows, which
// read source rows of the band alone; the result is the scaling of the whole converted frame.
void convertAndScaleInBands(const PeekVideoFrame &frame, uchar *scaled)
{
    const int w = frame.width;
    const int h = frame.height;
    const ptrdiff_t stride = ptrdiff_t(w) * 4;
    thread_local std::vector<uchar> band;
    for (int top = 0; top < kTileHeight; top += kBandRows) {
        const int bottom = qMin(kTileHeight, top + kBandRows);
        // Chroma rows serve two luma rows: a band starts on an even row.
        const int from = qMax(0, int(qint64(top) * h / kTileHeight) - kBandMargin) & ~1;
        const int to = qMin(h, int((qint64(bottom) * h + kTileHeight - 1) / kTileHeight) + kBandMargin);
        const size_t bytes = size_t(to - from) * size_t(stride);
        if (band.size() < bytes)
            band.resize(bytes);
        libyuv::I420ToARGB(frame.y + ptrdiff_t(from) * frame.y_stride, frame.y_stride,
                           frame.u + ptrdiff_t(from / 2) * frame.u_stride, frame.u_stride,
                           frame.v + ptrdiff_t(from / 2) * frame.v_stride, frame.v_stride, band.data(), int(stride), w,
                           to - from);
        // Where row 0 of the frame would be, were the band at its place in the whole.
        const auto *origin = reinterpret_cast<const uchar *>(reinterpret_cast<uintptr_t>(band.data())
                                                             - uintptr_t(from) * uintptr_t(stride));
        libyuv::ARGBScaleClip(origin, int(stride), w, h, scaled, kTileWidth * 4, kTileWidth, kTileHeight, 0, top,
                              kTileWidth, bottom - top, libyuv::kFilterBox);
    }
}
} // namespace

QImage SupervisionListView::convertFrame(const PeekVideoFrame &frame)
{
    const int w = frame.width;
    const int h = frame.height;
    const size_t fullBytes = size_t(w) * size_t(h) * 4;
    const bool scale = w != kTileWidth || h != kTileHeight;
    if (scale && w >= kTileWidth && h >= kTileHeight) {
        auto *scaled = static_cast<uchar *>(std::malloc(size_t(kTileWidth) * kTileHeight * 4));
        if (!scaled)
            return QImage();
        convertAndScaleInBands(frame, scaled);
        return QImage(scaled, kTileWidth, kTileHeight, kTileWidth * 4, QImage::Format_ARGB32,
                      [](void *p) { std::free(p); }, scaled);
    }
    // A frame to be scaled is converted into a buffer its thread keeps: a fresh one per frame
    // costs fresh pages and cache misses, several times what the conversion itself costs. Only
    // the tile-sized picture is new, and it goes to the image without a copy.
    thread_local std::vector<uchar> full;
    uchar *argb = nullptr;
    if (scale) {
        if (full.size() < fullBytes)
            full.resize(fullBytes);
        argb = full.data();
    } else {
        argb = static_cast<uchar *>(std::malloc(fullBytes));
        if (!argb)
            return QImage();
    }
    libyuv::I420ToARGB(frame.y, frame.y_stride, frame.u, frame.u_stride, frame.v, frame.v_stride, argb, w * 4, w, h);
    int outWidth = w;
    int outHeight = h;
    if (scale) {
        auto *scaled = static_cast<uchar *>(std::malloc(size_t(kTileWidth) * kTileHeight * 4));
        if (!scaled)
            return QImage();
        libyuv::ARGBScale(argb, w * 4, w, h, scaled, kTileWidth * 4, kTileWidth, kTileHeight, libyuv::kFilterBox);
        argb = scaled;
        outWidth = kTileWidth;
        outHeight = kTileHeight;
    }
    // The image owns the buffer: freed when its last copy goes.
    return QImage(argb, outWidth, outHeight, outWidth * 4, QImage::Format_ARGB32, [](void *p) { std::free(p); }, argb);
}

int SupervisionListView::on_video_frame(unsigned int uid, unsigned int roomId, const PeekVideoFrame *frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || !frame->y || !frame->u || !frame->v)
        return 0;
    const QImage image = convertFrame(*frame);
    // A video picture is opaque whatever its alpha bytes say (the scaler's rounding leaves them a
    // little under full): known here, it is painted without blending and without a look at them.
    t_videoPicture = image.cacheKey();
    emit writeImage(uid, roomId, image);
    t_videoPicture = 0;
    return 0;
}

void SupervisionListView::queueImage(uint uid, uint roomId, const QImage &image)
{
    // Looked at here, on the thread that made the picture, rather than on the GUI thread.
    const bool opaque = (t_videoPicture != 0 && image.cacheKey() == t_videoPicture)
        || SupervisionListDelegate::isOpaque(image);
    QMutexLocker lock(&m_pendingMutex);
    m_pending.insert(qMakePair(uid, roomId), Pending{image, opaque});
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    QMetaObject::invokeMethod(this, "scheduleDelivery", Qt::QueuedConnection);
}

void SupervisionListView::scheduleDelivery()
{
    const qint64 wait = kDeliveryIntervalMs - m_sinceDelivery.elapsed();
    if (wait <= 0)
        deliverPending();
    else
        QTimer::singleShot(int(wait), Qt::PreciseTimer, this, &SupervisionListView::deliverPending);
}

void SupervisionListView::deliverPending()
{
    QHash<QPair<uint, uint>, Pending> batch;
    {
        QMutexLocker lock(&m_pendingMutex);
        batch.swap(m_pending);
        m_deliveryPosted = false;
    }
    m_sinceDelivery.restart();
    for (auto it = batch.cbegin(); it != batch.cend(); ++it)
        takeImage(it.key().first, it.key().second, it.value().image, it.value().opaque);
}

void SupervisionListView::onWriting(uint uid, uint roomId, QImage image)
{
    takeImage(uid, roomId, image, SupervisionListDelegate::isOpaque(image));
}

void SupervisionListView::takeImage(uint uid, uint roomId, const QImage &image, bool opaque)
{
    m_delegate->setImage(uid, roomId, image, opaque);
    updateTile(m_model->rowOfHost(int(uid)), false);
}

void SupervisionListView::updateTile(int row, bool withBorder)
{
    if (row < 0)
        return;
    // A new picture changes its tile's rectangle and nothing else: a tile painted alone is
    // copied straight, where a tile cut by its neighbour's update goes through the slow path.
    QRect rect = visualRect(m_model->index(row, 0));
    if (withBorder)
        rect.adjust(-kBorderOverhang, -kBorderOverhang, kBorderOverhang, kBorderOverhang);
    viewport()->update(rect);
}

void SupervisionListView::onCourseImageRemoved(uint uid, uint roomId)
{
    {
        // A picture still waiting for its delivery would bring the stopped stream's tile back.
        QMutexLocker lock(&m_pendingMutex);
        m_pending.remove(qMakePair(uid, roomId));
    }
    m_delegate->removeRoomImage(uid, roomId);
    viewport()->update();
}

void SupervisionListView::updateMouseLeaveIndex(QModelIndex index)
{
    if (!index.isValid())
        return;
    updateTile(index.row(), true);
    if (currentIndex().isValid())
        updateTile(currentIndex().row(), true);
}

void SupervisionListView::onIndexClicked(QModelIndex index)
{
    emit courseSelected(index.data(SupervisionListModel::CourseIdRole).toString());
}

void SupervisionListView::pageChanged(QList<WYXHttp::MonitorCourseInfo> courses)
{
    m_model->setCourses(courses);
    const int hostUid = PCourseManager::getInstance()->getCurrentCourse()->getBaseInfo().host_uid;
    const int row = m_model->rowOfHost(hostUid);
    setCurrentIndex(row >= 0 ? m_model->index(row, 0) : QModelIndex());
}

void SupervisionListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (current.data(SupervisionListModel::RealCourseRole).toBool()) {
        m_delegate->setCurrentIndex(current);
        viewport()->update();
    }
}

void SupervisionListView::leaveEvent(QEvent *event)
{
    m_delegate->setHoverIndex(QModelIndex());
    viewport()->update();
    QListView::leaveEvent(event);
}

} // namespace KX
