/*
 * Drives a media tool bar and a speed chooser from outside, as their user and owner would, and
 * reads back labels, button visibility, slider values and signal counts. Each case builds its own
 * widgets and shares none, so the cases depend only on the locale texts and theme colours loaded
 * once before them. Cases that hit the slider by pixel first give the bar a size and wait until it
 * is exposed, because the expected value follows from the laid-out width.
 */
#include "klocale.h"
#include "mmtoolbarslider.h"
#include "mmtoolbarview.h"
#include "pmmspeedwidget.h"
#include "puengine.h"
#include "puispeedbutton.h"

#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QPushButton>
#include <QtTest>

using KX::MMToolbarView;

namespace {

// Both time labels carry the same object name, so they are told apart only by their order among
// the bar's children: position first, duration second. Another label of that name placed before
// them would shift both.
QLabel *positionLabel(MMToolbarView &bar) { return bar.findChildren<QLabel *>(QStringLiteral("MMToolbarLabel")).at(0); }
QLabel *durationLabel(MMToolbarView &bar) { return bar.findChildren<QLabel *>(QStringLiteral("MMToolbarLabel")).at(1); }
// Gives null when the bar has no such button; loopButtons and speedButtonText use that as proof
// that a bar was built without the loop pair.
QPushButton *button(QWidget &owner, const char *name)
{
    return owner.findChild<QPushButton *>(QLatin1String(name));
}

// The point of the slider's track at a share of its width, away from the handle's centre row.
QPoint trackPoint(QSlider *slider, double share) { return QPoint(int(slider->width() * share), slider->height() / 2); }

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name. A case that is not declared as a private slot is not
// run.
class TestMMToolbar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void timesShowHours_data();
    void timesShowHours();
    void trackClickJumpsAndReportsOnRelease();
    void handleDragReportsOnce();
    void heldSliderIgnoresPositions();
    void arrowKeysDoNothing();
    void playStates();
    void buttonsToggleAndReport();
    void disabledControlsIgnoreClicks();
    void loopButtons();
    void keyTimeMark_data();
    void keyTimeMark();
    void keyTimeMarkFollowsResize();
    void speedButtonText_data();
    void speedButtonText();
    void speedChooserOffersThreeSpeeds();
    void speedChooserReportsChoice();
};

void TestMMToolbar::initTestCase()
{
    // The expected tooltips and button texts below are the Chinese ones, so this locale has to be
    // in place before a bar is built.
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    PUEngine::initThemeColors();
}

void TestMMToolbar::timesShowHours_data()
{
    QTest::addColumn<int>("secs");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00:00";
    QTest::newRow("61 s") << 61 << "00:01:01";
    QTest::newRow("59:59") << 3599 << "00:59:59";
    QTest::newRow("one hour") << 3600 << "01:00:00";
    // 360000 / 3600 = 100, so the hour field has to grow past two digits and neither wrap nor cut.
    QTest::newRow("100 hours") << 360000 << "100:00:00";
}

void TestMMToolbar::timesShowHours()
{
    QFETCH(int, secs);
    QFETCH(QString, text);
    MMToolbarView bar(true);
    // The duration goes first: the position set next equals it, and a slider limits its value to
    // its range.
    bar.setDuration(secs);
    QCOMPARE(durationLabel(bar)->text(), text);
    bar.setPosition(secs);
    QCOMPARE(positionLabel(bar)->text(), text);
    QCOMPARE(bar.sliderValue(), secs);
}

void TestMMToolbar::trackClickJumpsAndReportsOnRelease()
{
    MMToolbarView bar(true);
    bar.resize(800, 48);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setDuration(100);
    // Starting at 10 keeps the handle far from the click, so the press lands on the bare track.
    bar.setPosition(10);
    QSignalSpy reported(&bar, &MMToolbarView::sliderPosChanged);
    KX::MMToolbarSlider *slider = bar.slider();
    const QPoint at = trackPoint(slider, 0.75);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
    // The press alone moves the slider: 0.75 of the width in a range of 100 is 75. The signal has
    // to wait for the release.
    QCOMPARE(slider->value(), 75);
    QCOMPARE(reported.count(), 0);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.first().at(0).toInt(), 75);
}

