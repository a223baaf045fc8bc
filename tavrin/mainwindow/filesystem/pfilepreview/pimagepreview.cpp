/*
 * Shows one picture that can be zoomed, turned and dragged, with a small bar of buttons floating
 * near the bottom of the widget. The bar keeps its own zoom and rotation; a click changes one of
 * them and sends the new absolute value by signal, and the viewer stores that value and repaints.
 * Both sides hold a copy, so setImage puts both back to their starting values before it loads a
 * picture. The handlers for drag, zoom and rotation store state and ask for a repaint, while the
 * fit, the offset limits and the transform are worked out in paintEvent.
 */
#include "pimagepreview.h"

#include "klocale.h"
#include "pplatformutils.h"
#include "puclickewidget.h"
#include "puengine.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOption>

#include <algorithm>

namespace {
PUClickeWidget *makeButton(QWidget *parent, const char *name, const QString &image)
{
    auto *button = new PUClickeWidget(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setMouseTracking(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAttribute(Qt::WA_TranslucentBackground);
    // Drawn by its state pictures: the tool bar's dark background rule would otherwise cover the
    // button with a dark square and no icon.
    button->setStyleSheetPainted(false);
    // The image word and a state suffix complete the path: "zoomin" gives
    // icon_preview_zoomin_nor.svg for the normal state.
    const QString base = QStringLiteral("://style/svg/preview/icon_preview_%1_").arg(image);
    button->setStatusImages(PUEngine::getSkinPath(base + QStringLiteral("nor.svg")),
                            PUEngine::getSkinPath(base + QStringLiteral("hover.svg")),
                            PUEngine::getSkinPath(base + QStringLiteral("press.svg")),
                            PUEngine::getSkinPath(base + QStringLiteral("disable.svg")));
    return button;
}
} // namespace

PImagePreviewTool::PImagePreviewTool(PImagePreview *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PImagePreviewToolClass"));
    resize(120, 36);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("PImagePreviewToolBG"));
    m_background->setMinimumSize(0, 9);
    m_background->setMaximumSize(120, 36);
    auto *inner = new QHBoxLayout(m_background);
    inner->setObjectName(QStringLiteral("horizontalLayout_2"));
    inner->setSpacing(10);
    inner->setContentsMargins(20, 0, 20, 0);
    m_zoomIn = makeButton(m_background, "btnZoomIn", QStringLiteral("zoomin"));
    m_zoomOut = makeButton(m_background, "btnZoomOut", QStringLiteral("zoomout"));
    m_rotate = makeButton(m_background, "btnRotate", QStringLiteral("rotation"));
    inner->addWidget(m_zoomIn);
    inner->addWidget(m_zoomOut);
    inner->addWidget(m_rotate);
    outer->addWidget(m_background);

    setAttribute(Qt::WA_TranslucentBackground);
    // This fixed size overrides the resize above, so the bar is 32 pixels high, and
    // PImagePreview::resizeEvent places it by that height.
    setFixedSize(120, 32);
    // Qt reads the colour as alpha first: B2 is 178 of 255, a black about 70 percent opaque. With
    // no selector in the rule, it reaches the child buttons too.
    m_background->setStyleSheet(QStringLiteral("background-color: #B2000000;border:none;border-radius:5px; "));

    // Both animations drive the opacity of this one effect, so one has to be stopped before the
    // other starts. The end values are fixed here; the start values are set at each run.
    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(0.2);
    setGraphicsEffect(m_effect);
    m_fadeIn = new QPropertyAnimation(m_effect, "opacity", this);
    m_fadeIn->setDuration(150);
    m_fadeIn->setEndValue(1.0);
    m_fadeIn->setEasingCurve(QEasingCurve::OutQuad);
    m_fadeOut = new QPropertyAnimation(m_effect, "opacity", this);
    m_fadeOut->setDuration(3000);
    m_fadeOut->setEndValue(0.2);
    m_fadeOut->setEasingCurve(QEasingCurve::OutQuad);

    connect(m_zoomIn, &PUClickeWidget::sigClicked, this, [this] { zoomBy(0.05); });
    connect(m_zoomOut, &PUClickeWidget::sigClicked, this, [this] { zoomBy(-0.05); });
    // The angle runs 0, 90, 180, 270 and wraps to 0 on the fourth click, so listeners get an
    // absolute angle below 360 and not a step.
    connect(m_rotate, &PUClickeWidget::sigClicked, this, [this] {
        m_rotation += 90;
        if (m_rotation == 360)
            m_rotation = 0;
        emit sigImageRotate(m_rotation);
    });
}

// Moves the zoom by one step and keeps it within 0.5 to 2.0. A click at 1.0 gives 1.05 and leaves
// both buttons enabled; a step that takes the sum to 2.0 or above disables zooming in and stores
// 2.0. Repeated sums of 0.05 are not exact in binary, so the limits are tested as ranges and not
// by equality.
void PImagePreviewTool::zoomBy(double step)
{
    m_zoom += step;
    // The buttons follow the value before it is clamped: one more step is always possible back.
    m_zoomIn->setEnabled(m_zoom < 2.0);
    m_zoomOut->setEnabled(m_zoom > 0.5);
    m_zoom = std::min(2.0, std::max(0.5, m_zoom));
    emit sigImageZoom(m_zoom);
}

// Sends no signal: the caller has to reset its own copies of zoom and rotation, as setImage does.
// The buttons are enabled again because the previous picture may have ended at a zoom limit.
void PImagePreviewTool::reset()
{
    m_zoom = 1.0;
    m_rotation = 0;
    m_zoomIn->setEnabled(true);
    m_zoomOut->setEnabled(true);
    m_rotate->setEnabled(true);
}

void PImagePreviewTool::enterEvent(QEvent *event)
{
    m_fadeOut->stop();
    // Starts from the present opacity, since the slow fade out may have been cut short. Entering
    // at 0.6 fades from 0.6 to 1.0 without a jump.
    m_fadeIn->setStartValue(m_effect->opacity());
    m_fadeIn->start();
    QWidget::enterEvent(event);
}

void PImagePreviewTool::leaveEvent(QEvent *event)
{
    // A click on a button may have taken the keyboard focus, so it is handed back to the viewer
    // when the mouse leaves the bar.
    if (parentWidget())
        parentWidget()->setFocus();
    m_fadeIn->stop();
    m_fadeOut->setStartValue(m_effect->opacity());
    m_fadeOut->start();
    QWidget::leaveEvent(event);
}

PImagePreview::PImagePreview(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(710, 400);
    m_message = new QLabel(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_IMAGE_LOAD_FAILED")), this);
    m_message->setObjectName(QStringLiteral("PImagePreviewMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    // Dragging and the tool bar stay the viewer's own.
    m_message->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_message->hide();
    m_tool = new PImagePreviewTool(this);
    connect(m_tool, &PImagePreviewTool::sigImageZoom, this, &PImagePreview::slotImageZoom);
    connect(m_tool, &PImagePreviewTool::sigImageRotate, this, &PImagePreview::slotmageRotate);
}

// Replaces the picture and starts over at zoom 1, unturned and centred. A file that cannot be
// loaded leaves a null image, which shows the message label and makes paintEvent draw only the
// background.
void PImagePreview::setImage(const QString &filePath)
{
    m_zoom = 1.0;
    m_offsetX = 0;
    m_offsetY = 0;
    m_dragging = false;
    m_rotation = 0;
    m_image = QImage();
    m_tool->reset();
    m_image = PPlatformUtils::loadImage(filePath, true, QSize());
    m_image.setDevicePixelRatio(qApp->devicePixelRatio());
    m_message->setVisible(m_image.isNull());
    if (!m_image.isNull())
        update();
    m_tool->show();
}

void PImagePreview::slotImageZoom(double value)
{
    m_zoom = value;
    update();
}

void PImagePreview::slotmageRotate(int value)
{
    m_rotation = value;
    update();
}

// Scales the picture down to fit the area but does not enlarge it, because the width is capped at
// the picture's own. For an area of 710 x 400, a 2000 x 1000 picture has aspect 2, so the height
// is min(710 / 2, 400) = 355 and the width 710. A 1000 x 2000 picture is held by the height and
// becomes 200 x 400. The size is that of the unturned picture.
QSize PImagePreview::fittedSize(const QSize &area) const
{
    if (m_image.isNull() || m_image.height() == 0)
        return QSize();
    const double w0 = m_image.width();
    const double h0 = m_image.height();
    const double aspect = w0 / h0;
    const int h = std::min(int(std::min(w0, double(area.width())) / aspect), area.height());
    const int w = int(aspect * h);
    return QSize(w, h);
}

// Keeps the picture's centre inside the widget so that it cannot be dragged out of reach. In a
// widget 400 high, halfH is 200 and the vertical offset stays within -195 to 195.
void PImagePreview::clampOffsets()
{
    const int halfW = width() / 2;
    const int halfH = height() / 2;
    m_offsetX = std::max(-halfW, std::min(m_offsetX, halfW - 5));
    m_offsetY = std::max(5 - halfH, std::min(m_offsetY, halfH - 5));
}

void PImagePreview::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass that overrides paintEvent has to draw its style sheet background
    // itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (m_image.isNull()) {
        QWidget::paintEvent(event);
        return;
    }
    const QSize fitted = fittedSize(size());
    // Done at each paint, so offsets that became too large after the widget shrank are corrected
    // as well as those from a drag.
    clampOffsets();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the picture's centre first, and the target rectangle below is laid out
    // around that origin. Scaling and turning therefore happen about the centre of the picture and
    // not about a corner of the widget.
    painter.translate(width() / 2 + m_offsetX, height() / 2 + m_offsetY);
    painter.scale(m_zoom, m_zoom);
    painter.rotate(m_rotation);
    painter.drawImage(QRectF(-fitted.width() / 2.0, -fitted.height() / 2.0, fitted.width(), fitted.height()), m_image);
}

void PImagePreview::mousePressEvent(QMouseEvent *event)
{
    m_lastPos = event->pos();
    m_dragging = true;
    QWidget::mousePressEvent(event);
}

void PImagePreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    setCursor(Qt::SizeAllCursor);
    // The position is held 10 pixels inside the widget, so the picture stops following once the
    // mouse goes beyond that border.
    const QPoint pos(std::max(10, std::min(event->pos().x(), width() - 10)),
                     std::max(10, std::min(event->pos().y(), height() - 10)));
    // Adds only the movement since the last event. The sum may pass the limits for a moment;
    // clampOffsets brings it back at the next paint.
    m_offsetX += pos.x() - m_lastPos.x();
    m_offsetY += pos.y() - m_lastPos.y();
    m_lastPos = pos;
    update();
}

void PImagePreview::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setCursor(Qt::ArrowCursor);
    QWidget::mouseReleaseEvent(event);
}

void PImagePreview::resizeEvent(QResizeEvent *event)
{
    m_message->setGeometry(rect());
    // The message label covers the whole widget, so the bar is kept above it.
    m_tool->raise();
    // Centred, 10 pixels above the bottom edge: at 710 x 400 the 120 x 32 bar goes to (295, 358).
    m_tool->move((width() - m_tool->width()) / 2, height() - m_tool->height() - 10);
    QWidget::resizeEvent(event);
}
