/*
 * Paints a small panel that follows the mouse: an enlarged cut of the desktop picture with a cross
 * over it, and two text lines below. Its owner feeds it through two slots, one for the selection's
 * size and one for the mouse position in the parent's coordinates; each stores its value and asks
 * for a repaint. paintEvent then derives everything from those values and the shared picture.
 */
#include "oeamplifier.h"

#include "klocale.h"
#include "oescreenshot.h"
#include "puengine.h"

#include <QPainter>

namespace {
QColor theme(const char *color) { return QColor(PUEngine::getThemeColor(QLatin1String(color))); }
} // namespace

OEAmplifier::OEAmplifier(std::shared_ptr<QPixmap> originPainting, QWidget *parent)
    : QWidget(parent), side_length_(int(130 * OEScreenshot::scaleFactor())),
      image_height_(int(90 * OEScreenshot::scaleFactor())), origin_painting_(std::move(originPainting))
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setMouseTracking(true);
    setFixedSize(side_length_, side_length_);
    // Reading one pixel from a pixmap would need a full conversion on each repaint, so the image
    // is made here. It stays null without a picture.
    if (origin_painting_)
        origin_image_ = origin_painting_->toImage();
    hide();
}

void OEAmplifier::onSizeChange(int w, int h)
{
    screen_size_ = QSize(w, h);
    update();
}

// The panel sits right of and below the mouse, and flips to the other side on each axis where it
// would leave the parent. With a 130 pixel panel in a 1920 wide parent, x = 1800 would end at
// 1934, so it moves to 1800 - 130 - 4 = 1666.
void OEAmplifier::onPostionChange(int x, int y)
{
    cursor_point_ = QPoint(x, y);
    raise();
    const QWidget *tool = parentWidget();
    const int toolW = tool ? tool->width() : 0, toolH = tool ? tool->height() : 0;
    int dx = x + 4, dy = y + 26;
    if (dx + width() > toolW)
        dx = x - width() - 4;
    if (dy + height() > toolH)
        dy = y - height() - 26;
    move(dx, dy);
    update();
}

bool OEAmplifier::showsPicture() const
{
    const QWidget *tool = parentWidget();
    if (!tool)
        return false;
    const int x = cursor_point_.x(), y = cursor_point_.y();
    // The margins are half of the 30x22 cut that paintEvent takes, so the cut stays inside the
    // picture.
    return 15 < x && x < tool->width() - 15 && 11 < y && y < tool->height() - 11;
}

void OEAmplifier::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme("#A0000000"));
    const qreal ratio = origin_painting_ ? origin_painting_->devicePixelRatio() : 1.0;
    if (origin_painting_ && showsPicture()) {
        // The mouse position is in logical units and the source in picture pixels, hence the
        // ratio. At scale 1 the 30x22 cut fills 130x90, a little over four times enlarged.
        const QRectF source((cursor_point_.x() - 15) * ratio, (cursor_point_.y() - 11) * ratio, 30 * ratio,
                            22 * ratio);
        painter.drawPixmap(QRectF(0, 0, side_length_, image_height_), *origin_painting_, source);
    }
    painter.setPen(QPen(theme("#B400B4FF"), 4));
    painter.drawLine(side_length_ / 2, 0, side_length_ / 2, image_height_ - 4);
    painter.drawLine(0, image_height_ / 2, side_length_, image_height_ / 2);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(2, 2, width() - 4, image_height_ - 4);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(0, 0, width() - 1, height() - 1);

    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString times = KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_MULTIPLY"));
    painter.drawText(6, image_height_ + 14,
                     QStringLiteral("%1%2%3").arg(screen_size_.width()).arg(times).arg(screen_size_.height()));
    const QPoint pixel(int(cursor_point_.x() * ratio), int(cursor_point_.y() * ratio));
    // A position outside the picture, or a null image, reads as black.
    const QColor colour = origin_image_.valid(pixel) ? origin_image_.pixelColor(pixel) : QColor(Qt::black);
    painter.drawText(6, image_height_ + 27,
                     QStringLiteral("RGB:(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
}
