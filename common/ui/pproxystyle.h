#pragma once

#include <QProxyStyle>

// The kit's combo-box style over the application style: with flag 0 combo boxes open a plain
// list 3 px below the box instead of a menu over the current item; other flags change nothing.
class PProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit PProxyStyle(int flag = 0);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget) const override;

private:
    int m_flag = 0;
};
