#pragma once

#include <string>

namespace KXRecognizer {

// Tolerances of the shape fits, read from the thresholds file beside the plug-in. Lengths are
// fractions of the stroke's bounding diagonal, angles are in degrees.
struct ShapeThresholds
{
    double minDiagonal = 0;      // strokes smaller than this (units) are never shapes
    double closeGap = 0;         // end-to-start gap below which a stroke is closed
    double lineDeviation = 0;    // farthest point from the chord, as a share of the chord
    double simplify = 0;         // corner simplification tolerance
    double polylineFit = 0;      // mean distance of the stroke from its polyline
    int maxVertices = 0;         // a polyline with more corners is a scribble
    double cornerAngle = 0;      // a turn at least this sharp is a corner
    double sharpAngle = 0;       // a star's tip turns at least this much
    double ellipseFit = 0;       // mean relative radial error of an ellipse
    double rectangleAngle = 0;   // a rectangle's corners are 90 degrees within this
    double rectangleFit = 0;     // mean distance of the stroke from its bounding rectangle
    double arrowShaft = 0;       // an arrow's shaft is at least this share of the stroke
    double arrowHead = 0;        // an arrow's head stays within this share of the shaft
};

// Parses "key = value" lines ('#' starts a comment). Every key must appear once, with a value
// in its range; anything else makes the whole file invalid.
bool parseThresholds(const std::string &text, ShapeThresholds *out, std::string *error);

// Reads dir + "thresholds.txt".
bool loadThresholds(const std::string &dir, ShapeThresholds *out, std::string *error);

} // namespace KXRecognizer
