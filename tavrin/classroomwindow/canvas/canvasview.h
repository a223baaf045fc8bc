#pragma once

#include "coursewarecommon.h"
#include "synctypeconvert.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PCourse;

namespace KX {

class CoursewareBaseWidget;
class CoursewareSourceWidget;
class FileItem;
struct PenData;

// The classroom's shared surface: it opens one courseware view per record the room holds,
// hands each view its state and board commands, keeps the courseware counters and closes a view
// when its keys leave the room.
class CanvasView : public QWidget
{
    Q_OBJECT
public:
    using CmdPtr = std::shared_ptr<BaseCmd>;
    using ViewFactory = std::function<CoursewareBaseWidget *(ClassMode, const CoursewareInfo &, QWidget *)>;

    explicit CanvasView(ClassMode mode, QWidget *parent = nullptr);
    ~CanvasView() override;

    // The views of the types other parts of the program bring; a type without one opens nothing.
    static void SetViewFactory(int type, ViewFactory factory);
    static CoursewareBaseWidget *CreateCoursewareView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);

    ClassMode GetMode() const { return mode_; }
    // Closes every view and resets the counters.
    void Clear();

    // Opens a view for the record (its counters are the caller's); null for a type without one.
    CoursewareBaseWidget *OpenCourseware(const CoursewareInfo &info);
    // The user closes a courseware: its room keys go, and the top remaining one is shown.
    void CloseCourseware(quint16 id);
    CoursewareBaseWidget *GetCourseware(quint16 id) const;
    QList<CoursewareBaseWidget *> GetCoursewares() const;
    // The courseware in front: the highest z-order.
    CoursewareBaseWidget *GetCurrentCourseware() const;

    // The room's first full state and its live changes, in the room's own commands.
    void HandleFullSync(const std::vector<CmdPtr> &metas, const std::vector<CmdPtr> &states, const CmdPtr &total);
    void HandleKVSet(uint key, const CmdPtr &cmd);
    void HandleKVDelete(uint key);

    // The course shown: SetCourse for a replay, UpdateCourse for a live class (which reloads a
    // teacher's main courseware when its file changed).
    void SetCourse(QSharedPointer<PCourse> course);
    void UpdateCourse(QSharedPointer<PCourse> course);
    QSharedPointer<PCourse> GetCourse() const { return m_course; }

    // The registry: a widget by type (null for types without one), registered under its id and
    // left hidden; the caller shows it.
    CoursewareBaseWidget *CreateCWWidget(const CoursewareInfo &info);
    // Shows the widget and hides the one shown before; null changes nothing.
    void SetCurrDisplayWidget(CoursewareBaseWidget *widget);
    CoursewareBaseWidget *GetCurrDisplayWidget() const;
    // The highest z-order; the lowest id wins a tie.
    CoursewareBaseWidget *GetTopCourseware() const;
    void RemoveCoursewareWidget(quint16 id, bool *wasExtension);
    void CreateBlankBoard();
    void CreateMainCW();
    void ReloadMainCourseware();
    void SyncCoursewareMeta(CoursewareBaseWidget *widget);
    static int TypeFromFileName(const QString &name);

    // Rights of the local user; they only change where the tool and tab bars exist (live).
    void SetOperable(int stateBits, bool teacher);
    bool IsOperable() const { return m_operable; }
    bool IsPenOperable() const { return m_penOperable; }
    bool HasBars() const;

    void Pause();
    void Resume();
    void SetReplaySpeed(float speed);
    void SetReplayPaused(bool paused);
    void CloseH5Contexts();
    void PrepareRebuild();
    // Everything removed and the counters reset, for a rebuilt room or a replay seek.
    void ClearCanvas();
    void LayoutBars();
    void PositionChatView();
    void EnterFullScreen() { m_fullScreen = 1; }
    void LeaveFullScreen() { m_fullScreen = 0; }
    bool IsSynced() const { return m_synced; }

    // A record from a received meta command: the wire fields, with the local rights.
    CoursewareInfo MakeCoursewareInfo(const CWMetaSyncCmd &meta) const;
    bool IsLocalOperable() const;
    bool IsLocalPenOperable() const;

    // Digital pen input, called on the pen's thread: posted to the canvas, which hands it to the
    // courseware in front.
    void PostPenData(const PenData *data);
    void PostPenEventKind2();
    void PostPenEventKind1();
    void SetPenInputAccepted(bool accepted) { pen_accepted_ = accepted; }
    bool IsPenInputAccepted() const { return pen_accepted_; }

    // The courseware source picker: made on first use as the canvas's child, kept while open.
    CoursewareSourceWidget *ShowCoursewareSource();
    CoursewareSourceWidget *CoursewareSource() const;
    // A cloud-disk file picked: opened as a new courseware in front.
    CoursewareBaseWidget *OpenCloudFile(const FileItem &item);
    // An extension courseware picked; only one may be open at a time.
    CoursewareBaseWidget *OpenWebCourseware(const QString &url, const QString &courseName, int gameType);

public slots:
    // Names the board snapshot and uploads it to the cloud disk; only logged until an uploader
    // exists in the classroom.
    void onSnapshotToBeUploaded(int snapshot_id, int cw_id, QString icon_path);

signals:
    void coursewareOpened(quint16 id);
    void coursewareClosed(quint16 id);
    void sigSyncSlideChangedTip(QString tip);
    void changeToolBarFaded(bool faded);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void handleMeta(const CWMetaSyncCmd &meta);
    void raiseCounters(const CWMetaSyncCmd &meta);
    void restack();

    void connectWidget(CoursewareBaseWidget *view);

    ClassMode mode_;
    QSharedPointer<PCourse> m_course;
    int m_fullScreen = 0;
    bool m_synced = false;
    bool m_operable = false;
    bool m_penOperable = false;
    QPointer<CoursewareBaseWidget> m_currentCW;
    QMap<quint16, QPointer<CoursewareBaseWidget>> views_;
    std::atomic<bool> pen_accepted_{true};
    QPointer<CoursewareSourceWidget> m_sourcePicker;
};

} // namespace KX
