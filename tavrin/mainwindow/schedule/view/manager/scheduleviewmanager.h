#pragma once

#include <QJsonObject>
#include <QObject>

namespace KX {

class ScheduleViewV2;

// Reloads the list on show at once and marks the hidden one to reload when it is shown next.
class ScheduleViewManager : public QObject
{
    Q_OBJECT
public:
    explicit ScheduleViewManager(QObject *parent = nullptr);

    void setFutureView(ScheduleViewV2 *view) { m_futureView = view; }
    void setHistoryView(ScheduleViewV2 *view) { m_historyView = view; }
    void setCurrentView(ScheduleViewV2 *view);
    ScheduleViewV2 *currentView() const { return m_currentView; }

public slots:
    void onCourseOver();

private slots:
    void onCourseNeedReload(int updateType, bool autoReload);
    void onLoginNotify(QJsonObject obj);

private:
    void reloadOrMark(ScheduleViewV2 *view);

    ScheduleViewV2 *m_futureView = nullptr;
    ScheduleViewV2 *m_historyView = nullptr;
    ScheduleViewV2 *m_currentView = nullptr;
};

} // namespace KX
