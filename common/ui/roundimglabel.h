#pragma once

#include "clickablelabel.h"

#include <QColor>
#include <QPixmap>

namespace KX {

// Shows an image file cut to a circle (or a rounded rectangle) with an optional border. The
// file is scaled on Qt's thread pool and kept in the process-wide pixmap cache under a key that
// holds its size, so labels of one size share it.
class RoundImgLabel : public ClickableLabel
{
    Q_OBJECT
public:
    explicit RoundImgLabel(QWidget *parent = nullptr);

    // An empty path does nothing.
    void setImageFile(const QString &path);
    // A radius <= 0 in either direction means a circle.
    void setRadius(int rx, int ry);
    void setBorder(const QColor &color, int width);
    QString cacheKey() const { return m_cacheKey; }

public slots:
    void onScalingTaskFinished(QPixmap pixmap, QString key);

private:
    void drawPicture(const QPixmap &source);

    int m_radiusX = -1;
    int m_radiusY = -1;
    QString m_cacheKey;
    QColor m_borderColor = Qt::white;
    int m_borderWidth = 0;
};

} // namespace KX
