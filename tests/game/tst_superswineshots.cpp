// Pictures of the game on a real display, for a person to look at.
#include "globalconfig.h"
#include "klocale.h"
#include "superswineman.h"
#include "superswinemanresult.h"
#include "superswinerules.h"
#include "temphome.h"

#include <QDir>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace KX;

// Plays one game with a fixed seed and a clock set by hand, and saves three pictures on the way:
// the hint, the running game and the result.
class TestSuperSwineShots : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

    // The pictures go to the folder named in the environment, made on demand. With the variable
    // unset nothing is written.
    void save(QWidget *widget, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("no screenshot folder");
        QDir().mkpath(dir);
        QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    }

    void screenshots()
    {
        GlobalConfig::GetInstance().SetHighestSuperSwine(0);
        QWidget host;
        host.resize(1100, 760);
        host.show();
        auto *game = new SuperSwineMan(&host);
        qint64 now = 0;
        game->setClock([&now] { return now; });
        QRandomGenerator random(3);
        game->setRandom(&random);
        game->show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        save(game, QStringLiteral("hint"));

        // Run until the obstacles and clouds are on screen, with the pig kept in the air.
        QTest::keyPress(game, Qt::Key_Space);
        // Paused at 250 ms the pig hangs at y 314, so its lowest row is 385 and obstacles on the
        // ground pass below it.
        game->jumpAnimation()->pause();
        game->jumpAnimation()->setCurrentTime(250);
        // 140 steps of 20 ms end at 2.8 s, before the first speed-up at 4 s, so the obstacles
        // travel 140 x 14 = 1960 pixels. Painting after each step lets the drawn positions follow.
        for (int i = 0; i < 140 && !game->isGameOver(); ++i) {
            now += 20;
            game->moveStep();
            game->repaint();
        }
        QVERIFY(!game->isGameOver());
        save(game, QStringLiteral("running"));

        game->jumpAnimation()->stop();
        game->pigLabel()->move(56, 504);
        QList<SuperSwineMan::Sprite> obstacles = game->obstacles();
        SuperSwineMan::Sprite hit;
        hit.pixmap = SuperSwineMan::loadImage("baffle2.png", 48, 58);
        // The obstacle covers columns 130 to 177 and the pig ends at 145, so they share 16 columns
        // and the next paint ends the game. Both positions are set so that it is drawn there
        // straight away.
        hit.pos = hit.drawnPos = QPoint(130, SuperSwineRules::obstacleTop(58));
        obstacles.prepend(hit);
        game->setObstacles(obstacles);
        game->repaint();
        QVERIFY(game->isGameOver());
        QTRY_VERIFY(game->resultDialog() && game->resultDialog()->isVisible());
        save(game, QStringLiteral("result"));
    }
};

QTEST_MAIN(TestSuperSwineShots)
#include "tst_superswineshots.moc"
