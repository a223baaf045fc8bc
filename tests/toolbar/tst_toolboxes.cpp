/*
 * Drives the pop-up boxes of the tool bar with synthetic enter, leave, mouse and tablet events,
 * and checks when they open and close, where they sit, what they report and how they look. Each
 * test starts with a fresh window whose one button is the anchor, and a box made by makeBox reacts
 * to that button's events. A box takes its size from its QML root with a delay, so tests wait with
 * settled or a QTRY check before they measure it. The board mode set by useCourse outlives a test,
 * so cleanup puts it back to 0.
 */
#include "gadgetboxview.h"
#include "penboxview.h"
#include "screenshotboxview.h"
#include "shapeboxview.h"
#include "textboxview.h"
#include "toolbarfixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QtTest>

#include <memory>

using namespace toolbarfixture;
using namespace KX;

namespace {

// Counts the mouse moves that reach the QML scene.
class MoveCounter : public QObject
{
public:
    // Running total for the life of the counter: a test compares it after each step, not per step.
    int moves = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            ++moves;
        // False lets the event travel on, so counting does not change what the scene receives.
        return false;
    }
};

// Delivers one pen event synchronously, with pos in the target's own coordinates. The buttons
// argument is the state after the event, which is why a release passes Qt::NoButton; the pressure
// drops to 0 on release and is 0.5 otherwise.
void sendTablet(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QTabletEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), QTabletEvent::Stylus,
                       QTabletEvent::Pen, type == QEvent::TabletRelease ? 0.0 : 0.5, 0, 0, 0, 0, 0, Qt::NoModifier,
                       1, Qt::LeftButton, buttons);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

// A window with a tool-bar button at its right edge, and the box under test.
class TestToolBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around each test function and around each data row, so both
    // rows of placement get their own window and anchor.
    void init();
    void cleanup();

    void hoverShowsAndHides();
    void closedAnchorOpensNothing();
    void placement_data();
    void placement();
    void choicesAreReported();
    void resetRestoresDefaults_data();
    void resetRestoresDefaults();
    void minimalShapeBox();
    void tabletActsAsMouse();
    void gadgetGridClosesGaps();
    void usedItemsCloseTheirBox();
    void darkBoardLook();

private:
    // The box becomes a child of m_window and is deleted with it in cleanup, unless a test deletes
    // it sooner. Hiding it first means that a box found visible later was opened by the events the
    // test sent.
    template <typename Box>
    Box *makeBox()
    {
        auto *box = new Box(m_anchor, m_window.get());
        box->hide();
        return box;
    }
    // The widget follows its QML root's size a moment later.
    static bool settled(BoxView *box)
    {
        // Polls while events are processed and gives false on timeout, so callers wrap it in
        // QVERIFY. The root's size is in fractions and is rounded to compare with the widget's
        // whole pixels.
        return QTest::qWaitFor([box] { return box->size() == box->rootObject()->size().toSize(); });
    }
    // sendEvent returns after the event has been handled, so the result can be checked on the next
    // line without moving the real pointer.
    static void enter(QObject *target) { QEvent e(QEvent::Enter); QCoreApplication::sendEvent(target, &e); }
    static void leave(QObject *target) { QEvent e(QEvent::Leave); QCoreApplication::sendEvent(target, &e); }

    // Owns the anchor and, through makeBox, the boxes.
    std::unique_ptr<QWidget> m_window;
    // Belongs to m_window and dangles after cleanup until the next init sets it again.
    QPushButton *m_anchor = nullptr;
};

void TestToolBoxes::initTestCase()
{
    useCourse(0);
}

void TestToolBoxes::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_anchor = new QPushButton(m_window.get());
    m_anchor->setGeometry(740, 300, 26, 26);
    m_window->show();
    // A failure here makes Qt Test skip the test function, so no test runs on an unexposed window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestToolBoxes::cleanup()
{
    m_window.reset();
    // Runs after a failed test as well, so a dark board cannot leak into the next one.
    useCourse(0);
}

