// The viewers' screen view: how a shared picture is fitted into the show rectangle, and when the
// view asks to be fitted again.
#include "klocale.h"
#include "screenshareview.h"
#include "videodisplayopenglwidget.h"
#include "videodisplayopenglwidgetimpl.h"

#include <QLabel>
#include <QtTest>

#include <thread>
#include <vector>

using namespace KX;

namespace {

// A grey I420 picture of the given size.
struct Grey
{
    // Declared in this order because members are initialised in declaration order: v is copied
    // from u, so u must come first.
    std::vector<uint8_t> y, u, v;
    const uint8_t *planes[3];
    int strides[3];
    // Odd sizes round the chroma planes up, so a width of 393 gives 197 chroma samples a row. The
    // plane pointers lead into this object's own vectors: a copied Grey would still point at the
    // original's data.
    Grey(int w, int h)
        : y(size_t(w) * size_t(h), 128), u(size_t((w + 1) / 2) * size_t((h + 1) / 2), 128), v(u)
    {
        planes[0] = y.data();
        planes[1] = u.data();
        planes[2] = v.data();
        strides[0] = w;
        strides[1] = strides[2] = (w + 1) / 2;
    }
};

} // namespace

class TestScreenShareView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

    void fitsWithoutEnlarging_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRect>("show");
        QTest::addColumn<QRect>("expected");
        // The width limits: 1080 * 1180 / 1920 is 663.75, cut to 663, and the 37 rows left over
        // put the top at 37 / 2 = 18.
        QTest::newRow("wide into a smaller area") << QSize(1920, 1080) << QRect(0, 0, 1180, 700)
                                                  << QRect(0, 18, 1180, 663);
        QTest::newRow("smaller than the area stays, centred")
            << QSize(1280, 720) << QRect(0, 0, 1500, 900) << QRect(110, 90, 1280, 720);
        // Here the height limits: 1080 * 700 / 1920 gives a width of 393, and (1180 - 393) / 2
        // happens to give 393 for the left side too.
        QTest::newRow("portrait") << QSize(1080, 1920) << QRect(0, 0, 1180, 700) << QRect(393, 0, 393, 700);
        // The show rectangle's own offset is added to the centring: x stays 50, y is (700 - 295) /
        // 2 = 202.
        QTest::newRow("only too wide") << QSize(1600, 400) << QRect(50, 0, 1180, 700) << QRect(50, 202, 1180, 295);
        QTest::newRow("the canvas's show rectangle") << QSize(1920, 1080) << QRect(50, 0, 1180, 700)
                                                     << QRect(50, 18, 1180, 663);
    }

    void fitsWithoutEnlarging()
    {
        QFETCH(QSize, source);
        QFETCH(QRect, show);
        QFETCH(QRect, expected);
        QWidget canvas;
        canvas.resize(1600, 1000);
        auto *view = new ScreenShareView(&canvas);
        // A place that no row expects, so a view that was never fitted can't pass.
        view->setGeometry(5, 5, 40, 30);
        view->setShowRect(show);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        // Before the first picture the view stays where it is.
        view->adjustGeometry();
        QCOMPARE(view->geometry(), QRect(5, 5, 40, 30));
        Grey picture(source.width(), source.height());
        view->onVideoFrame(picture.planes, picture.strides, source.width(), source.height());
        QTRY_COMPARE(view->geometry(), expected);
        QCOMPARE(view->tipLabel()->pos(), QPoint(3, 3));
        // The surface keeps the picture's source size; only the view's geometry is scaled.
        QTRY_COMPARE(view->display()->surface()->frameSize(), source);
    }

    void refitOnlyOnNewSizes()
    {
        QWidget canvas;
        canvas.resize(800, 600);
        auto *view = new ScreenShareView(&canvas);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QSignalSpy refits(view, &ScreenShareView::signal_adjustPos);
        // The heights are equal, so a change of width alone has to count as a new size.
        Grey small(640, 360), other(320, 360);
        view->onVideoFrame(small.planes, small.strides, 640, 360);
        // Compared without waiting: on this thread the signal must be out before onVideoFrame
        // returns.
        QCOMPARE(refits.size(), 1);
        for (int i = 0; i < 3; ++i)
            view->onVideoFrame(small.planes, small.strides, 640, 360);
        QCOMPARE(refits.size(), 1);
        view->onVideoFrame(other.planes, other.strides, 320, 360);
        QCOMPARE(refits.size(), 2);
        // Without a show rectangle the parent's whole area is used.
        QTRY_COMPARE(view->geometry(), QRect(240, 120, 320, 360));
        QCOMPARE(view->showRect(), canvas.rect());
    }

    void framesFromAnotherThread()
    {
        QWidget canvas;
        canvas.resize(800, 600);
        auto *view = new ScreenShareView(&canvas);
        view->setShowRect(QRect(50, 0, 700, 600));
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        Grey picture(1400, 600);
        // The lambda holds references to locals, so the thread must be joined before they go. The
        // join also blocks the GUI thread, so onVideoFrame would hang here if it waited for that
        // thread.
        std::thread sdk([&] { view->onVideoFrame(picture.planes, picture.strides, 1400, 600); });
        sdk.join();
        // The fitting comes through the GUI thread's queue.
        QTRY_COMPARE(view->geometry(), QRect(50, 150, 700, 300));
    }
};

QTEST_MAIN(TestScreenShareView)
#include "tst_screenshareview.moc"
