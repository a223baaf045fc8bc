/*
 * Checks the media control layer by driving it as a player and a user would and reading back its
 * child widgets and signals. Each test builds a layer of its own, sets state, duration or position
 * through its setters, sends clicks, moves or enter and leave events, and compares what is visible
 * and what was emitted. Timers are fired by hand instead of waited for. Child widgets without an
 * accessor are found by object name, so renaming one in the layer breaks these tests.
 */
#include "klocale.h"
#include "mmmasklayer.h"
#include "mmtoolbarslider.h"
#include "mmtoolbarview.h"
#include "pmmspeedwidget.h"
#include "puengine.h"
#include "puispeedbutton.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using KX::MMMaskLayer;

// The button is a column of clickOnPicture_data, and test data columns need a type known to Qt's
// meta-type system.
Q_DECLARE_METATYPE(Qt::MouseButton)

namespace {
// Gives null when no label has this name; callers use the result unchecked.
QLabel *label(MMMaskLayer &layer, const char *name) { return layer.findChild<QLabel *>(QLatin1String(name)); }
// It has no object name, so it is known by its size, among the layer's direct children only;
// labels inside the bar do not count. Another 48 x 48 label directly on the layer could be taken
// for it.
QWidget *loadingAnimation(MMMaskLayer &layer)
{
    // The animation is the one 48 x 48 label.
    for (QLabel *l : layer.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (l->size() == QSize(48, 48))
            return l;
    return nullptr;
}
} // namespace

class TestMMMaskLayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void looks_data();
    void looks();
    void clickOnPicture_data();
    void clickOnPicture();
    void barHidesAndComesBack();
    void endedThenPositionZero();
    void geometry();
    void speedChooser();
    void keyTimeMark();
};

void TestMMMaskLayer::initTestCase()
{
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    PUEngine::initThemeColors();
}

// The numbers are cast to PlayStatus. The play button is hidden only while playing; each of the
// other looks shows it along with its own sign.
void TestMMMaskLayer::looks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("pauseIcon");
    QTest::addColumn<bool>("endTip");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("playButton");
    QTest::newRow("playing") << 0 << false << false << false << false;
    QTest::newRow("paused") << 1 << true << false << false << true;
    QTest::newRow("loading") << 2 << false << false << true << true;
    QTest::newRow("ended") << 3 << false << true << false << true;
}

void TestMMMaskLayer::looks()
{
    QFETCH(int, status);
    QFETCH(bool, pauseIcon);
    QFETCH(bool, endTip);
    QFETCH(bool, loading);
    QFETCH(bool, playButton);
    MMMaskLayer layer(true);
    layer.resize(640, 360);
    layer.show();
    // Set up just before the state change, so the count covers that one call.
    QSignalSpy stages(&layer, &MMMaskLayer::sigStageChanged);
    layer.SetState(MMMaskLayer::PlayStatus(status));
    QCOMPARE(stages.count(), 1);
    QCOMPARE(stages.first().at(0).value<MMMaskLayer::PlayStatus>(), MMMaskLayer::PlayStatus(status));
    QCOMPARE(label(layer, "ReplayMaskLayerPauseIcon")->isVisible(), pauseIcon);
    QCOMPARE(label(layer, "ReplayMaskLayerEndToast")->isVisible(), endTip);
    QCOMPARE(label(layer, "ReplayMaskLayerLoadingBackLabel")->isVisible(), loading);
    QWidget *animation = loadingAnimation(layer);
    QVERIFY(animation);
    QCOMPARE(animation->isVisible(), loading);
    auto *movie = static_cast<QLabel *>(animation)->movie();
    QVERIFY(movie && movie->isValid());
    // The movie must also stand still when it is hidden, not only be out of sight.
    QCOMPARE(movie->state() == QMovie::Running, loading);
    QCOMPARE(layer.findChild<QPushButton *>(QStringLiteral("MMToolbarPlayBtn"))->isVisible(), playButton);

    // A value outside the looks changes none of them, but is kept and told.
    layer.SetState(MMMaskLayer::PlayStatus(7));
    QCOMPARE(int(layer.State()), 7);
    QCOMPARE(stages.count(), 2);
    QCOMPARE(label(layer, "ReplayMaskLayerPauseIcon")->isVisible(), pauseIcon);
    QCOMPARE(label(layer, "ReplayMaskLayerEndToast")->isVisible(), endTip);
    QCOMPARE(animation->isVisible(), loading);
}

