/*
 * Keeps the ids of the list request and the replay request apart, so that both can be pending at
 * once. The result slots receive an id with the answer, which tells them which request it belongs
 * to.
 */
#pragma once

#include "courselistbasewidget.h"

#include <QVariant>

namespace KX {

// The finished meetings and the replay by meeting number.
class CourseListHistoryWidget : public CourseListBaseWidget
{
    Q_OBJECT
public:
    explicit CourseListHistoryWidget(QWidget *parent = nullptr);

    void requestCourseList() override;
    void requestByCode(QString code) override;
    void createTree() override;
    void showEmptyTip() override;

private slots:
    void slotCourseRequestOk(const QUuid &id, QVariant value);
    void slotCourseRequestError(const QUuid &id, int code, QString msg);
    void slotCourseWithInfoOk(const QUuid &id, QSharedPointer<PCourse> course);

private:
    QUuid m_listRequest;
    QUuid m_replayRequest;
};

} // namespace KX
