#include "sharedglcontext.h"

#include "wyxlog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

// Exported by Qt Gui and used the same way by the web engine to install the shared context.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace KX {
namespace SharedGLContext {

namespace {
// Stands in for the shared context while the application object is built: Qt and the web engine
// both make one only when none is set. It is never created, so nothing can draw with it.
QOpenGLContext *g_placeholder = nullptr;
QOpenGLContext *g_context = nullptr;
bool g_pending = false;

// The driver's renderer name, read once with the new context current.
QString rendererName(QOpenGLContext *context)
{
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!context->makeCurrent(&surface))
        return QString();
    const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
    const QString result = name ? QString::fromLatin1(name) : QString();
    context->doneCurrent();
    return result;
}

bool isSoftwareRenderer(const QString &renderer)
{
    static const char *const names[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    for (const char *name : names) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A rasterizing driver makes every Qt Quick widget cost a composition of its whole window
// through OpenGL on the CPU; Qt Quick's own software renderer paints only the widget. Only
// when nothing chose a back end yet (the user's switch, the environment) and before the
// first Qt Quick window fixes it.
void chooseQuickBackend(bool softwareRenderer)
{
    if (!softwareRenderer || !QQuickWindow::sceneGraphBackend().isEmpty()
        || qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QMLSCENE_DEVICE"))
        return;
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    LOG_INFO(QStringLiteral("shared gl context:qt quick renders in software"));
}

void destroyContext()
{
    if (qt_gl_global_share_context() == g_context)
        qt_gl_set_global_share_context(nullptr);
    delete g_context;
    g_context = nullptr;
    g_pending = false;
}

class FirstPaintWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After this paint reaches the screen.
            QTimer::singleShot(0, qApp, [] { ensure(); });
            deleteLater();
        }
        return false;
    }
};
} // namespace

void deferCreation()
{
    if (QCoreApplication::instance() || g_placeholder || qt_gl_global_share_context())
        return;
    g_placeholder = new QOpenGLContext;
    qt_gl_set_global_share_context(g_placeholder);
    // Set before the application object, as Qt asks; the widgets that share read it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void applicationCreated()
{
    if (!g_placeholder)
        return;
    if (qt_gl_global_share_context() == g_placeholder) {
        qt_gl_set_global_share_context(nullptr);
        g_pending = true;
    }
    delete g_placeholder;
    g_placeholder = nullptr;
}

bool pending() { return g_pending; }

void showWithoutGL(QWidget *window)
{
    if (!window)
        return;
    // Qt reads the switch when it makes the window's native surface, that is in this show.
    const bool was = QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets);
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    window->show();
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, was);
}

void ensureAfterFirstPaint(QWidget *window)
{
    if (!g_pending || !window)
        return;
    window->installEventFilter(new FirstPaintWatcher(window));
}

void ensure()
{
    if (!g_pending || qt_gl_global_share_context())
        return;
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        LOG_WARNING(QStringLiteral("shared gl context:not made off the gui thread"));
        return;
    }
    g_pending = false;
    QElapsedTimer clock;
    clock.start();
    g_context = new QOpenGLContext;
    g_context->setFormat(QSurfaceFormat::defaultFormat());
    const bool created = g_context->create();
    const QString renderer = created ? rendererName(g_context) : QString();
    chooseQuickBackend(isSoftwareRenderer(renderer));
    // Installed even when creation failed: the sharing widgets then fall back as they would
    // with Qt's own failed context, and nothing tries again on every widget.
    qt_gl_set_global_share_context(g_context);
    qAddPostRoutine(destroyContext);
    LOG_INFO(QStringLiteral("shared gl context:created=%1,renderer=%2,msec=%3")
                 .arg(created)
                 .arg(renderer, QString::number(clock.elapsed())));
}

} // namespace SharedGLContext
} // namespace KX
