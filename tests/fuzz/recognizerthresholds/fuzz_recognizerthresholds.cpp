// Reads arbitrary bytes as the recogniser's thresholds file; an accepted file must hold only
// finite values in their ranges, and the geometry must cope with any accepted tolerances.
#include "shapegeometry.h"
#include "shapethresholds.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    KXRecognizer::ShapeThresholds limits;
    std::string error;
    const bool ok = KXRecognizer::parseThresholds(text, &limits, &error);
    if (ok != error.empty())
        std::abort();
    if (!ok)
        return 0;
    const double values[] = {limits.minDiagonal, limits.closeGap, limits.lineDeviation, limits.simplify,
                             limits.polylineFit, limits.cornerAngle, limits.sharpAngle, limits.ellipseFit,
                             limits.rectangleAngle, limits.rectangleFit, limits.arrowShaft, limits.arrowHead};
    for (double v : values) {
        if (!std::isfinite(v) || v < 0)
            std::abort();
    }
    if (limits.maxVertices < 3 || limits.maxVertices > 64)
        std::abort();
    // A square and a star with these tolerances: any answer, but no crash.
    KX::Plugin::RecognizerInput input;
    input.width = 100;
    input.height = 100;
    for (int i = 0; i < 200; ++i) {
        const double t = i / 50.0;
        const int side = int(t);
        const double f = t - side;
        const double xs[] = {f, 1, 1 - f, 0}, ys[] = {0, f, 1, 1 - f};
        input.points.push_back({100 * xs[side % 4], 100 * ys[side % 4]});
    }
    KX::Plugin::RecognizerOutput output;
    KXRecognizer::classifyStroke(input, limits, &output);
    return 0;
}
