#pragma once

// What the device check tests share: one room object over scripted devices, fresh settings.

#include "devicedetectbase.h"
#include "globalconfig.h"
#include "klocale.h"
#include "scripteddevicebackend.h"
#include "zoneframedevices.h"
#include "zoneframewrapper.h"

#include <QLabel>
#include <QTemporaryDir>

#include <memory>

namespace devicecheck {

inline QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

inline QString stateText(KX::DeviceDetectBase *check)
{
    return check->stateWidget()->isHidden() ? QString() : check->stateWidget()->message()->text();
}

// Once per process: the string table and the room object, made as sign-in makes it.
inline bool setUpRoomObject(const QString &folder)
{
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    return KX::ZoneFrameWrapper::instance()->isInited() || KX::ZoneFrameWrapper::instance()->Init(folder);
}

inline void resetSettings()
{
    KX::GlobalConfig &config = KX::GlobalConfig::GetInstance();
    config.SetDeviceDetectedFlag(0);
    config.SetMic(QString());
    config.SetSpeaker(QString());
    config.SetCamera(QString());
    config.SetFaceBeautyEnabled(false);
    config.SetFaceMirrorEnabled(false);
}

// Scripted devices behind the room object; null gives it the system's back.
inline std::shared_ptr<zedur::ScriptedDeviceBackend> scriptDevices(bool scripted = true)
{
    auto devices = scripted ? std::make_shared<zedur::ScriptedDeviceBackend>() : nullptr;
    zedur::set_device_backend(KX::ZoneFrameWrapper::instance()->GetZoneFrame(), devices);
    return devices;
}

} // namespace devicecheck
