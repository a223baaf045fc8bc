/*
 * Runs a jump game in which a pig dodges obstacles that slide to the left. showEvent() starts the
 * first round, and three timers then drive it: moveStep() shifts and refills the sprites,
 * repaintStep() requests their bands, and frameStep() cycles the running pig. paintEvent() does
 * more than draw: it moves the drawn positions towards the logical ones and tests for collisions.
 * A hit leads to endGame(), which stops everything and shows the result, whose nextRound signal
 * calls startGame() again.
 */
#include "superswineman.h"

#include "avplayer.h"
#include "globalconfig.h"
#include "klocale.h"
#include "superswinemanresult.h"
#include "superswinerules.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTimer>

namespace KX {

namespace Rules = SuperSwineRules;

namespace {
// The pig's resting place, which is also the start and the end of each jump.
const QPoint kPigHome(56, 504);
// Bands are the areas repaintStep() invalidates. paintEvent() draws a group of sprites only when
// its whole band is due, so sprites must stay inside their band.
const QRect kObstacleBand(0, 325, Rules::kFrameWidth, 250);
const QRect kCloudBand(0, 150, Rules::kFrameWidth, 250);

QString text(const char *id, int number)
{
    return Locale::GetInstance().GetStringFromID(QLatin1String(id)).arg(number);
}
} // namespace

// Stretches to the exact size without keeping proportions, because the pixmap's size later serves
// as the obstacle's collision box.
QPixmap SuperSwineMan::loadImage(const char *name, int width, int height)
{
    return QPixmap(QStringLiteral(":/Image/OurTessro/") + QLatin1String(name))
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

SuperSwineMan::SuperSwineMan(QWidget *parent) : QFrame(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Rules::kFrameWidth, Rules::kFrameHeight);
    setObjectName(QStringLiteral("SuperSwineMan"));
    if (parent)
        move(parent->width() / 2 - Rules::kFrameWidth / 2, parent->height() / 2 - Rules::kFrameHeight / 2);
    setStyleSheet(QStringLiteral("QFrame#SuperSwineMan{border:1px solid black;border-radius: 4px;background:white;}"));

    m_moveTimer = new QTimer(this);
    // Moves come every 20 ms and repaints every 10 ms, so about two paints share one move and can
    // smooth it.
    m_moveTimer->setInterval(20);
    m_paintTimer = new QTimer(this);
    m_paintTimer->setInterval(10);
    m_frameTimer = new QTimer(this);
    m_frameTimer->setInterval(50);
    connect(m_moveTimer, &QTimer::timeout, this, &SuperSwineMan::moveStep);
    connect(m_paintTimer, &QTimer::timeout, this, &SuperSwineMan::repaintStep);
    connect(m_frameTimer, &QTimer::timeout, this, &SuperSwineMan::frameStep);

    m_pig = new QLabel(this);
    m_pig->setFixedSize(90, 72);
    m_pig->setScaledContents(true);
    m_pig->move(kPigHome);
    m_jump = new QPropertyAnimation(m_pig, "pos", this);
    m_jump->setEasingCurve(QEasingCurve::OutInCubic);
    // At this signal the animation no longer counts as running, so frameStep() swaps the jump
    // picture for a running one at once, without waiting for the frame timer.
    connect(m_jump, &QPropertyAnimation::finished, this, &SuperSwineMan::frameStep);

    auto *ground = new QLabel(this);
    ground->setStyleSheet(QStringLiteral("QLabel{background: #2A3554;}"));
    ground->setFixedSize(Rules::kFrameWidth, 4);
    ground->move(0, Rules::kGroundY);

    m_scoreLabel = new QLabel(this);
    m_scoreLabel->setStyleSheet(QStringLiteral("QLabel{color: #2A3554; font-size: 36px;}"));
    m_scoreLabel->move(797, 64);
    m_scoreLabel->setMinimumWidth(200);
    m_best = GlobalConfig::GetInstance().GetHighestSuperSwine();
    updateScoreLabel();
    m_bestLabel = new QLabel(this);
    m_bestLabel->setStyleSheet(QStringLiteral("QLabel{color: #2A3554; font-size: 16px;}"));
    m_bestLabel->move(799, 114);
    m_bestLabel->setMinimumWidth(200);
    updateBestLabel();

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/Image/OurTessro/close_btn.png);}"));
    m_closeButton->setFixedSize(40, 40);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->move(940, 20);
    // Keeps focus off the button, so that Space means a jump and not a click on close.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    // The key hint is made only for players without a score yet; otherwise m_hint has nothing to
    // hide.
    if (m_best < 1) {
        m_hint = new QLabel(this);
        m_hint->setStyleSheet(QStringLiteral("QLabel{border-image:url(:/Image/OurTessro/remind.png);}"));
        m_hint->setFixedSize(210, 34);
        m_hint->move(395, 616);
    }

    m_jumpPlayer = new QtAV::AVPlayer(this);
    // The media back end reads files only, not the program's resources: it gets a copy.
    QString jumpSound = QStringLiteral("qrc:/sound/jump.wav");
    QFile resource(QStringLiteral(":/sound/jump.wav"));
    if (QTemporaryFile *copy = QTemporaryFile::createNativeFile(resource)) {
        // The copy is deleted from disk with its object, so it must live as long as the player
        // that reads it. If no copy can be made, the qrc path stays in use.
        copy->setParent(this);
        jumpSound = copy->fileName();
    }
    m_jumpPlayer->setFile(jumpSound);
    m_musicPlayer = new QtAV::AVPlayer(this);
    // A negative count repeats the music without end.
    m_musicPlayer->setRepeat(-1);
    m_musicPlayer->setFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Assets/Sound/background.mp3"));
}

