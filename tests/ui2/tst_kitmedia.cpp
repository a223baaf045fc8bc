/*
 * Drives a set of Qt widgets with hand-made mouse and timer events and checks the values, texts,
 * icons, styles and signals that come back. Small helpers send the events straight to the widget
 * under test, so results can be read on the next line without waiting for an event loop. Each test
 * builds its own widgets on the stack and, where signals matter, attaches a spy before the action
 * it measures. No state passes from one test to the next.
 */
#include "pcombobox.h"
#include "phtabbar.h"
#include "pproxystyle.h"
#include "ptinputtextwidget.h"
#include "puiconbutton.h"
#include "puloadingwidget.h"
#include "pumediatoolbar.h"
#include "puslider.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTextEdit>
#include <QTimerEvent>
#include <QtTest>

namespace {
// sendEvent delivers synchronously and leaves ownership with the caller, so the event can live on
// the stack and its effects are visible on return. The button is passed twice: as the cause, and
// as the set held afterwards.
void press(QWidget *w, Qt::MouseButton button, const QPoint &pos)
{
    QMouseEvent e(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void release(QWidget *w, Qt::MouseButton button, const QPoint &pos)
{
    // The held set describes the state after the event, so a release names its button as the cause
    // but passes NoButton for what is still down.
    QMouseEvent e(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), button, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void tick(PULoadingWidget *w)
{
    // Carrying the spinner's own timer id makes one animation step happen at once. The spinner
    // must be shown first, since its id is 0 while hidden.
    QTimerEvent e(w->timerId());
    QApplication::sendEvent(w, &e);
}
} // namespace

class TestKitMedia : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test does not run a slot ending in _data as a test of its own; it calls it to fill the
    // rows, then runs the like-named slot once per row.
    void sliderSeeksWhereReleased_data();
    void sliderSeeksWhereReleased();
    void sliderIgnoresRightButtonAndKeys();
    void sliderWithoutWidthKeepsValue();
    void newToolbarIsStopped();
    void toolbarHeldSliderIgnoresPosition();
    void spinnerRunsOnlyWhileShown();
    void spinnerBarGeometry();
    void tabBarSelection();
    void tabBarSingleTabAndCursors();
    void tabBarClickLeftButtonOnly();
    void comboBoxListBelowBox();
    void scriptInputRunsOnlyText();
};

// Expected seeks follow minimum + x * (maximum - minimum) / 200, cut to an integer and held inside
// the range. With 0 to 300, x = 50 gives 75 and x = 199 gives 298.5, hence 298. With 100 to 200, x
// = 100 gives 100 + 50 = 150.
void TestKitMedia::sliderSeeksWhereReleased_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("seek");
    QTest::newRow("a quarter") << 0 << 300 << 50 << 75;
    QTest::newRow("past the right end") << 0 << 300 << 250 << 300;
    QTest::newRow("past the left end") << 0 << 300 << -10 << 0;
    QTest::newRow("left edge") << 0 << 300 << 0 << 0;
    // One past the last pixel, which is 199: x = 200 is where the formula first reaches the full
    // maximum.
    QTest::newRow("right edge") << 0 << 300 << 200 << 300;
    QTest::newRow("truncated") << 0 << 300 << 199 << 298;
    QTest::newRow("shifted range") << 100 << 200 << 100 << 150;
    QTest::newRow("empty range") << 0 << 0 << 120 << 0;
}

void TestKitMedia::sliderSeeksWhereReleased()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, x);
    QFETCH(int, seek);
    PUSlider slider;
    slider.resize(200, 20);
    slider.setRange(minimum, maximum);
    QSignalSpy seeks(&slider, &PUSlider::sigSeekPotion);
    // The press is kept on the widget, at 0 to 199, while the release gets the raw x. A pointer
    // can leave the slider during a drag, and the release position decides the seek.
    press(&slider, Qt::LeftButton, QPoint(qBound(0, x, 199), 10));
    QVERIFY(slider.isPressed());
    release(&slider, Qt::LeftButton, QPoint(x, 10));
    QVERIFY(!slider.isPressed());
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.first().first().toInt(), seek);
    QCOMPARE(slider.value(), seek);
}

