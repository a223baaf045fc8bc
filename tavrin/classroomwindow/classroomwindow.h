#pragma once

#include "coursewarecommon.h"
#include "movableframelessdlg.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>

#include <memory>
#include <vector>

class PCourse;

namespace KX {

class CanvasView;
struct BaseCmd;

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

    // The classroom's mode, handed to every courseware view.
    ClassMode GetClassMode() const { return m_replay ? ClassModeReplay : ClassModeLive; }
    // The canvas that shows the courseware; set by whoever builds it into the window.
    void SetCanvasView(CanvasView *canvas);
    CanvasView *GetCanvasView() const;

private:
    // Courseware traffic of the room, handed to the canvas.
    void routeCoursewareSync(const std::vector<std::shared_ptr<BaseCmd>> &metas,
                             const std::vector<std::shared_ptr<BaseCmd>> &states,
                             const std::shared_ptr<BaseCmd> &total);
    void routeCoursewareSet(uint key, const std::shared_ptr<BaseCmd> &cmd);
    void routeKeyDelete(uint key);

    QSharedPointer<PCourse> m_course;
    bool m_replay = false;
    QPointer<CanvasView> m_canvas;
};

} // namespace KX
