/*
 * Holds the bars, the stack and the two views as plain pointers, which stay valid because Qt's
 * parent ownership keeps these widgets alive as long as the page. The current view is recorded
 * here, in the manager and in the stack, so a switch has to update all three, as onTabChanged
 * does.
 */
#pragma once

#include "coursecategrory.h"
#include "puclickedwidget.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class PCourseListOperationWidget;
class PCourseListTabWidget;
#include "pcustominputdialog.h"
class QStackedWidget;

namespace KX {
class ContentWidget;
class ScheduleViewManager;
class ScheduleViewV2;
} // namespace KX

// The default page of the content area: entrances, tabs and one schedule view per tab.
class PCourseListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PCourseListWidget(QWidget *parent = nullptr);

    void refreshCurrentView();

    PCourseListOperationWidget *operationBar() const { return m_operation; }
    PCourseListTabWidget *tabBar() const { return m_tabs; }
    QStackedWidget *viewStack() const { return m_stack; }
    KX::ScheduleViewV2 *futureView() const { return m_futureView; }
    KX::ScheduleViewV2 *historyView() const { return m_historyView; }
    KX::ScheduleViewV2 *currentView() const { return m_currentView; }
    // Null before the first such dialog is opened, after a result has closed it, or once it has
    // been deleted.
    PCustomInputDialog *invitationDialog() const { return m_invitationDialog; }
    PCustomInputDialog *replayDialog() const { return m_replayDialog; }

    // The patterns a typed invitation code and meeting number must match.
    static QString invitationPattern();
    static QString replayPattern();

private slots:
    void onTabChanged(WYXHttp::CourseCategrory category);
    void onOperationClicked(PUClickedWidget::ID id);
    void onPublicSignal(int signalId, QVariant value);

private:
    PCustomInputDialog *openDialog(const char *label, const char *placeholder, const QString &pattern);
    void onCodeEntered(PCustomInputDialog *dialog, const QString &text, bool replay);

    PCourseListOperationWidget *m_operation = nullptr;
    PCourseListTabWidget *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    KX::ScheduleViewManager *m_manager = nullptr;
    KX::ScheduleViewV2 *m_futureView = nullptr;
    KX::ScheduleViewV2 *m_historyView = nullptr;
    KX::ScheduleViewV2 *m_currentView = nullptr;
    // A QPointer turns null when its dialog is deleted, so a result that comes late doesn't reach
    // a dangling pointer. Opening another dialog of the same kind replaces the one tracked here.
    QPointer<PCustomInputDialog> m_invitationDialog;
    QPointer<PCustomInputDialog> m_replayDialog;
};
