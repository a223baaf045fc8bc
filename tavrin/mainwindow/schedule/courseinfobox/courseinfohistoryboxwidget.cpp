/*
 * Assembles the card of a finished course and makes entering it mean watching its replay. The
 * constructor creates no parts; initCourse does, so it has to be called before the card is used.
 * The replay button and enterCourse both end in OnClickWatchReplay, which reads the record info
 * afresh and either opens the replay or explains in a toast why it can't.
 */
#include "courseinfohistoryboxwidget.h"

#include "courseinfohistoryboxbottom.h"
#include "courseinfohistoryboxupper.h"
#include "klocale.h"
#include "mainwindow.h"
#include "pcourse.h"
#include "toastwidget.h"

namespace KX {

CourseInfoHistoryBoxWidget::CourseInfoHistoryBoxWidget(QWidget *parent) : CourseInfoBoxWidget(parent)
{
    setObjectName(QStringLiteral("CourseInfoHistoryBoxWidget"));
}

void CourseInfoHistoryBoxWidget::initCourse(QSharedPointer<PCourse> course)
{
    // The parts are created before setCourse and layoutParts run, so that both find them in
    // m_upper and m_bottom.
    m_upper = new CourseInfoHistoryBoxUpper(this);
    auto *bottom = new CourseInfoHistoryBoxBottom(this);
    m_bottom = bottom;
    connect(bottom, &CourseInfoHistoryBoxBottom::sigStartBtnClicked, this, &CourseInfoHistoryBoxWidget::OnClickWatchReplay);
    setCourse(course);
    layoutParts();
    // With this as context object the connection ends when either the card or the course is
    // destroyed. Changes of a type other than 1 don't refresh the card.
    if (course)
        connect(course.data(), &PCourse::sigDataChagned, this, [this](int type) {
            if (type == 1)
                updateView();
        });
}

void CourseInfoHistoryBoxWidget::enterCourse() { OnClickWatchReplay(); }

void CourseInfoHistoryBoxWidget::OnClickWatchReplay()
{
    if (!m_course)
        return;
    const WYXHttp::CourseRecordInfo record = m_course->getRecordInfo();
    if (record.record_status == 1 && !record.record_url.isEmpty()) {
        if (MainWindow *window = MainWindow::instance())
            window->EnterRoomReplay(m_course);
        return;
    }
    // Status 1 gets here only without an address, which means the replay is still being generated;
    // any other status means there is none.
    const QString tip = Locale::GetInstance().GetStringFromID(
        record.record_status == 1 ? QStringLiteral("IDS_REPLAY_IS_GENERATING") : QStringLiteral("IDS_NO_REPLAY"));
    ToastWidget::showToast(toastHost(), tip, 3000);
}

} // namespace KX
