#pragma once

#include <QFrame>
#include <QPointer>
#include <QSharedPointer>
#include <QUuid>

class PCourse;
class QStackedWidget;

namespace KX {

class CourseTreeWidget;
class TipPanel;

// One schedule list: a tip page and the course tree, the first-page request and its outcome,
// the dialog request behind the page and the quick meeting from the tip's link.
class CourseListBaseWidget : public QFrame
{
    Q_OBJECT
public:
    enum CourseListState {
        COURSE_LIST_NORMAL = 0,
        COURSE_LIST_FAILED = 2,
    };
    Q_ENUM(CourseListState)

    explicit CourseListBaseWidget(QWidget *parent = nullptr);

    void refresh();
    void setTryDisabled(bool disabled);

    virtual void requestCourseList() = 0;
    virtual void requestByCode(QString code);
    virtual void showList();
    virtual void rebuildTree();
    virtual void createTree() = 0;
    virtual void showEmptyTip() = 0;

    int state() const { return m_state; }
    TipPanel *tipPanel() const { return m_tipPanel; }
    QStackedWidget *pageStack() const { return m_stack; }
    CourseTreeWidget *tree() const;

signals:
    void statusChanged(KX::CourseListBaseWidget::CourseListState state);
    void closeTrialEntrance();
    void openTrialEntrance();
    void sigTreeRefreshDone();

public slots:
    void onRefreshDone();
    void onRefreshNetError(int code, QString msg);
    void onRespondError(int code, QString msg);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Puts a freshly made tree on the stack and builds it from the course model.
    void installTree(CourseTreeWidget *tree);
    // The first-page outcome shared by both lists.
    void onListRequestError(int code, const QString &msg);

    int m_state = COURSE_LIST_NORMAL;

private slots:
    void OnTryClicked();
    void slotCourseWithInfoOk(const QUuid &id, QSharedPointer<PCourse> course);
    void slotCourseRequestError(const QUuid &id, int code, QString msg);

private:
    QStackedWidget *m_stack = nullptr;
    TipPanel *m_tipPanel = nullptr;
    QPointer<QWidget> m_tree;
    QUuid m_quickMeetingRequest;
};

} // namespace KX
