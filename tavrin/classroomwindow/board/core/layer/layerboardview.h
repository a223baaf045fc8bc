#pragma once

#include "boardview.h"

namespace KX {

// A transparent board over web courseware: its pages follow the courseware's, it lets the mouse
// through while no tool is chosen and turns arrow keys under the pen and pointer into paging.
class LayerBoardView : public BoardView
{
    Q_OBJECT
public:
    explicit LayerBoardView(QWidget *parent = nullptr);

    // 0, or n itself when it is not positive (then nothing changes).
    int setPageCount(int n);
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int n);
    int pageHeight() const;
    int totalHeight() const { return m_pageCount * pageHeight(); }
    void setPageHeightFactor(int factor) { m_pageHeightFactor = factor; }
    int pageHeightFactor() const { return m_pageHeightFactor; }
    void setHostWidget(QWidget *widget) { m_hostWidget = widget; }
    QWidget *hostWidget() const { return m_hostWidget; }
    void updateMouseTransparency();

    double aspectRatio() const override;
    void setOperable(bool on) override;
    void setPenOperable(bool on) override;
    bool isReady() const override { return m_pageCount != 0; }
    QPointF toScenePos(const BoardPosition &position) const override;
    BoardPosition fromScenePos(const QPointF &scenePoint, int page = -1) const override;
    bool isMouseTransparentWhenIdle() const override { return isOperable() || isPenOperable(); }

signals:
    void sigPreClicked();
    void sigNextClicked();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    std::optional<QSizeF> pagedSceneSize() const override { return QSizeF(rect().width(), totalHeight()); }

private:
    int m_currentPage = 0;
    int m_pageCount = 0;
    int m_width = 0;
    int m_height = 0;
    int m_pageHeightFactor = 1;
    QWidget *m_hostWidget = nullptr;
};

// The layer board the answer sheet builds on: one page per user.
class MultiplePageBoardView : public LayerBoardView
{
    Q_OBJECT
public:
    using LayerBoardView::LayerBoardView;
};

} // namespace KX
