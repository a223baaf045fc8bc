/*
 * Exposes the stroke classifier as a loadable library through two C functions that create and
 * destroy a recogniser. Thresholds must be loaded by init() before recognize() gives any answer.
 */
#include "irecognizer.h"
#include "shapegeometry.h"
#include "shapethresholds.h"

#include <cstdio>

namespace {

class GeometryRecognizer : public KX::Plugin::IRecognizer
{
public:
    bool init(const std::string &modelDir) override
    {
        std::string error;
        // A failed reload also switches off a recogniser that worked before.
        m_ready = KXRecognizer::loadThresholds(modelDir, &m_limits, &error);
        if (!m_ready)
            std::fprintf(stderr, "KXRecognizerPlugin: %s\n", error.c_str());
        return m_ready;
    }

    // The thresholds stay in memory but are not used until init() succeeds again.
    void uninit() override { m_ready = false; }

    bool recognize(const KX::Plugin::RecognizerInput *input,
                   KX::Plugin::RecognizerOutput *output) override
    {
        // Without its thresholds the recogniser knows no shape.
        if (!m_ready || !input || !output)
            return false;
        return KXRecognizer::classifyStroke(*input, m_limits, output);
    }

private:
    KXRecognizer::ShapeThresholds m_limits;
    bool m_ready = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) KX::Plugin::IRecognizer *createRecognizer()
{
    return new GeometryRecognizer;
}

extern "C" __attribute__((visibility("default"))) void destroyRecognizer(KX::Plugin::IRecognizer *recognizer)
{
    // The interface's destructor is protected, so deletion needs the concrete type.
    delete static_cast<GeometryRecognizer *>(recognizer);
}
