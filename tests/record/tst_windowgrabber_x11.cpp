/*
 * Puts known pictures on a real X11 display, grabs them and compares the result pixel by pixel.
 * The tests named source... drive X11CaptureSource directly; the others run a PWindowGrabber whose
 * frames arrive in m_sink. Before each test init() shows a fresh patterned window with a neighbour
 * touching its right edge, and cleanup() takes the grabber down before the sink and the windows it
 * works with. Painting and frame delivery happen in their own time, so the first comparison after
 * the screen changes is retried with a QTRY macro, and plain checks follow once the picture has
 * been seen.
 */
#include "grabbertestsink.h"
#include "pwindowgrabber.h"
#include "x11capturesource.h"

#include <QtTest>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

using MediaFileRecorder::PWindowGrabber;
using Platform::X11CaptureSource;

namespace {

// The pattern cannot produce this colour: its blue byte is 17, 81, 145 or 209, never 255. A cursor
// pixel therefore cannot pass for a window pixel.
constexpr QRgb kMagenta = 0xffff00ff;
// Low on the right, away from where the other tests on this display put their windows.
const QPoint kOrigin(1400, 820);
// Nonzero and unequal, so a cursor drawn without the offset, or with x and y swapped, lands on the
// wrong pixels. A pointer at (60,40) covers (58,37) to (65,44).
const QPoint kHotSpot(2, 3);

// Red and green are the low bytes of x and y, and blue changes when either passes a multiple of
// 256: (0,0) has blue 17, (256,0) has 81. No two pixels share a colour at the sizes the windows
// take here, at most 260 x 180, so a shifted picture cannot match.
QRgb patternAt(int x, int y)
{
    return qRgb(x & 0xff, y & 0xff, ((x >> 8) * 64 + (y >> 8) * 128 + 17) & 0xff);
}

// Colour depends on position alone, so a smaller pattern equals the top-left part of a larger one.
// The partial grabs rely on that.
QImage pattern(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, patternAt(x, y));
    return image;
}

// Returns an empty string when the pictures match, otherwise the first mismatch in row order, so
// QCOMPARE prints where it went wrong. A failed grab, being a null image, shows up as "size 0x0,
// want 200x150".
QString difference(const QImage &got, const QImage &want)
{
    // Must come first: the loops below read both images at the same coordinates, which needs equal
    // sizes.
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2, want %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    // Only the 24 colour bits count, and they are printed as six hex digits; magenta reads ff00ff.
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if ((got.pixel(x, y) & 0xffffff) != (want.pixel(x, y) & 0xffffff))
                return QStringLiteral("pixel (%1,%2) is %3, want %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                    .arg(want.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'));
    return QString();
}

// A function rather than a constant, because a QPixmap can only be made once the application
// object exists. The square is opaque, so the expected frame needs just a filled 8 x 8 rectangle
// and no blending.
QCursor magentaCursor()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor(kMagenta));
    return QCursor(pixmap, kHotSpot.x(), kHotSpot.y());
}

// Paints a pattern that fixes every pixel's colour by its position.
class PatternWindow : public QWidget
{
public:
    PatternWindow()
    {
        // Without a frame the client area starts exactly where setGeometry() puts the window,
        // which init() checks against kOrigin.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // Tells Qt not to erase the background first. This holds only as long as paintEvent()
        // covers the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(magentaCursor());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Uses the current size, so after a resize the window shows the full pattern of its new
        // size.
        painter.drawImage(0, 0, pattern(size()));
    }
};

// The window at the right edge of the grabbed one, with the same cursor.
class Neighbour : public QWidget
{
public:
    Neighbour()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // The cursor looks the same on both sides of the border, so only its position can decide
        // whether a frame shows it.
        setCursor(magentaCursor());
        setAutoFillBackground(true);
        QPalette p = palette();
        // Dark green has no blue at all while the pattern has at least 17, so a pixel tells which
        // window it came from.
        p.setColor(QPalette::Window, Qt::darkGreen);
        setPalette(p);
    }
};

// Our own connection, to set window properties the way a window manager would.
class XConnection
{
public:
    // xcb_connect returns an object even when connecting fails. That is why ok() has to be asked
    // before use, and why the destructor can disconnect without a check.
    XConnection() : m_conn(xcb_connect(nullptr, nullptr)) {}
    ~XConnection() { xcb_disconnect(m_conn); }

