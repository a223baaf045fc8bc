#pragma once

#include "movableframelessdlg.h"

#include <QByteArray>
#include <QMap>
#include <QMultiMap>
#include <QSharedPointer>

class PCourse;

namespace KX {

// The single classroom window of a live course or a replay.
class ClassroomWindow : public MovableFramelessDlg
{
    Q_OBJECT
public:
    explicit ClassroomWindow(QWidget *parent = nullptr);
    ~ClassroomWindow() override;

    // The open classroom window, or null.
    static ClassroomWindow *currentWindow();
    static bool hasCurrentWindow();

public slots:
    // Full screen: the window cannot be moved and tells its pop-ups to stay above it.
    void doFullScreen() override;
    void doNormal() override;

    // Room traffic, connected to the room wrapper's signals.
    void OnKVSyncNotify(QMap<uint, QByteArray> kv_data);
    void OnKVOpNotify(uint op, uint key, QByteArray data);
    void OnCtrlMessage(uint sender_id, uint reciver_id, uchar pri, QByteArray data);
    void OnAtomicIdNotify(uint type, uint base, uint limit);
    // Board routes: graph events go to the board view manager (classroomwindowboard.cpp).
    void OnGraphData(uint sender_id, QByteArray data);
    void OnGraphSyncData(QMultiMap<qint32, QByteArray> data);

signals:
    void signal_close();
    void signal_enterFullScreen();
    void signal_restoreNormalWindow();

protected:
    void closeEvent(QCloseEvent *event) override;

public:
    // The course shown and whether it is a replay, fixed by whoever opens the window.
    QSharedPointer<PCourse> GetCourse() const { return m_course; }
    bool isReplay() const { return m_replay; }
    void setCourse(const QSharedPointer<PCourse> &course, bool replay);
    static bool isReplayWindowOpen();

private:
    // The board's part of a granted atomic value: an object id block or a z-order.
    static void applyBoardGrant(uint type, uint base, uint limit);

    QSharedPointer<PCourse> m_course;
    bool m_replay = false;
};

} // namespace KX
