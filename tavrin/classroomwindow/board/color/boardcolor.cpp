/*
 * Converts board colours and pen widths to the small numbers that stand for them, and back. A
 * theme-mapped list of nine colours is built on first use, and two hash tables derived from it
 * serve the two directions of colour lookup. Pen widths go through a pair of fixed tables that
 * mirror each other, and exact widths through plain arithmetic. An unknown colour or code ends at
 * code 0, and an unknown pen width or pen code gives 0.
 */
#include "boardcolor.h"

#include "puengine.h"
#include "wyxlog.h"

#include <QHash>
#include <QVector>

#include <map>

namespace KX {

namespace {

// The palette after the theme mapping, by code.
const QVector<QRgb> &palette()
{
    // Built on the first call and kept for the life of the process, so the theme mapping in force
    // at that moment stays, here and in both tables made from it.
    static const QVector<QRgb> table = [] {
        static const char *const texts[] = {"#000000", "#EC3450", "#3381FF", "#1D1E20", "#48BD32",
                                            "#A429CA", "#D8D8D8", "#FFCC01", "#FF8787"};
        QVector<QRgb> out;
        for (const char *text : texts)
            out.append(QColor(PUEngine::getThemeColor(QString::fromLatin1(text))).rgba());
        return out;
    }();
    return table;
}

const QHash<QRgb, BoardColor> &codeByColor()
{
    static const QHash<QRgb, BoardColor> table = [] {
        QHash<QRgb, BoardColor> out;
        const QVector<QRgb> &colors = palette();
        // Two codes mapped to one colour by the theme: the later one wins.
        for (int code = 0; code < colors.size(); ++code)
            out.insert(colors.at(code), code);
        return out;
    }();
    return table;
}

const QHash<BoardColor, QRgb> &colorByCode()
{
    static const QHash<BoardColor, QRgb> table = [] {
        QHash<BoardColor, QRgb> out;
        const QVector<QRgb> &colors = palette();
        for (int code = 0; code < colors.size(); ++code)
            out.insert(code, colors.at(code));
        return out;
    }();
    return table;
}

const std::map<int, int> &widthByCode()
{
    static const std::map<int, int> table{{1, 2}, {2, 4}, {3, 8}, {4, 14}};
    return table;
}

const std::map<int, int> &codeByWidth()
{
    static const std::map<int, int> table{{2, 1}, {4, 2}, {8, 3}, {14, 4}};
    return table;
}

} // namespace

BoardColor castFromColor(const QColor &color)
{
    const QHash<QRgb, BoardColor> &table = codeByColor();
    // The keys are mapped colours, so an unmapped palette text is found only where the theme
    // leaves it unchanged.
    const auto it = table.constFind(color.rgba());
    if (it != table.constEnd())
        return it.value();
    LOG_INFO(QString::fromUtf8("use black color,color\xEF\xBC\x9A") + QLatin1Char(':')
             + QStringLiteral("color=%1").arg(colorToLogString(color)));
    return 0;
}

QColor castToColor(BoardColor code)
{
    const QHash<BoardColor, QRgb> &table = colorByCode();
    return QColor::fromRgba(table.value(code, table.value(0)));
}

int castToPenWidth(int code)
{
    const auto it = widthByCode().find(code);
    return it == widthByCode().end() ? 0 : it->second;
}

int castFromPenWidth(int width)
{
    const auto it = codeByWidth().find(width);
    return it == codeByWidth().end() ? 0 : it->second;
}

double castToExactWidth(qint8 code) { return code / 250.0 * 4 * 5; }

// The factor is 12.5 and the cast truncates: 0.1 gives 1.25, hence 1, which reads back as 0.08.
int castFromExactWidth(double width) { return int(width * 0.25 / 5 * 250); }

QString colorToLogString(const QColor &color)
{
    return QStringLiteral("(name=%1,r=%2,g=%3,b=%4,a=%5)")
        .arg(color.name(QColor::HexArgb))
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace KX
