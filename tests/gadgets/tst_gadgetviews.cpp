// The gadget views on a real display with OpenGL (the software Quick back end draws no shader
// effects): clicks against drags, dragging inside the canvas, the observer's drag, the timer's
// end sounds and its Finished tick, and the pictures saved in TAVRIN_SCREENSHOT_DIR.
#include "dicegadgetsview.h"
#include "gadgetsmanager.h"
#include "handupitem.h"
#include "handupitemanimations.h"
#include "handupview.h"
#include "klocale.h"
#include "racegadgetsview.h"
#include "timergadgetsview.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSoundEffect>
#include <QtTest>

using namespace KX;

namespace {
// The middle of the gadget inside its frame: 10 px padding, the 20 px close button above it.
QPoint gadgetCentre(GadgetsView *view, int gadgetWidth, int gadgetHeight)
{
    return QPoint(10 + gadgetWidth / 2, view->height() - 10 - gadgetHeight / 2);
}

void mouse(QWidget *w, QEvent::Type type, const QPoint &local, const QPoint &global, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Press, move by the offset while the panel follows, release where the cursor then is.
void drag(GadgetsView *view, const QPoint &at, const QPoint &by)
{
    const QPoint global = view->mapToGlobal(at);
    mouse(view, QEvent::MouseButtonPress, at, global, Qt::LeftButton);
    const QPoint before = view->pos();
    mouse(view, QEvent::MouseMove, at + by, global + by, Qt::LeftButton);
    const QPoint moved = view->pos() - before;
    mouse(view, QEvent::MouseButtonRelease, at + by - moved, global + by, Qt::NoButton);
}
} // namespace

class TestGadgetViews : public QObject
{
    Q_OBJECT
private:
    QScopedPointer<QWidget> m_canvas;
    QString m_dir;

    template <typename T>
    T *open(bool owner = true)
    {
        auto *view = new T(m_canvas.data());
        view->setOwner(owner);
        view->playShow();
        if (!QTest::qWaitFor([view] { return view->isVisible() && view->qmlProperty("holder", "scale").toDouble() == 1.0; },
                             10000))
            qWarning() << "not shown";
        return view;
    }

    void save(QWidget *w, const QString &name)
    {
        QImage picture;
        if (auto *quick = qobject_cast<QQuickWidget *>(w))
            picture = quick->grabFramebuffer();
        else
            picture = w->grab().toImage();
        QVERIFY(!picture.isNull());
        const QString path = QDir(m_dir).filePath(name + QStringLiteral(".png"));
        QVERIFY2(picture.save(path), qPrintable(path));
    }

    // Waits for the QML to draw a frame of what it just changed.
    void settleFrames(QWidget *w)
    {
        auto *quick = qobject_cast<QQuickWidget *>(w);
        QVERIFY(quick && quick->quickWindow());
        QSignalSpy drawn(quick->quickWindow(), &QQuickWindow::afterRendering);
        quick->quickWindow()->update();
        QVERIFY(drawn.wait(5000));
    }

    // Whether an animation of the view that ends by itself is still running.
    static bool animating(QWidget *w)
    {
        auto *quick = qobject_cast<QQuickWidget *>(w);
        if (!quick || !quick->rootObject())
            return false;
        for (QObject *object : quick->rootObject()->findChildren<QObject *>())
            if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool()
                && object->property("loops").toInt() > 0)
                return true;
        return false;
    }

    // Waits for the view's animations to end, then for a frame that shows where they ended.
    void settleAnimations(QWidget *w)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!animating(w), 10000);
        settleFrames(w);
    }

