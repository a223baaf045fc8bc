/*
 * Checks state-driven widgets by sending them input and comparing the state number, the emitted
 * signals and the colour of single pixels. States are 0 normal, 1 hover, 2 pressed or selected and
 * 3 disabled. Hover is faked with hand-sent enter and leave events, while presses and releases
 * come from QTest. Pixel checks render the widget into an image and sample points with a small
 * tolerance. Pictures come from flat-coloured files written to a temporary directory, and the
 * theme is set once before the tests run.
 */
#include "pixelcheck.h"
#include "pubutton.h"
#include "puclickewidget.h"
#include "puengine.h"
#include "pustatusimageobject.h"
#include "pustatusobject.h"
#include "puwidget.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Counts paint events from the moment it is attached. It returns false, so the widget still
// receives each event it watches. Being a QObject, it drops out of the filter list when it is
// destroyed, so it may go before the widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

QImage grab(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

bool near(QRgb px, const QColor &c, int tolerance = 3) { return PixelCheck::near(px, c, tolerance); }

// sendEvent() runs the handler before it returns, so callers can check the state on the next line,
// even for a widget that was never shown.
void enter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Q_OBJECT gives the subclass a meta-object of its own, and with it a class name different from
// PUButton; buttonStyleName() relies on that.
class SpecialButton : public PUButton
{
    Q_OBJECT
};
} // namespace

class TestPUStateWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void statusObject_data();
    void statusObject();
    void imageObjectCache();
    void defaultPaint();
    void noImageNoRepaintOnHover();
    void hoverImageRepaintsAndFills();
    void colourReplacesImage();
    void handCursorFollowsHover();
    void clickInsideOnly_data();
    void clickInsideOnly();
    void selectedClearedAfterClick();
    void deletedByClickReceiver();
    void selectionAndOtherButtons();
    void hoverSignals();
    void styleSheetPressedLook();
    void buttonStyleName();
    void skinPressedLook();

private:
    QTemporaryDir m_dir;
    QString png(const char *name, const QColor &c);
};

// Writes an 8x8 picture of one flat colour and returns its path. A flat colour stays the same when
// scaled, so tests can sample any covered pixel. The same name overwrites the earlier file, and
// the files live as long as m_dir.
QString TestPUStateWidgets::png(const char *name, const QColor &c)
{
    const QString path = m_dir.filePath(QLatin1String(name));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(c);
    image.save(path);
    return path;
}

void TestPUStateWidgets::initTestCase()
{
    PUEngine::initThemeColors();
    PUEngine::setTheme(1);
    // png() ignores the result of save(), so an unusable directory has to stop the run here.
    QVERIFY(m_dir.isValid());
}

void TestPUStateWidgets::statusObject_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("value");
    QTest::newRow("normal") << 0 << "n";
    QTest::newRow("hover") << 1 << "h";
    // statusObject() passes an empty third string, so state 2 has no value of its own and yields
    // the normal one.
    QTest::newRow("pressed empty falls back") << 2 << "n";
    QTest::newRow("disabled") << 3 << "d";
    // Numbers outside 0 to 3 give the normal value too, above the range as well as below it.
    QTest::newRow("out of range") << 7 << "n";
    QTest::newRow("negative") << -1 << "n";
}

void TestPUStateWidgets::statusObject()
{
    QFETCH(int, state);
    QFETCH(QString, value);
    QCOMPARE(PUStatusObject("n", "h", QString(), "d").value(state), value);
}

