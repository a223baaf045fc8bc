/*
 * Formats the digest, page count, first page's size and path for the log.
 */
#include "kxpdffileinfo.h"

QString KXPdfFileInfo::toString() const
{
    return QStringLiteral("md5=%1,pageCount=%2,(w:%3h:%4),path=%5")
        .arg(md5)
        .arg(pageCount)
        .arg(pageSize.width())
        .arg(pageSize.height())
        .arg(path);
}
