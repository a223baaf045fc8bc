#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

class PImagePreview;
class PUClickeWidget;
class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The floating zoom and rotate buttons of the picture viewer, faint until the mouse is on them.
class PImagePreviewTool : public QWidget
{
    Q_OBJECT
public:
    explicit PImagePreviewTool(PImagePreview *parent);

    void reset();
    double zoom() const { return m_zoom; }
    int rotation() const { return m_rotation; }
    PUClickeWidget *zoomInButton() const { return m_zoomIn; }
    PUClickeWidget *zoomOutButton() const { return m_zoomOut; }
    PUClickeWidget *rotateButton() const { return m_rotate; }
    QGraphicsOpacityEffect *opacityEffect() const { return m_effect; }

signals:
    void sigImageZoom(double value);
    void sigImageRotate(int value);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void zoomBy(double step);

    QWidget *m_background = nullptr;
    PUClickeWidget *m_zoomIn = nullptr;
    PUClickeWidget *m_zoomOut = nullptr;
    PUClickeWidget *m_rotate = nullptr;
    QGraphicsOpacityEffect *m_effect = nullptr;
    QPropertyAnimation *m_fadeIn = nullptr;
    QPropertyAnimation *m_fadeOut = nullptr;
    double m_zoom = 1.0;
    int m_rotation = 0;
};

// One picture fitted into the widget, with zoom, quarter turns and dragging.
class PImagePreview : public QWidget
{
    Q_OBJECT
public:
    explicit PImagePreview(QWidget *parent = nullptr);

    void setImage(const QString &filePath);
    const QImage &image() const { return m_image; }
    double zoom() const { return m_zoom; }
    int rotation() const { return m_rotation; }
    QPoint offset() const { return QPoint(m_offsetX, m_offsetY); }
    PImagePreviewTool *tool() const { return m_tool; }
    // The picture's size at zoom 1 in a widget of the given size.
    QSize fittedSize(const QSize &area) const;

public slots:
    void slotImageZoom(double value);
    void slotmageRotate(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clampOffsets();

    QImage m_image;
    double m_zoom = 1.0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    QPoint m_lastPos;
    bool m_dragging = false;
    int m_rotation = 0;
    PImagePreviewTool *m_tool = nullptr;
    // Says why nothing is shown when the picture could not be read or was refused.
    QLabel *m_message = nullptr;
};
