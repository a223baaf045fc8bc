/*
 * Answers who made the machine, which model it is and which wireless interface is up, by reading
 * short text files below a sysfs root. The plain queries pass the live root to their From
 * counterparts, so both take the same path. Nothing is cached: each call reads the files again. A
 * file that cannot be read counts as an empty value, and the search moves on to the next
 * candidate.
 */
#include "systeminfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

const char kLiveRoot[] = "/sys";

// Firmware leaves placeholders in the DMI fields of many machines; they name nothing.
bool isPlaceholder(const QString &text)
{
    static const char *const placeholders[] = {
        "To be filled by O.E.M.", "To Be Filled By O.E.M.", "Default string", "System Product Name",
        "System manufacturer", "Not Applicable", "None", "N/A", "Unknown", "0123456789",
    };
    for (const char *p : placeholders)
        if (text.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString readLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // sysfs attributes are one short line; cap the read so a odd file cannot grow the header.
    const QString text = QString::fromUtf8(file.read(256)).trimmed();
    // The trim above drops blank lines at the front too, so "\nup\n" gives "up". An unreadable
    // file and a blank one look alike to the caller.
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

std::string firstDmiField(const std::string &root, std::initializer_list<const char *> names)
{
    const QString dir = QString::fromStdString(root) + QStringLiteral("/class/dmi/id/");
    // The order of names is the order of preference: with "Default string" in sys_vendor and
    // "Acme" in board_vendor the result is "Acme".
    for (const char *name : names) {
        const QString text = readLine(dir + QLatin1String(name));
        if (!text.isEmpty() && !isPlaceholder(text))
            return text.toStdString();
    }
    return std::string();
}

} // namespace

namespace Base {

std::string SystemInfo::GetBrand() { return GetBrandFrom(kLiveRoot); }

std::string SystemInfo::GetModel() { return GetModelFrom(kLiveRoot); }

bool SystemInfo::GetConnectedWifiInfo(WifiInfo &info) { return GetConnectedWifiInfoFrom(kLiveRoot, info); }

std::string SystemInfo::GetBrandFrom(const std::string &sysRoot)
{
    return firstDmiField(sysRoot, {"sys_vendor", "board_vendor"});
}

std::string SystemInfo::GetModelFrom(const std::string &sysRoot)
{
    return firstDmiField(sysRoot, {"product_name", "product_version", "board_name"});
}

bool SystemInfo::GetConnectedWifiInfoFrom(const std::string &sysRoot, WifiInfo &info)
{
    const QDir net(QString::fromStdString(sysRoot) + QStringLiteral("/class/net"));
    // Sorted by name, so with wlan0 and wlan1 both up the answer is wlan0 each time.
    const QStringList names = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString dir = net.filePath(name);
        if (!QFileInfo(dir + QStringLiteral("/wireless")).isDir()
            && !QFileInfo(dir + QStringLiteral("/phy80211")).exists())
            continue;
        if (readLine(dir + QStringLiteral("/operstate")) != QLatin1String("up"))
            continue;
        info.interfaceName = name.toStdString();
        // The network's name needs the wireless control interface, which sysfs does not offer.
        info.ssid.clear();
        return true;
    }
    // info keeps its old content when no interface qualifies.
    return false;
}

} // namespace Base
