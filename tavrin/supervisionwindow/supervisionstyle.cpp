/*
 * Loads the style sheet from the Qt resources on first use and keeps it for the process; after a
 * failed read the empty result is kept too.
 */
#include "supervisionstyle.h"

#include "wyxlog.h"

#include <QFile>

namespace KX {

QString supervisionStyleSheet()
{
    static const QString sheet = [] {
        QFile file(QStringLiteral(":/Supervision/supervision.css"));
        if (!file.open(QIODevice::ReadOnly)) {
            LOG_WARNING(QStringLiteral("supervision style sheet missing,path=%1").arg(file.fileName()));
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }();
    return sheet;
}

} // namespace KX
