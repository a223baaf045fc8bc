#pragma once

#include "irecognizer.h"

#include <QSharedPointer>
#include <QWeakPointer>

class QLibrary;

namespace KX {

// Loads the recogniser library from the application folder and owns its one instance.
class RecognizerPlugin
{
public:
    RecognizerPlugin();
    ~RecognizerPlugin();
    RecognizerPlugin(const RecognizerPlugin &) = delete;
    RecognizerPlugin &operator=(const RecognizerPlugin &) = delete;

    // Creates and initialises the instance on first use; empty when the library gave none.
    QWeakPointer<Plugin::IRecognizer> createRecognizer();

private:
    QLibrary *m_library = nullptr;
    Plugin::IRecognizer *m_instance = nullptr;
    QSharedPointer<Plugin::IRecognizer> m_holder;
    CreateRecognizerFunc m_create = nullptr;
    DestroyRecognizerFunc m_destroy = nullptr;
};

} // namespace KX