    bool ok() const { return !xcb_connection_has_error(m_conn); }

    // Waits for the server's answer and creates the atom if it does not exist yet. Returns 0 when
    // no reply comes; the reply is malloc'ed and belongs to the caller.
    uint32_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, uint16_t(strlen(name)), name), nullptr);
        const uint32_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    // Replaces the whole property. Format 32 makes the length a count of 32-bit items, not bytes.
    // The closing sync() lets a test ask another connection straight away and see the new value.
    void setProperty(WId window, const char *name, uint32_t type, const QVector<uint32_t> &values)
    {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, uint32_t(window), atom(name), type, 32,
                            uint32_t(values.size()), values.constData());
        sync();
    }

    void deleteProperty(WId window, const char *name)
    {
        xcb_delete_property(m_conn, uint32_t(window), atom(name));
        sync();
    }

    // Returns once the server has carried out every request sent so far.
    void sync()
    {
        // The server handles one connection's requests in order, so the answer to this small
        // question proves the earlier ones are done. Freeing a null reply does nothing.
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }

private:
    xcb_connection_t *m_conn;
};

// Counts the grabber's viewability questions and the answers, over a real source.
class CountingSource : public Platform::WindowCaptureSource
{
public:
    // Takes ownership of the real source and passes the calls on to it; only isViewable() adds
    // anything.
    explicit CountingSource(std::unique_ptr<Platform::WindowCaptureSource> inner)
        : m_inner(std::move(inner))
    {
    }
    bool open(WId window) override { return m_inner->open(window); }
    void close() override { m_inner->close(); }
    QSize clientSize() override { return m_inner->clientSize(); }
    bool isViewable() override
    {
        const bool viewable = m_inner->isViewable();
        if (!viewable) {
            // The first "hidden" answer also notes how many frames the sink had by then. This
            // happens before the answer goes back to the grabber, so a frame sent in spite of it
            // is not in the number.
            if (hiddenPolls++ == 0)
                framesWhenFirstHidden = sink ? sink->count() : -1;
        }
        return viewable;
    }
    QPoint clientOrigin() override { return m_inner->clientOrigin(); }
    bool grab(uint8_t *pixels, const QSize &size) override { return m_inner->grab(pixels, size); }
    bool grabScreen(uint8_t *pixels, const QRect &rect) override
    {
        return m_inner->grabScreen(pixels, rect);
    }
    bool cursor(Platform::CaptureCursor *out) override { return m_inner->cursor(out); }

    // Not owned, and to be set before the grabber starts; without it the snapshot stays -1.
    GrabberTestSink *sink = nullptr;
    // Atomic, so the test may read both counters whichever thread the grabber polls from.
    std::atomic<int> hiddenPolls{0};
    std::atomic<int> framesWhenFirstHidden{-1};

private:
    std::unique_ptr<Platform::WindowCaptureSource> m_inner;
};

// Returns a null image when the source refuses the grab.
QImage grabToImage(X11CaptureSource &source, const QSize &size)
{
    // RGB32 takes 4 bytes a pixel and so has no padding at the row ends; bits() can be handed over
    // as one tight width x height x 4 buffer.
    QImage image(size, QImage::Format_RGB32);
    // Gives pixels the grab may leave alone a known value. sourceGrabsVisiblePartOfWindow()
    // expects black for the part off the screen.
    image.fill(Qt::black);
    if (!source.grab(image.bits(), size))
        return QImage();
    return image;
}

} // namespace

// Qt Test runs init() and cleanup() around every data row as well, so each row gets new windows
// and an empty sink. A slot ending in _data supplies the rows for the slot named without it.
class TestWindowGrabberX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sourceGrabsClientArea_data();
    void sourceGrabsClientArea();
    void sourceGrabsScreenRectangle();
    void sourceFillsItsOwnBufferInPlace();
    void sourceGrabsVisiblePartOfWindow();
    void sourceLeavesOutWindowsOverIt_data();
    void sourceLeavesOutWindowsOverIt();
    void sourceSeesMinimisedWindows_data();
    void sourceSeesMinimisedWindows();
    void framesMatchPattern();
    void cursorInFrame_data();
    void cursorInFrame();
    void unmappedWindowGivesNoFrames();
    void resizeFollowed();

