/*
 * Reads the shape tolerances from thresholds.txt into a ShapeThresholds. loadThresholds collects
 * the file's bytes and hands them to parseThresholds, which looks up each key in the kFields table
 * and stores the number through the member pointer found there. The result is built in a local
 * struct, so the caller's one changes only when the whole text is valid. On failure the functions
 * return false and, if asked, give the reason as text.
 */
#include "shapethresholds.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace KXRecognizer {
namespace {

// Exactly one of real and whole is set in each row; parseThresholds tests whole and otherwise
// writes through real. Both bounds are inclusive.
struct Field
{
    const char *key;
    double ShapeThresholds::*real;
    int ShapeThresholds::*whole;
    double low;
    double high;
};

// A new threshold needs a row here as well as a member; the row count is also the number of keys a
// file must contain.
const Field kFields[] = {
    {"min_diagonal", &ShapeThresholds::minDiagonal, nullptr, 0, 10000},
    {"close_gap", &ShapeThresholds::closeGap, nullptr, 0, 1},
    {"line_deviation", &ShapeThresholds::lineDeviation, nullptr, 0, 1},
    {"simplify", &ShapeThresholds::simplify, nullptr, 0.001, 1},
    {"polyline_fit", &ShapeThresholds::polylineFit, nullptr, 0, 1},
    {"max_vertices", nullptr, &ShapeThresholds::maxVertices, 3, 64},
    {"corner_angle", &ShapeThresholds::cornerAngle, nullptr, 1, 179},
    {"sharp_angle", &ShapeThresholds::sharpAngle, nullptr, 1, 179},
    {"ellipse_fit", &ShapeThresholds::ellipseFit, nullptr, 0, 1},
    {"rectangle_angle", &ShapeThresholds::rectangleAngle, nullptr, 0, 90},
    {"rectangle_fit", &ShapeThresholds::rectangleFit, nullptr, 0, 1},
    {"arrow_shaft", &ShapeThresholds::arrowShaft, nullptr, 0, 1},
    {"arrow_head", &ShapeThresholds::arrowHead, nullptr, 0, 1},
};

std::string trimmed(const std::string &s)
{
    // The carriage return counts as space because the file is read in binary mode, where CRLF line
    // ends keep it.
    const char *space = " \t\r";
    const auto first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

bool fail(std::string *error, int line, const std::string &what)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

} // namespace

bool parseThresholds(const std::string &text, ShapeThresholds *out, std::string *error)
{
    ShapeThresholds result;
    std::set<std::string> seen;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const auto hash = raw.find('#');
        const std::string line = trimmed(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (line.empty())
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            return fail(error, number, "no '='");
        const std::string key = trimmed(line.substr(0, eq));
        const std::string value = trimmed(line.substr(eq + 1));
        const Field *field = nullptr;
        for (const Field &f : kFields) {
            if (key == f.key)
                field = &f;
        }
        if (!field)
            return fail(error, number, "unknown key");
        if (!seen.insert(key).second)
            return fail(error, number, "key given twice");
        if (value.empty() || value.find_first_of(" \t") != std::string::npos)
            return fail(error, number, "bad value");
        // strtod follows the C locale, which the plug-in never changes.
        char *end = nullptr;
        // strtod sets errno on overflow but does not clear it on success, so an old error would be
        // blamed on this value.
        errno = 0;
        const double v = std::strtod(value.c_str(), &end);
        // The end test refuses trailing text such as 5px, and isfinite is needed for nan, which
        // would pass both range comparisons.
        if (errno != 0 || end != value.c_str() + value.size() || !std::isfinite(v)
            || v < field->low || v > field->high)
            return fail(error, number, "value out of range");
        if (field->whole) {
            if (v != std::floor(v))
                return fail(error, number, "whole number expected");
            result.*(field->whole) = int(v);
        } else {
            result.*(field->real) = v;
        }
    }
    // Only table keys enter seen, each once, so equal sizes mean that none is missing.
    if (seen.size() != sizeof(kFields) / sizeof(kFields[0]))
        return fail(error, number, "missing keys");
    if (out)
        *out = result;
    return true;
}

bool loadThresholds(const std::string &dir, ShapeThresholds *out, std::string *error)
{
    // The name is appended to dir as it stands, so dir must end with a separator.
    std::ifstream file(dir + "thresholds.txt", std::ios::binary);
    if (!file) {
        if (error)
            *error = "cannot open " + dir + "thresholds.txt";
        return false;
    }
    // A thresholds file is a few hundred bytes; a huge one is not ours.
    std::string text;
    char chunk[4096];
    // The last, short read fails but still leaves its bytes in gcount; the next one leaves none
    // and ends the loop.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        text.append(chunk, size_t(file.gcount()));
        if (text.size() > 65536) {
            if (error)
                *error = "thresholds file too large";
            return false;
        }
    }
    return parseThresholds(text, out, error);
}

} // namespace KXRecognizer
