#include "zoneframewrapper.h"

#include "wyxlog.h"

namespace KX {
namespace {
ZoneFrameWrapper *g_wrapper = nullptr;
}

ZoneFrameWrapper *ZoneFrameWrapper::instance()
{
    if (!g_wrapper)
        g_wrapper = new ZoneFrameWrapper;
    return g_wrapper;
}

void ZoneFrameWrapper::deleteInstance()
{
    delete g_wrapper;
    g_wrapper = nullptr;
}

ZoneFrameWrapper::ZoneFrameWrapper(QObject *parent) : QObject(parent) {}

ZoneFrameWrapper::~ZoneFrameWrapper() = default;

bool ZoneFrameWrapper::Init(const QString &folder)
{
    m_folder = folder;
    if (m_zoneFrame)
        return true;
    // The room SDK is not part of this build: there is no room object to make, and none is faked.
    LOG_WARNING(QStringLiteral("ZoneFrameWrapper Init:ret=no room sdk,folder=%1").arg(folder));
    return false;
}

void ZoneFrameWrapper::SetFaceBeautyEnabled(bool enabled) { m_faceBeauty = enabled; }

void ZoneFrameWrapper::SetFaceMirrorEnabled(bool enabled) { m_faceMirror = enabled; }

void ZoneFrameWrapper::Uninit()
{
    // No room object is created before a room is joined; nothing to release then.
    if (!m_inited)
        return;
    m_inited = false;
}

} // namespace KX
