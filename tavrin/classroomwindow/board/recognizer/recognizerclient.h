#pragma once

#include "irecognizer.h"
#include "recognizedshape.h"

#include <QWeakPointer>

class QPainterPath;

namespace KX {

class RecognizerPlugin;

// A board layer's handle on the one recogniser shared by the process. GUI thread only.
class RecognizerClient
{
public:
    RecognizerClient();
    ~RecognizerClient();
    RecognizerClient(const RecognizerClient &) = delete;
    RecognizerClient &operator=(const RecognizerClient &) = delete;

    RecognizedShape recognize(const QPainterPath &stroke) const;

    static constexpr double kMinLength = 50.0;
    static constexpr double kMaxLength = 5000.0;
    static constexpr int kSampleStep = 2;

private:
    QWeakPointer<Plugin::IRecognizer> m_recognizer;

    static int s_users;
    static RecognizerPlugin *s_plugin;
};

} // namespace KX
