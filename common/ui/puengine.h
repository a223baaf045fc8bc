#pragma once

#include <QHash>
#include <QString>

// Theme colours and skin paths of the widget kit.
class PUEngine
{
public:
    static QString getSkinPath(const QString &path);
    static void initThemeColors();
    static void setTheme(int theme);
    static int theme();
    // "#RRGGBB" or "#AARRGGBB" whose colour the current theme replaces; anything else unchanged.
    static QString getThemeColor(const QString &color);
};
