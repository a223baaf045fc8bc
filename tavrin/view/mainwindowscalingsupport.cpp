/*
 * Computes main window lengths from a 1060 by 680 design, a scale factor and the available screen
 * size. The functions ending in For, with scaledSize and scaledSizeFits, work on their arguments
 * alone; the others feed them the stored switch, the cached factor and the current screen. With
 * scaling off, the design lengths come back unchanged.
 */
#include "mainwindowscalingsupport.h"

#include "dpiscalingsupport.h"
#include "globalconfig.h"
#include "wyxlog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace KX {
namespace {
constexpr int kNavWidth = 160;

bool g_enabled = false;
float g_factor = 0.0f;

QSize availableSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize();
}
} // namespace

const QSize MainWindowScalingSupport::mainWindowStanardSize(1060, 680);

void MainWindowScalingSupport::setEnabled(bool enabled) { g_enabled = enabled; }

bool MainWindowScalingSupport::isEnabled() { return g_enabled; }

float MainWindowScalingSupport::scalingFactor()
{
    // Zero means not read yet. The factor is cached once it is positive; until then each call asks
    // again.
    if (!(g_factor > 0.0f))
        g_factor = DpiScalingSupport::dpiScaleFactor();
    return g_factor;
}

QSize MainWindowScalingSupport::scaledSize(float factor)
{
    return QSize(qRound(mainWindowStanardSize.width() * qreal(factor)),
                 qRound(mainWindowStanardSize.height() * qreal(factor)));
}

QSize MainWindowScalingSupport::mainWindowSizeFor(bool enabled, float factor, const QSize &available)
{
    if (!enabled)
        return mainWindowStanardSize;
    const QSize scaled = scaledSize(factor);
    // Each side is capped separately, so the proportions may change: factor 1.5 gives 1590 by
    // 1020, which a 1536 by 864 area cuts to 1536 by 864.
    return QSize(qMin(scaled.width(), available.width()), qMin(scaled.height(), available.height()));
}

int MainWindowScalingSupport::navWidthFor(bool enabled, float factor)
{
    if (!enabled)
        return kNavWidth;
    // The cast drops any fraction; factor 1.25 gives 200.
    return int(float(kNavWidth) * factor);
}

int MainWindowScalingSupport::limitToScreenFor(bool enabled, float factor, const QSize &available, int length)
{
    if (!enabled)
        return length;
    // The ratio comes from the capped height, not from the factor. At factor 1.5 with 864
    // available it is 864 / 680, about 1.27, so a length of 100 becomes 127 instead of 150.
    const float ratio = float(mainWindowSizeFor(true, factor, available).height()) / float(mainWindowStanardSize.height());
    return int(ratio * float(length));
}

bool MainWindowScalingSupport::scaledSizeFits(float factor, const QSize &available)
{
    // Compares the uncapped size, since a capped one would hide that the window is too large.
    const QSize scaled = scaledSize(factor);
    return available.width() >= scaled.width() && available.height() >= scaled.height();
}

QSize MainWindowScalingSupport::mainWindowSize()
{
    if (!g_enabled)
        return mainWindowStanardSize;
    return mainWindowSizeFor(true, scalingFactor(), availableSize());
}

// With scaling off, the display factor is not even read.
int MainWindowScalingSupport::navWidth() { return navWidthFor(g_enabled, g_enabled ? scalingFactor() : 1.0f); }

int MainWindowScalingSupport::limitToScreen(int length)
{
    if (!g_enabled)
        return length;
    return limitToScreenFor(true, scalingFactor(), availableSize(), length);
}

bool MainWindowScalingSupport::checkScaledWindowSizeValidity()
{
    const float factor = scalingFactor();
    const QSize available = availableSize();
    LOG_INFO(QStringLiteral("GlobalConfig::GetInstance().IsHighDpiScalingEnabled()=%1")
                 .arg(WYX::debugString(GlobalConfig::GetInstance().IsHighDpiScalingEnabled())));
    LOG_INFO(QStringLiteral("mainWindowStanardSize=%1").arg(WYX::debugString(mainWindowStanardSize)) + QLatin1Char(',')
             + QStringLiteral("scalingFactor()=%1").arg(WYX::debugString(factor)));
    LOG_INFO(QStringLiteral("realMainWindowSize=%1").arg(WYX::debugString(scaledSize(factor))) + QLatin1Char(',')
             + QStringLiteral("avaliableSize=%1").arg(WYX::debugString(available)));
    return scaledSizeFits(factor, available);
}

} // namespace KX