void TestPUStateWidgets::imageObjectCache()
{
    const QString red = png("red.png", Qt::red);
    const QString blue = png("blue.png", Qt::blue);
    PUStatusImageObject images(red, blue, QString(), QString());
    // The image is kept for the next comparison: state 2 has an empty path and falls back to
    // red.png, so it asks for the same picture. cacheKey() is equal for copies sharing one set of
    // pixels, whereas a second decoding would get a new key.
    const QImage normal = images.image(0, QSize(20, 10), 1);
    QCOMPARE(normal.size(), QSize(20, 10));
    QVERIFY(near(normal.pixel(5, 5), Qt::red));
    // Same path, size and ratio: the cached image comes back.
    QCOMPARE(images.image(2, QSize(20, 10), 1).cacheKey(), normal.cacheKey());
    QVERIFY(near(images.image(1, QSize(20, 10), 1).pixel(5, 5), Qt::blue));
    // A new width must not be answered with the cached 20-pixel image.
    QCOMPARE(images.image(0, QSize(30, 10), 1).width(), 30);
    // An object without paths has nothing to fall back on and returns a null image.
    QVERIFY(PUStatusImageObject().image(0, QSize(4, 4), 1).isNull());

    // SVG paths render as SVG.
    const QString svg = m_dir.filePath("g.svg");
    QFile f(svg);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4' fill='#00FF00'/></svg>");
    // Closing flushes the text to disk before the image object reads it.
    f.close();
    PUStatusImageObject vector(svg, QString(), QString(), QString());
    const QImage green = vector.image(0, QSize(16, 16), 1);
    // The 4x4 drawing fills the requested size times the whole part of the device pixel ratio, at
    // least 1: a ratio of 2 gives 32x32, and 1.5 still gives 16x16.
    QCOMPARE(green.size(), QSize(16, 16) * qMax(1, int(qApp->devicePixelRatio())));
    QVERIFY(near(green.pixel(8, 8), Qt::green));
}

void TestPUStateWidgets::defaultPaint()
{
    QWidget window;
    window.resize(200, 100);
    window.setStyleSheet(QStringLiteral("QWidget{background:#000000;}"));
    window.setAutoFillBackground(true);
    auto *w = new PUWidget(&window);
    w->setGeometry(10, 10, 100, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(w->state(), 0);
    // The window is grabbed, not the widget, so that the black parent can be seen where the widget
    // leaves its corners unpainted.
    const QImage image = grab(&window);
    // A white rounded rectangle (radius 15) without an outline.
    QVERIFY(near(image.pixel(60, 40), Qt::white));
    // The widget covers x 10 to 109 and y 10 to 69, so this point and the next lie on its
    // outermost left column and top row. An outline would show up there.
    QVERIFY(near(image.pixel(10, 40), Qt::white));
    QVERIFY(near(image.pixel(60, 10), Qt::white));
    // The corner's arc is centred at (25, 25). This point is about 19 pixels away from it, beyond
    // the radius of 15, so the parent shows.
    QVERIFY(near(image.pixel(11, 11), Qt::black));
    w->setEnabled(false);
    QCOMPARE(w->state(), 3);
}

void TestPUStateWidgets::noImageNoRepaintOnHover()
{
    PUWidget w;
    w.resize(50, 30);
    w.setBackgroundColor(Qt::red);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PaintCounter paints(&w);
    QCoreApplication::processEvents();
    enter(&w);
    // A repaint request is only queued, so the loop has to run before a count of zero means
    // anything.
    QCoreApplication::processEvents();
    QCOMPARE(w.state(), 1);
    // Must come before grab(), which renders the widget and would itself send a paint event.
    QCOMPARE(paints.count, 0);
    QVERIFY(near(grab(&w).pixel(25, 15), Qt::red));
}

void TestPUStateWidgets::hoverImageRepaintsAndFills()
{
    PUWidget w;
    w.resize(50, 30);
    // Square corners let the test sample the outermost pixels below.
    w.setRadius(0);
    // The paths follow the state order. Pressed and disabled are left empty here.
    w.setStatusImages(png("n.png", Qt::red), png("h.png", Qt::green), QString(), QString());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(near(grab(&w).pixel(25, 15), Qt::red));
    PaintCounter paints(&w);
    enter(&w);
    // The repaint arrives through the event loop, so the check is retried until the count rises.
    QTRY_VERIFY(paints.count > 0);
    const QImage hovered = grab(&w);
    // Opposite corners, (0, 0) and (49, 29), are both green only if the 8x8 picture is stretched
    // over the whole 50x30 widget.
    QVERIFY(near(hovered.pixel(0, 0), Qt::green));
    QVERIFY(near(hovered.pixel(49, 29), Qt::green));
    leave(&w);
    QVERIFY(near(grab(&w).pixel(25, 15), Qt::red));
}

void TestPUStateWidgets::colourReplacesImage()
{
    PUWidget w;
    w.resize(40, 40);
    w.setImage(png("img.png", Qt::blue));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    enter(&w); // one image for every state
    QVERIFY(near(grab(&w).pixel(20, 20), Qt::blue));
    // The widget is still hovered here. The colour set last wins over the picture in this state
    // too.
    w.setBackgroundColor(Qt::yellow);
    QVERIFY(near(grab(&w).pixel(20, 20), Qt::yellow));
}

void TestPUStateWidgets::handCursorFollowsHover()
{
    PUWidget w;
    w.setCursor(Qt::WaitCursor);
    w.setHandCursor(true);
    QCOMPARE(w.cursor().shape(), Qt::WaitCursor); // only at the next hover change
    enter(&w);
    QCOMPARE(w.cursor().shape(), Qt::PointingHandCursor);
    leave(&w);
    // Leaving sets the arrow; the wait cursor from before the hover does not come back.
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
}

// The widget is 40x20, so its last pixel is (39, 19). The hit test includes the far edges: x = 40
// and y = 20 still click, while 41 and -1 do not.
void TestPUStateWidgets::clickInsideOnly_data()
{
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("clicked");
    QTest::newRow("inside") << QPoint(20, 10) << true;
    QTest::newRow("x = width") << QPoint(40, 10) << true;
    QTest::newRow("y = height") << QPoint(20, 20) << true;
    QTest::newRow("outside right") << QPoint(41, 10) << false;
    QTest::newRow("outside above") << QPoint(20, -1) << false;
}

void TestPUStateWidgets::clickInsideOnly()
{
    QFETCH(QPoint, release);
    QFETCH(bool, clicked);
    PUClickeWidget w;
    w.setId(4);
    w.resize(40, 20);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy spy(&w, &PUClickeWidget::sigClicked);
    // Each row presses inside; just the release point differs.
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(w.state(), 2);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, release);
    QCOMPARE(spy.count(), clicked ? 1 : 0);
    if (clicked)
        QCOMPARE(spy.first().first().value<PUClickeWidget::ID>().id, 4);
    // The pressed state ends with the release, whether or not it counted as a click.
    QCOMPARE(w.state(), 0);
    // Without a press nothing is emitted.
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The count is unchanged because the earlier release used up the press.
    QCOMPARE(spy.count(), clicked ? 1 : 0);
}

