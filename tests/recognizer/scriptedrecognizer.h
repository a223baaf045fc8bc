#pragma once

#include "irecognizer.h"

#include <dlfcn.h>

#include <string>

// What the scripted test library answers and what it saw.
struct ScriptedRecognizerState
{
    bool initResult = true;
    bool answer = false;
    int type = -1;
    std::vector<KX::Plugin::RecognizerPoint> points;
    KX::Plugin::RecognizerInput lastInput;
    std::string initDir;
    int inits = 0;
    int uninits = 0;
    int calls = 0;
    int created = 0;
    int destroyed = 0;
};

// The state of the already loaded library, or null when it is not loaded. The handle is
// released at once so that the test never keeps the library mapped.
inline ScriptedRecognizerState *scriptedState(const std::string &path)
{
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    using StateFunc = ScriptedRecognizerState *(*)();
    auto state = reinterpret_cast<StateFunc>(dlsym(handle, "scriptedRecognizerState"));
    dlclose(handle);
    return state ? state() : nullptr;
}
