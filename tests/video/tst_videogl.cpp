/*
 * Shows the same I420 frames on the OpenGL widget and on the painter widget and compares the two
 * images pixel by pixel, with colours computed in I420Frame as a second reference. For these
 * comparisons a worker thread delivers the frame to both widgets and is joined before the images
 * are grabbed. The last test covers the background colour before and after a frame.
 */
#include "i420frame.h"
#include "videodisplaygdiwidget.h"
#include "videodisplayopenglwidget.h"
#include "videodisplayopenglwidgetimpl.h"

#include <QtTest>

using KX::VideoDisplayGDIWidget;
using KX::VideoDisplayOpenGLWidget;

namespace {

// Reads the inner GL surface directly, without the outer widget's painting. RGB32 on both sides
// leaves alpha out, so only the colour channels are compared.
QImage grabGL(VideoDisplayOpenGLWidget &widget)
{
    return widget.surface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

QImage grabPainter(VideoDisplayGDIWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Largest channel difference over every pixel, with where it was.
int worstDistance(const QImage &a, const QImage &b, QPoint *at)
{
    // Image b is read at the positions of a, so it must be at least as large. The position is
    // written only when some pixel differs; callers pass a default QPoint, which otherwise stays
    // at 0,0.
    int worst = 0;
    for (int r = 0; r < a.height(); ++r)
        for (int x = 0; x < a.width(); ++x) {
            const int d = colourDistance(a.pixel(x, r), b.pixel(x, r));
            if (d > worst) {
                worst = d;
                *at = QPoint(x, r);
            }
        }
    return worst;
}

} // namespace

class TestVideoGL : public QObject
{
    Q_OBJECT

private slots:
    void greyFrameMatchesPainter();
    void framesMatchPainter_data();
    void framesMatchPainter();
    void backgroundWithoutFrame();
};

void TestVideoGL::greyFrameMatchesPainter()
{
    VideoDisplayOpenGLWidget gl;
    gl.resize(64, 48);
    gl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gl));
    VideoDisplayGDIWidget painter;
    painter.setFixedSize(64, 48);
    painter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&painter));

    I420Frame frame(64, 48);
    frame.fill(128, 128, 128);
    runOnWorker([&] {
        gl.setFrame(frame.planePointers(), frame.strides, 64, 48);
        painter.setFrame(frame.planePointers(), frame.strides, 64, 48);
    });

    const QImage glImage = grabGL(gl);
    // Asked after the grab, when the surface has had to draw.
    QVERIFY(gl.surface()->isProgramReady());
    QCOMPARE(glImage.size(), QSize(64, 48));
    const QImage painterImage = grabPainter(painter);
    const QRgb grey = I420Frame::expectedRgb(128, 128, 128);
    for (int r = 0; r < glImage.height(); ++r)
        for (int x = 0; x < glImage.width(); ++x) {
            const QRgb p = glImage.pixel(x, r);
            // Neutral chroma must give exactly equal channels; the tolerance of 2 below is for
            // brightness alone, around 1.164 * (128 - 16) = 130.4, so grey 130.
            QVERIFY2(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p),
                     qPrintable(QStringLiteral("not grey at %1,%2").arg(x).arg(r)));
            QVERIFY(colourDistance(p, grey) <= 2);
        }
    QPoint at;
    QVERIFY(worstDistance(glImage, painterImage, &at) <= 2);

    // Through the outer widget's own grab as well, which composes the GL surface.
    const QImage outer = gl.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(colourDistance(outer.pixel(32, 24), grey) <= 2);
}

void TestVideoGL::framesMatchPainter_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::newRow("641x361 luma pattern") << 641 << 361 << 128 << 128;
    QTest::newRow("97x55 red") << 97 << 55 << 90 << 240;
    QTest::newRow("33x17 blue") << 33 << 17 << 240 << 110;
    QTest::newRow("160x90 green") << 160 << 90 << 54 << 34;
}

// The same frame on both widgets at the frame's own size: strides, orientation and colour range
// agree. Chroma is uniform because the GL path filters it linearly between samples.
void TestVideoGL::framesMatchPainter()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, u);
    QFETCH(int, v);

    // With 11 bytes of padding, luma rows of a 641 wide frame are 652 bytes long, so taking the
    // width for the stride would skew the picture.
    I420Frame frame(width, height, 11);
    frame.fillPattern([u](int, int) { return uint8_t(u); }, [v](int, int) { return uint8_t(v); });

    VideoDisplayOpenGLWidget gl;
    // Fixed to the frame's size so that neither widget scales and pixels can be compared one to
    // one.
    gl.setFixedSize(width, height);
    gl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gl));
    VideoDisplayGDIWidget painter;
    painter.setFixedSize(width, height);
    painter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&painter));
    runOnWorker([&] {
        gl.setFrame(frame.planePointers(), frame.strides, width, height);
        painter.setFrame(frame.planePointers(), frame.strides, width, height);
    });

    const QImage glImage = grabGL(gl);
    QCOMPARE(glImage.size(), QSize(width, height));
    QPoint at;
    const int worst = worstDistance(glImage, grabPainter(painter), &at);
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("off by %1 at %2,%3")
                                        .arg(worst).arg(at.x()).arg(at.y())));
    // The first row is at the top.
    QVERIFY(colourDistance(glImage.pixel(0, 0), frame.expectedAt(0, 0)) <= 3);
    // expectedAt does not depend on either widget, so an error common to both can still show at
    // these corners. For 641x361 the last pixel takes chroma sample 320,180, the last of 321x181.
    QVERIFY(colourDistance(glImage.pixel(width - 1, height - 1),
                           frame.expectedAt(width - 1, height - 1)) <= 3);
}

void TestVideoGL::backgroundWithoutFrame()
{
    VideoDisplayOpenGLWidget gl;
    gl.resize(40, 30);
    gl.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gl));
    QCOMPARE(grabGL(gl).pixel(20, 15), qRgb(0, 0, 0));

    I420Frame frame(40, 30);
    frame.fill(235, 128, 128);
    gl.setFrame(frame.planePointers(), frame.strides, 40, 30);
    QVERIFY(colourDistance(grabGL(gl).pixel(20, 15), qRgb(255, 255, 255)) <= 2);

    // This colour is neither the default black nor the frame's white, so a leftover picture or an
    // ignored setting would fail the last check.
    gl.setBackgroundColor(QColor(200, 40, 10));
    gl.clearFrame();
    QCOMPARE(gl.surface()->frameSize(), QSize(0, 0));
    QCOMPARE(grabGL(gl).pixel(20, 15), qRgb(200, 40, 10));
}

QTEST_MAIN(TestVideoGL)
#include "tst_videogl.moc"
