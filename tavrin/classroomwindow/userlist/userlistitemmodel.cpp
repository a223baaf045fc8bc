/*
 * Serves the in-room user table from two lists: users_ holds everyone listed, and shown_users_ is
 * the copy left after search and group filter. Room events change users_ and then call
 * updateFilteredUsers, which rebuilds the shown rows inside a model reset. A click goes the other
 * way: OnItemClicked asks a manager for the opposite state and leaves the stored bits alone, and
 * the bits change when a state slot is called. Reading methods work on shown_users_ only.
 */
#include "userlistitemmodel.h"

#include "klocale.h"
#include "pstagemanager.h"
#include "puengine.h"
#include "pusermanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace KX {

namespace {
const int kStudent = MultiSdk::identity_student;
const int kAssistant = MultiSdk::identity_assistant;

// Users with another identity, such as a teacher, never become rows.
bool isListed(const MultiSdk::UserInfo &info) { return info.identity == kStudent || info.identity == kAssistant; }

QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

UserListItemModel::UserListItemModel(QObject *parent) : QAbstractTableModel(parent)
{
    // headerData looks these up by section number, so their order has to match the column enum.
    const char *ids[] = {"IDS_GROUPNAME", "IDS_STUDENT_NICKNAME", "IDS_ON_OFF_STAGE", "IDS_AUTHORIZE", "IDS_MIC",
                         "IDS_STAGE_SPEAK", "IDS_GIVE_LIKES", "IDS_TEXT_CHAT", "IDS_MOVE_OUT"};
    for (const char *id : ids)
        headers_ << Locale::GetInstance().GetStringFromID(QString::fromLatin1(id));
    connect(PUserManager::getInstance(), &PUserManager::sigDataChanged, this, &UserListItemModel::onUserDataChanged);
}

int UserListItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shown_users_.size();
}

int UserListItemModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

// The pointer leads into shown_users_ and holds only until the next rebuild. Indexes of other
// models are refused, as their row numbers could mean different users.
const MultiSdk::UserInfo *UserListItemModel::shownRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= shown_users_.size())
        return nullptr;
    return &shown_users_.at(index.row());
}

bool UserListItemModel::rowRecord(const QModelIndex &index, MultiSdk::UserInfo *info) const
{
    if (!index.isValid())
        return false;
    // Goes through the uid instead of the row number, so an index from another model works too if
    // it passes the display value through.
    const QVariant handle = index.data(Qt::DisplayRole);
    return handle.isValid() && recordOf(handle.toUInt(), info);
}

// A null info turns the call into a plain test for whether the uid is shown.
bool UserListItemModel::recordOf(uint uid, MultiSdk::UserInfo *info) const
{
    for (const MultiSdk::UserInfo &row : shown_users_) {
        if (row.uid == uid) {
            if (info)
                *info = row;
            return true;
        }
    }
    return false;
}

QVariant UserListItemModel::data(const QModelIndex &index, int role) const
{
    const MultiSdk::UserInfo *row = shownRow(index);
    if (!row)
        return QVariant();
    switch (role) {
    // The display value is the uid, not text for the screen; rowRecord and the delegate depend on
    // it to find the user.
    case Qt::DisplayRole: return QVariant::fromValue<uint>(row->uid);
    case Qt::ToolTipRole: {
        if (index.column() != LikesColumn)
            return QString();
        const auto user = PUserManager::getInstance()->getUser(row->uid);
        return user ? QString::number(user->getPraiseCount()) : QString();
    }
    case Qt::FontRole: {
        QFont font;
        font.setPixelSize(12);
        return font;
    }
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::BackgroundRole: return QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF")));
    case Qt::ForegroundRole: return QColor(PUEngine::getThemeColor(QStringLiteral("#333333")));
    default: return QVariant();
    }
}

QVariant UserListItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        // The first two titles are left-aligned and get four blanks as an indent; the others are
        // centred. The blanks count in the width the header view measures for its icon.
        return section <= NickColumn ? QStringLiteral("    ") + headers_.value(section) : headers_.value(section);
    case Qt::TextAlignmentRole:
        return section <= NickColumn ? int(Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::ForegroundRole: {
        static const QBrush brush(QColor(PUEngine::getThemeColor(QStringLiteral("#2E3D4B"))));
        return brush;
    }
    // This and the next role give the same answer for each column; the header view asks for
    // section 0.
    case OperableRole: return operable_;
    case GroupFilteredRole: return group_filtered_;
    default: return QAbstractTableModel::headerData(section, orientation, role);
    }
}

