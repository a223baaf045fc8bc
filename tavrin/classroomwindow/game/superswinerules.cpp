/*
 * Does the arithmetic of the jump game: scroll speed, where obstacles and clouds appear, how
 * painting trails the logic, and what counts as a hit. No state is kept between calls, and chance
 * comes from the caller's generator.
 */
#include "superswinerules.h"

#include <QRandomGenerator>

#include <algorithm>

namespace KX {
namespace SuperSwineRules {

int speedAt(qint64 elapsedMs)
{
    return int(qint64(elapsedMs / 1000) * 0.25 + 14);
}

ObstaclePlan planObstacle(int lastX, int frameWidth, QRandomGenerator &random)
{
    ObstaclePlan plan;
    plan.kind = int(random.bounded(kObstacleKinds));
    const int a = int(0.6 * frameWidth);
    const int b = int(1.3 * frameWidth);
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    const int gap = high > low ? int(random.bounded(low, high)) : low;
    // With frameWidth 1000 the gap is 600 to 1299; after an obstacle at 400, a gap of 700 gives
    // 400 + 700 + 1000 = 2100.
    plan.x = lastX + gap + (lastX < frameWidth ? frameWidth : 0);
    return plan;
}

int obstacleTop(int pixmapHeight) { return kGroundY - pixmapHeight + 1; }

CloudPlan planCloud(int frameWidth, QRandomGenerator &random)
{
    CloudPlan plan;
    plan.kind = int(random.bounded(kCloudKinds));
    const int x = frameWidth + int(random.bounded(350));
    const int y = 150 + int(random.bounded(120));
    plan.pos = QPoint(x, y);
    return plan;
}

int easedX(int drawnX, int positionX)
{
    // From 100 towards 50 this gives 90; the outer max stops it from passing positionX.
    return std::max(positionX, drawnX - std::max(1, int((drawnX - positionX) * 0.2)));
}

bool collides(const QRect &obstacle, const QRect &pig)
{
    const QRect overlap = obstacle.intersected(pig);
    return overlap.isValid() && overlap.width() >= 4 && overlap.height() >= 6;
}

} // namespace SuperSwineRules
} // namespace KX
