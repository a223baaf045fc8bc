/*
 * Overrides two combo-box answers of the base style, both only for flag 0, and passes everything
 * else through.
 */
#include "pproxystyle.h"

PProxyStyle::PProxyStyle(int flag) : m_flag(flag) {}

int PProxyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    if (m_flag == 0 && hint == QStyle::SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect PProxyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                  SubControl subControl, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    // The base size is kept and only the position replaced: a 120 x 30 popup rect becomes (0, 3,
    // 120, 30). Without a widget the base rect stands.
    if (m_flag == 0 && control == QStyle::CC_ComboBox && subControl == QStyle::SC_ComboBoxListBoxPopup
        && widget)
        rect = QRect(0, 3, rect.width(), rect.height());
    return rect;
}
