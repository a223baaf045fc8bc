/*
 * Checks the small display widgets: toast notices, a segmented level bar, two progress bars and a
 * wrapping layout. Level bar segments are compared as a list of recorded rectangles, while other
 * painting is sampled at single pixels. Timers and animations are pushed forward by hand, so no
 * test waits for real time. Widgets are local to each test; the style sheet test alone changes
 * application-wide state, and it restores that state before judging the result.
 */
#include "animatedprogressbar.h"
#include "customprogressbar.h"
#include "flowlayout.h"
#include "pprogressbar.h"
#include "toastwidget.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QtTest>

namespace {
// Records every segment instead of painting it: "x,y,w,h f" or "... e".
class RecordingBar : public KX::CustomProgressBar
{
public:
    // Grows with every paint and is never cleared, so a bar is to be rendered just once before the
    // comparison.
    QStringList segments;
    // Marks a segment f only when its colour equals Qt::red, so a test has to set that as the
    // progress colour; any other colour counts as empty.
    void drawSegment(QPainter *painter, const QRect &rect, const QColor &color) override
    {
        Q_UNUSED(painter)
        segments << QStringLiteral("%1,%2,%3,%4 %5")
                        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                        .arg(color == Qt::red ? QLatin1Char('f') : QLatin1Char('e'));
    }
};

QImage renderOf(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // DrawChildren without DrawWindowBackground keeps the default window background out of the
    // image, so what the widget does not paint itself stays white.
    w->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Builds the expected record: count segments, each 6 long, starting at first and step apart, with
// the leading ones marked f up to filled. A negative step runs backwards: steps(94, -10, 10, 5,
// true, 8) begins with "94,0,6,8 f" and ends with "4,0,6,8 e".
QStringList steps(int first, int step, int count, int filled, bool horizontal, int across)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const int at = first + i * step;
        out << (horizontal ? QStringLiteral("%1,0,6,%2").arg(at).arg(across)
                           : QStringLiteral("0,%1,%2,6").arg(at).arg(across))
                   + (i < filled ? " f" : " e");
    }
    return out;
}

// A widget of one fixed size, so its layout item hints that size.
QWidget *box(QWidget *parent, int w, int h)
{
    auto *widget = new QWidget(parent);
    widget->setFixedSize(w, h);
    return widget;
}

// The static calls that show a toast are used without a result, so the toast is looked up among
// the parent's children, where the last one is taken as the newest. Null if there is none.
QPointer<KX::ToastWidget> newestToast(QWidget *parent)
{
    const auto toasts = parent->findChildren<KX::ToastWidget *>();
    return toasts.isEmpty() ? nullptr : toasts.last();
}
} // namespace

class TestKitDisplay : public QObject
{
    Q_OBJECT
private slots:
    void toastPlacement_data();
    void toastPlacement();
    void toastAtGivenY();
    void toastExpires_data();
    void toastExpires();
    void toastKeptWithoutAutoDelete();
    void styleSheetGivesToastItsLook();
    void levelBarSegments_data();
    void levelBarSegments();
    void degenerateLevelBarDrawsNoFrame();
    void progressBarFill_data();
    void progressBarFill();
    void animatedBarGlides();
    void flowLayoutGeometry_data();
    void flowLayoutGeometry();
    void flowLayoutItems();
};

void TestKitDisplay::toastPlacement_data()
{
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<QString>("text");
    QTest::newRow("room to spare") << QSize(400, 300) << "Saved";
    QTest::newRow("parent narrower and lower") << QSize(10, 20) << "Saved";
    QTest::newRow("empty text") << QSize(400, 300) << "";
    QTest::newRow("wider than the parent") << QSize(100, 300) << QString(60, QLatin1Char('w'));
}

void TestKitDisplay::toastPlacement()
{
    QFETCH(QSize, parentSize);
    QFETCH(QString, text);
    QWidget parent;
    parent.resize(parentSize);
    KX::ToastWidget toast(&parent, text, 3000, false);
    QLabel *label = toast.findChild<QLabel *>(QStringLiteral("ToastWidgetLabel"));
    QVERIFY(label);
    QCOMPARE(toast.objectName(), QStringLiteral("ToastWidget"));
    // The width is the label's hint plus 20 and the height is fixed at 37; in a parent 300 high
    // that puts y at (300 - 37) / 2 = 131, while a parent only 20 high gives a negative value that
    // is held at 0.
    QCOMPARE(toast.size(), QSize(label->sizeHint().width() + 20, 37));
    QCOMPARE(toast.pos(), QPoint(qMax(0, (parentSize.width() - toast.width()) / 2),
                                 qMax(0, (parentSize.height() - 37) / 2)));
    QVERIFY(!toast.isVisible());
    QVERIFY(!label->wordWrap());
}

