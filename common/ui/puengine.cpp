/*
 * Serves the widget kit with theme colours, images at the application's pixel ratio and style
 * refreshes. Colours go through two globals: initThemeColors() fills the replacement table,
 * setTheme() picks an entry, and getThemeColor() looks a colour up, passing it through when the
 * theme has no table, as with the initial theme 0. The image loaders size in device pixels and
 * then stamp the ratio on the result, so that it draws at the requested logical size; on failure
 * they log and return a null image.
 */
#include "puengine.h"

#include "wyxlog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QSvgRenderer>
#include <QWidget>
#include <cmath>

namespace {
int g_theme = 0;
// Written once by initThemeColors before any widget exists, read-only afterwards.
QHash<int, QHash<QString, QString>> g_themeColors;

// Without an application object the ratio is 1; otherwise Qt gives the highest ratio among the
// screens, not that of a given widget's screen.
qreal appRatio()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

QSize scaledSize(const QSize &size, qreal ratio)
{
    // Each side is rounded on its own: 15 by 20 at 1.5 becomes 23 by 30.
    return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}
} // namespace

void PUEngine::initThemeColors()
{
    if (!g_themeColors.isEmpty())
        return;
    // Each pair holds a colour and its theme 1 replacement. The keys are upper case and the lookup
    // is case-sensitive, so "#34bfce" would pass unchanged.
    static const char *const pairs[][2] = {
        {"34BFCE", "FF8000"}, {"22DB88", "FF5E00"}, {"48C5D2", "FF9226"}, {"38DE94", "FF7526"},
        {"2EABB9", "F78D24"}, {"1EC47B", "F77124"}, {"81DAD6", "FFC599"}, {"E6F8F7", "FFF7F0"},
        {"D4F4F3", "FFEBD8"}, {"04B5AD", "2D56BD"}, {"03C6AD", "FF6A00"}, {"017578", "A3755E"},
        {"016469", "956852"}, {"039C94", "EA6100"}, {"60BCC8", "FF6A00"}, {"05B5AD", "00AB80"},
        {"F24970", "D60031"}, {"03B5AD", "FF6A00"}, {"1AA5FF", "FF6A00"}, {"28BFB8", "FF8E3E"},
        {"00A29A", "EA6100"}, {"A1C9EE", "CCCCCC"}, {"F0F9F9", "E8E8E8"}, {"FF9C63", "2D56BD"},
    };
    QHash<QString, QString> theme1;
    for (const auto &pair : pairs)
        theme1.insert(QLatin1String(pair[0]), QLatin1String(pair[1]));
    g_themeColors.insert(1, theme1);
}

// Only later lookups see the new theme; colours already written into style sheets stay as they
// are.
void PUEngine::setTheme(int theme) { g_theme = theme; }
int PUEngine::theme() { return g_theme; }

QString PUEngine::getThemeColor(const QString &color)
{
    const auto theme = g_themeColors.constFind(g_theme);
    if (theme == g_themeColors.constEnd())
        return color;
    if (!color.startsWith(QLatin1Char('#')) || (color.size() != 7 && color.size() != 9))
        return color;
    // Qt writes the alpha first: #AARRGGBB.
    const QString alpha = color.size() == 9 ? color.mid(1, 2) : QString();
    // In theme 1 "#8034BFCE" splits into alpha 80 and key 34BFCE and comes back as "#80FF8000".
    const QString key = color.right(6);
    const auto it = theme->constFind(key);
    if (it == theme->constEnd())
        return color;
    return QLatin1Char('#') + alpha + it.value();
}

QHash<QString, QString> PUEngine::themeColors(int theme) { return g_themeColors.value(theme); }
QList<int> PUEngine::themeIds() { return g_themeColors.keys(); }

QImage PUEngine::getImage(const QString &path, const QSize &size)
{
    const qreal ratio = appRatio();
    const QSize target = scaledSize(size, ratio);
    QImage image;
    // An empty target gives a null image too. Other proportions than the file's are not kept: the
    // image is stretched to fit.
    if (image.load(path) && !target.isEmpty()) {
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    } else {
        image = QImage();
    }
    if (image.isNull())
        LOG_DEBUG(QStringLiteral("image is null:url=%1,size=%2,imageSize=%3")
                      .arg(path, WYX::debugString(size), WYX::debugString(target)));
    return image;
}

QPixmap PUEngine::getPixmap(const QString &path, const QSize &size)
{
    const qreal ratio = appRatio();
    const QSize target = scaledSize(size, ratio);
    QPixmap pixmap;
    if (pixmap.load(path, nullptr, Qt::AutoColor) && !target.isEmpty()) {
        pixmap = pixmap.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // At 1.5 a 20 by 20 icon holds 30 by 30 pixels, and the stamped ratio makes it draw as 20
        // by 20 again.
        pixmap.setDevicePixelRatio(ratio);
    } else {
        pixmap = QPixmap();
    }
    if (pixmap.isNull())
        LOG_DEBUG(QStringLiteral("image is null:url=%1,size=%2,imageSize=%3")
                      .arg(path, WYX::debugString(size), WYX::debugString(target)));
    return pixmap;
}

QImage PUEngine::getSvgImage(const QString &path, const QSize &size, int ratio)
{
    // SVGs render at whole ratios only: at 150 % they use 1, while raster images use 1.5.
    if (ratio < 1)
        ratio = qMax(1, static_cast<int>(appRatio()));
    QImage image;
    QSvgRenderer renderer(path);
    if (renderer.isValid() && renderer.defaultSize().isValid()) {
        // A zero in either dimension picks the SVG's own size, so with 0 by 24 the 24 is ignored
        // as well.
        const QSize logical = (size.width() == 0 || size.height() == 0) ? renderer.defaultSize() : size;
        const QSize pixels = scaledSize(logical, ratio);
        if (!pixels.isEmpty()) {
            image = QImage(pixels, QImage::Format_RGBA8888);
            // A new QImage holds uninitialised pixels; without this the parts the SVG leaves
            // uncovered would show garbage.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            renderer.render(&painter, QRectF(0, 0, pixels.width(), pixels.height()));
            painter.end();
            // Set only after painting: with the ratio already on the image, the painter would
            // scale the pixel coordinates a second time.
            image.setDevicePixelRatio(ratio);
        }
    }
    if (image.isNull())
        LOG_DEBUG(QStringLiteral("image is null:url=%1,size=%2,devicePixelRatio=%3")
                      .arg(path, WYX::debugString(size)).arg(ratio));
    return image;
}

QString PUEngine::getSkinPath(const QString &path) { return path; }

void PUEngine::setObjectNameAndRepolish(QWidget *widget, const QString &name)
{
    if (!widget || !widget->style() || widget->objectName() == name)
        return;
    // Style-sheet rules by object name are matched at polish, so the new name has to be in place
    // first. Only this widget is repolished; PUButton makes a second call for its label.
    widget->setObjectName(name);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// QWidget's setters set both bounds before resizing; setting them one by one would leave a
// shrinking or growing widget clamped at its old size.
void PUEngine::setFixedSize(QWidget *widget, const QSize &size)
{
    if (widget)
        widget->setFixedSize(size);
}

void PUEngine::setFixedWidth(QWidget *widget, int width)
{
    if (widget)
        widget->setFixedWidth(width);
}

void PUEngine::setFixedHeight(QWidget *widget, int height)
{
    if (widget)
        widget->setFixedHeight(height);
}
