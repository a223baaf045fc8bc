#pragma once

// A paper-pen streaming service: it announces pens, streams their positions to one sink and
// takes a per-pen streaming request. This platform has no such service: createPenStreamSource
// returns null with its result code, unless a service of its own (a test kit's scripted pens)
// was installed with SetPenStreamServiceMaker.

#include <functional>
#include <memory>
#include <string>

namespace Platform {

class IPenStreamSink
{
public:
    virtual ~IPenStreamSink() = default;
    virtual void onPenConnected(const std::u16string &penId, int a, int b, int c,
                                const std::u16string &value, int d) = 0;
    virtual void onPenDisconnected(const std::u16string &penId, int a, int b, int c) = 0;
    virtual void onWritingSample(int x, int y) = 0;
    virtual void onPenUp() = 0;
    virtual void onPenDown() = 0;
    virtual void onHoverSample(int x, int y) = 0;
};

class PenStreamSource
{
public:
    virtual ~PenStreamSource() = default;
    // 0 on success; events go to the sink until unsubscribe.
    virtual int subscribe(IPenStreamSink *sink) = 0;
    virtual void unsubscribe() = 0;
    // Asks for the pen's stream; 0 on success.
    virtual int requestPenStream(const std::u16string &penId, int value) = 0;
};

// The result code when no service exists.
constexpr int kPenStreamUnavailable = -2147221164;

std::unique_ptr<PenStreamSource> createPenStreamSource(int *result);

// Makes the source of the next createPenStreamSource; empty for no service.
using PenStreamServiceMaker = std::function<std::unique_ptr<PenStreamSource>(int *result)>;
void SetPenStreamServiceMaker(PenStreamServiceMaker maker);

} // namespace Platform
