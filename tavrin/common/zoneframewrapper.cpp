#include "zoneframewrapper.h"

#include "klocale.h"
#include "wyxlog.h"

#include <QHash>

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

QString ZoneFrameWrapper::GetErrorString(uint code)
{
    static const char unknownId[] = "IDS_UNKOWN_ERROR";
    // Built once, from the string table loaded before the first call.
    static const QHash<uint, QString> texts = [] {
        static const struct
        {
            uint code;
            const char *id;
        } ids[] = {
            {100, "IDS_CONNECT_TIMEOUT"},
            {101, "IDS_CONNECT_INVALID"},
            {102, "IDS_CONNECT_NET_ERROR"},
            {103, "IDS_CONNECT_VERSION_TOO_LOW"},
            {104, "IDS_CONNECT_VERSION_TOO_HIGH"},
            {105, "IDS_USER_INACTIVE"},
            {106, "IDS_WRONG_CONNECT"},
            {107, "IDS_ROOM_NOT_EXIST"},
            {109, "IDS_ROOM_STATE_ERROR"},
            {110, "IDS_REPEAT_CONNECT"},
            {111, "IDS_UP_MIC_LIMITED"},
            {112, "IDS_UP_MIC_LOCKED"},
            {113, "IDS_UP_MIC_FULL"},
            {114, "IDS_REPEAT_UP_MIC"},
            {115, "IDS_OPEN_MIC_LIMITED"},
            {116, "IDS_OPEN_MIC_LOCKED"},
            {117, "IDS_NO_AUTHOR_OPEN_MIC"},
            {118, "IDS_REPEAT_OPEN_MIC"},
            {120, "IDS_OPEN_MIC_STATE_ERROR"},
            {121, "IDS_TEXT_CHAT_LIMITED"},
            {122, "IDS_TEXT_CHAT_LOCKED"},
            {126, "IDS_OPEN_MIC_FULL"},
            {900, "IDS_REQUEST_DENIED"},
            {901, "IDS_INVALID_PARAM"},
            {902, "IDS_FORBIDDEN_REQUEST"},
            {1000, unknownId},
        };
        QHash<uint, QString> table;
        for (const auto &entry : ids)
            table.insert(entry.code, Locale::GetInstance().GetStringFromID(QString::fromLatin1(entry.id)));
        return table;
    }();
    const auto it = texts.constFind(code);
    if (it != texts.constEnd())
        return it.value();
    return Locale::GetInstance().GetStringFromID(QString::fromLatin1(unknownId));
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