private:
    // With no source given, the grabber is left to make its own.
    void startGrabber(std::unique_ptr<Platform::WindowCaptureSource> source = nullptr);

    std::unique_ptr<PatternWindow> m_window;
    std::unique_ptr<Neighbour> m_neighbour;
    std::unique_ptr<PWindowGrabber> m_grabber;
    // Declared after m_grabber and thus destroyed before it, so the grabber must already be gone
    // by then; cleanup() sees to that, also after a failed test.
    GrabberTestSink m_sink;
};

void TestWindowGrabberX11::initTestCase()
{
    // The window ids handed to the source are X11 ids only under Qt's xcb platform. A failure here
    // keeps the tests from running.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_sink.keepLast = 4; // only the latest picture matters here
}

void TestWindowGrabberX11::init()
{
    // Away from every window of the test.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(20, 20));
    m_window = std::make_unique<PatternWindow>();
    m_window->setGeometry(QRect(kOrigin, QSize(200, 150)));
    m_window->show();
    m_neighbour = std::make_unique<Neighbour>();
    // The patterned window covers screen columns 1400 to 1599 and this one 1600 to 1699, with no
    // gap between.
    m_neighbour->setGeometry(QRect(kOrigin + QPoint(200, 0), QSize(100, 150)));
    m_neighbour->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_neighbour.get()));
    // The tests turn window positions into screen positions with kOrigin, so a window placed
    // elsewhere has to fail here rather than as a puzzling pixel mismatch.
    QCOMPARE(m_window->mapToGlobal(QPoint(0, 0)), kOrigin);
}

void TestWindowGrabberX11::cleanup()
{
    // The grabber was given m_sink and the window's id, so it is stopped and destroyed before
    // either goes. Tests that drive a source directly have no grabber.
    if (m_grabber)
        m_grabber->StopGrab();
    m_grabber.reset();
    m_sink.clear();
    m_neighbour.reset();
    m_window.reset();
}

void TestWindowGrabberX11::startGrabber(std::unique_ptr<Platform::WindowCaptureSource> source)
{
    m_grabber = source ? std::make_unique<PWindowGrabber>(std::move(source))
                       : std::make_unique<PWindowGrabber>();
    QCOMPARE(m_grabber->RegisterDataCallback(&m_sink), 0);
    // At 50 frames a second a frame is due about every 20 ms, which keeps the retried comparisons
    // short.
    QCOMPARE(m_grabber->SetFrameRate(50), 0);
    QCOMPARE(m_grabber->SetWindow(m_window->winId()), 0);
    QCOMPARE(m_grabber->StartGrab(), 0);
}

void TestWindowGrabberX11::sourceGrabsClientArea_data()
{
    QTest::addColumn<bool>("sharedMemory");
    QTest::newRow("shared memory") << true;
    QTest::newRow("plain image") << false;
}

void TestWindowGrabberX11::sourceGrabsClientArea()
{
    QFETCH(bool, sharedMemory);

    X11CaptureSource source(sharedMemory);
    QVERIFY(source.open(m_window->winId()));
    QCOMPARE(source.clientSize(), QSize(200, 150));
    QCOMPARE(source.clientOrigin(), kOrigin);
    QVERIFY(source.isViewable());
    // Retried because an exposed window may not have its painting on the server yet.
    QTRY_COMPARE(difference(grabToImage(source, QSize(200, 150)), pattern(QSize(200, 150))),
                 QString());
    // Comes after the comparison, so the fallback to plain images has been checked even when the
    // row is skipped.
    if (sharedMemory && !source.usesSharedMemory())
        QSKIP("this server or system refuses shared memory; plain images were used");
    QVERIFY(sharedMemory || !source.usesSharedMemory());
    // A part of it, and more than there is.
    QCOMPARE(difference(grabToImage(source, QSize(50, 20)), pattern(QSize(50, 20))), QString());
    // One column more than the window has: the grab is refused as a whole, not cut down.
    QVERIFY(grabToImage(source, QSize(201, 150)).isNull());

    source.close();
    QVERIFY(grabToImage(source, QSize(50, 20)).isNull());
    QVERIFY(!source.open(0));
}

