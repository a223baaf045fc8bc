#include "zoneframewrapper.h"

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

void ZoneFrameWrapper::Uninit()
{
    // No room object is created before a room is joined; nothing to release then.
    if (!m_inited)
        return;
    m_inited = false;
}

} // namespace KX
