/*
 * Runs the answer sheet through the phases Idle, Answering and Checking. The panel's buttons
 * change the local state through setAction first and then write the same page and action into the
 * room's keys. The role must be known before setUsers, and the users before createBoardView,
 * because the board gets one page per user. Page and action are remembered even without a board,
 * but nothing is shown until there is one. Closing a running sheet takes its user and action keys
 * out of the room and then deletes the view.
 */
#include "answersheetview.h"

#include "answersheetboardview.h"
#include "answersheetmainview.h"
#include "answersheetmaskview.h"
#include "answersheetnameview.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pcourseusermanager.h"
#include "penevent.h"
#include "pstagemanager.h"
#include "pusermanager.h"
#include "roomkeys.h"
#include "synctypeconvert.h"
#include "viewsize.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QResizeEvent>

#include <algorithm>
#include <list>
#include <map>

namespace KX {

namespace {
// Masks for UserInfo::state_bits; pen and board authorisation are two separate rights, each
// withdrawn by its own call.
constexpr unsigned kPenBit = 0x40;
constexpr unsigned kBoardAuthBit = 0x10;
constexpr int kPanelRightGap = 132;

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
QString courseId() { return PCourseManager::getInstance()->getCurrentCourseId(); }
double localX(double x) { return ToLocalX(x); }
double localY(double y) { return ToLocalY(y); }
} // namespace

// Shared by all sheets of the process and kept when one closes, so ids go on rising; -1 means none
// is known yet.
int AnswerSheetView::s_lastBoardId = -1;

AnswerSheetView::AnswerSheetView(QWidget *parent)
    : QWidget(parent), m_maskView(new AnswerSheetMaskView(this)), m_nameView(new AnswerSheetNameView(this))
{
    setObjectName(QStringLiteral("AnswerSheetView"));
    // Idle, the courseware under the sheet keeps the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // m_localUid stays 0 when there is no zone frame or the query fails.
    MultiSdk::UserInfo local;
    if (MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame()) {
        if (frame->get_local_user(&local) == 0)
            m_localUid = local.uid;
    }
}

// The panel is a child of the window, so deleting the sheet would not take it along. The QPointer
// is null if the window has deleted it already.
AnswerSheetView::~AnswerSheetView()
{
    if (m_mainView)
        m_mainView->deleteLater();
}

void AnswerSheetView::setRole(int role)
{
    m_role = role;
    // One panel at most, and for the teacher only; a later role change leaves an existing panel in
    // place.
    if (role != TeacherRole || m_mainView)
        return;
    m_mainView = new AnswerSheetMainView(window());
    m_mainView->show();
    connect(m_mainView.data(), &AnswerSheetMainView::userChanged, this, &AnswerSheetView::onUserChanged);
    connect(m_mainView.data(), &AnswerSheetMainView::closeButtonClicked, this, &AnswerSheetView::onCloseButtonClicked);
    connect(m_mainView.data(), &AnswerSheetMainView::startButtonClicked, this, &AnswerSheetView::onStartButtonClicked);
    connect(m_mainView.data(), &AnswerSheetMainView::checkButtonClicked, this, &AnswerSheetView::onCheckButtonClicked);
    connect(m_mainView.data(), &AnswerSheetMainView::finishButtonClicked, this,
            &AnswerSheetView::onFinishButtonClicked);
    // Setting the same size again would cause no resize event. One pixel down and back does, and
    // resizeEvent then fits the tag, the mask and any board.
    const QSize full = size();
    resize(full - QSize(1, 1));
    resize(full);
    // Called directly as well, since a hidden widget gets its resize event only once it is shown.
    placeMainView();
}

void AnswerSheetView::setUsers(const AnswerSheetUserList &users)
{
    m_users = users;
    // updateNameLabel finds a user by index, so list order has to match the pages, which works
    // when they run 0, 1, 2 without a gap.
    std::stable_sort(m_users.begin(), m_users.end(),
                     [](const AnswerSheetUser &a, const AnswerSheetUser &b) { return a.page < b.page; });
    if (m_role == TeacherRole && m_mainView)
        m_mainView->setUsers(m_users);
    // The own page is found by uid; it keeps its former value when the local user is not in the
    // list.
    if (m_role == StudentRole) {
        for (const AnswerSheetUser &user : qAsConst(m_users)) {
            if (user.uid == m_localUid)
                m_ownPage = user.page;
        }
    }
}

// A second call changes nothing: the first board stays, with its id and page count.
void AnswerSheetView::createBoardView(int boardId)
{
    if (m_users.isEmpty() || m_boardView)
        return;
    m_boardView = new AnswerSheetBoardView(this);
    m_boardView->show();
    m_boardView->resize(size());
    m_boardView->setBoardId(qint16(boardId));
    m_boardView->setPageCount(m_users.size());
    // Connected before a page is selected, so the first page sets the tag's text too.
    connect(m_boardView, &AnswerSheetBoardView::pageChanged, this, &AnswerSheetView::updateNameLabel);
    // The board was created after the tag and would otherwise lie on top of it.
    m_nameView->raise();
}

int AnswerSheetView::boardId() const { return m_boardView ? int(m_boardView->boardId()) : -1; }

// Applies page and action on this client only; who starts a change has to publish it as well.
// m_action must be set before selectPage, because updateNameLabel runs from there and reads it.
void AnswerSheetView::setAction(int page, int action)
{
    // The signal goes out before m_currentPage changes, so a directly connected slot still reads
    // the former page.
    if (action != m_action) {
        m_action = action;
        emit actionChanged();
    }
    m_currentPage = page;
    if (!m_boardView)
        return;
    // Reached only with a board. Without one the sheet stays invisible and the courseware keeps
    // the mouse.
    if (action != Idle) {
        m_maskView->show();
        m_nameView->show();
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    // An answering student stays on his own page wherever the teacher looks: with page 4 given and
    // own page 2, the board shows 2 while m_currentPage becomes 4. In Checking he sees page 4.
    const int shown = (m_role == StudentRole && action == Answering) ? m_ownPage : page;
    m_boardView->selectPage(shown);
    if (m_mainView) {
        m_mainView->setPage(page);
        m_mainView->setAction(action);
    }
}

void AnswerSheetView::updateNameLabel(int page)
{
    // While answering, the student gets a fixed hint in place of a name.
    if (m_role == StudentRole && m_action == Answering) {
        m_nameView->setText(text("IDS_ANSWER_SHEET_ANSWERING_TIP"));
        return;
    }
    // A page outside the list leaves the former text standing.
    if (page < 0 || page >= m_users.size())
        return;
    const AnswerSheetUser &user = m_users.at(page);
    QString nick = user.nick_name;
    QString group = user.group_name;
    // Without a nick name, both name and group come from the course's member data, so the two
    // belong to the same record.
    if (nick.isEmpty()) {
        const WYXHttp::MemberInfo member = PCourseUserManager::getInstance()->getStudentInfo(int(user.uid));
        nick = member.nick_name;
        group = member.group_name;
    }
    const QString tip = text("IDS_ANSWER_SHEET_NAME_TIP");
    if (nick.isEmpty()) {
        m_nameView->setText(tip);
        return;
    }
    // Group "A" and nick "Li" give the tip followed by （A-Li）; without a group it is （Li）.
    m_nameView->setText(tip + QStringLiteral("（%1）").arg(group.isEmpty() ? nick : group + QLatin1Char('-') + nick));
}

// Data that comes before there is a board is dropped, not queued.
void AnswerSheetView::applyBoardData(int op, int key, const std::shared_ptr<BaseCmd> &cmd)
{
    if (m_boardView)
        m_boardView->handleSyncEvent(op, key, cmd);
}

void AnswerSheetView::handlePenEvent(const PenEvent &event)
{
    // The pen belongs to the students while Answering and to the teacher while Checking; a watcher
    // cannot draw in either phase.
    const bool drawing = (m_role == StudentRole && m_action == Answering) || (m_role == TeacherRole && m_action == Checking);
    if (!drawing || !m_boardView)
        return;
    m_boardView->dispatchPenEvent(event.mapped(localX, localY));
}

int AnswerSheetView::insertPicture(const QString &pathOrUrl)
{
    return m_boardView ? m_boardView->insertPicture(pathOrUrl) : -1;
}

void AnswerSheetView::onPictureUploaded(int id, const QString &url)
{
    if (m_boardView)
        m_boardView->notifyUploadFinished(id, url);
}

// Pages follow the order of the list: the size is read before the entry is added, so the first
// user gets 0 and the next 1.
AnswerSheetUserList AnswerSheetView::usersFromStudentList(const QList<WYXHttp::SheetUserInfo> &list)
{
    AnswerSheetUserList users;
    for (const WYXHttp::SheetUserInfo &entry : list) {
        // First true at 1000 entries, when pages 0 to 999 are taken.
        if (users.size() > kMaxPage)
            break; // a page beyond would take the board key's place
        users.append(AnswerSheetUser{quint32(entry.uid), qint32(users.size()), entry.nick_name, entry.group_name});
    }
    return users;
}

// Builds the list from the users in the room; it is empty when the frame or the ids cannot be had.
// Unreadable users and those who are not students use up no page, so the numbering has no gaps.
AnswerSheetUserList AnswerSheetView::collectRoomStudents()
{
    AnswerSheetUserList users;
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    std::list<unsigned int> ids;
    if (!frame || frame->get_user_ids(&ids) != 0)
        return users;
    for (unsigned int uid : ids) {
        MultiSdk::UserInfo info;
        if (frame->get_user(uid, &info) != 0 || info.identity != MultiSdk::identity_student)
            continue;
        users.append(AnswerSheetUser{info.uid, qint32(users.size()), QString::fromStdString(info.nick_name),
                                     QString::fromStdString(info.group_name)});
    }
    return users;
}

// Picks made while Idle, or of the page already current, write nothing to the room.
void AnswerSheetView::onUserChanged(int page)
{
    if (m_action == Idle || page == m_currentPage)
        return;
    setAction(page, m_action);
    publishAction(page, m_action);
}

void AnswerSheetView::onStartButtonClicked()
{
    // The first sheet takes 1000, and one after 1004 takes 1005. Past 65535 the start is given up
    // before any state has changed.
    const int id = s_lastBoardId == -1 ? kFirstBoardId : s_lastBoardId + 1;
    if (!isSheetBoardId(id)) {
        LOG_WARNING(QStringLiteral("answer sheet not started, no board id left:id=%1").arg(id));
        return;
    }
    // Set before publishing, because publishSheet sends this value as the board id.
    s_lastBoardId = id;
    if (!m_users.isEmpty() && !m_boardView)
        createBoardView(id);
    setAction(0, Answering);
    // Before the room's sheet mode is on: from then on the room refuses pen changes.
    revokeDrawingRights();
    // Users and board id are written ahead of the action that tells the clients to begin.
    publishSheet();
    publishAction(m_currentPage, Answering);
    PCourseManager::getInstance()->requestSheetStart(courseId());
}

// Stays on the current page. The uids sent to the course service come from PUserManager, not from
// m_users.
void AnswerSheetView::onCheckButtonClicked()
{
    setAction(m_currentPage, Checking);
    publishAction(m_currentPage, Checking);
    QList<int> uids;
    for (const MultiSdk::UserInfo &info : PUserManager::getInstance()->getStudentInfos())
        uids.append(int(info.uid));
    PCourseManager::getInstance()->requestSheetEnd(courseId(), uids);
}

void AnswerSheetView::onFinishButtonClicked() { onCloseButtonClicked(); }

void AnswerSheetView::onCloseButtonClicked()
{
    // An idle sheet skips the room cleanup and only takes its widgets away.
    if (m_action != Idle) {
        PCourseManager::getInstance()->requestDestroyTool(courseId(), kToolType);
        ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
        for (const AnswerSheetUser &user : qAsConst(m_users))
            room->KVDelete(RoomKey::answerSheetUserKey(quint32(user.page)));
        room->KVDelete(RoomKey::kAnswerSheetActionKey);
        room->SetAnswerSheetState(false);
        // The drawn objects go; the board key stays, so a later joiner counts on from it.
        applyBoardData(1, 0, nullptr);
    }
    if (m_mainView) {
        m_mainView->deleteLater();
        // Cleared by hand: the QPointer would stay set until the event loop really deletes the
        // panel.
        m_mainView = nullptr;
    }
    // Deferred, since this slot runs inside a signal of the panel and the object must outlive the
    // call.
    deleteLater();
}

// Calls go out only for rights a user holds at the moment, and the local user is left out, so the
// teacher keeps his own.
void AnswerSheetView::revokeDrawingRights()
{
    MultiSdk::IZoneFrame *frame = ZoneFrameWrapper::instance()->GetZoneFrame();
    std::map<unsigned int, MultiSdk::UserInfo> others;
    if (!frame || frame->get_remote_users(&others) == -1)
        return;
    for (const auto &entry : others) {
        const MultiSdk::UserInfo &info = entry.second;
        if (info.uid == m_localUid)
            continue;
        if (info.state_bits & kPenBit)
            ZoneFrameWrapper::instance()->SetUserPenState(info.uid, false);
        if (info.state_bits & kBoardAuthBit)
            PStageManager::getInstance()->setUserAuthorizeState(info.uid, false);
    }
}

// Writes one key per page, then the board key, and turns the sheet mode on last, when its data has
// been handed over.
void AnswerSheetView::publishSheet()
{
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    for (const AnswerSheetUser &user : qAsConst(m_users)) {
        AnswerSheetUserCmd cmd;
        cmd.id = qint32(user.uid);
        cmd.page = user.page;
        cmd.nick_name = user.nick_name;
        cmd.group_name = user.group_name;
        room->KVSet(RoomKey::answerSheetUserKey(quint32(user.page)), &cmd);
    }
    AnswerSheetBoardCmd board;
    board.boardId = s_lastBoardId;
    room->KVSet(RoomKey::kAnswerSheetBoardKey, &board);
    room->SetAnswerSheetState(true);
}

void AnswerSheetView::publishAction(int page, int action)
{
    AnswerSheetActionCmd cmd;
    cmd.page = page;
    cmd.action = action;
    ZoneFrameWrapper::instance()->KVSet(RoomKey::kAnswerSheetActionKey, &cmd);
}

// The panel uses the window's coordinates, so the sheet's corner is mapped there first. With the
// sheet at x 0 and 1280 wide and a panel of 200, x is 1280 - 200 - 132 = 948; vertically it is
// centred.
void AnswerSheetView::placeMainView()
{
    if (!m_mainView)
        return;
    QWidget *top = m_mainView->parentWidget();
    const QPoint origin = top ? mapTo(top, QPoint(0, 0)) : pos();
    m_mainView->move(origin.x() + width() - m_mainView->width() - kPanelRightGap,
                     origin.y() + (height() - m_mainView->height()) / 2);
    m_mainView->raise();
}

// No layout manages these children, so each one that follows the sheet's size must be fitted here.
void AnswerSheetView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_nameView->move(11, 8);
    m_maskView->resize(size());
    if (m_boardView)
        m_boardView->resize(size());
    placeMainView();
}

void AnswerSheetView::showEvent(QShowEvent *event) { QWidget::showEvent(event); }

} // namespace KX