void TestToolBoxes::hoverShowsAndHides()
{
    PenBoxView *box = makeBox<PenBoxView>();
    // Making a box marks its anchor with this dynamic property; closedAnchorOpensNothing turns it
    // off again.
    QCOMPARE(m_anchor->property("box"), QVariant(true));
    QTimer *timer = box->hideTimer();
    QCOMPARE(timer->interval(), 250);
    QVERIFY(timer->isSingleShot());

    enter(m_anchor);
    QVERIFY(box->isVisible());
    leave(m_anchor);
    QVERIFY(timer->isActive());
    // Reaching the box before the delay ends keeps it open.
    enter(box);
    QVERIFY(!timer->isActive());
    QVERIFY(box->isVisible());

    leave(box);
    QVERIFY(timer->isActive());
    // With an interval of 0 the timer fires on the next pass of the event loop, so the test need
    // not sit out the 250 ms.
    timer->setInterval(0);
    timer->start();
    QTRY_VERIFY(!box->isVisible());

    // Back on the button within the delay: the pending hide is dropped.
    enter(m_anchor);
    // No events are processed between this leave and the following enter, so the timer cannot fire
    // in between, even with the interval cut to 0 above.
    leave(m_anchor);
    enter(m_anchor);
    QVERIFY(!timer->isActive());
    QVERIFY(box->isVisible());
}

void TestToolBoxes::closedAnchorOpensNothing()
{
    TextBoxView *box = makeBox<TextBoxView>();
    // With the mark off, the anchor's enter must not open the box and its leave must not start the
    // timer.
    m_anchor->setProperty("box", false);
    enter(m_anchor);
    QVERIFY(!box->isVisible());
    leave(m_anchor);
    QVERIFY(!box->hideTimer()->isActive());
}

void TestToolBoxes::placement_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("beside the button") << false;
    QTest::newRow("under the button") << true;
}

void TestToolBoxes::placement()
{
    QFETCH(bool, vertical);
    // The button sits in a frame, so its position must be mapped into the window.
    auto *frame = new QWidget(m_window.get());
    frame->setGeometry(500, 100, 200, 300);
    // Changing the parent hides a widget, so the anchor has to be shown again below.
    m_anchor->setParent(frame);
    m_anchor->setGeometry(60, 40, 26, 26);
    frame->show();
    m_anchor->show();

    PenBoxView *box = makeBox<PenBoxView>();
    box->setVertical(vertical);
    QCOMPARE(box->rootProperty("$vertical"), QVariant(vertical));
    enter(m_anchor);
    // The position depends on the box's size, so it is compared only once the widget has its
    // root's size.
    QVERIFY(settled(box));
    const QSize size = box->size();
    // The anchor's top left corner in the window: 500 + 60 and 100 + 40.
    const QPoint p(560, 140);
    // 13 is half of the 26 pixel button and 12 the gap to the box. A box of 100 by 200 would go to
    // (523, 178) under the button, centred on it across, or to (448, 53) beside it, centred on it
    // in height.
    const QPoint expected = vertical ? QPoint(p.x() + 13 - size.width() / 2, p.y() + 26 + 12)
                                     : QPoint(p.x() - size.width() - 12, p.y() + 13 - size.height() / 2);
    QCOMPARE(box->pos(), expected);
    // Opening downwards puts the arrow above the panel, else right of it.
    QQuickItem *panel = qmlItem(box, QStringLiteral("panel"));
    QVERIFY(panel);
    QCOMPARE(panel->mapToScene(QPointF(0, 0)).y() > 0, vertical);
    QCOMPARE(panel->mapToScene(QPointF(0, 0)).x() > 0, false);
    QQuickItem *arrow = qmlItem(box, QStringLiteral("arrow"));
    // One image serves both directions: a quarter turn counterclockwise makes an arrow that points
    // right point up.
    QCOMPARE(arrow->parentItem()->rotation(), vertical ? -90.0 : 0.0);
}

