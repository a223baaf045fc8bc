#pragma once

#include "superswinemanresult.h"

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QElapsedTimer>
#include <QVector>

#include <functional>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QRandomGenerator;
class QTimer;

namespace QtAV {
class AVPlayer;
}

namespace KX {


// The running-pig jump game shown inside the classroom window. Local to this client.
class SuperSwineMan : public QFrame
{
    Q_OBJECT
public:
    struct Sprite
    {
        QPixmap pixmap;
        QPoint drawnPos; // where it was painted last
        QPoint pos;      // where the game logic has it
    };

    explicit SuperSwineMan(QWidget *parent = nullptr);
    ~SuperSwineMan() override;

    bool isGameOver() const { return m_gameOver; }
    int score() const { return m_score; }
    int best() const { return m_best; }
    const QList<Sprite> &obstacles() const { return m_obstacles; }
    void setObstacles(const QList<Sprite> &obstacles) { m_obstacles = obstacles; }
    const QVector<Sprite> &clouds() const { return m_clouds; }
    QLabel *pigLabel() const { return m_pig; }
    QLabel *hintLabel() const { return m_hint; }
    QPropertyAnimation *jumpAnimation() const { return m_jump; }
    SuperSwineManResult *resultDialog() const { return m_result; }
    QtAV::AVPlayer *jumpPlayer() const { return m_jumpPlayer; }
    QtAV::AVPlayer *musicPlayer() const { return m_musicPlayer; }
    static QPixmap loadImage(const char *name, int width, int height);

    // The game's clock and dice; the defaults are the wall clock and the global generator.
    void setClock(std::function<qint64()> elapsedMs) { m_elapsed = std::move(elapsedMs); }
    void setRandom(QRandomGenerator *random) { m_random = random; }

    // The timers' steps, also driven directly by tests.
    void moveStep();
    void repaintStep();
    void frameStep();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startGame();
    void endGame();
    void addObstacle(int x);
    void addCloud();
    void updateScoreLabel();
    void updateBestLabel();
    qint64 elapsed() const;
    QRandomGenerator &random() const;
    // Moves sprites left by speed; returns how many left the screen.
    template <typename Container> int moveSprites(Container &sprites, int speed, bool scoring);

    QLabel *m_pig = nullptr;
    QTimer *m_moveTimer = nullptr;
    QTimer *m_paintTimer = nullptr;
    QTimer *m_frameTimer = nullptr;
    QPropertyAnimation *m_jump = nullptr;
    QElapsedTimer m_clock;
    std::function<qint64()> m_elapsed;
    QRandomGenerator *m_random = nullptr;
    bool m_gameOver = false;

    QPixmap m_jumpPixmap;
    QPixmap m_dizzyPixmap;
    QVector<QPixmap> m_runFrames;
    int m_runIndex = 0;
    QVector<QPixmap> m_obstaclePixmaps;
    QList<Sprite> m_obstacles;
    QVector<QPixmap> m_cloudPixmaps;
    QVector<Sprite> m_clouds;

    QLabel *m_scoreLabel = nullptr;
    QLabel *m_bestLabel = nullptr;
    int m_score = 0;
    int m_best = 0;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_hint = nullptr;
    QtAV::AVPlayer *m_jumpPlayer = nullptr;
    QtAV::AVPlayer *m_musicPlayer = nullptr;
    QPointer<SuperSwineManResult> m_result;
};

} // namespace KX
