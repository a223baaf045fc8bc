#pragma once

#include "pudialog.h"

namespace KX {

// The supervision window's least form: at most one, closed when a session ends.
class SupervisionWindow : public PUDialog
{
    Q_OBJECT
public:
    static SupervisionWindow *getInstance();
    static bool hasInstance();
    static void closeSupervisionWindow();

private:
    explicit SupervisionWindow(QWidget *parent = nullptr);
};

} // namespace KX
