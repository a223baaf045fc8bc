/*
 * Runs the life of one schedule list: ask for the courses, rebuild the tree from the answer, and
 * show either the tree or a tip page. refresh puts up the tip panel and calls the subclass's
 * requestCourseList; the subclass later reports back through onRefreshDone or onListRequestError.
 * Separately, the tip's link requests a quick meeting, whose answer is recognised by the id kept
 * in m_quickMeetingRequest.
 */
#include "courselistbasewidget.h"

#include "classroomwindow.h"
#include "coursetreewidget.h"
#include "mainwindow.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "tippanel.h"
#include "toastwidget.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace KX {

CourseListBaseWidget::CourseListBaseWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CourseListBaseWidget"));
    m_stack = new QStackedWidget(this);
    m_tipPanel = new TipPanel(this);
    m_stack->addWidget(m_tipPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(m_tipPanel, &TipPanel::signal_tryClicked, this, &CourseListBaseWidget::OnTryClicked);
    connect(m_tipPanel, &TipPanel::signal_retryClicked, this, &CourseListBaseWidget::refresh);
    PCourseManager *courses = PCourseManager::getInstance();
    connect(courses, &PCourseManager::sigCourseWithInfoOk, this, &CourseListBaseWidget::slotCourseWithInfoOk);
    connect(courses, &PCourseManager::sigCourseRequestError, this, &CourseListBaseWidget::slotCourseRequestError);
}

CourseTreeWidget *CourseListBaseWidget::tree() const { return qobject_cast<CourseTreeWidget *>(m_tree.data()); }

void CourseListBaseWidget::refresh()
{
    // The panel is up before the request starts, so the outcome, which picks the next page, comes
    // after it.
    m_tipPanel->setState(1);
    m_stack->setCurrentWidget(m_tipPanel);
    requestCourseList();
}

void CourseListBaseWidget::setTryDisabled(bool disabled) { m_tipPanel->setTryDisabled(disabled); }

// Does nothing by default; a list that accepts codes overrides it.
void CourseListBaseWidget::requestByCode(QString code) { Q_UNUSED(code) }

void CourseListBaseWidget::onRefreshDone()
{
    // The tree must be rebuilt before showList, which looks at whether it is empty to choose the
    // page.
    rebuildTree();
    showList();
    emit sigTreeRefreshDone();
}

void CourseListBaseWidget::rebuildTree()
{
    // Destroying the old tree also takes it off the stack and clears m_tree, so on the first call
    // this deletes null, which is harmless.
    delete m_tree.data();
    createTree();
}

void CourseListBaseWidget::installTree(CourseTreeWidget *tree)
{
    m_tree = tree;
    // The stack becomes the tree's parent here and so owns it; the subclasses create it without
    // one.
    m_stack->addWidget(tree);
    tree->init();
}

void CourseListBaseWidget::showList()
{
    // The state has to be reset before showEmptyTip, because the overrides leave the panel alone
    // while it is COURSE_LIST_FAILED. After a failed request followed by an empty list, the
    // failure tip would otherwise stay.
    m_state = COURSE_LIST_NORMAL;
    emit statusChanged(COURSE_LIST_NORMAL);
    CourseTreeWidget *t = tree();
    if (!t || t->isEmpty()) {
        showEmptyTip();
        m_stack->setCurrentWidget(m_tipPanel);
    } else {
        m_stack->setCurrentWidget(t);
    }
}

void CourseListBaseWidget::onListRequestError(int code, const QString &msg)
{
    // A negative code, say -1, is treated as a network failure and shows just the failure tip.
    // Zero or above counts as the service's answer, so its message may also appear as a toast.
    if (code < 0)
        onRefreshNetError(code, msg);
    else
        onRespondError(code, msg);
}

void CourseListBaseWidget::onRefreshNetError(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    m_tipPanel->setState(5);
    m_stack->setCurrentWidget(m_tipPanel);
    m_state = COURSE_LIST_FAILED;
    emit statusChanged(COURSE_LIST_FAILED);
}

void CourseListBaseWidget::onRespondError(int code, QString msg)
{
    // The service's own words for a moment; the loading tip gives way to the failure tip with
    // its retry either way, or it would turn for good.
    if (!ClassroomWindow::hasCurrentWindow())
        ToastWidget::showToast(this, msg, 3000);
    onRefreshNetError(code, msg);
}

void CourseListBaseWidget::resizeEvent(QResizeEvent *event)
{
    m_tipPanel->setGeometry(0, 0, width(), height());
    QFrame::resizeEvent(event);
}

void CourseListBaseWidget::OnTryClicked()
{
    // The id is kept because the manager's signals reach every list; both answer slots compare
    // against it and then enable the link again.
    m_quickMeetingRequest = PCourseManager::getInstance()->requestCreateTrialCourse();
    m_tipPanel->setTryDisabled(true);
    emit closeTrialEntrance();
}

void CourseListBaseWidget::slotCourseWithInfoOk(const QUuid &id, QSharedPointer<PCourse> course)
{
    // The id is null until the link is first clicked, so without the null test an answer with a
    // null id would match it.
    if (id.isNull() || id != m_quickMeetingRequest)
        return;
    if (MainWindow *window = MainWindow::instance())
        window->EnterRoom(course, WYXHttp::ENTER_ROOM_DEFAULT);
    m_tipPanel->setTryDisabled(false);
    emit openTrialEntrance();
}

void CourseListBaseWidget::slotCourseRequestError(const QUuid &id, int code, QString msg)
{
    Q_UNUSED(code)
    if (id.isNull() || id != m_quickMeetingRequest)
        return;
    ToastWidget::showToast(this, msg, 3000);
    m_tipPanel->setTryDisabled(false);
    emit openTrialEntrance();
}

} // namespace KX