void TestKitMedia::sliderIgnoresRightButtonAndKeys()
{
    PUSlider slider;
    slider.resize(200, 20);
    slider.setRange(0, 100);
    slider.setValue(40);
    QSignalSpy seeks(&slider, &PUSlider::sigSeekPotion);
    press(&slider, Qt::RightButton, QPoint(150, 10));
    QVERIFY(!slider.isPressed());
    release(&slider, Qt::RightButton, QPoint(150, 10));
    QCOMPARE(seeks.count(), 0);
    // Home comes last, so a slider that obeyed these keys would end at 0 instead of 40.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(&slider, key);
    QCOMPARE(slider.value(), 40);
    QCOMPARE(seeks.count(), 0);
}

void TestKitMedia::sliderWithoutWidthKeepsValue()
{
    PUSlider slider;
    slider.setRange(0, 100);
    slider.setValue(40);
    slider.resize(0, 20);
    QCOMPARE(slider.width(), 0);
    // Width 0 leaves no pixel scale to divide by, so a position maps to the current value.
    QCOMPARE(slider.valueAt(0), 40);
    QSignalSpy seeks(&slider, &PUSlider::sigSeekPotion);
    press(&slider, Qt::LeftButton, QPoint(0, 10));
    release(&slider, Qt::LeftButton, QPoint(0, 10));
    // The click still reports exactly one seek, and it carries the value the slider holds.
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.first().first().toInt(), slider.value());
}

void TestKitMedia::newToolbarIsStopped()
{
    PUMediaToolbar bar;
    QCOMPARE(bar.height(), 34);
    QCOMPARE(bar.positionLabel()->text(), QStringLiteral("00:00:00"));
    QCOMPARE(bar.durationLabel()->text(), QStringLiteral("00:00:00"));
    QCOMPARE(bar.slider()->objectName(), QStringLiteral("MediaSlider"));
    QCOMPARE(bar.slider()->maximum(), 0);
    QCOMPARE(bar.playState(), 0);
    QCOMPARE(bar.playButton()->iconPath(), QStringLiteral(":/image_svg/btn_play_normal.svg"));
    // State 1 offers pause; states 0 and 2 both offer play, so the icon alone does not tell those
    // two apart.
    bar.setPlayState(1);
    QCOMPARE(bar.playButton()->iconPath(), QStringLiteral(":/image_svg/btn_pause_normal.svg"));
    bar.setPlayState(2);
    QCOMPARE(bar.playButton()->iconPath(), QStringLiteral(":/image_svg/btn_play_normal.svg"));

    // The duration goes first because the slider's maximum is 0 until then, leaving no room for
    // 61. 3725 seconds split into 3600 + 2 * 60 + 5, hence 01:02:05.
    bar.setDuration(3725);
    bar.setPosition(61);
    QCOMPARE(bar.durationLabel()->text(), QStringLiteral("01:02:05"));
    QCOMPARE(bar.slider()->value(), 61);
    bar.reset();
    QCOMPARE(bar.slider()->maximum(), 0);
    QCOMPARE(bar.positionLabel()->text(), QStringLiteral("00:00:00"));
}

void TestKitMedia::toolbarHeldSliderIgnoresPosition()
{
    PUMediaToolbar bar;
    bar.resize(400, 34);
    // Showing the bar lets its layout give the slider a real width, which the seek arithmetic
    // below divides by.
    bar.show();
    bar.setDuration(300);
    bar.setPosition(10);
    QSignalSpy seeks(&bar, &PUMediaToolbar::sigSeekPotion);
    PUSlider *slider = bar.slider();
    QVERIFY(slider->width() > 0);
    press(slider, Qt::LeftButton, QPoint(5, 10));
    const int held = slider->value();
    // While the slider is held, playback progress reaches only the label (100 s is 00:01:40).
    // Moving the handle as well would pull it away from the user's pointer.
    bar.setPosition(100);
    QCOMPARE(bar.positionLabel()->text(), QStringLiteral("00:01:40"));
    QCOMPARE(slider->value(), held);
    release(slider, Qt::LeftButton, QPoint(slider->width() / 2, 10));
    QCOMPARE(seeks.count(), 1);
    // The half width is an integer division, so an odd width lands just short of the middle: for
    // 201 pixels, 300 * 100 / 201 = 149.25 gives 149, not 150.
    QCOMPARE(seeks.first().first().toInt(), int(300.0 * (slider->width() / 2) / slider->width()));
    // Once released, the slider follows the position again.
    bar.setPosition(160);
    QCOMPARE(slider->value(), 160);
}

