#pragma once

#include <string>

namespace Base {

// The Wi-Fi network the machine is connected to, as far as the system tells.
struct WifiInfo
{
    std::string interfaceName;
    std::string ssid;
};

// What the machine says about itself; texts are UTF-8 and empty when the system does not tell.
class SystemInfo
{
public:
    static std::string GetBrand();
    static std::string GetModel();
    // True when a wireless interface is up; fills info with that interface.
    static bool GetConnectedWifiInfo(WifiInfo &info);

    // The same queries against another root of the sysfs tree (the live one is "/sys").
    static std::string GetBrandFrom(const std::string &sysRoot);
    static std::string GetModelFrom(const std::string &sysRoot);
    static bool GetConnectedWifiInfoFrom(const std::string &sysRoot, WifiInfo &info);
};

} // namespace Base
