#pragma once

#include <QString>

// The operating system's description, where "systeminfo" would be asked on other platforms.
class OsRelease
{
public:
    // The content of /etc/os-release (or /usr/lib/os-release), empty when neither is readable.
    static QString readText();
    // The PRETTY_NAME of an os-release text, else NAME and VERSION_ID; unquoted.
    static QString prettyName(const QString &osReleaseText);
};
