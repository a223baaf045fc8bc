/*
 * Fills the lower part of a finished course's card with two buttons, id 0 for the report and id 1
 * for the replay. setCourse turns the course data into button states, a report address, a window
 * title and two tip texts; clicks then read those stored values rather than the course, so
 * setCourse must run again after the data changes. Starting the replay is left to the owner
 * through sigStartBtnClicked, while the report opens from here in its own web window.
 */
#include "courseinfohistoryboxbottom.h"

#include "klocale.h"
#include "pcourse.h"
#include "ploginmanager.h"
#include "puengine.h"
#include "puicontexthbutton.h"
#include "webmodule.h"
#include "toastwidget.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QScreen>

namespace KX {

namespace {

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

} // namespace

CourseInfoHistoryBoxBottom::CourseInfoHistoryBoxBottom(QWidget *parent) : CourseInfoBoxBottom(parent)
{
    setObjectName(QStringLiteral("CourseInfoHistoryBoxBottom"));
    setCursor(Qt::PointingHandCursor);
    // Each entry holds the button id, then the button's first constructor argument and its text
    // key. The id is also the key in m_buttons and the value onClicked branches on, so these must
    // be changed together.
    const QList<QPair<int, QPair<int, const char *>>> items = {{0, {3, "IDS_REPORT"}}, {1, {2, "IDS_REPLAY"}}};
    for (const auto &item : items) {
        auto *button = new PUIconTextHButton(item.second.first, ids(item.second.second), QString());
        button->setParent(this);
        button->setFixedSize(56, 24);
        button->setId(item.first);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &PUClickedWidget::sigClicked, this, &CourseInfoHistoryBoxBottom::onClicked);
        m_buttons.insert(item.first, button);
    }
    // The courseware and enter items of the base stay hidden.
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    m_layout->addStretch(1);
    m_layout->addWidget(m_buttons.value(0));
    m_layout->addWidget(m_buttons.value(1));
}

CourseInfoHistoryBoxBottom::~CourseInfoHistoryBoxBottom()
{
    // The record window is top-level, so it does not die with its parent by itself.
    delete m_reportView.data();
}

void CourseInfoHistoryBoxBottom::setCourse(QSharedPointer<PCourse> course)
{
    if (!course)
        return;
    const WYXHttp::CourseBaseInfo info = course->getBaseInfo();
    auto *report = static_cast<PUIconTextHButton *>(m_buttons.value(0));
    auto *replay = static_cast<PUIconTextHButton *>(m_buttons.value(1));

    m_reportBlockedTip.clear();
    if (info.course_report_url.isEmpty()) {
        report->setEnabled(false);
        if (info.course_report_status == 1)
            m_reportBlockedTip = ids("IDS_NO_REPORT_REASON_TEACHER");
        else if (info.course_report_status == 2)
            m_reportBlockedTip = ids("IDS_NO_REPORT_REASON_STUDENT");
    } else {
        m_reportUrl = info.course_report_url;
    }

    // An empty m_replayTip is what lets onClicked start the replay. Status 1 with an address
    // leaves it empty, status 1 without one means the replay is still being generated, and any
    // other status, say 0, gives the tip that there is none.
    m_replayTip.clear();
    const WYXHttp::CourseRecordInfo record = course->getRecordInfo();
    if (record.record_status == 1 && !record.record_url.isEmpty()) {
        replay->setStyleSheet(QStringLiteral("color: %1").arg(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))));
    } else if (record.record_status == 1) {
        replay->setEnabled(false);
        replay->setText(ids("IDS_GENERATING"));
        m_replayTip = ids("IDS_REPLAY_IS_GENERATING");
    } else {
        replay->setEnabled(false);
        m_replayTip = ids("IDS_NO_REPLAY");
    }

    const PLoginManager::LoginInfo me = PLoginManager::getInstance()->getInfo();
    // The host and the assistant get the teaching title, any other user the study title.
    const bool teaches = me.uid == info.host_uid || me.uid == info.assistant_uid;
    m_reportTitle = me.nick_name + ids("IDS_DE") + ids(teaches ? "IDS_TEACH_REPORT" : "IDS_STUDY_REPORT");

    // Deleting a layout item leaves its widget alive, so both buttons survive this. Without it
    // each further call would add one more stretch.
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    m_layout->addStretch(1);
    m_layout->addWidget(report);
    m_layout->addWidget(replay);
}

QWidget *CourseInfoHistoryBoxBottom::toastHost()
{
    // The card's grandparent: three levels above this part.
    QWidget *w = this;
    for (int i = 0; i < 3 && w->parentWidget(); ++i)
        w = w->parentWidget();
    return w;
}

void CourseInfoHistoryBoxBottom::onClicked(PUClickedWidget::ID id)
{
    // The report needs no check at this point because slotShowCourseReport tests its own tip.
    if (id.id == 0) {
        slotShowCourseReport();
    } else if (id.id == 1) {
        if (m_replayTip.isEmpty())
            emit sigStartBtnClicked();
        else
            ToastWidget::showToast(toastHost(), m_replayTip, 1000);
    }
}

void CourseInfoHistoryBoxBottom::slotShowCourseReport()
{
    if (!m_reportBlockedTip.isEmpty()) {
        ToastWidget::showToast(toastHost(), m_reportBlockedTip, 1000);
        return;
    }
    // The earlier window goes before a new one is made, so a card has at most one. If close() has
    // already destroyed it, the QPointer holds null and the delete does nothing.
    if (m_reportView) {
        m_reportView->close();
        delete m_reportView.data();
    }
    WebModule *web = WebModule::instance();
    if (!web) {
        ToastWidget::showToast(toastHost(), ids("IDS_LOAD_FAILED"), 1000);
        return;
    }
    m_reportView = web->createWebView(nullptr);
    web->load(m_reportView, QUrl(m_reportUrl));
    m_reportView->setWindowTitle(m_reportTitle);
    m_reportView->setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    m_reportView->resize(400, 768);

    QWidget *top = window();
    // screenAt gives null when the window's top left corner lies on no screen, for example after a
    // drag past the left edge; the view is then centred on the window itself. With an available
    // area of 1920 by 1040 at 0,0 the centre is 959,519 and the 400 by 768 view lands at 760,136.
    QScreen *screen = QGuiApplication::screenAt(top->geometry().topLeft());
    const QRect area = screen ? screen->availableGeometry() : top->geometry();
    QRect frame = m_reportView->geometry();
    frame.moveCenter(area.center());
    m_reportView->move(frame.topLeft());
    m_reportView->show();
}

} // namespace KX
