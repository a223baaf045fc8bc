// The control widgets of board media: time text, the slider under the user's hand, elided
// names, the playing look, the player window's layout and its click filter.
#include "boardaudiomediawidget.h"
#include "boardplayermediawidget.h"
#include "boardvideomediawidget.h"
#include "klocale.h"
#include "logcapture.h"

#include <QFrame>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPushButton>
#include <QtTest>

using namespace KX;

namespace {

// A controls variant ready to be clicked, as the player window builds it.
BoardPlayerMediaWidget *playerControls(QGraphicsItem *parent)
{
    // 800 by 450 is the base for the pixel values in playerLayout and for the owner rectangle in
    // playerClicks; a change here breaks both.
    auto *widget = new BoardPlayerMediaWidget(parent);
    widget->showControls();
    widget->resize(800, 450);
    return widget;
}

// The caller owns the result. Every kind other than "audio" gives player controls, so a misspelt
// row name would quietly test the player.
BoardMediaWidget *make(const QString &kind)
{
    if (kind == QLatin1String("audio"))
        return new BoardAudioMediaWidget;
    return playerControls(nullptr);
}

} // namespace

// Each slot builds its own widgets, so the loaded locale is the state they share. Qt Test pairs a
// slot with the "_data" slot of the same name and runs it once per row.
class TestBoardMediaWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void timeText_data();
    void timeText();
    void heldSliderIgnoresPositions_data();
    void heldSliderIgnoresPositions();
    void sliderPressJumpsAndReleaseReports();
    void zeroDurationHidesSlider();
    void longNameElidedOnlyOnTheCard();
    void audioPlayingLook();
    void videoThumbnailStandsAside();
    void playerLayout();
    void playerClicks_data();
    void playerClicks();
};

void TestBoardMediaWidgets::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

void TestBoardMediaWidgets::timeText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // 605 seconds is 10 * 60 + 5, shown as 10:05, and 61 is shown as 01:01. The card greys the
    // total and puts a bare slash before it; the player keeps one colour and sets spaces around
    // the slash.
    QTest::newRow("audio") << "audio" << "<font color='#333333'>01:01</font><font color='#BFBFBF'>/10:05</font>";
    QTest::newRow("player") << "player" << "<font color='#FFFFFF'>01:01</font><font color='#FFFFFF'> / 10:05</font>";
}

void TestBoardMediaWidgets::timeText()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    std::unique_ptr<BoardMediaWidget> widget(make(kind));
    widget->setDuration(605);
    widget->setPlayPosition(61);
    QCOMPARE(widget->timeLabel()->text(), text);
    QCOMPARE(widget->slider()->maximum(), 605);
    QCOMPARE(widget->slider()->value(), 61);
}

void TestBoardMediaWidgets::heldSliderIgnoresPositions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("audio") << "audio";
    QTest::newRow("player") << "player";
}

// While the slider is held, incoming positions must change neither the handle, the stored position
// nor the time text, or playback would pull the handle away from the user.
void TestBoardMediaWidgets::heldSliderIgnoresPositions()
{
    QFETCH(QString, kind);
    std::unique_ptr<BoardMediaWidget> widget(make(kind));
    widget->setPlaying(true);
    widget->setDuration(100);
    widget->setPlayPosition(10);
    const QString before = widget->timeLabel()->text();
    // setSliderDown stands for the user's press without needing a shown window or mouse events.
    widget->slider()->setSliderDown(true);
    widget->setPlayPosition(50);
    QCOMPARE(widget->slider()->value(), 10);
    QCOMPARE(widget->position(), 10);
    QCOMPARE(widget->timeLabel()->text(), before);
    widget->setFinished(true); // the end does not move a held slider either
    QCOMPARE(widget->position(), 10);
    widget->slider()->setSliderDown(false);
    // 50 is sent again after the release, so the test does not ask whether the position skipped
    // during the hold is caught up.
    widget->setPlayPosition(50);
    QCOMPARE(widget->slider()->value(), 50);
}

void TestBoardMediaWidgets::sliderPressJumpsAndReleaseReports()
{
    BoardAudioMediaWidget widget;
    QSignalSpy dragged(&widget, &BoardMediaWidget::progressSliderDragged);
    widget.setDuration(200);
    // Paused: the slider is disabled and its release reports nothing.
    widget.slider()->setSliderDown(true);
    // QSlider emits sliderReleased from setSliderDown(false) even when disabled, so the widget
    // itself has to hold the report back.
    widget.slider()->setSliderDown(false);
    QCOMPARE(dragged.count(), 0);

    widget.setPlaying(true);
    QSlider *slider = widget.slider();
    // The report is checked before the mouse is released, so the press alone has to make the jump.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, slider->height() / 2));
    QVERIFY(!dragged.isEmpty());
    // The value is the duration times the share of the width, cut to a whole number. With a width
    // of 310 the press is at x = 77, and 200 * 77 / 310 = 49.67 gives 49.
    QCOMPARE(dragged.first().at(0).toInt(), int(200.0 * (slider->width() / 4) / slider->width()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, slider->height() / 2));
    // Keys do not move it.
    const int value = slider->value();
    // A plain QSlider would step on this key, so an unchanged value shows that the widget stops
    // it.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(slider->value(), value);
}

