#pragma once

#include <QDebug>
#include <QString>

// A version number: major, minor, patch and build.
class PVersion
{
public:
    PVersion() = default;
    PVersion(int major, int minor, int patch, int build);

    // "V2.3.2" or "v2.3.2.7": every "V" is dropped, then at least three dot-separated parts.
    static PVersion fromString(const QString &text);
    // The running program's own version.
    static PVersion current();

    QString toString() const;     // "major.minor.patch", for people
    QString toFullString() const; // "major.minor.patch.build", for machines
    QString debugString() const;

    bool operator==(const PVersion &other) const;
    bool operator!=(const PVersion &other) const { return !(*this == other); }
    bool operator<(const PVersion &other) const;
    bool operator>(const PVersion &other) const;

    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;
};

QDebug operator<<(QDebug debug, const PVersion &version);