// A click asks for the opposite of the current state: pause while playing, play while paused.
// Loading and ended ask for nothing, nor do the right button or a layer with its controls off.
void TestMMMaskLayer::clickOnPicture_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("plays");
    QTest::addColumn<int>("pauses");
    QTest::newRow("playing") << 0 << true << Qt::LeftButton << 0 << 1;
    QTest::newRow("paused") << 1 << true << Qt::LeftButton << 1 << 0;
    QTest::newRow("loading") << 2 << true << Qt::LeftButton << 0 << 0;
    QTest::newRow("ended") << 3 << true << Qt::LeftButton << 0 << 0;
    QTest::newRow("right button") << 0 << true << Qt::RightButton << 0 << 0;
    QTest::newRow("disabled playing") << 0 << false << Qt::LeftButton << 0 << 0;
    QTest::newRow("disabled paused") << 1 << false << Qt::LeftButton << 0 << 0;
}

void TestMMMaskLayer::clickOnPicture()
{
    QFETCH(int, status);
    QFETCH(bool, enabled);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, plays);
    QFETCH(int, pauses);
    MMMaskLayer layer(true);
    layer.resize(640, 360);
    layer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layer));
    layer.SetState(MMMaskLayer::PlayStatus(status));
    layer.SetControlsEnabled(enabled);
    QSignalSpy played(&layer, &MMMaskLayer::signal_play);
    QSignalSpy paused(&layer, &MMMaskLayer::signal_pause);
    // Clear of the bar: in a layer of 640 x 360 the bar is 480 wide, from x 80, and covers y 282
    // to 329, so a click at y 100 meets the picture.
    QTest::mouseClick(&layer, button, Qt::NoModifier, QPoint(320, 100));
    QCOMPARE(played.count(), plays);
    QCOMPARE(paused.count(), pauses);
    // The bar's own controls follow the switch.
    QCOMPARE(layer.toolbar()->slider()->isEnabled(), enabled);
    QCOMPARE(layer.findChild<QPushButton *>(QStringLiteral("MMToolbarNotLoopBtn"))->isEnabled(), enabled);
}

void TestMMMaskLayer::barHidesAndComesBack()
{
    MMMaskLayer layer(true);
    layer.resize(640, 360);
    // The controls are off for the whole test, to show that hiding and coming back do not depend
    // on them.
    layer.SetControlsEnabled(false);
    layer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layer));
    KX::MMToolbarView *bar = layer.toolbar();
    QVERIFY(bar->isVisible());
    QVERIFY(layer.hideTimer()->isActive());
    QCOMPARE(layer.hideTimer()->interval(), 3000);
    // Emits the signal without waiting the 3 seconds. The timer itself keeps running, so it is
    // stopped before the move; if it were active afterwards, the move would have started it.
    QMetaObject::invokeMethod(layer.hideTimer(), "timeout");
    QVERIFY(!bar->isVisible());
    // A move over the layer brings it back, even with the controls off, without a new timer.
    layer.hideTimer()->stop();
    QTest::mouseMove(&layer, QPoint(100, 100));
    // Tried repeatedly, as the window system may deliver the move late.
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(!layer.hideTimer()->isActive());
    // Entering the bar holds the timer; leaving it starts it again.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bar, &enter);
    QVERIFY(!layer.hideTimer()->isActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    QVERIFY(layer.hideTimer()->isActive());
}

void TestMMMaskLayer::endedThenPositionZero()
{
    MMMaskLayer layer(true);
    layer.SetDuration(42);
    layer.SetPosition(20);
    layer.SetEndTip(QStringLiteral("播放结束"));
    layer.SetState(MMMaskLayer::Ended);
    // Reaching the end pulls the slider from 20 to the full duration of 42.
    QCOMPARE(layer.SliderValue(), 42);
    QCOMPARE(label(layer, "ReplayMaskLayerEndToast")->text(), QStringLiteral("播放结束"));
    layer.SetPosition(0);
    // The ended state does not hold the slider at the end; a new position still moves it.
    QCOMPARE(layer.SliderValue(), 0);
}

// The odd size shows the rounding down: the bar is 3003 / 4 = 750 wide and starts at x 251 / 2 =
// 125. The pause icon lands at (470, 270) and the end tip at (425, 275).
void TestMMMaskLayer::geometry()
{
    MMMaskLayer layer(true);
    layer.resize(1001, 601);
    layer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layer));
    const QRect bar = layer.toolbar()->geometry();
    QCOMPARE(bar.width(), 1001 * 3 / 4);
    QCOMPARE(bar.height(), 48);
    QCOMPARE(bar.x(), (1001 - 1001 * 3 / 4) / 2);
    // QRect::bottom() is the last row inside, so one is added to get the edge. It lies 30 above
    // the layer's lower edge, at 571, and the bar's top at 523.
    QCOMPARE(bar.bottom() + 1, 601 - 30);
    QCOMPARE(label(layer, "ReplayMaskLayerPauseIcon")->pos(), QPoint((1001 - 60) / 2, (601 - 60) / 2));
    QCOMPARE(label(layer, "ReplayMaskLayerEndToast")->pos(), QPoint((1001 - 150) / 2, (601 - 50) / 2));
}

