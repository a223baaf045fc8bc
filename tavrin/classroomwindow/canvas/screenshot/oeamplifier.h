#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

// The screenshot tool's magnifier beside the mouse: the desktop around the mouse enlarged, the
// selection's size and the colour under the mouse.
class OEAmplifier : public QWidget
{
    Q_OBJECT
public:
    OEAmplifier(std::shared_ptr<QPixmap> originPainting, QWidget *parent = nullptr);

    // Whether the enlarged picture is drawn at the current mouse position (not near the edges).
    bool showsPicture() const;
    QSize selectionSize() const { return screen_size_; }
    QPoint cursorPoint() const { return cursor_point_; }
    int imageHeight() const { return image_height_; }

public slots:
    void onSizeChange(int w, int h);
    void onPostionChange(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize screen_size_{0, 0};
    QPoint cursor_point_;
    int side_length_;
    int image_height_;
    std::shared_ptr<QPixmap> origin_painting_;
    QImage origin_image_; // for the colour under the mouse, converted once
};
