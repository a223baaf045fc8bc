/*
 * Loads the recogniser library, makes one instance through its exported functions and hands out
 * weak references to it. m_instance is the raw pointer used for calls, m_holder the owner whose
 * deleter gives the instance back to the library. When the library cannot be loaded the function
 * pointers stay null and createRecognizer() returns an empty reference.
 */
#include "recognizerplugin.h"

#include "wyxlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QtGlobal>

namespace KX {

RecognizerPlugin::RecognizerPlugin()
    : m_library(new QLibrary(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/KXRecognizerPlugin")))
{
    if (m_library->load()) {
        m_create = reinterpret_cast<CreateRecognizerFunc>(m_library->resolve("createRecognizer"));
        m_destroy = reinterpret_cast<DestroyRecognizerFunc>(m_library->resolve("destroyRecognizer"));
        return;
    }
    LOG_WARNING(QStringLiteral("[Plugin] Recognizer Module Missing!") + QStringLiteral(":")
                + QStringLiteral("m_library->fileName()=%1").arg(m_library->fileName())
                + QStringLiteral(",")
                + QStringLiteral("m_library->errorString()=%1").arg(m_library->errorString()));
}

RecognizerPlugin::~RecognizerPlugin()
{
    if (m_instance)
        m_instance->uninit();
    // The deleter calls into the library, so the instance must be destroyed before unload().
    m_holder.reset();
    m_instance = nullptr;
    if (m_library->isLoaded())
        m_library->unload();
    delete m_library;
}

QWeakPointer<Plugin::IRecognizer> RecognizerPlugin::createRecognizer()
{
    // Without a destroy function no instance is made, as it could not be given back.
    if (!m_instance && m_create && m_destroy) {
        m_instance = m_create();
        if (m_instance) {
            const DestroyRecognizerFunc destroy = m_destroy;
            m_holder = QSharedPointer<Plugin::IRecognizer>(
                m_instance, [destroy](Plugin::IRecognizer *r) { destroy(r); });
        }
    }
    // init() runs on each call, also for an instance that already exists.
    const QByteArray modelDir =
        QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/Assets/Recognizer/"));
    // An instance whose init failed is kept: it simply recognises nothing.
    if (!m_instance || !m_instance->init(std::string(modelDir.constData(), size_t(modelDir.size()))))
        qCritical("[Plugin] Recognizer Module Initialization Failed!");
    return m_holder.toWeakRef();
}

} // namespace KX
