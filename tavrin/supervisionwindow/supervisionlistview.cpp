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
#include <libyuv/cpu_id.h>
#include <libyuv/row.h>
#include <libyuv/scale_argb.h>
#include <libyuv/scale_row.h>

#include <cstdlib>
#include <deque>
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

// Tile pictures come and go some fifteen hundred times a second. A picture's buffer is used again
// once its image is gone, the longest-freed first: the allocator would hand back the one the GUI
// thread painted last, whose lines still sit in that core's cache and must be taken from it
// before this thread can write them.
constexpr size_t kTileBytes = size_t(kTileWidth) * kTileHeight * 4;
constexpr size_t kKeptTileBuffers = 64;

struct TileBuffers
{
    QMutex mutex;
    std::deque<uchar *> free;
};

// Never destroyed: a picture may still be let go while the program's statics are torn down.
TileBuffers &tileBuffers()
{
    static auto *buffers = new TileBuffers;
    return *buffers;
}

uchar *takeTileBuffer()
{
    TileBuffers &pool = tileBuffers();
    {
        QMutexLocker lock(&pool.mutex);
        if (pool.free.size() > kKeptTileBuffers / 2) {
            uchar *p = pool.free.front();
            pool.free.pop_front();
            return p;
        }
    }
    return static_cast<uchar *>(std::malloc(kTileBytes));
}

void giveTileBuffer(uchar *p)
{
    TileBuffers &pool = tileBuffers();
    {
        QMutexLocker lock(&pool.mutex);
        if (pool.free.size() < kKeptTileBuffers) {
            pool.free.push_back(p);
            return;
        }
    }
    std::free(p);
}

#if defined(HAS_I422TOARGBROW_SSSE3) && defined(HAS_INTERPOLATEROW_SSSE3) && defined(HAS_SCALEARGBFILTERCOLS_SSSE3)
#define KX_TILE_ROW_KERNELS 1

// Where a reduction starts sampling: libyuv's ARGB scaler starts a box reduction at the first
// pixel and a bilinear one half a step in.
enum class Start { None, First, Centre };

// Converts only the source rows the scaler reads, one at a time, and interpolates and filters
// them with libyuv's row kernels, the way its ARGB scaler reduces a picture. A feeding thread
// wakes for one frame at a time: the rows the scaler skips are never converted, and the two
// converted rows stay in the cache, where the whole converted frame would go out to memory and
// be read back. Whether the result is the scaler's own is checked once per frame size.
void scaleWithRowKernels(const PeekVideoFrame &frame, uchar *scaled, Start start)
{
    const int w = frame.width;
    const int h = frame.height;
    const size_t rowBytes = size_t(w) * 4;
    // Two converted rows and their mix; the column filter reads a pixel past the last it uses.
    thread_local std::vector<uchar> rows;
    if (rows.size() < rowBytes * 3 + 64)
        rows.resize(rowBytes * 3 + 64);
    uchar *slot[2] = {rows.data(), rows.data() + rowBytes};
    int held[2] = {-1, -1};
    uchar *mixed = rows.data() + 2 * rowBytes;
    // The widest kernels the processor has; the scaler's own choice for the column filter.
    auto convertRow = libyuv::I422ToARGBRow_Any_SSSE3;
    auto interpolateRow = libyuv::InterpolateRow_Any_SSSE3;
#if defined(HAS_I422TOARGBROW_AVX2) && defined(HAS_INTERPOLATEROW_AVX2)
    static const bool avx2 = libyuv::TestCpuFlag(libyuv::kCpuHasAVX2) != 0;
    if (avx2) {
        convertRow = libyuv::I422ToARGBRow_Any_AVX2;
        interpolateRow = libyuv::InterpolateRow_Any_AVX2;
    }
#endif
    const auto sourceRow = [&](int r, int keep) -> const uchar * {
        for (int k = 0; k < 2; ++k) {
            if (held[k] == r)
                return slot[k];
        }
        const int k = held[0] == keep ? 1 : 0;
        convertRow(frame.y + ptrdiff_t(r) * frame.y_stride, frame.u + ptrdiff_t(r / 2) * frame.u_stride,
                   frame.v + ptrdiff_t(r / 2) * frame.v_stride, slot[k], &libyuv::kYuvI601Constants, w);
        held[k] = r;
        return slot[k];
    };
    // Steps and positions in 16.16 fixed point.
    const int dx = int((qint64(w) << 16) / kTileWidth);
    const int dy = int((qint64(h) << 16) / kTileHeight);
    const int x = start == Start::Centre ? (dx >> 1) - 32768 : 0;
    const int lastY = (h - 1) << 16;
    int y = start == Start::Centre ? (dy >> 1) - 32768 : 0;
    for (int j = 0; j < kTileHeight; ++j, y += dy) {
        const int at = qMin(y, lastY);
        const int top = at >> 16;
        const int fraction = (at >> 8) & 0xff;
        const uchar *source = sourceRow(top, -1);
        if (fraction != 0) {
            const uchar *below = sourceRow(top + 1, top);
            interpolateRow(mixed, source, below - source, int(rowBytes), fraction);
            source = mixed;
        }
        libyuv::ScaleARGBFilterCols_SSSE3(scaled + ptrdiff_t(j) * kTileWidth * 4, source, kTileWidth, x, dx);
    }
}

