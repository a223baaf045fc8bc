#pragma once

#include <QWidget>

namespace KX {

// The countdown timer gadget of the classroom. Also a QML type.
class TimerGadgetsView : public QWidget
{
    Q_OBJECT
public:
    explicit TimerGadgetsView(QWidget *parent = nullptr);
    ~TimerGadgetsView() override;
};

} // namespace KX
