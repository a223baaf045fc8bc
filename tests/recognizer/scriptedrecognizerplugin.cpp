// A recogniser library for the tests: it answers whatever the test scripted and keeps the last
// input, so that the loader and the board's replacement are tested apart from recognition.
#include "scriptedrecognizer.h"

namespace {

ScriptedRecognizerState g_state;

class ScriptedRecognizer : public KX::Plugin::IRecognizer
{
public:
    bool init(const std::string &modelDir) override
    {
        g_state.initDir = modelDir;
        ++g_state.inits;
        return g_state.initResult;
    }
    void uninit() override { ++g_state.uninits; }
    bool recognize(const KX::Plugin::RecognizerInput *input,
                   KX::Plugin::RecognizerOutput *output) override
    {
        g_state.lastInput = *input;
        ++g_state.calls;
        if (!g_state.answer)
            return false;
        output->type = g_state.type;
        output->points = g_state.points;
        return true;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) KX::Plugin::IRecognizer *createRecognizer()
{
    ++g_state.created;
    return new ScriptedRecognizer;
}

extern "C" __attribute__((visibility("default"))) void destroyRecognizer(KX::Plugin::IRecognizer *r)
{
    ++g_state.destroyed;
    delete static_cast<ScriptedRecognizer *>(r);
}

extern "C" __attribute__((visibility("default"))) ScriptedRecognizerState *scriptedRecognizerState()
{
    return &g_state;
}