// How the row kernels reproduce libyuv's scaler for frames of this size, if they do: for some
// ratios (whole steps, a third) it takes other ways. Found once per size and thread, on noise;
// larger frames than 4096 x 4096 are not worth a check the size of the frame.
Start rowKernelStart(int w, int h)
{
    if (!libyuv::TestCpuFlag(libyuv::kCpuHasSSSE3) || w > 4096 || h > 4096)
        return Start::None;
    struct Verdict
    {
        int w, h;
        Start start;
    };
    thread_local std::vector<Verdict> verdicts;
    for (const Verdict &v : verdicts) {
        if (v.w == w && v.h == h)
            return v.start;
    }
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    std::vector<uchar> planes(size_t(w) * size_t(h) + 2 * size_t(cw) * size_t(ch));
    quint32 seed = 0x9e3779b9u ^ quint32(w * 31 + h);
    for (uchar &b : planes) {
        seed = seed * 1664525u + 1013904223u;
        b = uchar(seed >> 24);
    }
    PeekVideoFrame noise{planes.data(), planes.data() + size_t(w) * size_t(h),
                         planes.data() + size_t(w) * size_t(h) + size_t(cw) * size_t(ch), w, h, w, cw, cw};
    std::vector<uchar> argb(size_t(w) * size_t(h) * 4);
    std::vector<uchar> expected(size_t(kTileWidth) * kTileHeight * 4), ours(expected.size());
    libyuv::I420ToARGB(noise.y, noise.y_stride, noise.u, noise.u_stride, noise.v, noise.v_stride, argb.data(), w * 4,
                       w, h);
    libyuv::ARGBScale(argb.data(), w * 4, w, h, expected.data(), kTileWidth * 4, kTileWidth, kTileHeight,
                      libyuv::kFilterBox);
    Start found = Start::None;
    for (Start candidate : {Start::First, Start::Centre}) {
        scaleWithRowKernels(noise, ours.data(), candidate);
        if (ours == expected) {
            found = candidate;
            break;
        }
    }
    if (verdicts.size() >= 16)
        verdicts.erase(verdicts.begin());
    verdicts.push_back(Verdict{w, h, found});
    return found;
}
#endif
} // namespace

QImage SupervisionListView::convertFrame(const PeekVideoFrame &frame)
{
    const int w = frame.width;
    const int h = frame.height;
    const size_t fullBytes = size_t(w) * size_t(h) * 4;
    const bool scale = w != kTileWidth || h != kTileHeight;
    if (scale && w >= kTileWidth && h >= kTileHeight) {
        auto *scaled = takeTileBuffer();
        if (!scaled)
            return QImage();
#ifdef KX_TILE_ROW_KERNELS
        const Start start = rowKernelStart(w, h);
        if (start != Start::None)
            scaleWithRowKernels(frame, scaled, start);
        else
            convertAndScaleInBands(frame, scaled);
#else
        convertAndScaleInBands(frame, scaled);
#endif
        return QImage(scaled, kTileWidth, kTileHeight, kTileWidth * 4, QImage::Format_ARGB32,
                      [](void *p) { giveTileBuffer(static_cast<uchar *>(p)); }, scaled);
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
    QMetaObject::invokeMethod(this, &SupervisionListView::scheduleDelivery, Qt::QueuedConnection);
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