void TestBoardMediaWidgets::zeroDurationHidesSlider()
{
    BoardAudioMediaWidget widget;
    QWidget *frame = widget.widget();
    QVERIFY(frame);
    // isVisibleTo asks whether the slider would show if the frame did, so the frame need not be on
    // screen.
    QVERIFY(!widget.slider()->isVisibleTo(frame));
    widget.setDuration(30);
    QVERIFY(widget.slider()->isVisibleTo(frame));
    // Going back to zero must hide the slider again, not just leave it hidden at the start.
    widget.setDuration(0);
    QVERIFY(!widget.slider()->isVisibleTo(frame));
}

void TestBoardMediaWidgets::longNameElidedOnlyOnTheCard()
{
    BoardAudioMediaWidget audio;
    const QFontMetrics metrics(audio.nameLabel()->font());
    QString name = QStringLiteral("Lesson recording ");
    // The name is grown by measuring it in the label's own font, so it is too wide whatever font
    // the machine has.
    while (metrics.horizontalAdvance(name) <= 400)
        name += QStringLiteral("part ");
    audio.setName(name);
    QVERIFY(audio.nameLabel()->text() != name);
    QVERIFY(audio.nameLabel()->text().endsWith(QChar(0x2026)));
    QVERIFY(metrics.horizontalAdvance(audio.nameLabel()->text()) <= 395);
    audio.setName(QStringLiteral("short.mp3"));
    QCOMPARE(audio.nameLabel()->text(), QStringLiteral("short.mp3"));

    std::unique_ptr<BoardPlayerMediaWidget> player(playerControls(nullptr));
    player->setName(name);
    QCOMPARE(player->nameLabel()->text(), name);
}

void TestBoardMediaWidgets::audioPlayingLook()
{
    BoardAudioMediaWidget widget;
    QWidget *frame = widget.widget();
    widget.setDuration(60);
    widget.setPlaying(true);
    QVERIFY(widget.animation());
    QCOMPARE(widget.animation()->path(), QStringLiteral(":/Lottie/PlayingAnimation.json"));
    QCOMPARE(widget.animation()->geometry(), QRect(21, 18, 65, 65));
    // The animation must let the mouse through, or it would swallow clicks meant for what lies
    // under it.
    QVERIFY(widget.animation()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!widget.playButton()->isVisibleTo(frame));
    QVERIFY(widget.pauseButton()->isVisibleTo(frame));
    QVERIFY(widget.slider()->isEnabled());
    // A position other than 0 is needed here, or the reset checked after the finish would prove
    // nothing.
    widget.setPlayPosition(42);

    // setFinished alone ends the playing look: the animation goes, the position returns to 0 and
    // the play button comes back, with no setPlaying(false) call.
    widget.setFinished(true);
    QVERIFY(!widget.animation());
    QCOMPARE(widget.position(), 0);
    QCOMPARE(widget.slider()->value(), 0);
    QVERIFY(!widget.slider()->isEnabled());
    QVERIFY(widget.playButton()->isVisibleTo(frame));
    QVERIFY(!widget.pauseButton()->isVisibleTo(frame));
}

void TestBoardMediaWidgets::videoThumbnailStandsAside()
{
    QGraphicsRectItem owner(0, 0, 256, 144);
    auto *widget = new BoardVideoMediaWidget(&owner);
    QVERIFY(!widget->thumbnail()->pixmap(Qt::ReturnByValue).isNull()); // the default picture
    widget->setName(QStringLiteral("clip.mp4"));
    QCOMPARE(widget->toolTip(), QStringLiteral("clip.mp4"));
    widget->setPlaying(true);
    // Playing hides the owner item, not just the widget inside it, and also sets its opacity to 0;
    // stopping must undo both.
    QVERIFY(!owner.isVisible());
    QCOMPARE(owner.opacity(), 0.0);
    widget->setPlaying(false);
    QVERIFY(owner.isVisible());
    QCOMPARE(owner.opacity(), 1.0);
}

