#pragma once

#include "boardview.h"
#include "downloadstatusdata.h"
#include "wyxhttpcourse.h"

#include <QImage>
#include <QSize>

class QLabel;

namespace KX {

class PageToolbarView;

// The whiteboard proper: 50 pages of a 16:9 picture of the view's width each, a page tool bar,
// a corner icon for everybody but the teacher and the course's watermark in the background.
class PlainBoardView : public BoardView
{
    Q_OBJECT
public:
    static constexpr int kPageCount = 50;

    explicit PlainBoardView(QWidget *parent = nullptr);
    ~PlainBoardView() override;

    int pageHeight() const;
    void scrollTo(int position) { setScrollPosition(position); }
    void setPageToolbarVisible(bool visible);
    void setPageToolbarMode(bool synced);
    void setBoardIconVisible(bool visible);
    void setWatermarkEnabled(bool on);

    void setOperable(bool on) override;
    QPointF toScenePos(const BoardPosition &position) const override;
    BoardPosition fromScenePos(const QPointF &scenePoint, int page = -1) const override;

    PageToolbarView *pageToolbar() const { return m_pageToolbar; }
    QLabel *boardIcon() const { return m_boardIcon; }
    QImage watermarkImage() const { return m_watermarkImage; }
    WYXHttp::WatermarkInfo watermarkInfo() const { return m_watermarkInfo; }
    // The target of the watermark in scene coordinates; empty when nothing is drawn.
    QRect watermarkRect() const;

public slots:
    void onCurrentPageChanged(int page);
    void onBoardPositionChanged(int position);
    void onDownloadStatusChanged(WYXHttp::DownloadStatusData status);

signals:
    void boardPositionChanged(int position);
    void sigSyncSlideChanged(int syncType, int position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    std::optional<QSizeF> pagedSceneSize() const override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    bool m_watermarkEnabled = true;
    QLabel *m_boardIcon = nullptr;
    PageToolbarView *m_pageToolbar = nullptr;
    QSize m_lastSize;
    QImage m_watermarkImage;
    WYXHttp::PDownloadId m_watermarkDownload;
    WYXHttp::WatermarkInfo m_watermarkInfo;
};

} // namespace KX