void TestWindowGrabberX11::sourceGrabsScreenRectangle()
{
    // No open() here: grabbing the screen needs no window.
    X11CaptureSource source;
    QImage image(120, 90, QImage::Format_RGB32);
    // Image pixel (0,0) is window pixel (30,30), so the expected picture is cut from a 150 x 120
    // pattern, just large enough to hold it.
    QTRY_VERIFY(source.grabScreen(image.bits(), QRect(kOrigin + QPoint(30, 30), image.size()))
                && difference(image, pattern(QSize(150, 120)).copy(30, 30, 120, 90)).isEmpty());
    // The rectangle may reach past the window: the neighbour's colour is there.
    QImage across(20, 10, QImage::Format_RGB32);
    // Starts 10 columns before the border: image columns 0 to 9 come from the window, 10 to 19
    // from the neighbour. Image pixel (5,5) is window pixel (195,15).
    QVERIFY(source.grabScreen(across.bits(), QRect(kOrigin + QPoint(190, 10), QSize(20, 10))));
    QCOMPARE(across.pixel(5, 5) & 0xffffff, patternAt(195, 15) & 0xffffff);
    QCOMPARE(across.pixel(15, 5) & 0xffffff, QColor(Qt::darkGreen).rgb() & 0xffffff);
    // right() is the last column itself, so the rectangle below runs from right - 10 to right + 9,
    // nine columns too far.
    const int right = QGuiApplication::primaryScreen()->geometry().right();
    QVERIFY(!source.grabScreen(across.bits(), QRect(right - 10, 0, 20, 10))); // off the screen
}

// The grabber's frames live in the source's shared memory; other grabs of the same source, larger
// ones too, must leave that buffer where it is.
void TestWindowGrabberX11::sourceFillsItsOwnBufferInPlace()
{
    const QSize size(200, 150);
    X11CaptureSource source;
    QVERIFY(source.open(m_window->winId()));
    uint8_t *buffer = source.frameBuffer(size);
    if (!source.usesSharedMemory())
        QSKIP("this server or system refuses shared memory");
    QVERIFY(buffer);
    // Wraps the buffer without copying it, so each later grab into the buffer shows through this
    // image. It is valid only while the source keeps the buffer.
    const QImage view(buffer, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    QTRY_VERIFY(source.grab(buffer, size) && difference(view, pattern(size)).isEmpty());

    // A whole screen takes far more room than the 120000 bytes of the frame, which would tempt a
    // source with a single buffer to replace it.
    const QSize screen = source.screenSize();
    QImage whole(screen, QImage::Format_RGB32);
    QVERIFY(source.grabScreen(whole.bits(), QRect(QPoint(0, 0), screen)));
    QCOMPARE(difference(whole.copy(QRect(kOrigin, size)), pattern(size)), QString());
    QImage part(50, 20, QImage::Format_RGB32);
    QVERIFY(source.grab(part.bits(), part.size()));
    QCOMPARE(difference(part, pattern(part.size())), QString());

    // Drawn over between grabs, as the grabber draws the cursor; the next grab paints it anew.
    std::memset(buffer, 0, size_t(size.width()) * size_t(size.height()) * 4);
    // Asking again for the same size must give the same address, or view would look at old memory.
    QCOMPARE(source.frameBuffer(size), buffer);
    QVERIFY(source.grab(buffer, size));
    QCOMPARE(difference(view, pattern(size)), QString());
}

void TestWindowGrabberX11::sourceGrabsVisiblePartOfWindow()
{
    // 70 of its 200 columns stay on the screen.
    const int left = QGuiApplication::primaryScreen()->geometry().width() - 70;
    // It covers columns 1600 to 1699 and could lie over the moved window on a narrower screen.
    m_neighbour->hide();
    m_window->move(left, kOrigin.y());
    QImage want(200, 150, QImage::Format_RGB32);
    want.fill(Qt::black);
    // The temporary painter ends with this statement, so the image is free to be read afterwards.
    QPainter(&want).drawImage(0, 0, pattern(QSize(70, 150)));
    X11CaptureSource source;
    QVERIFY(source.open(m_window->winId()));
    if (source.grabsOwnPicture()) {
        // The window's own picture holds off the screen only what the program drew there, if
        // anything: the part on the screen is the one to compare.
        QTRY_COMPARE(difference(grabToImage(source, QSize(200, 150)).copy(0, 0, 70, 150), pattern(QSize(70, 150))),
                     QString());
    } else {
        // Without a picture of its own the window can only be read from the screen. The grab still
        // succeeds, and the 130 columns off the screen are black.
        QTRY_COMPARE(difference(grabToImage(source, QSize(200, 150)), want), QString());
    }
    QCOMPARE(source.clientOrigin(), QPoint(left, kOrigin.y()));
}

void TestWindowGrabberX11::sourceLeavesOutWindowsOverIt_data()
{
    QTest::addColumn<bool>("sharedMemory");
    QTest::newRow("shared memory") << true;
    QTest::newRow("plain image") << false;
}

// A pop-up over the window (the recording bar over the classroom) is on the screen, not in the
// window's grab, which has the window's own picture beneath it.
void TestWindowGrabberX11::sourceLeavesOutWindowsOverIt()
{
    QFETCH(bool, sharedMemory);
    QWidget popup(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(Qt::magenta));
    popup.setPalette(palette);
    popup.setAutoFillBackground(true);
    // Covers window pixels (40,30) to (119,69), well inside the pattern.
    popup.setGeometry(QRect(kOrigin + QPoint(40, 30), QSize(80, 40)));
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));

    X11CaptureSource source(sharedMemory);
    QVERIFY(source.open(m_window->winId()));
    QVERIFY(source.grabsOwnPicture()); // Xvfb has the Composite extension
    QTRY_COMPARE(difference(grabToImage(source, QSize(200, 150)), pattern(QSize(200, 150))), QString());
    QImage screen(10, 10, QImage::Format_RGB32);
    // Takes (60,40) to (69,49), wholly under the pop-up. Finding magenta there proves that the
    // pop-up was really showing, so the clean window grab above means something.
    QVERIFY(source.grabScreen(screen.bits(), QRect(kOrigin + QPoint(60, 40), screen.size())));
    QCOMPARE(screen.pixel(5, 5) & 0xffffff, QColor(Qt::magenta).rgb() & 0xffffff);

    // Let go, the window is no longer redirected: another grabber may take it.
    source.close();
    QVERIFY(!source.grabsOwnPicture());
    QVERIFY(source.open(m_window->winId()));
    QVERIFY(source.grabsOwnPicture());
}