void TestBoardMediaWidgets::playerLayout()
{
    std::unique_ptr<BoardPlayerMediaWidget> w(playerControls(nullptr));
    QCOMPARE(w->closeButton()->pos(), QPoint(415, 60));
    QCOMPARE(w->enterMaxButton()->pos(), QPoint(335, 60));
    // The frame sits on the bottom edge: 450 - 90 = 360. The slider takes the last 20 pixels, from
    // 430 to 450.
    QCOMPARE(w->bottomFrame()->geometry(), QRect(0, 360, 800, 90));
    QCOMPARE(w->slider()->geometry(), QRect(0, 430, 800, 20));
    // The button starts 42 pixels left of and 42 above the centre at (400, 225).
    QCOMPARE(w->playButton()->pos(), QPoint(358, 183));
    // The size stays 800 by 450, so the changes below come from the look alone. The frame grows to
    // 150 and starts at 300; the slider moves up to 349 and ends 81 pixels above the bottom.
    w->setMaximizedLook(true);
    QVERIFY(w->enterMaxButton()->isHidden());
    QVERIFY(!w->leaveMaxButton()->isHidden());
    QCOMPARE(w->bottomFrame()->geometry(), QRect(0, 300, 800, 150));
    QCOMPARE(w->timeLabel()->pos(), QPoint(20, 450 - 81 - 25 - 22));
    QCOMPARE(w->slider()->geometry(), QRect(0, 450 - 81 - 20, 800, 20));
    // The viewer's variant has no controls but the finish notice.
    w->showViewerUi();
    QVERIFY(!w->hasControls());
    QVERIFY(w->finishFrame());
    QVERIFY(!w->playButton()->isEnabled());
    w->setFinished(true);
    QVERIFY(!w->finishFrame()->isHidden());
    // Playing again has to take the finish notice away.
    w->setPlaying(true);
    QVERIFY(w->finishFrame()->isHidden());
}

void TestBoardMediaWidgets::playerClicks_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("builtMsAgo");
    QTest::addColumn<QPointF>("drag");
    QTest::addColumn<bool>("replayShown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("paused: play") << false << 0 << QPointF(0, 0) << false << "play";
    // The drag is measured as a Manhattan length: 2 + 2 = 4 is still a click, while 3 + 2 = 5 in a
    // later row is a drag.
    QTest::newRow("playing: pause") << true << 600 << QPointF(2, 2) << false << "pause";
    // While playing, a click within 500 ms of building is dropped. The first row has an age of 0
    // and still plays, so the delay does not hold back a click while paused.
    QTest::newRow("right after building") << true << 100 << QPointF(0, 0) << false << "";
    QTest::newRow("drag of 5") << true << 600 << QPointF(3, 2) << false << "";
    QTest::newRow("drag while paused") << false << 600 << QPointF(0, 5) << false << "";
    QTest::newRow("replay shown") << false << 600 << QPointF(0, 0) << true << "";
}

void TestBoardMediaWidgets::playerClicks()
{
    QFETCH(bool, playing);
    QFETCH(int, builtMsAgo);
    QFETCH(QPointF, drag);
    QFETCH(bool, replayShown);
    QFETCH(QString, expected);
    QGraphicsScene scene;
    auto *owner = new QGraphicsRectItem(0, 0, 800, 450);
    scene.addItem(owner);
    BoardPlayerMediaWidget *widget = playerControls(owner);
    // Qt needs both items in the same scene for a scene event filter, so the owner is added to the
    // scene first.
    owner->installSceneEventFilter(widget);
    widget->setPlaying(playing);
    if (replayShown)
        widget->setFinished(true);
    // Back-dating the build time saves waiting. It is set just before the click, so the 100 ms row
    // has about 400 ms to spare on a slow machine.
    widget->setBuiltAt(QDateTime::currentDateTime().addMSecs(-builtMsAgo));
    // The spies start after the setup, so nothing emitted by setPlaying or setFinished is counted.
    QSignalSpy plays(widget, &BoardMediaWidget::playButtonClicked);
    QSignalSpy pauses(widget, &BoardMediaWidget::pauseButtonClicked);
    LogCapture log;

    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    release.setButtonDownScenePos(Qt::LeftButton, QPointF(100, 100));
    release.setScenePos(QPointF(100, 100) + drag);
    // sendEvent passes the event through the installed filters. No press is sent: the release
    // carries the button-down position, from which the drag can be measured.
    scene.sendEvent(owner, &release);

    // Both signals are counted in every row, so a click that triggers the wrong one fails too.
    QCOMPARE(plays.count(), expected == QLatin1String("play") ? 1 : 0);
    QCOMPARE(pauses.count(), expected == QLatin1String("pause") ? 1 : 0);
    // Of the rows above, "right after building" alone meets this condition; the other ignored
    // clicks are not checked for a log line.
    if (builtMsAgo < 500 && playing && drag.manhattanLength() < 5)
        QVERIFY(log.contains(QStringLiteral("click too fast.msecs=")));
}

QTEST_MAIN(TestBoardMediaWidgets)
#include "tst_boardmediawidgets.moc"
