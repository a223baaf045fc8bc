#include "supervisionwindow.h"

#include <QPointer>

namespace KX {
namespace {
QPointer<SupervisionWindow> g_window;
}

SupervisionWindow::SupervisionWindow(QWidget *parent) : PUDialog(parent)
{
    setObjectName(QStringLiteral("SupervisionWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
}

SupervisionWindow *SupervisionWindow::getInstance()
{
    if (!g_window)
        g_window = new SupervisionWindow;
    return g_window;
}

bool SupervisionWindow::hasInstance() { return !g_window.isNull(); }

void SupervisionWindow::closeSupervisionWindow()
{
    if (g_window)
        g_window->close();
}

} // namespace KX