SuperSwineMan::~SuperSwineMan()
{
    releaseKeyboard();
    if (m_jumpPlayer->isPlaying())
        m_jumpPlayer->stop();
    if (m_musicPlayer->isPlaying())
        m_musicPlayer->stop();
}

// A function set in m_elapsed replaces the round's own clock and so decides the speed of the game.
qint64 SuperSwineMan::elapsed() const { return m_elapsed ? m_elapsed() : m_clock.elapsed(); }

// A generator set in m_random makes obstacles and clouds repeatable; otherwise the global one is
// used.
QRandomGenerator &SuperSwineMan::random() const
{
    return m_random ? *m_random : *QRandomGenerator::global();
}

void SuperSwineMan::updateScoreLabel()
{
    m_scoreLabel->setText(text("IDS_CURRENT_SCORE_V2", m_score));
    m_scoreLabel->adjustSize();
}

void SuperSwineMan::updateBestLabel()
{
    m_bestLabel->setText(text("IDS_HIGHEST_SCORE_V1", m_best));
    m_bestLabel->adjustSize();
}

void SuperSwineMan::startGame()
{
    m_gameOver = false;
    // Restarted each round, so the speed begins again from elapsed time zero.
    m_clock.start();
    // The timers may start before the pictures are loaded, because their slots cannot run until
    // control is back in the event loop.
    m_moveTimer->start();
    m_paintTimer->start();
    m_frameTimer->start();
    // A round can end in mid-air, since endGame() stops the jump where it is.
    m_pig->move(kPigHome);
    // Space must reach this widget even when another one has the focus.
    grabKeyboard();

    m_obstacles.clear();
    // Pictures are loaded on the first round and reused afterwards.
    if (m_obstaclePixmaps.isEmpty()) {
        m_obstaclePixmaps = {loadImage("baffle1.png", 60, 60), loadImage("baffle2.png", 48, 58),
                             loadImage("baffle3.png", 47, 84), loadImage("baffle4.png", 83, 58)};
    }
    if (m_runFrames.isEmpty()) {
        m_runFrames = {loadImage("pig_running_1.png", 90, 72), loadImage("pig_running_2.png", 90, 72),
                       loadImage("pig_running_3.png", 90, 72), loadImage("pig_running_4.png", 90, 72)};
        m_jumpPixmap = loadImage("pig_jump.png", 90, 72);
        m_dizzyPixmap = loadImage("pig_giddiness.png", 90, 72);
    }
    m_runIndex = 0;
    m_pig->setPixmap(m_runFrames.first());
    if (m_cloudPixmaps.isEmpty()) {
        // The fourth kind is an empty pixmap: it counts and moves as a cloud but draws nothing,
        // which leaves a gap in the sky.
        m_cloudPixmaps = {loadImage("cloud1.png", 45, 29), loadImage("cloud2.png", 117, 53),
                          loadImage("cloud3.png", 74, 48), QPixmap()};
    }
    for (int i = 0; i < 4; ++i)
        addCloud();

    m_score = 0;
    updateScoreLabel();
    m_musicPlayer->play();
}