void TestToolBoxes::choicesAreReported()
{
    ShapeBoxView *box = makeBox<ShapeBoxView>();
    enter(m_anchor);
    QSignalSpy shapes(box, &ShapeBoxView::shapeChosen);
    QSignalSpy styles(box, &ShapeBoxView::styleChosen);
    QSignalSpy widths(box, &ShapeBoxView::widthChosen);
    QSignalSpy colors(box, &ShapeBoxView::colorChosen);
    // Sent along with each of the four specific signals, whatever kind of choice was made.
    QSignalSpy chosen(box, &ShapeBoxView::chosen);

    // Every icon of the box is there.
    for (const char *name : {"shapes_1", "shapes_2", "shapes_3", "shapes_4", "shapes_5", "shapes_6", "styles_1",
                             "styles_2", "widths_2", "widths_4", "widths_8", "widths_14"}) {
        for (QQuickItem *image : qmlItem(box, name)->childItems()) {
            // The image class is private to Qt Quick, so it is recognised by its class name.
            // Status 1 is Image.Ready; a wrong path would end in an error status and time out.
            if (image->inherits("QQuickImage"))
                QTRY_COMPARE(image->property("status").toInt(), 1);
        }
    }
    QVERIFY(clickItem(box, QStringLiteral("shapes_4")));
    QVERIFY(clickItem(box, QStringLiteral("styles_2")));
    QVERIFY(clickItem(box, QStringLiteral("widths_14")));
    QVERIFY(clickItem(box, QStringLiteral("colors_#3381FF")));
    // value() gives an empty default when the signal never came, so a missing signal fails the
    // comparison instead of reading out of range.
    QCOMPARE(shapes.value(0).value(0).toInt(), 4);
    QCOMPARE(styles.value(0).value(0).toInt(), 2);
    QCOMPARE(widths.value(0).value(0).toInt(), 14);
    QCOMPARE(colors.value(0).value(0).value<QColor>(), QColor("#3381FF"));
    QCOMPARE(chosen.count(), 4);
    // The choice stays shown as current; the box stays open for the next one.
    QCOMPARE(qmlItem(box, QStringLiteral("shapes"))->property("current").toInt(), 4);
    QVERIFY(box->isVisible());
}

// The lists groups and defaults run in parallel: defaults[i] is the start value of groups[i]. In
// the pen row, widths starts at 4 and colors at #EC3450, and the clicks move them to 14 and
// #48BD32.
void TestToolBoxes::resetRestoresDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QVariantList>("defaults");
    QTest::newRow("pen") << "pen" << QStringList{"widths_14", "colors_#48BD32"} << QStringList{"widths", "colors"}
                         << QVariantList{4, "#EC3450"};
    QTest::newRow("text") << "text" << QStringList{"sizes_70", "colors_#FFCC01"} << QStringList{"sizes", "colors"}
                          << QVariantList{50, "#EC3450"};
    QTest::newRow("shape") << "shape" << QStringList{"shapes_6", "styles_2", "widths_8", "colors_#1D1E20"}
                           << QStringList{"shapes", "styles", "widths", "colors"}
                           << QVariantList{1, 1, 2, "#EC3450"};
}

void TestToolBoxes::resetRestoresDefaults()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, groups);
    QFETCH(QVariantList, defaults);
    // The casts give the branches of the conditional a common type.
    BoxView *box = kind == "pen" ? static_cast<BoxView *>(makeBox<PenBoxView>())
                 : kind == "text" ? static_cast<BoxView *>(makeBox<TextBoxView>())
                                  : static_cast<BoxView *>(makeBox<ShapeBoxView>());
    enter(m_anchor);
    // Defaults mix numbers and colour names, so both sides are compared as text: 4 becomes "4".
    for (int i = 0; i < groups.size(); ++i)
        QCOMPARE(qmlItem(box, groups[i])->property("current").toString(), defaults[i].toString());
    for (const QString &click : clicks)
        QVERIFY2(clickItem(box, click), qPrintable(click));
    // Shows that the clicks took effect; otherwise the checks after the reset would pass with
    // nothing to restore.
    QVERIFY(qmlItem(box, groups[0])->property("current").toString() != defaults[0].toString());

    // The signal is looked up by name on the QML root, which is known here only as a QQuickItem.
    QSignalSpy reseted(box->rootObject(), SIGNAL(reseted()));
    box->reset();
    QCOMPARE(reseted.count(), 1);
    for (int i = 0; i < groups.size(); ++i)
        QCOMPARE(qmlItem(box, groups[i])->property("current").toString(), defaults[i].toString());
}

