/*
 * Draws a fixed-size label with the selection's width and height on a background filled once at
 * construction. The selection's move and resize signals drive the two slots: one places the label
 * in the parent, the other sets its text and visibility.
 */
#include "oerect.h"

#include "klocale.h"
#include "oescreenshot.h"
#include "puengine.h"

#include <QPainter>

OERect::OERect(QWidget *parent) : QWidget(parent)
{
    const double scale = OEScreenshot::scaleFactor();
    // Fixed before the pixmap is made, because size() below must already be the final one.
    setFixedSize(int(95 * scale), int(20 * scale));
    background_ = std::make_shared<QPixmap>(size());
    background_->fill(QColor(PUEngine::getThemeColor(QStringLiteral("#A0080808"))));
    hide();
}

void OERect::onPostionChange(int x, int y)
{
    x = qMax(0, x);
    y = qMax(0, y);
    // Above the selection when there is room for it, else inside its top.
    if (y > height())
        move(x, y - height() - 1);
    else
        move(x, y);
    raise();
}

void OERect::onSizeChange(int w, int h)
{
    info_ = QStringLiteral("%1 %2 %3")
                .arg(w)
                .arg(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_MULTIPLY")))
                .arg(h);
    // A selection without area hides the label.
    setVisible(w != 0 && h != 0);
    update();
}

void OERect::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), *background_);
    painter.setPen(QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    painter.drawText(rect(), Qt::AlignCenter, info_);
}