void SuperSwineMan::addObstacle(int x)
{
    const Rules::ObstaclePlan plan = Rules::planObstacle(x, width(), random());
    Sprite sprite;
    sprite.pixmap = m_obstaclePixmaps.value(plan.kind);
    // Obstacle kinds are 58 to 84 pixels high, so the top is worked out from the height of the one
    // chosen.
    sprite.pos = QPoint(plan.x, Rules::obstacleTop(sprite.pixmap.height()));
    m_obstacles.append(sprite);
}

void SuperSwineMan::addCloud()
{
    const Rules::CloudPlan plan = Rules::planCloud(width(), random());
    Sprite sprite;
    sprite.pixmap = m_cloudPixmaps.value(plan.kind);
    sprite.pos = plan.pos;
    m_clouds.append(sprite);
}

// Moves each sprite left by speed and erases those fully outside. A 60 pixel wide obstacle goes
// when its x reaches -60. With scoring on, each erased sprite is worth one point, so the score
// counts obstacles passed, not time.
template <typename Container> int SuperSwineMan::moveSprites(Container &sprites, int speed, bool scoring)
{
    int left = 0;
    for (auto it = sprites.begin(); it != sprites.end();) {
        const int x = it->pos.x() - speed;
        if (x > -it->pixmap.width()) {
            // Drawing restarts from the previous logical position, and the paints until the next
            // step close the distance to the new one.
            it->drawnPos = it->pos;
            it->pos.setX(x);
            ++it;
            continue;
        }
        it = sprites.erase(it);
        ++left;
        if (!scoring)
            continue;
        ++m_score;
        updateScoreLabel();
        if (m_score > m_best) {
            m_best = m_score;
            // Stored at once: a game that is closed or crashes keeps its record.
            GlobalConfig::GetInstance().SetHighestSuperSwine(m_best);
            updateBestLabel();
        }
    }
    return left;
}

void SuperSwineMan::moveStep()
{
    if (m_gameOver)
        return;
    const int speed = Rules::speedAt(elapsed());
    moveSprites(m_obstacles, speed, true);
    // The new obstacle is planned from the last one's x, or from the right edge when none is left.
    // One is added per step, so an empty field takes five steps, about 100 ms, to fill.
    if (m_obstacles.size() < 5)
        addObstacle(m_obstacles.isEmpty() ? width() : m_obstacles.last().pos.x());
    moveSprites(m_clouds, speed, false);
    // Keeps at least four clouds, the invisible kind included.
    if (m_clouds.size() <= 3)
        addCloud();
}

void SuperSwineMan::repaintStep()
{
    update(kObstacleBand);
    update(kCloudBand);
}

void SuperSwineMan::frameStep()
{
    // The jump picture stays for as long as the jump runs.
    if (m_jump->state() == QAbstractAnimation::Running || m_runFrames.isEmpty())
        return;
    m_runIndex = (m_runIndex + 1) % m_runFrames.size();
    m_pig->setPixmap(m_runFrames.at(m_runIndex));
}