void TestMMToolbar::handleDragReportsOnce()
{
    MMToolbarView bar(false);
    bar.resize(800, 48);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setDuration(100);
    bar.setPosition(50);
    KX::MMToolbarSlider *slider = bar.slider();
    QSignalSpy reported(&bar, &MMToolbarView::sliderPosChanged);
    // Press on the handle itself, drag it and let go.
    QStyleOptionSlider option;
    // QSlider's own initStyleOption is protected, so the fields from which the style places the
    // handle are filled in by hand. If they differed from the slider's real state, the press would
    // miss the handle.
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, handle.center());
    // Shows that the press took hold of the handle; otherwise the rest would test a track click.
    QVERIFY(slider->isSliderDown());
    const QPoint to = trackPoint(slider, 0.25);
    // The move has no button as its cause but the left one as held, which is the form of a drag.
    QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(reported.count(), 1);
    // Compared with the slider's own value and not with 25, since the width of the handle and the
    // point where it was gripped shift the result a little.
    QCOMPARE(reported.first().at(0).toInt(), slider->value());
    QVERIFY(slider->value() < 50);
}

void TestMMToolbar::heldSliderIgnoresPositions()
{
    MMToolbarView bar(true);
    bar.resize(800, 48);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setDuration(100);
    KX::MMToolbarSlider *slider = bar.slider();
    const QPoint at = trackPoint(slider, 0.5);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
    // Taken after the press, so the comparison below holds whatever text the press itself left in
    // the label.
    const QString shown = positionLabel(bar)->text();
    bar.setPosition(10);
    // State 0 would otherwise send the slider to the end, as playStates shows, so a held slider
    // has to resist this as well as the position.
    bar.setPlayState(0);
    QCOMPARE(slider->value(), 50);
    QCOMPARE(positionLabel(bar)->text(), shown);
    QSignalSpy reported(&bar, &MMToolbarView::sliderPosChanged);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(reported.count(), 1);
    QCOMPARE(reported.first().at(0).toInt(), 50);
    // Released, it follows the player again.
    bar.setPosition(12);
    QCOMPARE(slider->value(), 12);
    QCOMPARE(positionLabel(bar)->text(), QStringLiteral("00:00:12"));
}

void TestMMToolbar::arrowKeysDoNothing()
{
    MMToolbarView bar(true);
    bar.setDuration(100);
    bar.setPosition(40);
    KX::MMToolbarSlider *slider = bar.slider();
    // Right followed by Left would cancel out in the value; the signal count also catches a move
    // that was undone. The spy is made after setPosition so that the setup is not counted.
    QSignalSpy changed(slider, &QSlider::valueChanged);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_End})
        QTest::keyClick(slider, key);
    QCOMPARE(slider->value(), 40);
    QCOMPARE(changed.count(), 0);
}

void TestMMToolbar::playStates()
{
    MMToolbarView bar(true);
    bar.show();
    QPushButton *play = button(bar, "MMToolbarPlayBtn");
    QPushButton *pause = button(bar, "MMToolbarPauseBtn");
    // A new bar counts as playing: it shows the button for the action that is possible next, which
    // is pause.
    QVERIFY(!play->isVisible());
    QVERIFY(pause->isVisible());
    bar.setDuration(90);
    bar.setPosition(30);
    // State 2 offers play and leaves the slider where it was.
    bar.setPlayState(2);
    QVERIFY(play->isVisible());
    QVERIFY(!pause->isVisible());
    QCOMPARE(bar.sliderValue(), 30);
    // State 0 also offers play but moves slider and label to the duration: 90 seconds read
    // 00:01:30. A later setPosition still moves them back.
    bar.setPlayState(0);
    QVERIFY(play->isVisible());
    QCOMPARE(bar.sliderValue(), 90);
    QCOMPARE(positionLabel(bar)->text(), QStringLiteral("00:01:30"));
    bar.setPosition(0);
    QCOMPARE(bar.sliderValue(), 0);
    bar.setPlayState(1);
    QVERIFY(!play->isVisible());
    QVERIFY(pause->isVisible());
}

void TestMMToolbar::buttonsToggleAndReport()
{
    MMToolbarView bar(true);
    bar.show();
    QPushButton *play = button(bar, "MMToolbarPlayBtn");
    QPushButton *pause = button(bar, "MMToolbarPauseBtn");
    QSignalSpy played(&bar, &MMToolbarView::playButtonClicked);
    QSignalSpy paused(&bar, &MMToolbarView::pauseButtonClicked);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(paused.count(), 1);
    // The click itself swaps the two buttons; no setPlayState is needed in between.
    QVERIFY(play->isVisible());
    QVERIFY(!pause->isVisible());
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(played.count(), 1);
    QVERIFY(pause->isVisible());
}