void TestKitDisplay::toastAtGivenY()
{
    QWidget parent;
    parent.resize(500, 400);
    parent.show();
    KX::ToastWidget::showToastAt(&parent, QStringLiteral("Code sent"), 140, 3000);
    QPointer<KX::ToastWidget> toast = newestToast(&parent);
    QVERIFY(toast);
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->pos(), QPoint((500 - toast->width()) / 2, 140));
    // setText resizes but keeps the place.
    const QPoint at = toast->pos();
    toast->setText(QStringLiteral("A somewhat longer notice"));
    QCOMPARE(toast->pos(), at);
    QCOMPARE(toast->height(), 37);
}

void TestKitDisplay::toastExpires_data()
{
    QTest::addColumn<int>("msec");
    QTest::newRow("1000 ms") << 1000;
    QTest::newRow("3000 ms") << 3000;
}

void TestKitDisplay::toastExpires()
{
    QFETCH(int, msec);
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    KX::ToastWidget::showToast(&parent, QStringLiteral("Uploaded"), msec);
    QPointer<KX::ToastWidget> toast = newestToast(&parent);
    QVERIFY(toast && toast->isVisible());
    QTimer *timer = toast->findChild<QTimer *>();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), msec);
    // Emits the timer's signal directly, so that the test does not wait for 1 to 3 seconds.
    QMetaObject::invokeMethod(timer, "timeout");
    QVERIFY(!toast->isVisible());
    // The expired toast leaves its parent at once, while its deletion waits for the event loop;
    // until the flush below the pointer can still be used.
    QVERIFY(toast->parent() == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(toast.isNull());
}

void TestKitDisplay::toastKeptWithoutAutoDelete()
{
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    auto *toast = new KX::ToastWidget(&parent, QStringLiteral("Again"), 1500, false);
    QPointer<KX::ToastWidget> guard = toast;
    toast->show();
    QTimer *timer = toast->findChild<QTimer *>();
    QMetaObject::invokeMethod(timer, "timeout");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
    QVERIFY(!toast->isVisible());
    QCOMPARE(toast->parentWidget(), &parent);
    QVERIFY(timer->isActive());
}

namespace {
// Global because a Qt message handler is a plain function pointer and cannot carry state.
QStringList g_styleWarnings;
// Records messages of every type, not just style sheet ones, so any message that arrives while it
// is installed fails the test.
void collectStyleWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_styleWarnings << message;
}
} // namespace

void TestKitDisplay::styleSheetGivesToastItsLook()
{
    QFile file(QStringLiteral(":/widgetkit.css"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    g_styleWarnings.clear();
    // Installed before the sheet is set and kept until after the grab, since a rule can be
    // reported when it is parsed or when it is first applied.
    QtMessageHandler previous = qInstallMessageHandler(collectStyleWarnings);
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    QWidget parent;
    parent.setObjectName(QStringLiteral("host"));
    // The #host selector keeps the white background from reaching the toast, which is a child of
    // this widget.
    parent.setStyleSheet(QStringLiteral("QWidget#host { background: white; }"));
    parent.resize(300, 200);
    KX::ToastWidget toast(&parent, QStringLiteral("Saved"), 3000, false);
    toast.show();
    parent.show();
    const QImage image = parent.grab().toImage();
    // Restored before the checks: a failing QVERIFY2 returns at once and would leave the sheet and
    // the handler in place for the tests that follow.
    qApp->setStyleSheet(QString());
    qInstallMessageHandler(previous);
    QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join(QLatin1Char('\n'))));
    // Black at 80 % over white, inside the rounded corners.
    const QColor inside = image.pixelColor(toast.x() + 3, toast.y() + toast.height() / 2);
    // A fifth of the white shows through, 255 * 0.2 = 51; the tolerance of 3 leaves room for
    // rounding.
    QVERIFY2(qAbs(inside.red() - 51) <= 3, qPrintable(inside.name()));
}