void TestKitMedia::spinnerRunsOnlyWhileShown()
{
    PULoadingWidget spinner;
    QCOMPARE(spinner.timerId(), 0);
    QCOMPARE(spinner.position(0), 133);
    QCOMPARE(spinner.position(1), 116);
    QCOMPARE(spinner.position(2), 100);
    spinner.resize(31, 23);
    spinner.show();
    QVERIFY(spinner.timerId() != 0);
    // A step adds 12 to each bar that is moving up in value: 133 becomes 145, 116 becomes 128 and
    // 100 becomes 112.
    tick(&spinner);
    QCOMPARE(spinner.position(0), 145);
    QCOMPARE(spinner.position(1), 128);
    QCOMPARE(spinner.position(2), 112);
    QCOMPARE(spinner.direction(0), 1);
    tick(&spinner);
    // 145 + 12 would be 157, so the bar stops at 150 and turns round, while the second bar goes on
    // from 128 to 140 in its old direction.
    QCOMPARE(spinner.position(0), 150);
    QCOMPARE(spinner.direction(0), -1);
    QCOMPARE(spinner.position(1), 140);
    spinner.hide();
    QCOMPARE(spinner.timerId(), 0);
    spinner.show();
    QVERIFY(spinner.timerId() != 0);
    // Hiding stops the timer but keeps the positions, so the animation resumes where it left off.
    QCOMPARE(spinner.position(0), 150);
}

void TestKitMedia::spinnerBarGeometry()
{
    PULoadingWidget spinner;
    spinner.resize(31, 23);
    QCOMPARE(spinner.barRect(0).size(), QSize(3, 8));
    // The bar width is 31 * 36 / 310 = 3.6, cut to 3 in the rectangle, while the radius keeps the
    // fraction as 1.8. Scaling by ten and rounding avoids comparing floating-point values exactly.
    QCOMPARE(qRound(spinner.barRadius() * 10), 18);
    // Positions at or beyond 100 rest at the bottom.
    QCOMPARE(spinner.barRect(0), QRect(0, 23 - 8, 3, 8));
    // The middle bar is centred on 15 and starts at 15 - 1.8, cut to 13; the last one ends at the
    // right edge and starts at 31 - 3.6, cut to 27.
    QCOMPARE(spinner.barRect(1).x(), int(15 - spinner.barRadius()));
    QCOMPARE(spinner.barRect(2).x(), int(31 - 31 * 36.0 / 310));
}

void TestKitMedia::tabBarSelection()
{
    PHTabBar bar({{1, QStringLiteral("Users")}, {2, QStringLiteral("Students")}});
    QCOMPARE(bar.currentId(), -1);
    QCOMPARE(bar.maximumHeight(), 36);
    QSignalSpy changed(&bar, &PHTabBar::sigCurrentChanged);
    // The lambda runs inside setCurrentId, so the flag records whether the tab was already marked
    // when listeners heard of the change.
    bool markedBeforeSignal = false;
    connect(&bar, &PHTabBar::sigCurrentChanged, this,
            [&] { markedBeforeSignal = bar.items().at(1)->isSelected(); });
    bar.setCurrentId(2);
    QCOMPARE(changed.count(), 1);
    QVERIFY(markedBeforeSignal);
    QVERIFY(!bar.items().at(0)->isSelected());
    QVERIFY(bar.items().at(0)->label()->styleSheet().contains(QStringLiteral("#666666")));
    QVERIFY(bar.items().at(1)->underline()->styleSheet().contains(QStringLiteral("#03B5AD")));
    // Selecting the current id again is silent; only a change emits.
    bar.setCurrentId(2);
    QCOMPARE(changed.count(), 1);

    // A bar without tabs still accepts an id and announces it, so the id need not match an
    // existing item.
    PHTabBar empty;
    QSignalSpy emptyChanged(&empty, &PHTabBar::sigCurrentChanged);
    empty.setCurrentId(4);
    QCOMPARE(emptyChanged.count(), 1);
    QCOMPARE(empty.currentId(), 4);
}

