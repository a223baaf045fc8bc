/*
 * Sizes a frame to its label's text, centres it in the parent and hides it when a timer fires.
 * Toasts made by the static helpers also delete themselves then.
 */
#include "toastwidget.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace KX {

ToastWidget::ToastWidget(QWidget *parent, const QString &text, int msec, bool autoDelete)
    : QFrame(parent), m_displayTime(msec), m_autoDelete(autoDelete)
{
    setObjectName(QStringLiteral("ToastWidget"));
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("ToastWidgetLabel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_label);
    fixSize();

    m_displayTimer = new QTimer(this);
    m_displayTimer->setInterval(msec);
    connect(m_displayTimer, &QTimer::timeout, this, &ToastWidget::OnDisplayTimer);
    m_displayTimer->start();

    // Needs the size fixed above. A 100-pixel toast in a 400-pixel parent gets x = 150; one larger
    // than its parent starts at 0.
    if (parent)
        move(qMax(0, (parent->width() - width()) / 2), qMax(0, (parent->height() - height()) / 2));
}

ToastWidget::~ToastWidget()
{
    if (m_displayTimer->isActive())
        m_displayTimer->stop();
}

void ToastWidget::showToast(QWidget *parent, const QString &text, int msec)
{
    auto *toast = new ToastWidget(parent, text, msec, true);
    toast->show();
    toast->raise();
}

void ToastWidget::showToastAt(QWidget *parent, const QString &text, int y, int msec)
{
    auto *toast = new ToastWidget(parent, text, msec, true);
    // Keeps the centred x from the constructor.
    toast->move(toast->x(), y);
    toast->show();
    toast->raise();
}

void ToastWidget::setText(const QString &text)
{
    m_label->setText(text);
    fixSize();
}

QString ToastWidget::text() const { return m_label->text(); }

// The 20 is the layout's two side margins of 10.
void ToastWidget::fixSize() { setFixedSize(m_label->sizeHint().width() + 20, 37); }

void ToastWidget::OnDisplayTimer()
{
    hide();
    if (m_autoDelete) {
        m_displayTimer->stop();
        // The signalling timer is a child of this object, so deletion waits for the event loop.
        setParent(nullptr);
        deleteLater();
    }
}

} // namespace KX
