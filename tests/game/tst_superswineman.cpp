/*
 * Drives the swine game without waiting for its timers and checks the rule functions it is built
 * on. Cases that play take a fresh game from startedGame, which stores a best score, sets m_now to
 * 0 and hands the game a clock that reads it. They then place obstacles, call moveStep for the
 * logic or grab for a synchronous paint, and read back positions, score, labels and the result
 * dialog. Hits are found while painting, so the cases that expect the game to end call grab. One
 * settings home serves the whole run, so a stored best lasts until startedGame replaces it.
 */
#include "avplayer.h"
#include "globalconfig.h"
#include "klocale.h"
#include "superswineman.h"
#include "superswinemanresult.h"
#include "superswinerules.h"
#include "temphome.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace KX;
namespace Rules = KX::SuperSwineRules;

namespace {
// Uses the game's own loader at the pig's size of 90 x 72, so the scaling matches, and returns a
// QImage because its == compares pixels.
QImage image(const char *name) { return SuperSwineMan::loadImage(name, 90, 72).toImage(); }

// Builds an obstacle with its logic position and its drawn position. A negative drawnX means
// "drawn where the logic has it", so obstacle(-46) is also drawn at -46.
SuperSwineMan::Sprite obstacle(int x, int drawnX = -1)
{
    SuperSwineMan::Sprite s;
    s.pixmap = SuperSwineMan::loadImage("baffle1.png", 60, 60);
    // For a height of 60 the top is 516, so the last row of the obstacle is 575, the ground row.
    s.pos = QPoint(x, Rules::obstacleTop(60));
    s.drawnPos = QPoint(drawnX < 0 ? x : drawnX, s.pos.y());
    return s;
}
} // namespace

class TestSuperSwineMan : public QObject
{
    Q_OBJECT
    // The settings file is chosen on first use, so one home serves every case.
    std::unique_ptr<TempHome> m_home;
    // Milliseconds as the game sees them. The clock lambda reads this through the test object, so
    // a case moves time by assigning it.
    qint64 m_now = 0;

    // The best goes into the settings before the game is built, so the game finds it whenever it
    // looks. A best of 0 brings up the hint, while 2 gives a game without one.
    std::unique_ptr<SuperSwineMan> startedGame(int best)
    {
        GlobalConfig::GetInstance().SetHighestSuperSwine(best);
        auto game = std::make_unique<SuperSwineMan>();
        // Time is back at 0 and the clock installed before show, which makes a later m_now equal
        // to the elapsed time that speedAt gets.
        m_now = 0;
        game->setClock([this] { return m_now; });
        game->show();
        return game;
    }

private slots:
    void initTestCase()
    {
        // The home has to stand before the first use of GlobalConfig, which settles on its file
        // then.
        m_home = std::make_unique<TempHome>();
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        // Two null images compare equal, so without the picture resources the comparisons below
        // could pass on nothing. A failure here stops the whole run.
        QVERIFY(!QPixmap(QStringLiteral(":/Image/OurTessro/pig_jump.png")).isNull());
    }

