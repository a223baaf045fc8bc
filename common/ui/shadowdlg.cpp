/*
 * Draws a dialog's body inside a shadow border and keeps the dialog level with its host window.
 * applyShadowMargin() sets the border's width from the compositing state, and m_shadowWidth
 * carries it to paintEvent(). The event filter on the host watches for a changed stay-on-top flag
 * and copies it to the dialog.
 */
#include "shadowdlg.h"

#include "puengine.h"
#include "putranslucency.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace KX {

ShadowDlg::ShadowDlg(QWidget *parent) : MovableFramelessDlg(parent)
{
    PUTranslucency::setTranslucentWindow(this, QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));

    m_innerFrame = new QFrame(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_innerFrame);
    // Has to follow the creation of the layout, whose margins it sets.
    applyShadowMargin();
    connect(PUTranslucency::instance(), &PUTranslucency::compositedChanged, this, &ShadowDlg::applyShadowMargin);

    // A window that fills the screen (the classroom's full screen) stays on top of the others,
    // and shows itself again with that flag: this dialog follows it so it is not hidden under it.
    if (parent && parent->window() != this) {
        m_host = parent->window();
        // Only recorded here; the dialog's own flag changes when the host is later shown with a
        // different one.
        m_hostOnTop = m_host->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        m_host->installEventFilter(this);
    }
}

void ShadowDlg::applyShadowMargin()
{
    const int width = PUTranslucency::isComposited() ? 5 : 0;
    if (width == m_shadowWidth)
        return;
    // The title buttons are shifted by the difference, so offsets set elsewhere survive: going
    // from 0 to 5 adds 5, and going back takes 5 away.
    const int delta = width - m_shadowWidth;
    m_shadowWidth = width;
    setTitleButtonRight(titleButtonRight() + delta);
    setTitleButtonTop(titleButtonTop() + delta);
    layout()->setContentsMargins(width, width, width, width);
    update();
}

bool ShadowDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Show) {
        // Changing a window flag hides the window, so the host's next Show event is the moment to
        // compare.
        const bool onTop = m_host->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (onTop != m_hostOnTop) {
            m_hostOnTop = onTop;
            setStaysOnTop(onTop);
        }
    }
    return MovableFramelessDlg::eventFilter(watched, event);
}

QVector<QPixmap> ShadowDlg::loadShadowImages()
{
    // The order must match places in paintShadow(), which pairs pictures and rectangles by index.
    static const char *const names[] = {"left",     "right",     "top",          "bottom",
                                        "left_top", "right_top", "right_bottom", "left_bottom"};
    QVector<QPixmap> images;
    images.reserve(8);
    for (const char *name : names)
        images.append(QPixmap(QStringLiteral(":/Image/Common/shadow_%1.png").arg(QLatin1String(name))));
    return images;
}

void ShadowDlg::paintShadow(QPainter *painter, const QSize &size, int s,
                            const QVector<QPixmap> &images)
{
    const int w = size.width();
    const int h = size.height();
    // For 200 x 100 and s = 5, the left strip is 5 x 90 at (0, 5) and the body drawn below is 190
    // x 90 at (5, 5).
    const QRect places[8] = {QRect(0, s, s, h - 2 * s),     QRect(w - s, s, s, h - 2 * s),
                             QRect(s, 0, w - 2 * s, s),     QRect(s, h - s, w - 2 * s, s),
                             QRect(0, 0, s, s),             QRect(w - s, 0, s, s),
                             QRect(w - s, h - s, s, s),     QRect(0, h - s, s, s)};
    for (int i = 0; i < 8 && i < images.size(); ++i) {
        // With s = 0 each place is empty, so no shadow is drawn and the body fills the whole
        // dialog. A picture that failed to load leaves only its own place unpainted.
        if (images[i].isNull() || places[i].isEmpty())
            continue;
        painter->drawPixmap(places[i], images[i].scaled(places[i].size(), Qt::IgnoreAspectRatio,
                                                       Qt::FastTransformation));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF"))));
    painter->drawRect(QRect(s, s, w - 2 * s, h - 2 * s));
}

void ShadowDlg::paintEvent(QPaintEvent *event)
{
    // Loaded once for the process and never destroyed: pixmaps must not outlive the application
    // object in a static destructor.
    static const QVector<QPixmap> *images = new QVector<QPixmap>(loadShadowImages());
    {
        // The inner block ends this painter before the base class paints, as a widget can have
        // only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintShadow(&painter, size(), m_shadowWidth, *images);
    }
    MovableFramelessDlg::paintEvent(event);
}

void ShadowDlg::setStaysOnTop(bool on)
{
    // Must be read before the flag changes, so that a visible dialog comes back and a hidden one
    // stays hidden.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides the window.
    if (wasVisible)
        show();
}

} // namespace KX