void TestMMToolbar::disabledControlsIgnoreClicks()
{
    // The third argument adds the speed button, which the last check of this case needs.
    MMToolbarView bar(true, nullptr, true);
    bar.resize(800, 48);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setDuration(100);
    bar.setControlsEnabled(false);
    QSignalSpy played(&bar, &MMToolbarView::playButtonClicked);
    QSignalSpy paused(&bar, &MMToolbarView::pauseButtonClicked);
    QSignalSpy slid(&bar, &MMToolbarView::sliderPosChanged);
    QSignalSpy looped(&bar, &MMToolbarView::notLoopBtnClicked);
    QSignalSpy speed(&bar, &MMToolbarView::sigSpeedBtnClicked);
    QTest::mouseClick(button(bar, "MMToolbarPauseBtn"), Qt::LeftButton);
    QTest::mouseClick(button(bar, "MMToolbarNotLoopBtn"), Qt::LeftButton);
    QTest::mouseClick(bar.slider(), Qt::LeftButton, Qt::NoModifier, trackPoint(bar.slider(), 0.5));
    // Counts cannot be negative, so a sum of 0 means that none of the four signals came.
    QCOMPARE(paused.count() + played.count() + slid.count() + looped.count(), 0);
    QCOMPARE(bar.sliderValue(), 0);
    // The speed button is not one of the controls that are switched off.
    QTest::mouseClick(button(bar, "MMToolbarSpeedBtn"), Qt::LeftButton);
    QCOMPARE(speed.count(), 1);
}

void TestMMToolbar::loopButtons()
{
    MMToolbarView bar(true);
    bar.show();
    QPushButton *loop = button(bar, "MMToolbarLoopBtn");
    QPushButton *notLoop = button(bar, "MMToolbarNotLoopBtn");
    QVERIFY(!loop->isVisible());
    QVERIFY(notLoop->isVisible());
    QCOMPARE(notLoop->toolTip(), QStringLiteral("单次播放"));
    QCOMPARE(loop->toolTip(), QStringLiteral("循环播放"));
    // The signals are named after the button that was clicked, not after the wish: notLoop is
    // visible while looping is off, so its click asks to turn looping on.
    QSignalSpy on(&bar, &MMToolbarView::notLoopBtnClicked);
    QSignalSpy off(&bar, &MMToolbarView::loopBtnClicked);
    QTest::mouseClick(notLoop, Qt::LeftButton);
    QCOMPARE(on.count(), 1);
    // Plays the part of the bar's owner, who answers the signal by setting the new mode.
    bar.setLoop(true);
    QVERIFY(loop->isVisible());
    QVERIFY(!notLoop->isVisible());
    QTest::mouseClick(loop, Qt::LeftButton);
    QCOMPARE(off.count(), 1);

    MMToolbarView plain(false);
    QVERIFY(!button(plain, "MMToolbarLoopBtn"));
    // With no loop buttons there is nothing to compare; the call only has to return.
    plain.setLoop(true);
}

void TestMMToolbar::keyTimeMark_data()
{
    QTest::addColumn<int>("secs");
    QTest::addColumn<bool>("marked");
    // A mark exists only strictly between 0 and the duration of 200, so both ends are refused as
    // well.
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("negative") << -3 << false;
    QTest::newRow("at the duration") << 200 << false;
    QTest::newRow("beyond the duration") << 250 << false;
    QTest::newRow("inside") << 50 << true;
}