void TestToolBoxes::minimalShapeBox()
{
    ShapeBoxView *box = makeBox<ShapeBoxView>();
    enter(m_anchor);
    QVERIFY(settled(box));
    const int fullHeight = box->height();
    box->setMinimal(true);
    QVERIFY(qmlItem(box, "shapes")->isVisible());
    QVERIFY(qmlItem(box, "styles")->isVisible());
    QVERIFY(!qmlItem(box, "widths")->isVisible());
    QVERIFY(!qmlItem(box, "colors")->isVisible());
    // The root must shrink first: right after setMinimal, widget and root may still agree on the
    // old height, and settled would return at once.
    QTRY_VERIFY(box->rootObject()->height() < fullHeight);
    QVERIFY(settled(box));
    QVERIFY(box->height() < fullHeight);
    box->setMinimal(false);
    QVERIFY(qmlItem(box, "widths")->isVisible());
    QVERIFY(qmlItem(box, "colors")->isVisible());
    QTRY_COMPARE(box->height(), fullHeight);
}

void TestToolBoxes::tabletActsAsMouse()
{
    PenBoxView *box = makeBox<PenBoxView>();
    enter(m_anchor);
    QVERIFY(box->testAttribute(Qt::WA_TabletTracking));
    QSignalSpy widths(box, &PenBoxView::widthChosen);
    MoveCounter counter;
    // The filter sits on the Quick window behind the widget, so it sees what is left after the box
    // has turned pen events into mouse events.
    box->quickWindow()->installEventFilter(&counter);

    const QPoint at = centreOf(qmlItem(box, "widths_8"));
    sendTablet(box, QEvent::TabletPress, at, Qt::LeftButton);
    // A resting pen keeps reporting the same point: no moves reach the QML.
    sendTablet(box, QEvent::TabletMove, at, Qt::LeftButton);
    sendTablet(box, QEvent::TabletMove, at, Qt::LeftButton);
    QCOMPARE(counter.moves, 0);
    // One pixel is enough to count as a move, and it stays on the same item, so the release below
    // still chooses width 8.
    sendTablet(box, QEvent::TabletMove, at + QPoint(1, 0), Qt::LeftButton);
    QCOMPARE(counter.moves, 1);
    sendTablet(box, QEvent::TabletRelease, at + QPoint(1, 0), Qt::NoButton);
    QCOMPARE(widths.count(), 1);
    QCOMPARE(widths.at(0).at(0).toInt(), 8);
}

void TestToolBoxes::gadgetGridClosesGaps()
{
    GadgetBoxView *box = makeBox<GadgetBoxView>();
    const QStringList items{"AnswerCard", "Clock", "AnswerSheet", "Dice", "Race", "ScreenShare",
                            "BlackBoardImport", "BlackBoardExport", "PraiseList"};
    enter(m_anchor);
    // Before the tool bar decides by role only the board items are offered.
    for (const QString &item : items)
        QVERIFY2(qmlItem(box, item)->isVisible() == item.startsWith("BlackBoard"), qPrintable(item));

    box->setAnswerCardVisible(true);
    box->setClockVisible(true);
    box->setAnswerSheetVisible(true);
    box->setDiceVisible(true);
    box->setRaceVisible(true);
    box->setScreenShareVisible(true);
    box->setPraiseListVisible(true);
    QQuickItem *praise = qmlItem(box, "PraiseList");
    // Cells are 60 wide with a gap of 7, a step of 67, three to a row. As the ninth item the
    // praise list is in the third column of the third row, at (134, 134).
    QTRY_COMPARE(praise->position(), QPointF(2 * 67, 2 * 67));
    QVERIFY(settled(box));
    const int fullHeight = box->height();

    box->setSaveDataEnable(false);
    QVERIFY(!qmlItem(box, "BlackBoardImport")->isVisible());
    QVERIFY(!qmlItem(box, "BlackBoardExport")->isVisible());
    // The praise list moves up into the first place of the third row.
    QTRY_COMPARE(praise->position(), QPointF(0, 2 * 67));
    QVERIFY(settled(box));
    // Seven items still need three rows, so the height stays.
    QCOMPARE(box->height(), fullHeight);

    box->setScreenShareVisible(false);
    box->setPraiseListVisible(false);
    // Five items are left and fill two rows: 60 + 7 + 60 = 127.
    QTRY_COMPARE(qmlItem(box, "content")->height(), 2 * 60 + 7.0);
    QVERIFY(settled(box));
    QVERIFY(box->height() < fullHeight);
}

