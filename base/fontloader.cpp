/*
 * Registers a font file with Qt's font database, where the id -1 means failure.
 */
#include "fontloader.h"

#include "wyxlog.h"

#include <QFontDatabase>

namespace KX {

bool FontLoader::LoadFontFromFile(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    LOG_INFO(QStringLiteral("id=%1,font_path=%2").arg(id).arg(path));
    return id != -1;
}

} // namespace KX
