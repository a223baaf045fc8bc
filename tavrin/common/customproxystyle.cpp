/*
 * Passes nearly all drawing and hint queries through to the underlying style, answering early only
 * for focus frames and the two tool tip delays.
 */
#include "customproxystyle.h"

namespace KX {

CustomProxyStyle::CustomProxyStyle() : QProxyStyle() {}

CustomProxyStyle::~CustomProxyStyle() = default;

void CustomProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                     QPainter *painter, const QWidget *widget) const
{
    if (element == QStyle::PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int CustomProxyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                QStyleHintReturn *returnData) const
{
    // Both hints are in milliseconds; every other hint keeps the base style's value.
    if (hint == QStyle::SH_ToolTip_WakeUpDelay || hint == QStyle::SH_ToolTip_FallAsleepDelay)
        return 50;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace KX