void TestWindowGrabberX11::sourceSeesMinimisedWindows_data()
{
    QTest::addColumn<QString>("how");
    // Only this row takes the window off the screen. The other two leave it mapped and just set
    // the property a window manager would.
    QTest::newRow("unmapped") << QStringLiteral("unmap");
    QTest::newRow("_NET_WM_STATE_HIDDEN") << QStringLiteral("net");
    QTest::newRow("iconic WM_STATE") << QStringLiteral("icccm");
}

void TestWindowGrabberX11::sourceSeesMinimisedWindows()
{
    QFETCH(QString, how);

    XConnection x;
    QVERIFY(x.ok());
    X11CaptureSource source;
    QVERIFY(source.open(m_window->winId()));
    QVERIFY(source.isViewable());
    const WId id = m_window->winId();
    if (how == QLatin1String("unmap")) {
        m_window->hide();
        // Qt sends the change over its own connection, which this test does not wait for, hence
        // the retry. The property cases need none, as setProperty() returns after the server is
        // done.
        QTRY_VERIFY(!source.isViewable());
        m_window->show();
        QTRY_VERIFY(source.isViewable());
        return;
    }
    if (how == QLatin1String("net")) {
        // The hidden state stands second, so a source looking only at the first entry would miss
        // it.
        x.setProperty(id, "_NET_WM_STATE", XCB_ATOM_ATOM,
                      {x.atom("_NET_WM_STATE_ABOVE"), x.atom("_NET_WM_STATE_HIDDEN")});
        QVERIFY(!source.isViewable());
        // The property is still there but without the hidden state: its mere presence must not
        // count as minimised.
        x.setProperty(id, "_NET_WM_STATE", XCB_ATOM_ATOM, {x.atom("_NET_WM_STATE_ABOVE")});
        QVERIFY(source.isViewable());
        x.deleteProperty(id, "_NET_WM_STATE");
    } else {
        // WM_STATE holds a state and an icon window. In ICCCM 3 is iconic and 1 is normal; 0 means
        // no icon window.
        x.setProperty(id, "WM_STATE", x.atom("WM_STATE"), {3, 0});
        QVERIFY(!source.isViewable());
        x.setProperty(id, "WM_STATE", x.atom("WM_STATE"), {1, 0});
        QVERIFY(source.isViewable());
        x.deleteProperty(id, "WM_STATE");
    }
    QVERIFY(source.isViewable());
}

