#pragma once

#include "gadgetsid.h"
#include "wyxhttptool.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

namespace KX {

struct BaseCmd;
class GadgetsView;
class GadgetsMessageHandler;

// Owns the classroom's gadget views, one per gadget, knows the local user's gadget role and
// rebuilds the running gadgets on entering a class. GUI thread only.
class GadgetsManager : public QObject
{
    Q_OBJECT
public:
    enum Role { TeacherRole = 1, StudentRole = 2, ObserverRole = 3 };

    static GadgetsManager *getInstance();

    void setCanvasView(QWidget *canvas);
    QWidget *canvasView() const { return m_canvas; }
    void setLocalRole(int role);
    int localRole() const { return m_role; }
    bool isTeacher() const { return m_role == TeacherRole; }
    bool isStudent() const { return m_role == StudentRole; }
    bool isObserver() const { return m_role == ObserverRole; }
    bool isInitialized() const { return m_initialized; }

    // Opens the gadget, or raises it when it is open; null before the course's tool state came.
    GadgetsView *createGadget(GadgetsId id);
    GadgetsView *findGadget(GadgetsId id) const;
    void closeGadget(GadgetsId id);

    // A received gadget command (types 20 to 24).
    void handleCommand(const BaseCmd *cmd);
    // The course's tool state on entering: from then on gadgets can be opened.
    void setInitialState(const WYXHttp::RspCourseTool &tool);
    // Before a room is rebuilt or left: every view, pending request and responder goes.
    void reset();

    GadgetsMessageHandler *handler() const { return m_handler; }
    QRandomGenerator &random() { return m_random; }

public slots:
    void onGadgetViewDestroyed();

private:
    GadgetsManager();
    GadgetsView *buildView(GadgetsId id);
    void restoreRace(const WYXHttp::BuzzerInfo &buzzer);

    bool m_initialized = false;
    bool m_initializing = false;
    QPointer<QWidget> m_canvas;
    int m_role = ObserverRole;
    QHash<GadgetsId, GadgetsView *> m_views;
    GadgetsMessageHandler *m_handler = nullptr;
    QRandomGenerator m_random;
};

} // namespace KX
