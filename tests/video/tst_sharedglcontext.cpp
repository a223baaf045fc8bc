// The shared OpenGL context is left out of the application's construction, even with the web
// engine linked (which would make it then), and made before the first OpenGL widget needs it.
#include "sharedglcontext.h"
#include "videodisplayopenglwidget.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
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
    KX::SharedGLContext::deferCreation();
    QApplication app(argc, argv);
    KX::SharedGLContext::applicationCreated();
    SharedGLContextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedglcontext.moc"
