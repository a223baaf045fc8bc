#pragma once

#include "peeker.h"
#include "wyxhttpcourse.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QMutex>
#include <QPair>

namespace KX {

class SupervisionCourseManager;
class SupervisionListDelegate;
class SupervisionListModel;
class SupervisionPeekerService;

// The grid of tiles of the page shown. It is also the peeker's frame filter: pictures arrive on
// the SDK's thread, become tile-sized images there and reach the tiles on the GUI thread.
class SupervisionListView : public QListView, public MultiSdk::IPeekerFilter
{
    Q_OBJECT
public:
    SupervisionListView(KX::SupervisionCourseManager *manager, KX::SupervisionPeekerService *service,
                        QWidget *parent = nullptr);

    SupervisionListModel *listModel() const { return m_model; }
    SupervisionListDelegate *listDelegate() const { return m_delegate; }
    QSize tileSize() const { return m_tileSize; }

    // On the SDK's thread: converts the I420 picture and emits writeImage.
    int on_video_frame(unsigned int uid, unsigned int roomId, const PeekVideoFrame *frame) override;
    // The tile-sized ARGB image of an I420 picture, as on_video_frame makes it.
    static QImage convertFrame(const PeekVideoFrame &frame);

signals:
    void courseSelected(QString courseId);
    void writeImage(uint uid, uint roomId, QImage image);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // The viewport paints all of itself (nothing under it is painted first): the tiles, and the
    // background that would show through wherever no tile covers it.
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void onCourseImageRemoved(uint uid, uint roomId);
    void updateMouseLeaveIndex(QModelIndex index);
    void onIndexClicked(QModelIndex index);
    void pageChanged(QList<WYXHttp::MonitorCourseInfo> courses);
    void onWriting(uint uid, uint roomId, QImage image);
    void scheduleDelivery();
    void deliverPending();

private:
    // Any thread: keeps the newest image of a tile until the GUI thread takes it, so a backlog
    // never holds more than one image per tile.
    void queueImage(uint uid, uint roomId, const QImage &image);
    void takeImage(uint uid, uint roomId, const QImage &image, bool opaque);
    // withBorder: also the border and veil around the tile (hover and current changes).
    void updateTile(int row, bool withBorder);
    // What the widgets behind the view show where no tile is.
    QBrush showThroughBrush() const;

    SupervisionListModel *m_model;
    SupervisionListDelegate *m_delegate;
    QSize m_tileSize{256, 144};
    QMutex m_pendingMutex;
    struct Pending
    {
        QImage image;
        bool opaque = false; // every pixel, known where the picture is made
    };
    QHash<QPair<uint, uint>, Pending> m_pending;
    bool m_deliveryPosted = false;
    QElapsedTimer m_sinceDelivery; // GUI thread only
};

} // namespace KX
