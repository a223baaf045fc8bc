#pragma once

#include "psingleton.h"

#include <QObject>

// Decides who is on the classroom's video stage. So far only the stage rotation's on/off state,
// which the participants' visibility depends on. GUI thread only.
class PStageManager : public QObject, public PSingleton<PStageManager>
{
    Q_OBJECT
public:
    explicit PStageManager(QObject *parent = nullptr);
    ~PStageManager() override;

    bool isRotating() const { return m_isRotating; }
    // Switches rotation on or off; writeToRoom shares the new state with the room when the local
    // user is the teacher. Nothing happens when the state does not change.
    void setRotating(bool on, bool writeToRoom);

    void uninitialize() override;

signals:
    void sigRotatingChanged(bool on);

private:
    void resetData();

    bool m_isRotating = false;
};
