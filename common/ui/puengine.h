#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

// Static helpers of the widget kit: theme colours, skin images at the screen's pixel ratio,
// and small widget helpers.
class PUEngine
{
public:
    // Fills theme 1 once; later calls leave the table as it is.
    static void initThemeColors();
    static void setTheme(int theme);
    static int theme();
    // "#RRGGBB" or "#AARRGGBB" translated through the current theme; anything else unchanged.
    static QString getThemeColor(const QString &color);
    // The colour map of one theme (key and replacement without "#"), empty when there is none.
    static QHash<QString, QString> themeColors(int theme);
    static QList<int> themeIds();

    // Raster images scaled to size × the application's device pixel ratio, carrying that ratio.
    static QImage getImage(const QString &path, const QSize &size);
    static QPixmap getPixmap(const QString &path, const QSize &size);
    // SVG rendered at size × ratio; ratio < 1 means the application's ratio truncated; an empty
    // size means the SVG's default size.
    static QImage getSvgImage(const QString &path, const QSize &size, int ratio);
    static QString getSkinPath(const QString &path);

    static void setObjectNameAndRepolish(QWidget *widget, const QString &name);
    static void setFixedSize(QWidget *widget, const QSize &size);
    static void setFixedWidth(QWidget *widget, int width);
    static void setFixedHeight(QWidget *widget, int height);
};