void SuperSwineMan::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Smaller repaints, such as those a moving pig causes, neither draw obstacles nor test for
    // hits; the game relies on repaintStep() for both.
    if (event->rect().contains(kObstacleBand)) {
        bool hit = false;
        for (Sprite &sprite : m_obstacles) {
            // Still waiting to the right of the frame: nothing to draw, and nothing the pig could
            // touch.
            if (sprite.pos.x() >= width())
                continue;
            // After the game is over the drawn position is frozen, so later repaints show the
            // scene as it was at the hit.
            const int x = m_gameOver ? sprite.drawnPos.x() : Rules::easedX(sprite.drawnPos.x(), sprite.pos.x());
            sprite.drawnPos = QPoint(x, sprite.pos.y());
            painter.drawPixmap(sprite.drawnPos, sprite.pixmap);
            if (m_gameOver || hit)
                continue;
            // Tested with the drawn position and not the logical one, so a hit matches what the
            // player sees.
            if (Rules::collides(QRect(sprite.drawnPos, sprite.pixmap.size()), m_pig->geometry())) {
                hit = true;
                // With the pig at x 56, an obstacle drawn at 120 was met from the front and makes
                // it dizzy; one drawn at 30 is already behind its left edge, and the picture
                // stays.
                const bool fromFront = m_pig->x() < sprite.drawnPos.x();
                endGame();
                if (fromFront)
                    m_pig->setPixmap(m_dizzyPixmap);
            }
        }
    }
    if (event->rect().contains(kCloudBand)) {
        for (Sprite &sprite : m_clouds) {
            if (sprite.pos.x() >= width())
                continue;
            const int x = m_gameOver ? sprite.drawnPos.x() : Rules::easedX(sprite.drawnPos.x(), sprite.pos.x());
            sprite.drawnPos = QPoint(x, sprite.pos.y());
            if (!sprite.pixmap.isNull())
                painter.drawPixmap(sprite.drawnPos, sprite.pixmap);
        }
    }
    // The base class opens its own painter on this widget, and only one may be active at a time.
    painter.end();
    QFrame::paintEvent(event);
}

void SuperSwineMan::endGame()
{
    // Set first, so that the rest of the running paint and the full repaint requested next use
    // frozen positions.
    m_gameOver = true;
    update();
    m_moveTimer->stop();
    m_paintTimer->stop();
    m_frameTimer->stop();
    // A jump stopped before its end emits no finished signal, so the pig stays where it was hit.
    m_jump->stop();
    // The result window could not receive keys while this widget holds the keyboard.
    releaseKeyboard();
    auto *result = new SuperSwineManResult(m_score, m_best, this);
    m_result = result;
    result->move((width() - result->width()) / 2, (height() - result->height()) / 2);
    connect(result, &SuperSwineManResult::needClose, this, &QWidget::close);
    connect(result, &SuperSwineManResult::nextRound, this, [this, result] {
        result->close();
        startGame();
    });
    result->raise();
    result->show();
}

void SuperSwineMan::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !m_gameOver) {
        // Space during a jump changes nothing, so a held key cannot restart it in the air.
        if (m_jump->state() != QAbstractAnimation::Running) {
            m_jump->setDuration(500);
            m_jump->setStartValue(kPigHome);
            // Halfway through, after 250 ms, the pig is at y 504 - 190 = 314. The easing curve
            // slows towards this point and speeds up after it, which looks like gravity.
            m_jump->setKeyValueAt(0.5, QPoint(kPigHome.x(), kPigHome.y() - 190));
            m_jump->setEndValue(kPigHome);
            if (!m_jumpPixmap.isNull())
                m_pig->setPixmap(m_jumpPixmap);
            m_jump->start();
            m_jumpPlayer->play();
        }
        if (m_hint)
            m_hint->hide();
    }
    QFrame::keyPressEvent(event);
}

void SuperSwineMan::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // A round that is running is not reset by another show, and after a lost one only the result
    // window starts the next.
    if (!m_gameOver && !m_paintTimer->isActive())
        startGame();
}

void SuperSwineMan::hideEvent(QHideEvent *event)
{
    // A hidden game must not keep the keys from other widgets.
    releaseKeyboard();
    QFrame::hideEvent(event);
}

} // namespace KX