void TestKitDisplay::levelBarSegments_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("segmentWidth");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("showEmpty");
    QTest::addColumn<int>("startOffset");
    QTest::addColumn<QStringList>("expected");

    // A segment of 6 and a gap of 4 make 10 pixels, so 100 pixels hold ten. A value of 55 out of
    // 100 would fill 5.5 of them, which is cut down to 5.
    QTest::newRow("left to right, half")
        << QSize(100, 8) << 0 << 6 << 0 << 100 << 55 << true << 0 << steps(0, 10, 10, 5, true, 8);
    QTest::newRow("filled only") << QSize(100, 8) << 0 << 6 << 0 << 100 << 55 << false << 0
                                 << steps(0, 10, 5, 5, true, 8);
    QTest::newRow("start offset") << QSize(100, 8) << 0 << 6 << 0 << 100 << 30 << true << 3
                                  << steps(3, 10, 10, 3, true, 8);
    QTest::newRow("right to left, empty on the left")
        << QSize(100, 8) << 1 << 6 << 0 << 100 << 55 << true << 0 << steps(94, -10, 10, 5, true, 8);
    QTest::newRow("bottom to top") << QSize(8, 100) << 2 << 6 << 0 << 100 << 20 << true << 0
                                   << steps(94, -10, 10, 2, false, 8);
    QTest::newRow("top to bottom") << QSize(8, 100) << 3 << 6 << 0 << 100 << 100 << true << 0
                                   << steps(0, 10, 10, 10, false, 8);
    QTest::newRow("maximum equals minimum")
        << QSize(100, 8) << 0 << 6 << 50 << 50 << 50 << true << 0 << QStringList();
    QTest::newRow("segment width 0") << QSize(100, 8) << 0 << 0 << 0 << 100 << 50 << true << 0
                                     << QStringList();
    QTest::newRow("no room for one") << QSize(5, 8) << 0 << 6 << 0 << 100 << 50 << true << 0
                                     << QStringList();
    // Out of the usual range: no division by a zero maximum, never more than the bar holds.
    QTest::newRow("range ending at 0") << QSize(100, 8) << 0 << 6 << -100 << 0 << -50 << true << 0
                                       << steps(0, 10, 10, 5, true, 8);
    QTest::newRow("value above maximum") << QSize(100, 8) << 0 << 6 << 0 << 100 << 250 << true
                                         << 0 << steps(0, 10, 10, 10, true, 8);
    QTest::newRow("value below minimum") << QSize(100, 8) << 0 << 6 << 0 << 100 << -5 << true
                                         << 0 << steps(0, 10, 10, 0, true, 8);
}

void TestKitDisplay::levelBarSegments()
{
    QFETCH(QSize, size);
    QFETCH(int, direction);
    QFETCH(int, segmentWidth);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, showEmpty);
    QFETCH(int, startOffset);
    QFETCH(QStringList, expected);
    RecordingBar bar;
    bar.resize(size);
    bar.setRange(minimum, maximum);
    bar.setSegmentWidth(segmentWidth);
    bar.setSegmentSpacing(4);
    bar.setDirection(direction);
    bar.setShowEmpty(showEmpty);
    bar.setStartOffset(startOffset);
    bar.setProgressColor(Qt::red);
    bar.setEmptyColor(Qt::gray);
    bar.setValue(value);
    renderOf(&bar);
    QCOMPARE(bar.segments, expected);
}

void TestKitDisplay::degenerateLevelBarDrawsNoFrame()
{
    KX::CustomProgressBar bar;
    bar.resize(100, 8);
    bar.setFrameStyle(QFrame::Box | QFrame::Plain);
    bar.setLineWidth(1);
    bar.setShowEmpty(false);
    // Shows first that the frame does reach the corner pixel; otherwise the white corner after the
    // empty range would prove nothing.
    QVERIFY(renderOf(&bar).pixelColor(0, 0) != QColor(Qt::white));
    bar.setRange(10, 10);
    QCOMPARE(renderOf(&bar).pixelColor(0, 0), QColor(Qt::white));
}

void TestKitDisplay::progressBarFill_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("fill");
    QTest::newRow("full") << 100 << 100 << 200;
    QTest::newRow("empty") << 100 << 0 << 0;
    // 200 / 3 = 66.67, which is rounded to 67 and not cut off.
    QTest::newRow("a third, rounded") << 3 << 1 << 67;
    QTest::newRow("maximum 0") << 0 << 0 << 0;
}