bool UserListItemModel::isItemClickable(const QModelIndex &index) const
{
    const MultiSdk::UserInfo *row = shownRow(index);
    if (!row)
        return false;
    switch (index.column()) {
    case StageColumn: return true;
    case AuthColumn:
    case MicColumn: return (row->state_bits & MultiSdk::stage) != 0;
    // Holds for each row that came in through OnUserAdd, which applies the same test.
    case SpeakColumn: return isListed(*row);
    case LikesColumn:
    case ChatColumn:
    case MoveOutColumn: return row->identity == kStudent;
    default: return false;
    }
}

// Does not ask isItemClickable itself, so callers must do that first. Toggles send the inverse of
// the current bit: a user with the stage bit set is asked off the stage.
void UserListItemModel::OnItemClicked(const QModelIndex &index)
{
    const MultiSdk::UserInfo *shown = shownRow(index);
    if (!shown)
        return;
    // Copied because a call below may lead to a rebuild of shown_users_, which would leave the
    // pointer dangling.
    const MultiSdk::UserInfo row = *shown;
    PUserManager *users = PUserManager::getInstance();
    switch (index.column()) {
    case StageColumn:
        PStageManager::getInstance()->setUserStage(row.uid, !(row.state_bits & MultiSdk::stage));
        break;
    case AuthColumn:
        // While an answer sheet is on, authorization is not changed and the user gets a message
        // instead.
        if (ZoneFrameWrapper::instance()->IsAnswerSheetOn())
            emit sigItemErrorOper(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_ANSWER_SHEET_AUTHORIZATION_ERROR")));
        else
            users->setUserAuthState(row.uid, !(row.state_bits & MultiSdk::auth));
        break;
    case MicColumn: users->setUserMicState(row.uid, !(row.state_bits & MultiSdk::mic)); break;
    case SpeakColumn:
        // An assistant does not switch the speaker directly; the click is only passed on as a
        // signal.
        if (users->isLocalAssistant()) {
            emit sigAdminClickSpeak();
        } else {
            const bool bigHead = (row.state_bits & MultiSdk::big_head) != 0;
            LOG_INFO(QStringLiteral("stage speak") + QStringLiteral(":") + QStringLiteral("user_state.uid=%1").arg(row.uid)
                     + QStringLiteral(",") + QStringLiteral("isBigHead=%1").arg(boolText(bigHead)));
            PStageManager::getInstance()->setUserHeadState(row.uid, !bigHead);
        }
        break;
    case LikesColumn:
        if (users->canPraise())
            users->praiseUser(row.uid);
        else
            emit sigItemErrorOper(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PRAISE_EXCEEDED"))
                                      .arg(users->getPraiseTotalCount()));
        break;
    case ChatColumn: users->setUserChatState(row.uid, !(row.state_bits & MultiSdk::chat)); break;
    case MoveOutColumn: users->kickUser(row.uid); break;
    default: break;
    }
    updateFilteredUsers();
}

void UserListItemModel::setSearchText(const QString &text)
{
    // An unchanged text must not cause a reset, which would cost the views their selection and
    // hover.
    if (text == search_text_)
        return;
    search_text_ = text;
    updateFilteredUsers();
}

void UserListItemModel::setGroupFilter(const QStringList &groups)
{
    // The comparison depends on order: the same groups listed differently count as a change and
    // cause a rebuild.
    if (groups == group_filter_)
        return;
    group_filter_ = groups;
    updateFilteredUsers();
}

void UserListItemModel::setOperable(bool operable)
{
    if (operable == operable_)
        return;
    // The header icon and its state depend on this flag, so a reset makes attached views read
    // everything again.
    beginResetModel();
    operable_ = operable;
    endResetModel();
}

void UserListItemModel::clearUsers()
{
    // The shown rows follow inside the reset.
    users_.clear();
    // Only the search text is cleared. A group filter stays set and applies to users added later.
    search_text_.clear();
    updateFilteredUsers();
}

// One row per uid: a known user is overwritten in place, keeping the position. New assistants go
// to the front and new students to the end, so adding S1, A1, S2 gives A1, S1, S2.
void UserListItemModel::OnUserAdd(MultiSdk::UserInfo user_info)
{
    if (!isListed(user_info))
        return;
    bool found = false;
    for (MultiSdk::UserInfo &row : users_) {
        if (row.uid == user_info.uid) {
            row = user_info;
            found = true;
            break;
        }
    }
    if (!found) {
        if (user_info.identity == kAssistant)
            users_.prepend(user_info);
        else
            users_.append(user_info);
    }
    updateFilteredUsers();
}

void UserListItemModel::OnUserLeave(MultiSdk::UserInfo user_info)
{
    for (int i = 0; i < users_.size(); ++i) {
        if (users_.at(i).uid == user_info.uid) {
            users_.removeAt(i);
            break;
        }
    }
    // An unknown uid removes nothing, but the rows are still rebuilt.
    updateFilteredUsers();
}

void UserListItemModel::updateUserState(uint uid, uint bit, bool set)
{
    for (MultiSdk::UserInfo &row : users_) {
        if (row.uid == uid) {
            // Touches only the given bit: from 5, clearing 4 gives 1 and setting 2 gives 7. The
            // change goes into users_, because a change made only in shown_users_ would be lost at
            // the next rebuild.
            row.state_bits = set ? (row.state_bits | bit) : (row.state_bits & ~bit);
            break;
        }
    }
    updateFilteredUsers();
}

void UserListItemModel::OnUserMicStateChange(uint uid, bool set) { updateUserState(uid, MultiSdk::mic, set); }
void UserListItemModel::OnUserStageStateChange(uint uid, bool set) { updateUserState(uid, MultiSdk::stage, set); }
void UserListItemModel::OnUserChatStateChange(uint uid, bool set) { updateUserState(uid, MultiSdk::chat, set); }
void UserListItemModel::OnUserKickStateChange(uint uid, bool set) { updateUserState(uid, MultiSdk::kick, set); }
void UserListItemModel::OnUserAuthStateChange(uint uid, bool set) { updateUserState(uid, MultiSdk::auth, set); }

void UserListItemModel::OnUserBigHeadStateChange(uint uid, bool set)
{
    LOG_INFO(QStringLiteral("uid=%1").arg(uid) + QStringLiteral(",") + QStringLiteral("set=%1").arg(boolText(set)));
    updateUserState(uid, MultiSdk::big_head, set);
}

void UserListItemModel::onUserDataChanged(uint32_t uid, PUser::ChangeTypes type, QVariant)
{
    // Rows hold no likes count, so nothing is stored here; the rebuild just makes the views ask
    // for the new count.
    if (!(type & PUser::PraiseAdded) || !PUserManager::getInstance()->getUser(uid))
        return;
    updateFilteredUsers();
}

// With group filter G1, Ann in G1, Bob in G2 and the assistant Cy, the rows are Cy and Ann, and
// group_filtered_ is true because Bob was dropped. Adding the search text "nn" leaves only Ann.
void UserListItemModel::updateFilteredUsers()
{
    beginResetModel();
    // Reset on each run, so it tells whether the filter hides a student now, not merely whether a
    // filter is set.
    group_filtered_ = false;
    if (search_text_.isEmpty() && group_filter_.isEmpty()) {
        shown_users_ = users_;
    } else {
        shown_users_.clear();
        for (const MultiSdk::UserInfo &row : qAsConst(users_)) {
            const bool matches = search_text_.isEmpty()
                                 || QString::fromStdString(row.nick_name).contains(search_text_, Qt::CaseSensitive);
            // Assistants pass the group filter but not the search. This test comes before the
            // search result is used, so a student whom both would drop still sets the flag.
            if (!group_filter_.isEmpty() && row.identity == kStudent
                && !group_filter_.contains(QString::fromStdString(row.group_name), Qt::CaseSensitive)) {
                group_filtered_ = true;
                continue;
            }
            if (!matches)
                continue;
            // Keeps assistants above the students in the filtered list too.
            if (row.identity == kAssistant)
                shown_users_.prepend(row);
            else
                shown_users_.append(row);
        }
    }
    endResetModel();
}

} // namespace KX