void TestPUStateWidgets::selectedClearedAfterClick()
{
    PUClickeWidget w;
    w.resize(40, 20);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The receiver runs inside the release handling. Its selection is gone afterwards, so the
    // widget has to clear the flag after emitting, not before.
    connect(&w, &PUClickeWidget::sigClicked, this, [&] { w.setSelected(true); });
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!w.isSelected());
    QCOMPARE(w.state(), 0);
}

void TestPUStateWidgets::deletedByClickReceiver()
{
    // A receiver may close and delete the item at once; the release must not touch it after.
    QWidget window;
    window.resize(80, 40);
    // QPointer becomes null when the widget is destroyed, which lets the last check see the
    // deletion without touching freed memory.
    QPointer<PUClickeWidget> w = new PUClickeWidget(&window);
    w->resize(40, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The connection is direct, so the widget is destroyed while its own release handler is still
    // on the stack.
    connect(w.data(), &PUClickeWidget::sigClicked, this, [&] { delete w.data(); });
    QTest::mouseClick(w.data(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(w.isNull());
}

void TestPUStateWidgets::selectionAndOtherButtons()
{
    PUClickeWidget w;
    w.resize(40, 20);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy spy(&w, &PUClickeWidget::sigClicked);
    w.setSelected(true);
    // Selection shows as the pressed state without any mouse button down.
    QCOMPARE(w.state(), 2);
    w.setEnabled(false);
    // Disabled takes precedence over selected.
    QCOMPARE(w.state(), 3);
    w.setEnabled(true);
    // A right press drops the selection, and its release emits no click.
    QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!w.isSelected());
    QTest::mouseRelease(&w, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(spy.count(), 0);
}

void TestPUStateWidgets::hoverSignals()
{
    PUClickeWidget w;
    w.setId(9);
    QSignalSpy in(&w, &PUClickeWidget::sigHoverEnter);
    QSignalSpy out(&w, &PUClickeWidget::sigHoverLeave);
    enter(&w);
    QCOMPARE(w.state(), 1);
    leave(&w);
    QCOMPARE(in.count(), 1);
    QCOMPARE(out.count(), 1);
    // The signal carries the widget's own identity, compared here by uuid.
    QCOMPARE(in.first().first().value<PUClickeWidget::ID>().uuid, w.id().uuid);
}

void TestPUStateWidgets::styleSheetPressedLook()
{
    PUClickeWidget w;
    w.setObjectName(QStringLiteral("Tile"));
    // The selector needs both the class name and the object name, so the name is set first.
    w.setStyleSheet(QStringLiteral("PUClickeWidget#Tile{background:#FF0000;border:none;}"
                                   "PUClickeWidget#Tile:pressed{background:#0000FF;}"));
    w.resize(40, 20);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(near(grab(&w).pixel(20, 10), Qt::red));
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Grabbed while the button is held, because :pressed ends with the release.
    QVERIFY(near(grab(&w).pixel(20, 10), Qt::blue));
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(near(grab(&w).pixel(20, 10), Qt::red));
    // With style-sheet painting off, the state painter draws.
    w.setStyleSheetPainted(false);
    w.setBackgroundColor(Qt::green);
    // The style sheet is still set, with a red background; green proves that it no longer paints.
    w.setRadius(0);
    QVERIFY(near(grab(&w).pixel(20, 10), Qt::green));
}

void TestPUStateWidgets::buttonStyleName()
{
    PUButton button;
    button.setText(QStringLiteral("Update"));
    button.setStyleName(3);
    // The name is made of the class name and the style number, and the label's name adds _QLabel,
    // so style sheets can address each of them.
    QCOMPARE(button.objectName(), QStringLiteral("PUButton3"));
    QCOMPARE(button.label()->objectName(), QStringLiteral("PUButton3_QLabel"));
    QCOMPARE(button.text(), QStringLiteral("Update"));
    SpecialButton special;
    special.setStyleName(1);
    // The subclass is named after itself, not after PUButton. Comparing the end leaves room for a
    // namespace in front.
    QVERIFY(special.objectName().endsWith(QStringLiteral("SpecialButton1")));

    // The label sits in the middle, and the name's rules apply at once.
    button.setStyleSheet(QStringLiteral("QLabel#PUButton3_QLabel{color:#00FF00;}"));
    button.resize(200, 60);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const QRect label = button.label()->geometry();
    // One pixel of slack covers integer rounding: a label 40 wide placed at x = 80 ends at 119,
    // and its centre is reported as 99.
    QVERIFY(qAbs(label.center().x() - 100) <= 1);
    QVERIFY(qAbs(label.center().y() - 30) <= 1);
    // The style sheet's text colour is read back from the label's palette, which avoids sampling
    // antialiased letters.
    QCOMPARE(button.label()->palette().color(QPalette::WindowText), QColor(Qt::green));
}

void TestPUStateWidgets::skinPressedLook()
{
    QFile css(QStringLiteral(":/style/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    QWidget window;
    window.setStyleSheet(QString::fromUtf8(css.readAll()));
    window.resize(200, 60);
    auto *button = new PUButton(&window);
    button->setStyleName(1);
    button->setGeometry(10, 10, 120, 32);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Three pixels from the left at half height: on the button's face, but away from its rounded
    // corners and centred label.
    QVERIFY(near(grab(button).pixel(3, 16), QColor("#FF8000"), 12));
    // Pressed shows the pressed accent, not the disabled tint.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 16));
    // On failure the message names the colour actually found.
    QVERIFY2(near(grab(button).pixel(3, 16), QColor("#F78D24"), 12),
             qPrintable(QColor(grab(button).pixel(3, 16)).name()));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 16));
    button->setEnabled(false);
    // The button has no text, so its middle can be sampled for the background.
    QVERIFY(near(grab(button).pixel(60, 16), QColor("#FFC599"), 6));
    QCOMPARE(button->label()->palette().color(QPalette::WindowText), QColor(Qt::white));
}

QTEST_MAIN(TestPUStateWidgets)
#include "tst_pustatewidgets.moc"
