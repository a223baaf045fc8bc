#include "putranslucency.h"

#include "compositingwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>

namespace {

const char kKeeperName[] = "PUTranslucencyKeeper";

// Lives on the window it keeps. The window always has an alpha channel (so a compositor that
// starts later needs no new native window); without a compositor every pixel the window leaves
// clear is filled with its own colour right after it painted, before anything reaches the screen.
class TranslucencyKeeper : public QObject
{
public:
    TranslucencyKeeper(QWidget *window, const QColor &fill) : QObject(window), m_window(window), m_fill(fill)
    {
        setObjectName(QLatin1String(kKeeperName));
        window->installEventFilter(this);
        connect(PUTranslucency::instance(), &PUTranslucency::compositedChanged, this, [this] {
            if (m_window)
                m_window->update();
        });
    }

    void setFill(const QColor &fill)
    {
        m_fill = fill;
        if (m_window)
            m_window->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A child is drawn over its window's pixels: only a window's own clear pixels show black.
        if (watched != m_window || event->type() != QEvent::Paint || PUTranslucency::isComposited()
            || m_painting || !m_window->isWindow())
            return QObject::eventFilter(watched, event);
        // Let the window paint as it always does, then put its colour under it.
        m_painting = true;
        static_cast<QObject *>(m_window.data())->event(event);
        m_painting = false;
        QPainter painter(m_window);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        QColor opaque = m_fill;
        opaque.setAlpha(255);
        painter.fillRect(static_cast<QPaintEvent *>(event)->rect(), opaque);
        return true;
    }

private:
    QPointer<QWidget> m_window;
    QColor m_fill;
    bool m_painting = false;
};

} // namespace

PUTranslucency::PUTranslucency(QObject *parent) : QObject(parent), m_watch(new Platform::CompositingWatch(this))
{
    connect(m_watch, &Platform::CompositingWatch::compositedChanged, this, &PUTranslucency::compositedChanged);
}

PUTranslucency *PUTranslucency::instance()
{
    // Owned by the application object: the watch's display connection ends with it.
    static QPointer<PUTranslucency> self;
    if (!self)
        self = new PUTranslucency(QCoreApplication::instance());
    return self;
}

bool PUTranslucency::isComposited() { return instance()->m_watch->isComposited(); }

void PUTranslucency::setTranslucentWindow(QWidget *window, const QColor &fill)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_TranslucentBackground);
    if (auto *keeper = window->findChild<TranslucencyKeeper *>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly))
        keeper->setFill(fill);
    else
        new TranslucencyKeeper(window, fill);
}
