#pragma once

#include <QString>

namespace KX {

// Adds font files to the application's font database.
class FontLoader
{
public:
    static bool LoadFontFromFile(const QString &path);
};

} // namespace KX
