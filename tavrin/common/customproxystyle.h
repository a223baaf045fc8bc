#pragma once

#include <QProxyStyle>

namespace KX {

// No focus rectangles; tool tips come and go after 50 ms.
class CustomProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CustomProxyStyle();
    ~CustomProxyStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace KX
