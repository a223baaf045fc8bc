/*
 * Loads the sheet from the Qt resources once and shares the cached string.
 */
#include "filesystemstyle.h"

#include "wyxlog.h"

#include <QFile>

namespace KX {

QString fileSystemStyleSheet()
{
    static const QString sheet = [] {
        QFile file(QStringLiteral(":/clouddisk.css"));
        if (!file.open(QIODevice::ReadOnly)) {
            LOG_WARNING(QStringLiteral("cloud disk style sheet missing,path=%1").arg(file.fileName()));
            // The empty string is cached too: no retry, no second warning.
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }();
    return sheet;
}

} // namespace KX
