#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class PUClickeWidget;

// The pill under the classroom window's record button while a local recording runs: a red dot,
// "录制中", the time since the start and a stop area.
class PLocalRecordWidget : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit PLocalRecordWidget(QWidget *parent = nullptr);

    // Starts counting from now, or stops, shows "00:00:00" and closes the bar.
    void setRecording(bool on);
    // Where "now" comes from; the system clock unless replaced.
    void setClock(Clock clock) { m_clock = std::move(clock); }

signals:
    void sigStopLocalRecord();

public slots:
    void slotUpdateRecordTime();

private:
    struct Form
    {
        QWidget *frame = nullptr;
        QLabel *labelRecordIcon = nullptr;
        QLabel *labelRecordStr = nullptr;
        QLabel *labelRecordTime = nullptr;
        PUClickeWidget *widgetRecordStop = nullptr;
        QLabel *labelStopIcon = nullptr;
        QLabel *labelStopStr = nullptr;
    };
    void setupForm();

    Form m_ui;
    QDateTime m_startTime;
    QTimer *m_timer = nullptr;
    Clock m_clock;
};