void TestWindowGrabberX11::framesMatchPattern()
{
    startGrabber();
    QTRY_COMPARE(difference(m_sink.last().image, pattern(QSize(200, 150))), QString());
    const GrabberTestSink::Frame frame = m_sink.last();
    QCOMPARE(frame.width, 200);
    QCOMPARE(frame.height, 150);
    QCOMPARE(frame.bytesPerPixel, 4);
}

void TestWindowGrabberX11::cursorInFrame_data()
{
    QTest::addColumn<QPoint>("at"); // relative to the client origin
    QTest::addColumn<bool>("drawn");

    // The 200 x 150 window; its neighbour starts at x = 200 with the same cursor.
    QTest::newRow("inside") << QPoint(60, 40) << true;
    // The cursor would start at (-2,-3), so only its lower right 6 x 5 pixels fall in the frame.
    QTest::newRow("top-left corner") << QPoint(0, 0) << true;
    // Column 200 is already one past the last column, 199, yet still counts as inside. The cursor
    // covers columns 198 to 205, so two of them show.
    QTest::newRow("right border line") << QPoint(200, 75) << true;
    // Here the cursor would cover columns 199 to 206. Column 199 would give it away if it were
    // drawn, so this row tells the two cases apart.
    QTest::newRow("right of the border") << QPoint(201, 75) << false;
    QTest::newRow("far away") << QPoint(1000, 700) << false;
}

void TestWindowGrabberX11::cursorInFrame()
{
    QFETCH(QPoint, at);
    QFETCH(bool, drawn);

    const QPoint origin = kOrigin;
    const QSize size(200, 150);
    startGrabber();
    // First where it is surely drawn, so that a frame without it afterwards means something.
    QCursor::setPos(origin + QPoint(100, 100));
    QImage want = pattern(size);
    QPainter(&want).fillRect(QRect(QPoint(100, 100) - kHotSpot, QSize(8, 8)), QColor(kMagenta));
    QTRY_COMPARE(difference(m_sink.last().image, want), QString());

    QCursor::setPos(origin + at);
    want = pattern(size);
    if (drawn)
        QPainter(&want).fillRect(QRect(at - kHotSpot, QSize(8, 8)), QColor(kMagenta));
    // A late frame with the cursor still at (100,100) matches neither expectation, so only a frame
    // made after the move can pass.
    QTRY_COMPARE(difference(m_sink.last().image, want), QString());
}

void TestWindowGrabberX11::unmappedWindowGivesNoFrames()
{
    auto owned = std::make_unique<CountingSource>(std::make_unique<X11CaptureSource>());
    // The grabber takes over ownership below; this pointer stays good until cleanup() destroys the
    // grabber.
    CountingSource *source = owned.get();
    source->sink = &m_sink;
    startGrabber(std::move(owned));
    QTRY_VERIFY(m_sink.count() >= 3);

    m_window->hide();
    // Ten polls give the grabber repeated chances to send a frame it should not. The count must
    // still be the one noted at the first hidden answer.
    QTRY_VERIFY(source->hiddenPolls >= 10);
    QCOMPARE(m_sink.count(), source->framesWhenFirstHidden.load());

    m_window->show();
    const int before = m_sink.count();
    QTRY_VERIFY(m_sink.count() >= before + 3);
    QTRY_COMPARE(difference(m_sink.last().image, pattern(QSize(200, 150))), QString());
}

void TestWindowGrabberX11::resizeFollowed()
{
    m_neighbour->hide(); // a grown window would reach under it
    startGrabber();
    // Makes sure a frame of the old size has gone through, so the resize meets a running grab.
    QTRY_VERIFY(m_sink.count() >= 1);
    // Growing needs 187200 bytes a frame instead of 120000, and shrinking must not leave the old
    // size behind. Columns 256 to 259 also repeat the red of 0 to 3 with another blue.
    m_window->resize(260, 180);
    QTRY_COMPARE(difference(m_sink.last().image, pattern(QSize(260, 180))), QString());
    m_window->resize(120, 90);
    QTRY_COMPARE(difference(m_sink.last().image, pattern(QSize(120, 90))), QString());
}

// Creates a full QApplication, which the widgets need.
QTEST_MAIN(TestWindowGrabberX11)
#include "tst_windowgrabber_x11.moc"
