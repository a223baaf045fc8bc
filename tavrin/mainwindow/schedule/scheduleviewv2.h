/*
 * Declares the widget that holds a single course list, along with the state its owner needs to
 * decide when to reload it. A dirty flag tells that the list is out of date; ScheduleViewManager
 * sets it on the view that is not current and reads it when a view is made current. The list and
 * the timer are children of the view, so callers of the accessors must not delete them.
 */
#pragma once

#include <QFrame>
#include <QSharedPointer>
#include <QUuid>

class PCourse;
class QTimer;

namespace KX {

class AppStatusListener;
class CourseListBaseWidget;

// One list of the course list page (0 upcoming, 1 finished) with its reloads and the page's
// entrances that act on it.
class ScheduleViewV2 : public QFrame
{
    Q_OBJECT
public:
    ScheduleViewV2(int listType, QWidget *parent = nullptr);

    void refresh();
    void startDelayedRefresh();
    void enterByCode(QString code, bool replay);
    void createQuickMeeting();
    void openSupervision();

    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    CourseListBaseWidget *listWidget() const { return m_listWidget; }
    QTimer *refreshTimer() const { return m_refreshTimer; }
    AppStatusListener *statusListener() const { return m_statusListener; }

signals:
    void sigTreeRefreshDone();

private slots:
    void onRefreshTimeout();
    void slotCourseWithInfoOk(const QUuid &id, QSharedPointer<PCourse> course);
    void slotCourseRequestError(const QUuid &id, int code, QString msg);

private:
    QTimer *m_refreshTimer = nullptr;
    // True from the start, so the view loads the first time it is made current.
    bool m_dirty = true;
    // Null until createQuickMeeting is first called.
    QUuid m_quickMeetingRequest;
    AppStatusListener *m_statusListener = nullptr;
    CourseListBaseWidget *m_listWidget = nullptr;
};

} // namespace KX
