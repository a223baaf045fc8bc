/*
 * Declares the bar's contract with its window: setters bring state in, signals carry requests out.
 * The widgets are children of the bar, so Qt's parent tree owns them and the pointers handed out
 * by the getters must not be deleted by callers. The class clock is split in two, with a counter
 * that can be set and a separate call that draws it.
 */
#pragma once

#include "http_wyx/wyxhttpcourse.h"

#include <QFrame>
#include <QSharedPointer>

// These are declared outside KX because the classes live in the global namespace; moving the lines
// inside would declare different types.
class PUClickeWidget;
class PUIconButton;
class PUser;
class QLabel;
class QPushButton;
class QSpacerItem;
class QTimer;

namespace KX {

// The 26-pixel bar on top of the classroom window: course title with its invite code, class
// time, student count, network quality, pen state and the device, recording, finish and window
// buttons. It only emits; the window acts.
class ClassroomWndTitlebar : public QFrame
{
    Q_OBJECT
public:
    // The mode is fixed for the bar's lifetime; 1 removes the device button, pen button and class
    // time.
    explicit ClassroomWndTitlebar(int mode, QWidget *parent = nullptr);

    void setTitle(const QString &text);
    void setStudentCount(int count);
    // Reads the role when called, so it has to be called again after the role becomes known.
    void showRoleButtons();
    // 0 normal, 1 full screen.
    void setFullScreenState(int state);
    void updateLocalRecordState(bool isRecording);
    void setPenConnected(bool connected);
    // loss in tenths of a percent, rtt in milliseconds.
    void updateNetworkState(int loss, int rtt);

    void updateClassTime();
    // Takes the user as an argument so that it can serve directly as the slot for a newly added
    // local user.
    void updateClassTimeVisible(QSharedPointer<PUser> user);

    // May be negative before the class starts; only the label is clamped to zero.
    int classSeconds() const { return m_classSeconds; }
    void setClassSeconds(qint64 seconds);
    // 0 before the first statistics, then 1 good, 2 general, 3 poor.
    int networkLevel() const { return m_networkLevel; }
    QString recordIconPath() const { return m_recordIcon; }

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *classTimeLabel() const { return m_classTimeLabel; }
    QLabel *networkLabel() const { return m_networkLabel; }
    QLabel *studentCountLabel() const { return m_studentCountLabel; }
    PUIconButton *penButton() const { return m_penBtn; }
    PUIconButton *deviceButton() const { return m_deviceBtn; }
    PUClickeWidget *recordButton() const { return m_recordBtn; }
    QPushButton *finishButton() const { return m_finishBtn; }
    QPushButton *closeButton() const { return m_closeBtn; }
    QPushButton *minimizeButton() const { return m_minBtn; }
    QPushButton *fullScreenButton() const { return m_fullScreenBtn; }
    QPushButton *leaveFullScreenButton() const { return m_leaveFullScreenBtn; }
    QTimer *tickTimer() const { return m_tickTimer; }

signals:
    void signal_minimizeClicked();
    void signal_maximizeClicked();
    void signal_closeClicked();
    // Here and in signal_blePenClicked the position is relative to the bar; in
    // signal_localRecordClicked it is global.
    void signal_devSelectClicked(QPoint btn_pos, QSize size);
    void signal_blePenClicked(QPoint btn_pos, QSize size);
    void signal_finishClass();
    void signal_localRecordClicked(QPoint btn_pos, QSize size);

public slots:
    void slotFinishClassClicked();
    void slotCopyCourseValue();
    void slotLocalRecordBtnClicked();
    void onPushCounterDataChanged(WYXHttp::PushCounterData info);
    void onTimeout();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildRow();
    void applyTiming(const WYXHttp::PushCounterData &info);

    int m_mode = 0;
    PUClickeWidget *m_titleArea = nullptr;
    QLabel *m_titleLabel = nullptr;
    PUClickeWidget *m_copyBtn = nullptr;
    QLabel *m_studentCountIcon = nullptr;
    QLabel *m_studentCountLabel = nullptr;
    QLabel *m_classTimeLabel = nullptr;
    QPushButton *m_finishBtn = nullptr;
    QLabel *m_networkLabel = nullptr;
    PUIconButton *m_penBtn = nullptr;
    PUIconButton *m_deviceBtn = nullptr;
    PUClickeWidget *m_recordBtn = nullptr;
    QString m_recordIcon;
    QPushButton *m_closeBtn = nullptr;
    QPushButton *m_minBtn = nullptr;
    QPushButton *m_fullScreenBtn = nullptr;
    QPushButton *m_leaveFullScreenBtn = nullptr;
    // Owned by the row layout and valid as long as it is; both have no width until showRoleButtons
    // widens them.
    QSpacerItem *m_finishSpacer = nullptr;
    QSpacerItem *m_recordSpacer = nullptr;
    // Seconds since the class began, set from server data and advanced by the timer in between.
    int m_classSeconds = 0;
    int m_networkLevel = 0;
    int m_fullScreenState = 0;
    QTimer *m_tickTimer = nullptr;
};

} // namespace KX