private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::current().filePath(QStringLiteral("screenshots")));
        QVERIFY(QDir().mkpath(m_dir));
        // The program's own look for the widget parts (the hand-up list).
        QFile skin(QStringLiteral(":/skin.css"));
        QVERIFY(skin.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
        GadgetsTimes::raceTotalTime = 5;
        GadgetsTimes::racePrepareTime = 3;
    }

    void init()
    {
        m_canvas.reset(new QWidget);
        m_canvas->setObjectName(QStringLiteral("TestCanvas"));
        m_canvas->setStyleSheet(QStringLiteral("QWidget#TestCanvas{background:#3C6E5A;}"));
        m_canvas->resize(800, 450);
        m_canvas->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_canvas.data()));
    }

    void cleanup() { m_canvas.reset(); }

    void clickOrDrag_data()
    {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<int>("clicks");
        QTest::newRow("still") << QPoint(0, 0) << 1;
        QTest::newRow("9 px") << QPoint(5, 4) << 1;
        QTest::newRow("10 px") << QPoint(10, 0) << 0;
        QTest::newRow("10 px diagonal") << QPoint(-6, 4) << 0;
    }

    // A press and release that moved the panel 10 px or more is a drag, not a click.
    void clickOrDrag()
    {
        QFETCH(QPoint, by);
        QFETCH(int, clicks);
        auto *dice = open<DiceGadgetsView>();
        QCOMPARE(dice->pos(), QPoint((800 - dice->width()) / 2, (450 - dice->height()) / 2));
        QSignalSpy clicked(dice, &DiceGadgetsView::diceClicked);
        const QPoint start = dice->pos();
        drag(dice, gadgetCentre(dice, 100, 100), by);
        QCOMPARE(dice->pos(), start + by);
        QCOMPARE(clicked.count(), clicks);
    }

    // Past one edge the panel stays on that axis but still follows the other.
    void dragAtTheEdge()
    {
        auto *dice = open<DiceGadgetsView>();
        dice->move(800 - dice->width() - 5, 100);
        drag(dice, gadgetCentre(dice, 100, 100), QPoint(20, 30));
        QCOMPARE(dice->pos(), QPoint(800 - dice->width() - 5, 130));
        dice->move(3, 100);
        drag(dice, gadgetCentre(dice, 100, 100), QPoint(-10, -30));
        QCOMPARE(dice->pos(), QPoint(3, 70));
    }

    // An observer's QML takes no clicks; the panel is dragged by the widget instead.
    void observerDrags()
    {
        auto *dice = open<DiceGadgetsView>();
        dice->setObserver(true);
        QSignalSpy clicked(dice, &DiceGadgetsView::diceClicked);
        const QPoint start = dice->pos();
        const QPoint at = gadgetCentre(dice, 100, 100);
        const QPoint global = dice->mapToGlobal(at);
        mouse(dice, QEvent::MouseButtonPress, at, global, Qt::LeftButton);
        mouse(dice, QEvent::MouseMove, at, global, Qt::LeftButton);
        mouse(dice, QEvent::MouseMove, at, global + QPoint(30, 20), Qt::LeftButton);
        QCOMPARE(dice->pos(), start + QPoint(30, 20));
        mouse(dice, QEvent::MouseButtonRelease, at, global + QPoint(30, 20), Qt::NoButton);
        QCOMPARE(clicked.count(), 0);
        // Hovering shows an observer no close button.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(dice, &enter);
        QVERIFY(!dice->qmlProperty("RootObject", "$hovered").toBool());
    }

    void endSound_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("shortSound");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("3 s") << 3 << true << 3000;
        QTest::newRow("1 s") << 1 << true << 1000;
        QTest::newRow("10 s") << 10 << false << 7000;
    }

    // Up to 3 s the short sound plays at the end; a longer countdown plays the normal one 3 s before.
    void endSound()
    {
        QFETCH(int, seconds);
        QFETCH(bool, shortSound);
        QFETCH(int, delayMs);
        auto *timer = open<TimerGadgetsView>();
        timer->setValue(seconds);
        timer->startCountingDown();
        QTimer *due = shortSound ? timer->shortSoundTimer() : timer->normalSoundTimer();
        QTimer *other = shortSound ? timer->normalSoundTimer() : timer->shortSoundTimer();
        QVERIFY(due && due->isActive());
        QVERIFY(!other);
        QCOMPARE(due->interval(), delayMs);
        due->start(0);
        QTRY_VERIFY(timer->soundEffect());
        QCOMPARE(timer->soundEffect()->source(),
                 QUrl(shortSound ? QStringLiteral("qrc:/sound/TimerLess3s.wav") : QStringLiteral("qrc:/sound/Timer.wav")));
        QCOMPARE(timer->soundEffect()->loopCount(), 1);
    }

    // The dials reach 00:00 on one tick; Finished comes on the next.
    void finishedOneTickLater()
    {
        auto *timer = open<TimerGadgetsView>();
        timer->setValue(2);
        timer->startCountingDown();
        QObject *tick = timer->countTimer();
        QVERIFY(tick);
        QCOMPARE(timer->clockStatus(), int(TimerGadgetsView::Running));
        tick->setProperty("interval", 24 * 3600 * 1000);
        QVERIFY(QMetaObject::invokeMethod(tick, "triggered"));
        QCOMPARE(timer->currentTime(), 1);
        QVERIFY(QMetaObject::invokeMethod(tick, "triggered"));
        QCOMPARE(timer->currentTime(), 0);
        QCOMPARE(timer->clockStatus(), int(TimerGadgetsView::Running));
        QVERIFY(QMetaObject::invokeMethod(tick, "triggered"));
        QCOMPARE(timer->clockStatus(), int(TimerGadgetsView::Finished));
        QVERIFY(!tick->property("running").toBool());
    }

    // A teacher's fresh timer shows the default time; a student's stays at 00:00.
    void defaultTime()
    {
        GadgetsTimes::timerDefaultTime = 60;
        auto *teacher = open<TimerGadgetsView>(true);
        auto *student = open<TimerGadgetsView>(false);
        QTRY_COMPARE(teacher->currentTime(), 60);
        QCOMPARE(teacher->qmlProperty("main", "$clockTime").toInt(), 60);
        QCOMPARE(student->currentTime(), 0);
        // The start button only with a time on the dials.
        QCOMPARE(teacher->qmlProperty("buttons", "mode").toInt(), 1);
        QCOMPARE(student->qmlProperty("buttons", "visible").toBool(), false);
        teacher->setValue(0);
        QCOMPARE(teacher->qmlProperty("buttons", "mode").toInt(), 0);
    }

    void pictures()
    {
        auto *dice = open<DiceGadgetsView>();
        dice->modifyDice(5);
        QCOMPARE(dice->face(), 5);
        dice->modifyDice(0);
        QCOMPARE(dice->face(), 1);
        dice->modifyDice(5);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(dice, &enter);
        settleAnimations(dice);
        save(dice, QStringLiteral("dice"));
        dice->hide();

        auto *race = open<RaceGadgetsView>();
        race->setTotalPeople(12);
        settleFrames(race);
        save(race, QStringLiteral("race_start"));
        race->startRacing();
        // A number of the countdown has popped in and holds.
        const auto prepareAt = [race](const char *name) { return race->qmlProperty(QStringLiteral("racePrepareNumber"), name).toDouble(); };
        QTRY_VERIFY_WITH_TIMEOUT(prepareAt("scale") > 1.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(prepareAt("scale") == 1.0 && prepareAt("opacity") == 1.0, 10000);
        settleFrames(race);
        save(race, QStringLiteral("race_countdown"));
        race->invokeQml(QStringLiteral("main"), "prepareEnded");
        race->increaseCurrentPeople();
        race->increaseCurrentPeople();
        QTRY_VERIFY(race->qmlProperty(QStringLiteral("raceRingTimer"), "running").toBool());
        settleAnimations(race);
        save(race, QStringLiteral("race_answering"));
        race->setWinnerId(300);
        race->setWinnerName(QStringLiteral("一个名字很长很长的学生"));
        race->finishRacing();
        // The name pops and settles back.
        QTRY_VERIFY(race->qmlProperty(QStringLiteral("raceWinnerText"), "scale").toDouble() > 1.0);
        settleAnimations(race);
        QCOMPARE(race->qmlProperty(QStringLiteral("raceWinnerText"), "scale").toDouble(), 1.0);
        QVERIFY(race->qmlProperty("raceWinnerText", "width").toDouble() <= 80);
        save(race, QStringLiteral("race_winner"));
        race->setWinnerId(-1);
        race->finishRacing();
        settleFrames(race);
        save(race, QStringLiteral("race_nobody"));
        auto *student = open<RaceGadgetsView>(false);
        student->move(20, 20);
        student->invokeQml(QStringLiteral("main"), "prepareEnded");
        settleFrames(student);
        save(student, QStringLiteral("race_student_press"));
        race->hide();
        student->hide();

        auto *timer = open<TimerGadgetsView>();
        timer->setValue(90);
        // The teacher's timer under the pointer: the start button and the close button.
        QEvent timerEnter(QEvent::Enter);
        QCoreApplication::sendEvent(timer, &timerEnter);
        QTRY_COMPARE(timer->qmlProperty(QStringLiteral("buttons"), "opacity").toDouble(), 1.0);
        settleAnimations(timer);
        save(timer, QStringLiteral("timer_teacher_hovered"));
        QEvent timerLeave(QEvent::Leave);
        QCoreApplication::sendEvent(timer, &timerLeave);
        QTRY_COMPARE(timer->qmlProperty(QStringLiteral("buttons"), "opacity").toDouble(), 0.0);
        settleAnimations(timer);
        save(timer, QStringLiteral("timer_teacher"));
        auto *studentTimer = open<TimerGadgetsView>(false);
        studentTimer->move(20, 250);
        studentTimer->setValue(90);
        settleFrames(studentTimer);
        save(studentTimer, QStringLiteral("timer_student"));
        studentTimer->hide();
        timer->startCountingDown();
        // The count's first second, without waiting it out; the dial rolls to 89.
        QVERIFY(QMetaObject::invokeMethod(timer->countTimer(), "triggered"));
        QCOMPARE(timer->qmlProperty(QStringLiteral("box"), "currentTime").toInt(), 89);
        timer->countTimer()->setProperty("running", false);
        settleAnimations(timer);
        save(timer, QStringLiteral("timer_running"));
        timer->setClockStatus(TimerGadgetsView::Finished);
        settleAnimations(timer);
        save(timer, QStringLiteral("timer_finished"));
        // Minutes and seconds are parted by a drawn colon.
        {
            auto *quick = qobject_cast<QQuickWidget *>(timer);
            QVERIFY(quick && quick->rootObject());
            auto *colon = quick->rootObject()->findChild<QQuickItem *>(QStringLiteral("colon"));
            QVERIFY(colon);
            const QImage shot = quick->grabFramebuffer();
            const QRect area = colon->mapRectToScene(QRectF(0, 0, colon->width(), colon->height())).toRect();
            int dark = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (shot.rect().contains(x, y))
                        dark += qGray(shot.pixel(x, y)) < 110 ? 1 : 0;
            QVERIFY2(dark >= 8, qPrintable(QString::number(dark)));
        }
        timer->hide();

        auto *list = new HandupView(m_canvas.data());
        for (uint uid : {1u, 2u, 3u}) {
            MultiSdk::UserInfo info;
            info.uid = uid;
            info.nick_name = QStringLiteral("学生%1").arg(uid).toStdString();
            list->onUserHandup(info);
        }
        list->move(280, 10);
        list->show();
        QTRY_VERIFY_WITH_TIMEOUT(list->item(3) && list->item(3)->hideTimer()->isActive(), 10000);
        save(m_canvas.data(), QStringLiteral("handup_list"));
    }
};

int main(int argc, char **argv)
{
    // Mesa's OpenGL on the test display draws the shader effects the software back end skips.
    if (qEnvironmentVariableIsSet("DISPLAY"))
        qunsetenv("QT_QUICK_BACKEND");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    KX::registerTimerGadgetType();
    TestGadgetViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gadgetviews.moc"