void TestMMToolbar::keyTimeMark()
{
    QFETCH(int, secs);
    QFETCH(bool, marked);
    // The host is declared before the bar so that the bar, a child on the stack, is destroyed
    // first; in the other order the parent would try to delete it.
    QWidget host;
    MMToolbarView bar(true, &host);
    // The offset of 100, 200 makes positions in the host differ from positions in the bar, so the
    // two cannot be confused below.
    bar.setGeometry(100, 200, 800, 48);
    host.resize(1000, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The key time is judged against the duration, so the duration has to be known first.
    bar.setDuration(200);
    bar.setKeyTime(secs);
    QCOMPARE(bar.keyTimeMark() != nullptr, marked);
    QCOMPARE(bar.keyTime(), marked ? secs : -1);
    if (!marked) {
        QCOMPARE(bar.keyTimeMarkPos(), QPoint());
        return;
    }
    QSlider *slider = bar.slider();
    // Pixels per second times seconds, cut to a whole pixel. With a slider 600 wide at x 90 this
    // gives 90 + 50 * 3 = 240.
    const int x = int(slider->x() + secs * (double(slider->width()) / 200));
    QCOMPARE(bar.keyTimeMark()->pos(), QPoint(x, 18));
    QCOMPARE(bar.keyTimeMark()->size(), QSize(4, 12));
    QVERIFY(bar.keyTimeMark()->isVisible());
    // The same point in the host's coordinates: the bar's 100 is added to x, and 200 + 18 = 218.
    QCOMPARE(bar.keyTimeMarkPos(), QPoint(100 + x, 218));
}

void TestMMToolbar::keyTimeMarkFollowsResize()
{
    MMToolbarView bar(true);
    bar.resize(800, 48);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.setDuration(100);
    bar.setKeyTime(50);
    const int before = bar.keyTimeMark()->x();
    bar.resize(500, 48);
    // The window system may apply a resize late, so the width is waited for before the mark is
    // compared.
    QTRY_COMPARE(bar.width(), 500);
    QSlider *slider = bar.slider();
    QCOMPARE(bar.keyTimeMark()->x(), int(slider->x() + 50 * (double(slider->width()) / 100)));
    QVERIFY(bar.keyTimeMark()->x() < before);
}

void TestMMToolbar::speedButtonText_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("normal") << "1.0" << "倍速";
    QTest::newRow("1.25") << "1.25" << "1.25X";
    QTest::newRow("1.5") << "1.5" << "1.5X";
}

void TestMMToolbar::speedButtonText()
{
    QFETCH(QString, speed);
    QFETCH(QString, text);
    MMToolbarView bar(false, nullptr, true);
    QPushButton *speedButton = button(bar, "MMToolbarSpeedBtn");
    QVERIFY(speedButton);
    QCOMPARE(speedButton->text(), QStringLiteral("倍速"));
    // Moves the text away from its initial value first; without this the row for 1.0 would pass
    // even if setSpeedText did nothing.
    bar.setSpeedText(QStringLiteral("1.5"));
    bar.setSpeedText(speed);
    QCOMPARE(speedButton->text(), text);
    QVERIFY(!button(bar, "MMToolbarLoopBtn"));
}

void TestMMToolbar::speedChooserOffersThreeSpeeds()
{
    PMMSpeedWidget chooser;
    chooser.show();
    QCOMPARE(chooser.size(), QSize(1392, 166));
    QCOMPARE(chooser.objectName(), QStringLiteral("PMMSpeedWidget"));
    // All five ids have a button, but 75 and 79 stay hidden; 76 is selected from the start.
    const QList<int> shown{76, 77, 78};
    for (int id = 75; id <= 79; ++id) {
        PUISpeedButton *b = chooser.button(id);
        QVERIFY(b);
        QCOMPARE(b->isVisible(), shown.contains(id));
        QCOMPARE(b->objectName(), QStringLiteral("PUISpeedButton1"));
        QCOMPARE(b->size(), QSize(100, 66));
        QCOMPARE(b->isSelected(), id == 76);
    }
    QCOMPARE(chooser.button(77)->findChild<QLabel *>(QStringLiteral("labelSpeed"))->text(), QStringLiteral("1.25X"));
    // The expected colour goes through the same theme lookup, so the check does not depend on
    // which theme is active.
    QCOMPARE(chooser.button(76)->findChild<QLabel *>(QStringLiteral("labelSelected"))->styleSheet(),
             QStringLiteral("QLabel{background:%1}").arg(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))));
}

void TestMMToolbar::speedChooserReportsChoice()
{
    PMMSpeedWidget chooser;
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QSignalSpy changed(&chooser, &PMMSpeedWidget::sigSpeedChanged);
    QTest::mouseClick(chooser.button(78), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    // The signal carries the bare number, without the X that the button shows.
    QCOMPARE(changed.first().at(0).toString(), QStringLiteral("1.5"));
    QVERIFY(!chooser.isVisible());
    QVERIFY(chooser.button(78)->isSelected());
    QVERIFY(!chooser.button(76)->isSelected());
    // An id that is not one of the speeds selects nothing and reports nothing.
    PUClickeWidget::ID unknown;
    unknown.id = 12;
    chooser.onClicked(unknown);
    QCOMPARE(changed.count(), 1);
    // The unknown id also drops the earlier choice, so 78 is no longer selected either.
    for (int id = 75; id <= 79; ++id)
        QVERIFY(!chooser.button(id)->isSelected());
}

QTEST_MAIN(TestMMToolbar)
#include "tst_mmtoolbar.moc"
