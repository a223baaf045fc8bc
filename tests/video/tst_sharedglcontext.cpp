// The shared OpenGL context is left out of the application's construction, even with the web
// engine linked (which would make it then), and made before the first OpenGL widget needs it.
#include "sharedglcontext.h"
#include "videodisplayopenglwidget.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

class SharedGLContextTest : public QObject
{
    Q_OBJECT

private slots:
    void notMadeWithTheApplication()
    {
        QVERIFY(KX::SharedGLContext::pending());
        QVERIFY(QOpenGLContext::globalShareContext() == nullptr);
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    }

    // A window shown without OpenGL gets a raster surface; the switch is back for the next one.
    void aWindowShownWithoutGL()
    {
        QWidget plain;
        plain.resize(120, 80);
        KX::SharedGLContext::showWithoutGL(&plain);
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QVERIFY(plain.windowHandle());
        QCOMPARE(plain.windowHandle()->surfaceType(), QSurface::RasterSurface);
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));
        QVERIFY(KX::SharedGLContext::pending());
        QWidget usual;
        usual.resize(120, 80);
        usual.show();
        QVERIFY(QTest::qWaitForWindowExposed(&usual));
        QVERIFY(usual.windowHandle()->surfaceType() != QSurface::RasterSurface);
    }

    void madeAfterTheFirstPaint()
    {
        QWidget window;
        window.resize(200, 100);
        KX::SharedGLContext::ensureAfterFirstPaint(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!KX::SharedGLContext::pending());
        QOpenGLContext *shared = QOpenGLContext::globalShareContext();
        QVERIFY(shared != nullptr);
        QVERIFY(shared->isValid());
        KX::SharedGLContext::ensure(); // once only
        QCOMPARE(QOpenGLContext::globalShareContext(), shared);
    }

    // The display's driver decides how Qt Quick draws: Xvfb's rasterizer gets the software back
    // end, a graphics card keeps OpenGL.
    void qtQuickFollowsTheRenderer()
    {
        QVERIFY(!KX::SharedGLContext::pending());
        QOpenGLContext *shared = QOpenGLContext::globalShareContext();
        QWidget host;
        QTemporaryDir dir;
        QFile qml(dir.filePath(QStringLiteral("box.qml")));
        QVERIFY(qml.open(QIODevice::WriteOnly));
        qml.write("import QtQuick 2.0\nRectangle { width: 20; height: 20; color: \"red\" }\n");
        qml.close();
        QQuickWidget quick(&host);
        quick.setSource(QUrl::fromLocalFile(qml.fileName()));
        host.resize(60, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QOffscreenSurface surface;
        surface.create();
        QVERIFY(shared->makeCurrent(&surface));
        const QByteArray renderer = reinterpret_cast<const char *>(shared->functions()->glGetString(GL_RENDERER));
        shared->doneCurrent();
        const bool software = renderer.toLower().contains("llvmpipe") || renderer.toLower().contains("softpipe");
        QCOMPARE(QQuickWindow::sceneGraphBackend() == QLatin1String("software"), software);
        QTRY_VERIFY(quick.quickWindow()->rendererInterface() != nullptr);
        QCOMPARE(quick.quickWindow()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software,
                 software);
    }

    void anOpenGLWidgetSharesIt()
    {
        KX::VideoDisplayOpenGLWidget widget;
        widget.resize(64, 36);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        auto *gl = widget.findChild<QOpenGLWidget *>();
        if (!gl)
            gl = qobject_cast<QOpenGLWidget *>(&widget);
        QVERIFY(gl);
        QTRY_VERIFY(gl->context() != nullptr);
        QVERIFY(QOpenGLContext::areSharing(gl->context(), QOpenGLContext::globalShareContext()));
    }
};

// The web engine is linked in (see CMakeLists.txt): its start-up routine would make the context.
int main(int argc, char **argv)
{
    // The test runner asks for software Qt Quick everywhere; here the program chooses.
    qunsetenv("QT_QUICK_BACKEND");
    KX::SharedGLContext::deferCreation();
    QApplication app(argc, argv);
    KX::SharedGLContext::applicationCreated();
    SharedGLContextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedglcontext.moc"