void TestKitMedia::tabBarSingleTabAndCursors()
{
    PHTabBar bar({{7, QStringLiteral("Users")}});
    bar.setCurrentId(7);
    PHTabBarItemWidget *only = bar.items().at(0);
    // A lone tab is current but not drawn as selected: there is nothing to switch to, so it keeps
    // the arrow cursor and a fully transparent underline.
    QVERIFY(!only->isSelected());
    QCOMPARE(only->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(only->underline()->styleSheet().contains(QStringLiteral("#00000000")));
    bar.addItem({8, QStringLiteral("Students")});
    QCOMPARE(bar.items().at(0)->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(bar.items().at(1)->cursor().shape(), Qt::PointingHandCursor);
    // The id set earlier was remembered, so the first tab becomes marked as soon as a second one
    // exists, without another setCurrentId call.
    QVERIFY(bar.items().at(0)->isSelected());
}

void TestKitMedia::tabBarClickLeftButtonOnly()
{
    PHTabBar bar({{1, QStringLiteral("A")}, {2, QStringLiteral("B")}});
    PHTabBarItemWidget *second = bar.items().at(1);
    QSignalSpy clicked(second, &PClickedWidget::sigCliked);
    press(second, Qt::RightButton, QPoint(5, 5));
    release(second, Qt::RightButton, QPoint(5, 5));
    QCOMPARE(bar.currentId(), -1);
    QCOMPARE(clicked.count(), 0);
    // The release may land outside the tab.
    press(second, Qt::LeftButton, QPoint(5, 5));
    release(second, Qt::LeftButton, QPoint(500, 500));
    QCOMPARE(bar.currentId(), 2);
    QCOMPARE(clicked.count(), 1);
    // The signal's second argument identifies the clicked tab by its uuid.
    QCOMPARE(clicked.first().at(1).toUuid(), second->uuid());
}

void TestKitMedia::comboBoxListBelowBox()
{
    PComboBox combo;
    combo.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    combo.resize(120, 28);
    QCOMPARE(combo.view()->objectName(), QStringLiteral("comboBoxListView"));
    QVERIFY(combo.view()->parentWidget()->windowFlags() & Qt::NoDropShadowWindowHint);
    QVERIFY(qobject_cast<PProxyStyle *>(combo.style()));
    // A hint of 0 makes Qt drop the list below the box instead of laying it over the current item.
    QCOMPARE(combo.style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, &combo), 0);

    QStyleOptionComboBox option;
    option.initFrom(&combo);
    // Mode 0 places the popup at (0, 3) and keeps the base size; mode 1 leaves the geometry and
    // the popup hint to the underlying style, which makes it the reference here.
    PProxyStyle shifted(0);
    PProxyStyle plain(1);
    const QRect base = plain.subControlRect(QStyle::CC_ComboBox, &option,
                                            QStyle::SC_ComboBoxListBoxPopup, &combo);
    QCOMPARE(shifted.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo),
             QRect(0, 3, base.width(), base.height()));
    // Without a widget even mode 0 leaves the rectangle alone.
    QCOMPARE(shifted.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, nullptr),
             plain.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, nullptr));
    QCOMPARE(plain.styleHint(QStyle::SH_ComboBox_Popup, nullptr, &combo),
             QApplication::style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, &combo));
}

void TestKitMedia::scriptInputRunsOnlyText()
{
    PTInputTextWidget input;
    QCOMPARE(input.objectName(), QStringLiteral("PTInputTextWidget"));
    QCOMPARE(input.runButton()->text(), QStringLiteral("Go"));
    QSignalSpy run(&input, &PTInputTextWidget::sigRunTextChanged);
    // The input is still empty, so the click must not emit anything.
    input.runButton()->click();
    QCOMPARE(run.count(), 0);
    input.textEdit()->setPlainText(QStringLiteral("document.title"));
    input.runButton()->click();
    QCOMPARE(run.count(), 1);
    QCOMPARE(run.first().first().toString(), QStringLiteral("document.title"));
}

QTEST_MAIN(TestKitMedia)
#include "tst_kitmedia.moc"
