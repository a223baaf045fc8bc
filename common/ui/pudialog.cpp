/*
 * Draws a frameless window's background and shadow and keeps its size and margins in step with the
 * compositor. After construction only applyShadowMargin() changes m_shadowWidth, which the sizing,
 * the outer layout and paintEvent() depend on. The full toggle swaps between a saved geometry and
 * the screen's available area; while it is on, no shadow is drawn and isEventEnabled() is false.
 * Close and key events are filtered before QDialog sees them.
 */
#include "pudialog.h"

#include "pushadow.h"
#include "putranslucency.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>

PUDialog::PUDialog(QWidget *parent, Qt::WindowFlags f) : QDialog(parent, f), PUEventHandler(this)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                   | Qt::NoDropShadowWindowHint);
    PUTranslucency::setTranslucentWindow(this, QColor(QStringLiteral("#FFFFFF")));
    // No layout or content size exists yet, so this only settles the width that subclasses read
    // when they build their margins.
    applyShadowMargin();
    connect(PUTranslucency::instance(), &PUTranslucency::compositedChanged, this, &PUDialog::applyShadowMargin);
}

void PUDialog::setDialogFixedSize(const QSize &size)
{
    m_contentSize = size;
    setFixedSize(size + QSize(m_shadowWidth, m_shadowWidth));
}

void PUDialog::applyShadowMargin()
{
    const int width = PUTranslucency::isComposited() ? kShadowWidth : 0;
    if (width == m_shadowWidth)
        return;
    const int old = m_shadowWidth;
    m_shadowWidth = width;
    // The size is invalid until setDialogFixedSize() is called, and such a window is not resized.
    // A content of 400 by 300 makes a window of 405 by 305 with the shadow and 400 by 300 without.
    if (m_contentSize.isValid())
        setFixedSize(m_contentSize + QSize(width, width));
    // A layout that kept the margin free for the shadow follows it.
    if (QLayout *outer = layout()) {
        const QMargins margins = outer->contentsMargins();
        if (margins == QMargins(old, old, old, old))
            outer->setContentsMargins(width, width, width, width);
    }
    update();
}

void PUDialog::setDialogFixedSize(int width, int height) { setDialogFixedSize(QSize(width, height)); }

void PUDialog::setBackgroundImage(const QString &path)
{
    m_backgroundImage = QImage(path);
    // Dropping the cached copy forces a rescale even when the new image is painted at the same
    // size.
    m_scaledBackground = QImage();
    update();
}

void PUDialog::onFullClicked()
{
    if (m_full) {
        m_full = false;
        setGeometry(m_restoreGeometry);
    } else {
        m_restoreGeometry = geometry();
        m_full = true;
        if (QScreen *screen = PUUtils::screenOf(this))
            setGeometry(screen->availableGeometry());
        else
            showMaximized();
    }
    update();
}

void PUDialog::onMinClicked() { showMinimized(); }

void PUDialog::setVisible(bool visible)
{
    // Only a hidden window is moved, and before it shows; a repeated show leaves its place alone.
    if (visible && !isVisible())
        PUUtils::followScreen(this, parentWidget());
    QDialog::setVisible(visible);
}

void PUDialog::showEvent(QShowEvent *event)
{
    centerToParent();
    QDialog::showEvent(event);
}

void PUDialog::closeEvent(QCloseEvent *event)
{
    // Without rejectOnClose() the window just closes: no reject() and no sigClosed.
    if (!rejectOnClose()) {
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
    emit sigClosed();
}

void PUDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // QDialog would reject on Esc and click the default button on Enter; accepting the key here
    // prevents both and keeps it from going further.
    if ((key == Qt::Key_Escape && m_ignoreEsc)
        || ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_ignoreEnter)
        || (key == Qt::Key_Space && m_ignoreSpace)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PUDialog::doubleClicked(const QPoint &pos)
{
    if (pos.y() >= 0 && pos.y() <= titleBarHeight())
        emit sigTitleDoubleClicked();
}

bool PUDialog::isEventEnabled() { return !m_full; }

void PUDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const QColor background(QStringLiteral("#FFFFFF"));
    if (!m_backgroundImage.isNull()) {
        // The ratio is truncated: 1.5 counts as 1, while at 2.0 a 400 by 300 window needs an 800
        // by 600 image.
        const int ratio = qMax(1, static_cast<int>(devicePixelRatioF()));
        const QSize target(qRound(width() * qreal(ratio)), qRound(height() * qreal(ratio)));
        LOG_INFO(QStringLiteral("baseSize=%1").arg(WYX::debugString(target)));
        // size() counts device pixels, so it equals target until the window or the ratio changes.
        // Scaling starts from the original image, so repeated resizing does not add up losses.
        if (m_scaledBackground.size() != target) {
            m_scaledBackground = m_backgroundImage.scaled(target, Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation);
            m_scaledBackground.setDevicePixelRatio(ratio);
        }
    }
    if (m_full) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_scaledBackground.isNull())
            painter.setBrush(QBrush(m_scaledBackground));
        else
            painter.setBrush(background);
        painter.drawRoundedRect(QRect(0, 0, width(), height()), m_radius, m_radius);
        return;
    }
    QBrush brush(background);
    if (!m_scaledBackground.isNull())
        brush.setTextureImage(m_scaledBackground);
    if (m_shadowWidth == 0) {
        // No compositor: no shadow, and the background reaches the window's square edges.
        painter.fillRect(rect(), brush);
        return;
    }
    PUShadow::drawShadow(&painter, QRect(0, 0, width(), height()), m_shadowWidth, m_radius, brush);
}