void TestMMMaskLayer::speedChooser()
{
    MMMaskLayer layer(false, nullptr, true);
    layer.resize(1600, 900);
    layer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layer));
    // The chooser is built on the first click on the speed button and kept from then on.
    QVERIFY(!layer.speedWidget());
    QSignalSpy speeds(&layer, &MMMaskLayer::sigSpeedChanged);
    QPushButton *speedButton = layer.findChild<QPushButton *>(QStringLiteral("MMToolbarSpeedBtn"));
    QTest::mouseClick(speedButton, Qt::LeftButton);
    PMMSpeedWidget *chooser = layer.speedWidget();
    QVERIFY(chooser);
    QVERIFY(chooser->isVisible());
    QVERIFY(!layer.toolbar()->isVisible());
    // As wide as the layer and 166 high along its lower edge, so its top is at 734.
    QCOMPARE(chooser->geometry(), QRect(0, 900 - 166, 1600, 166));
    // While it is open a move does not bring the bar back.
    QTest::mouseMove(&layer, QPoint(300, 300));
    // The second move is sure to change the pointer's place, even if it was already at the first
    // point.
    QTest::mouseMove(&layer, QPoint(310, 300));
    QVERIFY(!layer.toolbar()->isVisible());

    // The chooser's buttons are found by id: 78 is 1.5 and 76 is 1.0. Choosing one closes the
    // chooser.
    QTest::mouseClick(chooser->button(78), Qt::LeftButton);
    QCOMPARE(speeds.count(), 1);
    QCOMPARE(speeds.first().at(0).toFloat(), 1.5f);
    QCOMPARE(speedButton->text(), QStringLiteral("1.5X"));
    QVERIFY(!chooser->isVisible());

    // A second click opens the same chooser; a click on the picture closes it.
    QTest::mouseClick(&layer, Qt::LeftButton, Qt::NoModifier, QPoint(800, 200));
    // The speed button sits on the bar, which opening the chooser has hidden, so the bar is shown
    // by hand before the next click.
    layer.toolbar()->show();
    QTest::mouseClick(speedButton, Qt::LeftButton);
    QCOMPARE(layer.speedWidget(), chooser);
    QVERIFY(chooser->isVisible());
    // The right button closes the chooser as well, though it neither plays nor pauses.
    QTest::mouseClick(&layer, Qt::RightButton, Qt::NoModifier, QPoint(800, 200));
    QVERIFY(!chooser->isVisible());
    layer.toolbar()->show();
    QTest::mouseClick(speedButton, Qt::LeftButton);
    QTest::mouseClick(chooser->button(76), Qt::LeftButton);
    QCOMPARE(speeds.constLast().at(0).toFloat(), 1.0f);
    // At normal speed the button goes back to its caption instead of showing 1.0X.
    QCOMPARE(speedButton->text(), QStringLiteral("倍速"));
}

void TestMMMaskLayer::keyTimeMark()
{
    MMMaskLayer layer(false, nullptr, true);
    layer.resize(1200, 675);
    layer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layer));
    // The key time is a point within the duration, here 150 of 600, so both are set before the
    // label is made.
    layer.SetDuration(600);
    layer.SetKeyTime(150);
    layer.InitKeyTimeLabel();
    QLabel *tip = label(layer, "MMMaskLayerKeyTime");
    QVERIFY(tip);
    QVERIFY(!tip->isVisible());
    QLabel *mark = layer.toolbar()->keyTimeMark();
    QVERIFY(mark);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(mark, &enter);
    QVERIFY(tip->isVisible());
    const QPoint at = layer.toolbar()->keyTimeMarkPos();
    // Centres a tip 76 wide over a mark 4 wide: 38 - 2 = 36 to the left of the mark and 33 above
    // it. With the mark at x 300 the tip starts at 264, and both have their middle at 302.
    QCOMPARE(tip->pos(), QPoint(at.x() - (76 / 2 - 4 / 2), at.y() - 33));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(mark, &leave);
    QVERIFY(!tip->isVisible());

    QSignalSpy positions(&layer, &MMMaskLayer::signal_posChanged);
    // A click on the mark jumps to the key time itself, wherever on the mark it lands.
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.first().at(0).toInt(), 150);
    // Hiding the bar hides the tip with it.
    QApplication::sendEvent(mark, &enter);
    // No leave event is sent this time, so the tip can go only because the bar does.
    layer.toolbar()->hide();
    QVERIFY(!tip->isVisible());
}

QTEST_MAIN(TestMMMaskLayer)
#include "tst_mmmasklayer.moc"
