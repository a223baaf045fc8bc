#pragma once

#include <QPoint>
#include <QRect>
#include <QtGlobal>

class QRandomGenerator;

namespace KX {
namespace SuperSwineRules {

constexpr int kFrameWidth = 1000;
constexpr int kFrameHeight = 700;
constexpr int kGroundY = 575;
constexpr int kObstacleKinds = 4;
constexpr int kCloudKinds = 4; // the last one is an empty picture

// Pixels every move step: one more every four whole seconds of the game.
int speedAt(qint64 elapsedMs);

struct ObstaclePlan
{
    int kind = 0;
    int x = 0;
};
// Where the obstacle after one at lastX goes; a last one still on screen pushes it a frame further.
ObstaclePlan planObstacle(int lastX, int frameWidth, QRandomGenerator &random);
// The obstacle's top row for a picture of the given height standing on the ground line.
int obstacleTop(int pixmapHeight);

struct CloudPlan
{
    int kind = 0;
    QPoint pos;
};
CloudPlan planCloud(int frameWidth, QRandomGenerator &random);

// The x at which a sprite is painted: it closes in on its logical x by a fifth of the distance,
// at least a pixel, so a big jump of the logic does not show as a jump on screen.
int easedX(int drawnX, int positionX);

// Touching means an overlap of at least 4 x 6 pixels.
bool collides(const QRect &obstacle, const QRect &pig);

} // namespace SuperSwineRules
} // namespace KX