    // The speed starts at 14 and gains 1 for every full 4000 ms: 3900 still gives 14, 4000 gives
    // 15 and 8000 gives 16.
    void speed_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("speed");
        QTest::newRow("start") << qint64(0) << 14;
        QTest::newRow("3.9 s") << qint64(3900) << 14;
        QTest::newRow("4 s") << qint64(4000) << 15;
        QTest::newRow("8 s") << qint64(8000) << 16;
    }
    void speed()
    {
        QFETCH(qint64, elapsed);
        QFETCH(int, speed);
        QCOMPARE(Rules::speedAt(elapsed), speed);
        // The game moves its obstacles by the same amount.
        auto game = startedGame(5);
        game->setObstacles({obstacle(500)});
        m_now = elapsed;
        game->moveStep();
        QCOMPARE(game->obstacles().first().pos.x(), 500 - speed);
        // A step changes the logic position and leaves the drawn one. In the 4 s row pos goes to
        // 485 while drawnPos stays at 500.
        QCOMPARE(game->obstacles().first().drawnPos.x(), 500);
    }

    void gapsAndKinds()
    {
        QSet<int> kinds;
        // One generator per seed keeps the draws varied yet repeatable, so a failing value comes
        // back on the next run.
        for (quint32 seed = 1; seed <= 300; ++seed) {
            QRandomGenerator random(seed);
            // With the last obstacle at or beyond the width of 1000, the next lies 600 to 1299
            // after it: 1200 gives 1800 to 2499. With the last one at 999 another 1000 is added,
            // hence 2599 to 3298.
            const Rules::ObstaclePlan offScreen = Rules::planObstacle(1200, 1000, random);
            QVERIFY2(offScreen.x >= 1800 && offScreen.x < 2500, qPrintable(QString::number(offScreen.x)));
            const Rules::ObstaclePlan onScreen = Rules::planObstacle(999, 1000, random);
            QVERIFY2(onScreen.x >= 2599 && onScreen.x < 3299, qPrintable(QString::number(onScreen.x)));
            kinds << offScreen.kind << onScreen.kind;
            const Rules::CloudPlan cloud = Rules::planCloud(1000, random);
            QVERIFY(cloud.kind >= 0 && cloud.kind < 4);
            QVERIFY(cloud.pos.x() >= 1000 && cloud.pos.x() < 1350);
            QVERIFY(cloud.pos.y() >= 150 && cloud.pos.y() < 270);
        }
        // The 600 draws must produce all four kinds and nothing else, so both a kind left out and
        // a number out of range fail here.
        QCOMPARE(kinds, (QSet<int>{0, 1, 2, 3}));
        QCOMPARE(Rules::obstacleTop(60) + 60 - 1, Rules::kGroundY);

        auto game = startedGame(5);
        QRandomGenerator random(7);
        game->setRandom(&random);
        // Ten steps leave room for more than five obstacles, so the exact count shows that the
        // planning stops at five.
        for (int i = 0; i < 10; ++i)
            game->moveStep();
        QCOMPARE(game->obstacles().size(), 5);
        for (int i = 1; i < 5; ++i)
            QVERIFY(game->obstacles().at(i).pos.x() - game->obstacles().at(i - 1).pos.x() >= 600);
        QVERIFY(game->clouds().size() >= 4);
    }

    // The drawn x closes a fifth of the distance per call: from 100 towards 50 that is 10, giving
    // 90. From 52 a fifth of 2 rounds down to 0, so the minimum of one pixel applies. A target to
    // the right, as 2000 is from 0, is taken at once.
    void easing()
    {
        QCOMPARE(Rules::easedX(100, 50), 90);
        QCOMPARE(Rules::easedX(52, 50), 51);  // at least a pixel
        QCOMPARE(Rules::easedX(50, 50), 50);  // never past the logic
        QCOMPARE(Rules::easedX(0, 2000), 2000);
    }

    // The pig at rest covers x 56..145 and y 504..575; an obstacle of 60 x 60 stands on y 516..575.
    void collision_data()
    {
        QTest::addColumn<int>("obstacleX");
        QTest::addColumn<int>("pigY");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("dizzy");
        // An obstacle at 142 shares columns 142 to 145 with the pig, which is 4, and a pig at 450
        // reaches row 521, 6 rows below 516. The next two rows of data each take one pixel away
        // and must not count as a hit.
        QTest::newRow("4 x 6 from the front") << 142 << 450 << true << true;
        QTest::newRow("3 x 6") << 143 << 450 << false << false;
        QTest::newRow("4 x 5") << 142 << 449 << false << false;
        QTest::newRow("deep from the front") << 100 << 504 << true << true;
        // An obstacle at 0 ends at column 59 and overlaps the pig's tail side by 4. That ends the
        // game too, but the dizzy picture belongs to hits from the front.
        QTest::newRow("4 x 6 from behind") << 0 << 450 << true << false;
        QTest::newRow("far ahead") << 400 << 504 << false << false;
    }
    void collision()
    {
        QFETCH(int, obstacleX);
        QFETCH(int, pigY);
        QFETCH(bool, over);
        QFETCH(bool, dizzy);
        auto game = startedGame(5);
        game->setObstacles({obstacle(obstacleX)});
        game->pigLabel()->move(56, pigY);
        // Painting runs the hit test, and grab paints at once, so the result can be read on the
        // next line.
        game->grab();
        QCOMPARE(game->isGameOver(), over);
        QCOMPARE(game->pigLabel()->pixmap(Qt::ReturnByValue).toImage() == image("pig_giddiness.png"), dizzy);
        QCOMPARE(game->resultDialog() != nullptr, over);
        if (over) {
            QVERIFY(game->resultDialog()->isVisible());
            // Over: nothing moves any more, also not on screen.
            game->moveStep();
            game->grab();
            QCOMPARE(game->obstacles().first().drawnPos.x(), obstacleX);
        }
    }

    void scoring_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("points");
        // The first step moves by 14: -46 becomes -60, wholly off screen and worth a point, while
        // -45 becomes -59 and still shows one pixel.
        QTest::newRow("just leaves (x = -width)") << -46 << 1;
        QTest::newRow("a pixel still shown") << -45 << 0;
    }
    void scoring()
    {
        QFETCH(int, x);
        QFETCH(int, points);
        auto game = startedGame(0);
        // Three at the same place leave in the same step, so a step that counted just one of them
        // would be noticed.
        game->setObstacles({obstacle(x), obstacle(x), obstacle(x)});
        game->moveStep();
        QCOMPARE(game->score(), 3 * points);
    }

    void bestIsStoredAtOnce()
    {
        auto game = startedGame(2);
        QVERIFY(!game->hintLabel());
        game->setObstacles({obstacle(-46), obstacle(-46)});
        game->moveStep();
        QCOMPARE(game->score(), 2);
        QCOMPARE(GlobalConfig::GetInstance().GetHighestSuperSwine(), 2);
        // Replacing the obstacles keeps the score, so this third one takes it from 2 to 3, past
        // the stored best, while the game is still running.
        game->setObstacles({obstacle(-46)});
        game->moveStep();
        QCOMPARE(game->score(), 3);
        QCOMPARE(game->best(), 3);
        QVERIFY(!game->isGameOver());
        QCOMPARE(GlobalConfig::GetInstance().GetHighestSuperSwine(), 3);
        bool bestShown = false;
        for (QLabel *label : game->findChildren<QLabel *>())
            bestShown |= label->text() == Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_HIGHEST_SCORE_V1")).arg(3);
        QVERIFY(bestShown);
    }

    void jumpAndHint()
    {
        auto game = startedGame(0);
        QVERIFY(game->hintLabel());
        QVERIFY(game->hintLabel()->isVisible());
        QTest::keyPress(game.get(), Qt::Key_Space);
        QCOMPARE(game->jumpAnimation()->state(), QAbstractAnimation::Running);
        QVERIFY(!game->hintLabel()->isVisible());
        QCOMPARE(game->pigLabel()->pixmap(Qt::ReturnByValue).toImage(), image("pig_jump.png"));
        // Setting the time moves the 500 ms jump to its middle without waiting. The pig is then
        // 190 above its resting y of 504.
        game->jumpAnimation()->setCurrentTime(250);
        QCOMPARE(game->pigLabel()->pos(), QPoint(56, 314));
        // A second press in the air must not restart the jump, which would put the time back to 0.
        QTest::keyPress(game.get(), Qt::Key_Space);
        QCOMPARE(game->jumpAnimation()->currentTime(), 250);
        // The running frames wait for the landing.
        game->frameStep();
        QCOMPARE(game->pigLabel()->pixmap(Qt::ReturnByValue).toImage(), image("pig_jump.png"));
        // Reaching the full duration makes Qt stop the animation, and the landing gives the pig a
        // running picture again.
        game->jumpAnimation()->setCurrentTime(500);
        QCOMPARE(game->pigLabel()->pos(), QPoint(56, 504));
        QCOMPARE(game->jumpAnimation()->state(), QAbstractAnimation::Stopped);
        QVERIFY(game->pigLabel()->pixmap(Qt::ReturnByValue).toImage() != image("pig_jump.png"));
    }

    void soundsAreFilesTheBackEndCanOpen()
    {
        auto game = std::make_unique<SuperSwineMan>();
        QFile jump(game->jumpPlayer()->file());
        QVERIFY2(!jump.fileName().startsWith(QLatin1Char(':')) && jump.open(QIODevice::ReadOnly),
                 qPrintable(jump.fileName()));
        QFile resource(QStringLiteral(":/sound/jump.wav"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(jump.readAll(), resource.readAll());
        QCOMPARE(game->musicPlayer()->repeat(), -1);
        QCOMPARE(game->musicPlayer()->file(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/Assets/Sound/background.mp3"));
        // QFileInfo reports size 0 for a file that does not exist, so this also catches music that
        // was not put beside the program.
        QVERIFY(QFileInfo(game->musicPlayer()->file()).size() > 0);
    }

    void showingAgainKeepsTheGame()
    {
        auto game = startedGame(5);
        game->setObstacles({obstacle(-46), obstacle(700)});
        game->moveStep();
        QCOMPARE(game->score(), 1);
        game->hide();
        game->show();
        QCOMPARE(game->score(), 1);
        // The scored obstacle has left the list, so the first is now the one from 700, moved by
        // 14. A restart on show would have lost it.
        QCOMPARE(game->obstacles().first().pos.x(), 686);
    }

    void resultDialog()
    {
        auto game = startedGame(5);
        game->setObstacles({obstacle(100)});
        game->grab();
        QPointer<SuperSwineManResult> result = game->resultDialog();
        QVERIFY(result);
        QVERIFY(!result->isReady());
        // Before the ready timer has fired, a released key must not start a new game.
        QTest::keyRelease(result.data(), Qt::Key_Space);
        QVERIFY(game->isGameOver());
        QVERIFY(result->readyTimer()->isActive());
        QCOMPARE(result->readyTimer()->interval(), 500);
        // The timeout signal of QTimer is private and cannot be emitted from here, so it is called
        // by name, which saves waiting out the 500 ms.
        QMetaObject::invokeMethod(result->readyTimer(), "timeout");
        QVERIFY(result->isReady());
        QTest::keyRelease(result.data(), Qt::Key_Space);
        QVERIFY(!game->isGameOver());
        QCOMPARE(game->score(), 0);
        QVERIFY(game->obstacles().isEmpty());
        QTRY_VERIFY(result.isNull());

        // The close button of the next result closes the whole game.
        game->setObstacles({obstacle(100)});
        game->grab();
        QVERIFY(game->resultDialog());
        // The game deletes itself when it is closed, so the unique_ptr has to give it up first or
        // it would be deleted twice. The QPointer turns null once it is gone.
        QPointer<SuperSwineMan> watched = game.release();
        QTest::mouseClick(watched->resultDialog()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(watched.isNull());
    }
};

QTEST_MAIN(TestSuperSwineMan)
#include "tst_superswineman.moc"
