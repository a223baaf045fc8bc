/*
 * Connects two kinds of pen, the robot pen and the SPCD pen, to the canvas and to the window's
 * signals. startPens registers the window as listener with both, and stopPens undoes that. Strokes
 * of either pen take the same path to the canvas, while connection changes are re-emitted as
 * signals of their own. Without a canvas, stroke events are dropped.
 */
#include "canvasview.h"
#include "classroomwindow.h"
#include "robotpenwindows.h"
#include "spcdpenengine.h"

#include <QString>

#include <vector>

namespace KX {

void ClassroomWindow::startPens()
{
    // A second call keeps the existing pen object and only looks for devices again.
    if (!m_robotPen) {
        m_robotPen = std::make_shared<RobotPenWindows>();
        m_robotPen->setListener(this);
    }
    std::vector<std::string> names;
    m_robotPen->deviceNames(names);
    // Connects to the first device of the list; index 0 would name nothing in an empty one.
    if (!names.empty())
        m_robotPen->connect(0);
    SPCDPenEngine::getInstance().setListener(this);
}

void ClassroomWindow::stopPens()
{
    SPCDPenEngine &engine = SPCDPenEngine::getInstance();
    // The engine is a singleton with one listener, so it is cleared only if that is still this
    // window and not one that registered later.
    if (engine.listener() == static_cast<ISPCDPenEngineListener *>(this))
        engine.setListener(nullptr);
    if (m_robotPen) {
        // The listener goes before the disconnect, so that the disconnect is not reported back to
        // a window that is stopping.
        m_robotPen->setListener(nullptr);
        m_robotPen->disconnect();
        m_robotPen.reset();
    }
}

void ClassroomWindow::onRobotPenFound(const std::string &name)
{
    emit signal_robotPenFound(QString::fromStdString(name));
}

void ClassroomWindow::onRobotPenConnected(const std::string &) { emit signal_robotPenConnected(); }

void ClassroomWindow::onRobotPenConnectFailed() { emit signal_robotPenConnectFailed(); }

void ClassroomWindow::onRobotPenDisconnected() { emit signal_robotPenDisconnected(); }

void ClassroomWindow::onRobotPenNotify(int) {}

void ClassroomWindow::onRobotPenDown(int, int)
{
    if (CanvasView *canvas = m_canvas.data())
        canvas->PostPenEventKind2();
}

void ClassroomWindow::onRobotPenUp(int, int)
{
    if (CanvasView *canvas = m_canvas.data())
        canvas->PostPenEventKind1();
}

void ClassroomWindow::onRobotPenMove(const PenData *data)
{
    if (CanvasView *canvas = m_canvas.data())
        canvas->PostPenData(data);
}

void ClassroomWindow::onRobotPenChanged(int status) { emit signal_robotPenChanged(status); }

void ClassroomWindow::onSPCDPenConnected(const std::string &, int, int, int, const std::string &, int)
{
    emit signal_spcdPenConnected();
}

void ClassroomWindow::onSPCDPenDisconnected(const std::string &, int, int, int)
{
    emit signal_spcdPenDisconnected();
}

void ClassroomWindow::onSPCDPenMove(const PenData *data) { onRobotPenMove(data); }

// The handler ignores its two numbers, so zeros do for a pen that reports none.
void ClassroomWindow::onSPCDPenDown() { onRobotPenDown(0, 0); }

void ClassroomWindow::onSPCDPenUp() { onRobotPenUp(0, 0); }

} // namespace KX
