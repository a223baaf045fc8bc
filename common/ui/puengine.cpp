#include "puengine.h"

#include <QRegularExpression>

namespace {
int g_theme = 0;
QHash<int, QHash<QString, QString>> g_themeColors;
} // namespace

QString PUEngine::getSkinPath(const QString &path) { return path; }

void PUEngine::initThemeColors()
{
    QHash<QString, QString> theme1;
    theme1.insert(QStringLiteral("34BFCE"), QStringLiteral("FF8000"));
    g_themeColors.insert(1, theme1);
}

void PUEngine::setTheme(int theme) { g_theme = theme; }
int PUEngine::theme() { return g_theme; }

QString PUEngine::getThemeColor(const QString &color)
{
    static const QRegularExpression re(QStringLiteral("^#([0-9A-Fa-f]{2})?([0-9A-Fa-f]{6})$"));
    const auto m = re.match(color);
    if (!m.hasMatch())
        return color;
    const auto table = g_themeColors.value(g_theme);
    const auto it = table.constFind(m.captured(2).toUpper());
    if (it == table.constEnd())
        return color;
    return QStringLiteral("#") + m.captured(1) + it.value();
}