void TestKitDisplay::progressBarFill()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, fill);
    PProgressBar bar;
    bar.resize(200, 10);
    bar.setRange(0, maximum);
    bar.setValue(value);
    QCOMPARE(bar.fillWidth(), fill);
    const QImage image = renderOf(&bar);
    // The track colour shows where there is no fill.
    if (fill < 190)
        QCOMPARE(image.pixelColor(195, 5), QColor(QStringLiteral("#DAE2EC")));
    else
        QVERIFY(image.pixelColor(195, 5) != QColor(QStringLiteral("#DAE2EC")));
}

void TestKitDisplay::animatedBarGlides()
{
    KX::AnimatedProgressBar bar;
    QVERIFY(!bar.isTextVisible());
    bar.setValue(10);
    bar.setValueAnimated(90);
    QPropertyAnimation *animation = bar.animation();
    QCOMPARE(animation->duration(), 300);
    QCOMPARE(animation->startValue().toInt(), 10);
    QCOMPARE(animation->endValue().toInt(), 90);
    // Half of 300 ms gives 10 + (90 - 10) / 2 = 50. The value changes only if the animation has
    // been started, as a stopped QPropertyAnimation does not write its property.
    animation->setCurrentTime(150);
    QCOMPARE(bar.value(), 50);
    animation->setCurrentTime(300);
    QCOMPARE(bar.value(), 90);
}

void TestKitDisplay::flowLayoutGeometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<int>("height");
    // Margin 5, spacing 10 across and 6 down, items 20 high.
    QTest::newRow("one row") << 200 << QList<int>{50, 50, 50}
                             << QList<QPoint>{{5, 5}, {65, 5}, {125, 5}} << 5 + 20 + 5;
    // At 150 wide the row ends at 145, inside the margin. A third item at 125 would reach 175, so
    // it moves down to y = 5 + 20 + 6 = 31.
    QTest::newRow("wraps the third") << 150 << QList<int>{50, 50, 50}
                                     << QList<QPoint>{{5, 5}, {65, 5}, {5, 31}} << 5 + 20 + 6 + 20 + 5;
    // The 300 wide item fits in no row; it stays in the first one instead of wrapping and leaving
    // an empty row above it.
    QTest::newRow("first wider than the row") << 150 << QList<int>{300, 40}
                                              << QList<QPoint>{{5, 5}, {5, 31}} << 56;
}

void TestKitDisplay::flowLayoutGeometry()
{
    QFETCH(int, width);
    QFETCH(QList<int>, widths);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);
    QWidget container;
    auto *layout = new KX::FlowLayout(&container, 5, 10, 6);
    QList<QWidget *> items;
    for (int w : widths) {
        items << box(&container, w, 20);
        layout->addWidget(items.last());
    }
    container.resize(width, 200);
    layout->setGeometry(QRect(0, 0, width, 200));
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(items[i]->pos(), positions[i]);
    QVERIFY(layout->hasHeightForWidth());
    // The height is measured on the parent's own width, whatever width is asked about.
    QCOMPARE(layout->heightForWidth(10), height);
}

void TestKitDisplay::flowLayoutItems()
{
    QWidget container;
    auto *layout = new KX::FlowLayout(&container, 4, -1, -1);
    QCOMPARE(layout->horizontalSpacing(), container.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    layout->setHorizontalSpacing(7);
    // The setter ignores a negative spacing, whereas -1 in the constructor selects the style's own
    // value.
    layout->setHorizontalSpacing(-3);
    QCOMPARE(layout->horizontalSpacing(), 7);
    layout->addWidget(box(&container, 30, 10));
    QWidget *big = box(&container, 50, 40);
    layout->addWidget(big);
    QCOMPARE(layout->count(), 2);
    // The largest width and height among the items, plus the margin of 4 on both sides.
    QCOMPARE(layout->minimumSize(), QSize(50 + 8, 40 + 8));
    QCOMPARE(layout->sizeHint(), layout->minimumSize());
    QCOMPARE(layout->expandingDirections(), Qt::Orientations());
    QVERIFY(!layout->takeAt(2));
    QVERIFY(!layout->takeAt(-1));
    QVERIFY(!layout->itemAt(5));
    QCOMPARE(layout->count(), 2);
    QLayoutItem *taken = layout->takeAt(1);
    QCOMPARE(taken->widget(), big);
    // takeAt() hands the item to the caller. Deleting it frees only the layout item; the widget
    // still belongs to the container.
    delete taken;
    QCOMPARE(layout->count(), 1);
}

QTEST_MAIN(TestKitDisplay)
#include "tst_kitdisplay.moc"
