// The canvas's tool windows: the praise ranking and the likes tips.
#include "canvasview.h"

#include "answercardstudent.h"
#include "answercardteacher.h"
#include "klocale.h"
#include "mainbottombarview.h"
#include "pcoursemanager.h"
#include "pgivelikesview.h"
#include "praiserankingwidget.h"
#include "pusermanager.h"
#include "roomkeys.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <memory>

namespace KX {

namespace {
// Names the bottom bar button that the likes view is anchored to in PlaceLikesView.
constexpr int kChatButton = 2;
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
}

// The widget is made on first use and shown again after that. The teacher's showing also sets a
// room key, which onPraiseRankingWidgetClosed deletes, so the key is there while the teacher has
// the ranking open. A replay shows no ranking.
void CanvasView::ShowPraiseRanking()
{
    if (mode_ == ClassModeReplay)
        return;
    if (!m_praiseRankingWidget) {
        m_praiseRankingWidget = new PraiseRankingWidget(this);
        connect(m_praiseRankingWidget.data(), &PUDialog::sigClosed, this, &CanvasView::onPraiseRankingWidgetClosed);
        connect(m_praiseRankingWidget.data(), &QObject::destroyed, this, &CanvasView::onPraiseRankingWidgetDestroyed);
    }
    m_praiseRankingWidget->show();
    m_praiseRankingWidget->raise();
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    if (room->IsLocalTeacher()) {
        const PraiseRankingData open;
        room->KVSet(RoomKey::kPraiseRankingKey, &open);
    }
}

void CanvasView::onPraiseRankingWidgetClosed()
{
    // Only the teacher's close reaches the others; theirs follow the key.
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    if (room->IsLocalTeacher())
        room->KVDelete(RoomKey::kPraiseRankingKey);
}

void CanvasView::onPraiseRankingWidgetDestroyed() {}

// Makes at most one card, of the class that suits the local identity. With no local user, or an
// identity not listed here, m_answerCard stays null, which is why OpenAnswerCard tests it again
// after the call.
void CanvasView::EnsureAnswerCard(const WYXHttp::RspCardInfo &status)
{
    if (m_answerCard)
        return;
    MultiSdk::UserInfo local;
    if (!readLocalUser(&local))
        return;
    KX::AnswerCard *card = nullptr;
    switch (local.identity) {
    case MultiSdk::identity_teacher: card = new AnswerCardTeacher(this); break;
    case MultiSdk::identity_student: card = new AnswerCardStudent(this); break;
    case MultiSdk::identity_assistant: card = new AnswerCardAdmin(this); break;
    default: return;
    }
    m_answerCard = card;
    card->start(status, this);
}

// An existing card opens at once. Otherwise its state is first asked of the service, in a live
// class only, and the card is made and opened when the answer comes.
void CanvasView::OpenAnswerCard()
{
    if (m_answerCard) {
        m_answerCard->open();
        return;
    }
    // A uuid that is not null marks a request still under way, so pressing again meanwhile sends
    // no second one.
    if (mode_ != ClassModeLive || !m_cardRetryUuid.isNull())
        return;
    PCourseManager *courses = PCourseManager::getInstance();
    m_cardRetryUuid = courses->requestCardInfo(courses->getCurrentCourseId());
    // The lambda must end its own connection, but that exists only after connect returns. It
    // therefore captures a shared holder that is filled afterwards. Answers to other requests
    // leave the connection in place.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(courses, &PCourseManager::sigRequestFinished, this, [this, once](WYXHttp::FinishData data) {
        if (data.uuid != m_cardRetryUuid)
            return;
        disconnect(*once);
        // Cleared before the result is looked at, so the user can try again after a failure.
        m_cardRetryUuid = QUuid();
        if (!data.success) {
            LOG_WARNING(QStringLiteral("answer card unavailable:code=%1,httpStatus=%2,msg=%3")
                            .arg(data.code)
                            .arg(data.httpStatus)
                            .arg(data.msg));
            // A service without the card is no network fault: the user is not sent to check it.
            ShowNotice(data.httpStatus == 404 ? text("IDS_ANSWER_CARD_NOT_OFFERED")
                                              : text("IDS_ANSWER_CARD_UNAVAILABLE").arg(data.msg));
            return;
        }
        EnsureAnswerCard(data.data.value<WYXHttp::RspCardInfo>());
        if (m_answerCard)
            m_answerCard->open();
    });
}

// Teachers and assistants see the tip for whoever is praised. The others see it only for a known
// user who is not on stage and, in a group course, belongs to their own group.
void CanvasView::ShowLikesTip(uint uid)
{
    PUserManager *users = PUserManager::getInstance();
    const PUserManager::UserPtr user = users->getUser(uid);
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    if (!room->IsLocalTeacher() && !room->IsLocalAssistant()) {
        if (!user)
            return;
        if (PCourseManager::getInstance()->isCurrentGroupCourse() && !users->isInLocalUserGroup(uid))
            return;
        if (user->isOnStage())
            return;
    }
    if (!m_likesView) {
        m_likesView = new PGiveLikesView(window());
        m_likesView->show();
        m_likesView->hide();
    }
    m_likesView->onUserPraised(uid);
    // During a share the classroom window is hidden, so the share window has to show the tip.
    if (PCourseManager::getInstance()->isLocalScreenSharing() && m_shareSelectWnd) {
        m_shareSelectWnd->showLikesTip(m_likesView);
    } else {
        // The view may still be a child of the share window. A change of parent hides a widget in
        // Qt, so the show below is needed even if the view was visible before.
        if (m_likesView->parentWidget() != window())
            m_likesView->setParent(window());
        PlaceLikesView();
    }
    m_likesView->show();
    m_likesView->raise();
}

// The anchor is worked out in the coordinates of the view's current parent, so the parent must be
// set before this is called, as ShowLikesTip and onShareClosed do.
void CanvasView::PlaceLikesView()
{
    if (!m_bottombar || !m_likesView)
        return;
    QWidget *parent = m_likesView->parentWidget();
    if (!parent)
        return; // over the share window, which places it itself
    m_likesView->moveToAnchor(m_bottombar->mapButtonTo(kChatButton, parent));
}

} // namespace KX
