/*
 * Runs one QML panel as a widget: the constructor loads the named source, then pointer enter and
 * leave events are routed to the underlying Quick window and scene graph errors to a handler that
 * may end the program.
 */
#include "qmlwidget.h"

#include "custommsgbox.h"
#include "globalconfig.h"
#include "klocale.h"
#include "wyxlog.h"

#include <QCoreApplication>

namespace KX {

QmlWidget::QmlWidget(const QString &name, QWidget *parent) : QmlView<QQuickWidget, QWidget>(parent)
{
    setSource(name);
    if (parent) {
        // A QQuickWidget shows what lies behind it only with both a transparent clear colour and
        // the always-on-top attribute.
        setClearColor(Qt::transparent);
        setAttribute(Qt::WA_AlwaysStackOnTop);
        setResizeMode(QQuickWidget::SizeViewToRootObject);
    }
    // A connected slot takes the error over from Qt, which would otherwise end the program itself.
    connect(this, &QQuickWidget::sceneGraphError, this, &QmlWidget::onSceneGraphError);
}

bool QmlWidget::event(QEvent *e)
{
    if (e->type() == QEvent::Enter)
        enterEvent(e);
    else if (e->type() == QEvent::Leave)
        leaveEvent(e);
    return QQuickWidget::event(e);
}

void QmlWidget::enterEvent(QEvent *e)
{
    if (QQuickWindow *window = quickWindow())
        QCoreApplication::sendEvent(window, e);
}

void QmlWidget::leaveEvent(QEvent *e)
{
    if (QQuickWindow *window = quickWindow())
        QCoreApplication::sendEvent(window, e);
}

void QmlWidget::onSceneGraphError(QQuickWindow::SceneGraphError error, const QString &message)
{
    LOG_WARNING(QStringLiteral("QtQuick Error::message=%1").arg(message));
    // Any other error is only logged.
    if (error != QQuickWindow::ContextNotAvailable)
        return;
    // Without a context nothing can be drawn: the next start uses software rendering.
    GlobalConfig::GetInstance().SetAutoOpenGLEnabled(true);
    const Locale &locale = Locale::GetInstance();
    ShowCustomMsgBox(window(), locale.GetStringFromID(QStringLiteral("IDS_TIP")),
                     locale.GetStringFromID(QStringLiteral("IDS_OPENGL_TIP")),
                     [] { QCoreApplication::quit(); }, nullptr, 1);
}

} // namespace KX
