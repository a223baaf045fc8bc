/*
 * Declares a window that outside code can't construct: the constructor is private, and the static
 * functions open, close and look it up. Plain accessors expose its parts as raw pointers, and
 * private slots receive a page of courses or a finished request. Empty-state, mask and failure
 * helpers are kept private beside them.
 */
#pragma once

#include "finishdata.h"
#include "shadowdlg.h"
#include "wyxhttpcourse.h"

#include <QUuid>

// Declared outside KX on purpose: inside the namespace the same line would name a different,
// unrelated class.
class PSupervisionFilterToolbar;

namespace KX {

class ClassroomLauncher;
class SupervisionCourseManager;
class SupervisionListView;
class SupervisionPageSelector;
class SupervisionPeekerService;

// The one supervision window: the monitored courses of an organisation as live tiles, a filter
// bar and a page selector; a click on a tile enters that course through the window's launcher.
class SupervisionWindow : public ShadowDlg
{
    Q_OBJECT
public:
    ~SupervisionWindow() override;

    static void showSupervisionWindow();
    static void closeSupervisionWindow();
    // The window while it exists, else null.
    static SupervisionWindow *instance();

    // The accessors hand out the member pointers as they stand. These start as null, so a caller
    // gets null until the member is assigned, and should not delete what it gets.
    SupervisionListView *listView() const { return m_listView; }
    SupervisionPageSelector *pageSelector() const { return m_pageSelector; }
    SupervisionCourseManager *courseManager() const { return m_courseManager; }
    SupervisionPeekerService *peekerService() const { return m_peekerService; }
    ClassroomLauncher *launcher() const { return m_launcher; }
    PSupervisionFilterToolbar *filterBar() const { return m_filterBar; }
    QWidget *emptyWidget() const { return m_emptyWidget; }
    QWidget *maskWidget() const { return m_maskWidget; }

public slots:
    void onCourseSelected(const QString &courseId);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onPageArrived(int currentPage, int totalPage, QList<WYXHttp::MonitorCourseInfo> courses);
    void onRequestFinished(WYXHttp::FinishData data);

private:
    SupervisionWindow();
    void buildInterface();
    void showEmptyState();
    void hideEmptyState();
    void showMask();
    void hideMask();
    void showFailure(const QString &text);

    SupervisionListView *m_listView = nullptr;
    SupervisionPageSelector *m_pageSelector = nullptr;
    SupervisionCourseManager *m_courseManager = nullptr;
    SupervisionPeekerService *m_peekerService = nullptr;
    ClassroomLauncher *m_launcher = nullptr;
    QWidget *m_emptyWidget = nullptr;
    QWidget *m_maskWidget = nullptr;
    PSupervisionFilterToolbar *m_filterBar = nullptr;
    bool m_firstLoad = true;
    // Both ids start as null UUIDs, which equal no id made by QUuid::createUuid, so before a
    // request is recorded no such id matches them.
    QUuid m_addressRequestId;
    QUuid m_configRequestId;
};

} // namespace KX
