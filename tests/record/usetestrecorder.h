#pragma once

#include "recordermodule.h"
#include "testrecorder.h"

#include <QByteArray>
#include <QtGlobal>

#include <dlfcn.h>

// Names the tests' recorder library in the program's own setting, before anything records, and
// reaches its control. The program keeps the first library it loads for the whole process, so
// call it before the first recording; a test then switches the answers case by case.
// The test opens the same file the program opens at its first recording: one library, one control.
inline TestRecorderControl *useTestRecorder()
{
    const QByteArray file(TAVRIN_TEST_RECORDER_FILE);
    qputenv(MediaFileRecorder::kRecorderModuleVariable, file);
    void *library = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qWarning("test recorder: %s", dlerror());
        return nullptr;
    }
    const auto entry = reinterpret_cast<TestRecorderControlEntry>(dlsym(library, TEST_RECORDER_CONTROL_ENTRY));
    return entry ? entry() : nullptr;
}
