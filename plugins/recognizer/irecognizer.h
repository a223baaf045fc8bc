#pragma once

// The contract between the program and a recogniser library loaded at run time. Both sides are
// built with the same compiler, so the std types below may cross the library boundary.

#include <string>
#include <vector>

namespace KX {
namespace Plugin {

struct RecognizerPoint
{
    double x = 0.0;
    double y = 0.0;
};

// A sampled stroke, relative to the top-left corner of its bounding rectangle.
struct RecognizerInput
{
    double width = 0.0;
    double height = 0.0;
    std::vector<RecognizerPoint> points;
};

// type: 1 line, 2 arrow, 3 ellipse, 4 rectangle, 51 closed polyline, 52 open polyline,
// 101/102/103 star/heart/cloud sticker, -1 nothing. Points are relative to the same corner.
struct RecognizerOutput
{
    int type = -1;
    std::vector<RecognizerPoint> points;
};

class IRecognizer
{
public:
    virtual bool init(const std::string &modelDir) = 0;
    virtual void uninit() = 0;
    virtual bool recognize(const RecognizerInput *input, RecognizerOutput *output) = 0;

protected:
    // Destroyed only through destroyRecognizer, inside the library that made it.
    virtual ~IRecognizer() = default;
};

} // namespace Plugin
} // namespace KX

extern "C" {
typedef KX::Plugin::IRecognizer *(*CreateRecognizerFunc)();
typedef void (*DestroyRecognizerFunc)(KX::Plugin::IRecognizer *);
}