void TestToolBoxes::usedItemsCloseTheirBox()
{
    GadgetBoxView *gadgets = makeBox<GadgetBoxView>();
    gadgets->setDiceVisible(true);
    enter(m_anchor);
    QSignalSpy dice(gadgets, &GadgetBoxView::diceButtonClicked);
    // Qt Test fails the test if this exact message does not arrive, so the line also checks which
    // button id was logged.
    QTest::ignoreMessage(QtDebugMsg, "btn_id=3");
    QVERIFY(clickItem(gadgets, "Dice"));
    QCOMPARE(dice.count(), 1);
    QVERIFY(!gadgets->isVisible());
    // The next box shares the anchor, and this one would open again on the same enter event.
    delete gadgets;

    ScreenshotBoxView *shots = makeBox<ScreenshotBoxView>();
    enter(m_anchor);
    QSignalSpy hidden(shots, &ScreenshotBoxView::screenshotHideWindowButtonClicked);
    QSignalSpy shown(shots, &ScreenshotBoxView::screenshotShowWindowButtonClicked);
    QVERIFY(clickItem(shots, "hideWindow"));
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(shown.count(), 0);
    QVERIFY(!shots->isVisible());

    // A pen box stays open after a choice.
    PenBoxView *pen = makeBox<PenBoxView>();
    enter(m_anchor);
    QVERIFY(clickItem(pen, "colors_#A429CA"));
    QVERIFY(pen->isVisible());
}

void TestToolBoxes::darkBoardLook()
{
    // Has to come before makeBox: the new box already carries the dark board colour when it is
    // first checked.
    useCourse(1);
    PenBoxView *box = makeBox<PenBoxView>();
    QCOMPARE(box->rootProperty("$boardColor").toInt(), 1);
    enter(m_anchor);
    QVERIFY(settled(box));
    QQuickItem *panel = qmlItem(box, "panel");
    QCOMPARE(panel->property("color").value<QColor>(), QColor("#555555"));
    // The border is a grouped property, read as an object that has its own color.
    QCOMPARE(panel->property("border").value<QObject *>()->property("color").value<QColor>(), QColor("#666666"));
    QVERIFY(qmlItem(box, "widths_2")->property("defaultSource").toString().endsWith("pen_size1_black_normal.svg"));

    QCOMPARE(qmlItem(box, "arrow")->property("source").toUrl(), QUrl("qrc:/Image/ColorBlack/NewArrow.png"));
    // The source alone would match even if the picture did not exist.
    QCOMPARE(qmlItem(box, "arrow")->property("status").toInt(), 1); // loaded

    // Switches a box that is already open. The bindings follow at once, so the checks below need
    // no wait.
    box->setBoardColor(0);
    QCOMPARE(qmlItem(box, "arrow")->property("source").toUrl(), QUrl("qrc:/Image/Color/NewArrow.png"));
    QCOMPARE(panel->property("color").value<QColor>(), QColor("#FFFFFF"));
    QVERIFY(qmlItem(box, "widths_2")->property("defaultSource").toString().endsWith("pen_size1_normal.svg"));
}

QTEST_MAIN(TestToolBoxes)
#include "tst_toolboxes.moc"
