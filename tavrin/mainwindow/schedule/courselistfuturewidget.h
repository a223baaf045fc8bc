/*
 * Two request ids separate the answers, since the list and the join share the same manager
 * signals.
 */
#pragma once

#include "courselistbasewidget.h"

#include <QVariant>

namespace KX {

// The upcoming meetings and the join by invitation code.
class CourseListFutureWidget : public CourseListBaseWidget
{
    Q_OBJECT
public:
    explicit CourseListFutureWidget(QWidget *parent = nullptr);

    void requestCourseList() override;
    void requestByCode(QString code) override;
    void createTree() override;
    void showEmptyTip() override;

    QUuid joinRequest() const { return m_joinRequest; }

private slots:
    void slotCourseRequestOk(const QUuid &id, QVariant value);
    void slotCourseRequestError(const QUuid &id, int code, QString msg);

private:
    // Null until the first request; the slots therefore reject null ids before comparing.
    QUuid m_listRequest;
    QUuid m_joinRequest;
};

} // namespace KX
