/*
 * Keeps two course lists up to date without reloading the one that is not current. Push messages,
 * a login notice after a reconnect and the end of a course all lead to the same choice: the
 * current view refreshes at once, the other is only marked dirty. setCurrentView makes up for that
 * by refreshing a dirty view when it is selected. Both views must be set before it is called,
 * since it returns without effect while either is null.
 */
#include "scheduleviewmanager.h"

#include "klocale.h"
#include "pcoursemanager.h"
#include "pwebsocketmanager.h"
#include "scheduleviewv2.h"
#include "toastwidget.h"
#include "wyxlog.h"

namespace KX {

ScheduleViewManager::ScheduleViewManager(QObject *parent) : QObject(parent)
{
    PWebSocketManager *push = PWebSocketManager::getInstance();
    connect(push, &PWebSocketManager::sigCourseNeedReload, this, &ScheduleViewManager::onCourseNeedReload);
    connect(push, &PWebSocketManager::sigLoginNotify, this, &ScheduleViewManager::onLoginNotify);
    connect(PCourseManager::getInstance(), &PCourseManager::sigCourseOver, this, &ScheduleViewManager::onCourseOver);
}

void ScheduleViewManager::setCurrentView(ScheduleViewV2 *view)
{
    if (!m_futureView || !m_historyView)
        return;
    // Any pointer other than the future view, null included, selects the history view.
    m_currentView = view == m_futureView ? m_futureView : m_historyView;
    if (m_currentView->isDirty())
        m_currentView->refresh();
}

void ScheduleViewManager::reloadOrMark(ScheduleViewV2 *view)
{
    if (!view)
        return;
    if (view == m_currentView)
        view->refresh();
    else
        view->setDirty(true);
}

void ScheduleViewManager::onCourseNeedReload(int updateType, bool autoReload)
{
    if (!autoReload)
        return;
    // Type 0 touches the future list, 1 the history list and 2 both.
    if (updateType == 1 || updateType == 2)
        reloadOrMark(m_historyView);
    if (updateType == 0 || updateType == 2)
        reloadOrMark(m_futureView);
}

void ScheduleViewManager::onLoginNotify(QJsonObject obj)
{
    // A missing start_seq would read as 0 through toInt and pass the next test, so presence is
    // checked first.
    if (!obj.contains(QStringLiteral("start_seq")) || !obj.contains(QStringLiteral("reconnect")))
        return;
    if (obj.value(QStringLiteral("reconnect")).toInt() != 1 || obj.value(QStringLiteral("start_seq")).toInt() != 0)
        return;
    ScheduleViewV2 *other = m_currentView == m_futureView ? m_historyView : m_futureView;
    if (!m_currentView || !other)
        return;
    ToastWidget::showToast(m_currentView, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SCHEDULE_REFRESH")),
                           3000);
    m_currentView->refresh();
    other->setDirty(true);
}

void ScheduleViewManager::onCourseOver()
{
    if (!m_historyView)
        return;
    if (m_historyView == m_currentView) {
        LOG_INFO(QStringLiteral("m_historyView Refresh"));
        m_historyView->refresh();
    } else {
        LOG_INFO(QStringLiteral("m_historyView setDirty"));
        m_historyView->setDirty(true);
    }
}

} // namespace KX
