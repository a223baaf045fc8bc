/*
 * Parses, prints and orders four-part version numbers. Parsing raises no error: a part that is not
 * a number reads as 0. The comparisons take the parts as integers from major down to build, and
 * the first part that differs decides.
 */
#include "pversion.h"

#include "wyxlog.h"

#include <QStringList>

#include <tuple>

PVersion::PVersion(int major_, int minor_, int patch_, int build_)
    : major(major_), minor(minor_), patch(patch_), build(build_)
{
}

PVersion PVersion::fromString(const QString &text)
{
    PVersion version;
    QString rest = text.toUpper();
    rest.remove(QLatin1Char('V'));
    const QStringList parts = rest.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return version;
    version.major = parts.at(0).toInt();
    version.minor = parts.at(1).toInt();
    version.patch = parts.at(2).toInt();
    if (parts.size() > 3)
        version.build = parts.at(3).toInt();
    return version;
}

PVersion PVersion::current() { return PVersion(2, 3, 2, 2); }

QString PVersion::toString() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QString PVersion::toFullString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(patch).arg(build);
}

QString PVersion::debugString() const
{
    return QStringLiteral("major=%1,minor=%2,patch=%3,build=%4")
        .arg(WYX::debugString(major), WYX::debugString(minor), WYX::debugString(patch),
             WYX::debugString(build));
}

bool PVersion::operator==(const PVersion &other) const
{
    return std::tie(major, minor, patch, build)
        == std::tie(other.major, other.minor, other.patch, other.build);
}

bool PVersion::operator<(const PVersion &other) const
{
    return std::tie(major, minor, patch, build)
        < std::tie(other.major, other.minor, other.patch, other.build);
}

bool PVersion::operator>(const PVersion &other) const { return other < *this; }

QDebug operator<<(QDebug debug, const PVersion &version)
{
    // Copies of a QDebug share one stream, so the caller's spacing setting has to be put back.
    const bool spacing = debug.autoInsertSpaces();
    debug.setAutoInsertSpaces(false);
    debug << version.debugString();
    debug.setAutoInsertSpaces(spacing);
    return debug;
}
