/*
 * Builds and serves the rows of one topic's table. setCardInfo() joins the card's answers with the
 * students in the room into a fresh list and swaps it in under a model reset; data() and the click
 * handler then read only that list. Big-head state is not part of a row: the delegate reads it
 * while painting, which is why refresh() can reset the model without rebuilding anything.
 */
#include "answerstatisticstablemodel.h"

#include "answertime.h"
#include "klocale.h"
#include "pcourseusermanager.h"
#include "pstagemanager.h"
#include "puengine.h"
#include "puser.h"
#include "pusermanager.h"
#include "wyxlog.h"

#include <QColor>

#include <algorithm>

namespace KX {

namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

AnswerStatisticsTableModel::AnswerStatisticsTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// Without info, or with a negative topic, the answered part stays empty and the room's students
// are listed as not committed.
void AnswerStatisticsTableModel::setCardInfo(int topicIndex, const WYXHttp::RspCardInfo *info)
{
    // Starts as the whole room; whoever has an answer is struck off below, and the rest become the
    // uncommitted rows.
    QList<uint> students;
    for (const MultiSdk::UserInfo &s : PUserManager::getInstance()->getStudentInfos())
        students.append(s.uid);

    QVector<AnswerStatisticsRow> answered;
    if (info && topicIndex >= 0) {
        PCourseUserManager *members = PCourseUserManager::getInstance();
        for (const WYXHttp::CardUserAnswer &user : info->user_answer_list) {
            // An answer list can be shorter than the card: with one answer in it, topic 1 counts
            // as unanswered, and the user stays among the room's students if present there.
            if (user.answer_status == 0 || user.answer_list.size() <= topicIndex)
                continue;
            const WYXHttp::MemberInfo member = members->getStudentInfo(user.uid);
            AnswerStatisticsRow row;
            row.uid = user.uid;
            // The course's name for the student wins; the name stored with the answer serves when
            // the course has none.
            row.nick_name = member.nick_name.isEmpty() ? user.nick_name : member.nick_name;
            row.group_name = member.group_name;
            // Time on a topic runs from the previous answer, or from the card's start for topic 0.
            // With the start at 1000 and answers at 6000 and 9500, topic 0 took 5000 ms and topic
            // 1 took 3500 ms.
            const qint64 before =
                topicIndex == 0 ? info->start_time : user.answer_list.at(topicIndex - 1).answer_time;
            row.time = answerTimeFromMs(answerSpanMs(user.answer_list.at(topicIndex).answer_time, before));
            row.answer = user.answer_list.at(topicIndex).answer_result;
            row.committed = 1;
            students.removeAll(uint(user.uid));
            answered.append(row);
        }
    }
    // Sorted before clamping, since clamping makes different times equal: 200 ms and 800 ms both
    // become one second but keep their order. The stable sort leaves true ties in the order of the
    // card.
    std::stable_sort(answered.begin(), answered.end(),
                     [](const AnswerStatisticsRow &a, const AnswerStatisticsRow &b) { return a.time < b.time; });
    for (AnswerStatisticsRow &row : answered)
        row.time = clampAnswerTime(row.time);

    PUserManager *users = PUserManager::getInstance();
    for (uint uid : students) {
        const PUserManager::UserPtr user = users->getUser(uid);
        // A student whose user object is already gone has no name or group to show and is left
        // out.
        if (!user)
            continue;
        const MultiSdk::UserInfo room = user->getUserInfo();
        AnswerStatisticsRow row;
        row.uid = int(uid);
        row.group_name = QString::fromStdString(room.group_name);
        row.nick_name = QString::fromStdString(room.nick_name);
        answered.append(row);
    }

    // The list was built aside, so views go from the old rows to the new ones in one step.
    beginResetModel();
    rows_ = answered;
    endResetModel();
}

void AnswerStatisticsTableModel::refresh()
{
    // Besides repainting, the reset invalidates persistent indexes, so the delegate has no hovered
    // cell until the next mouse move.
    beginResetModel();
    endResetModel();
}

int AnswerStatisticsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int AnswerStatisticsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnswerStatisticsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= ColumnCount)
        return QVariant();
    const AnswerStatisticsRow &row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case GroupColumn: return row.group_name;
        case NickColumn: return row.nick_name;
        case TimeColumn: return row.committed ? row.time.toString(QStringLiteral("mm:ss")) : QStringLiteral("--");
        case AnswerColumn: return row.committed ? row.answer : text("IDS_ANSWER_NO_COMMIT");
        default: return QVariant();
        }
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::ForegroundRole: return QColor(PUEngine::getThemeColor(QStringLiteral("#2E3D4B")));
    // Answered for whichever column is asked, so the delegate gets the uid from the speak cell
    // itself.
    case UidRole: return row.uid;
    default: return QVariant();
    }
}

QVariant AnswerStatisticsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case GroupColumn: return text("IDS_GROUPNAME");
    case NickColumn: return text("IDS_NICKNAME");
    case SpeakColumn: return text("IDS_STAGE_SPEAK");
    case TimeColumn: return text("IDS_TIME");
    case AnswerColumn: return text("IDS_ANSWER");
    default: return QVariant();
    }
}

// Expects an index of this model, so a view behind a proxy must map it first. A click toggles the
// big-head state, but no row changes here; the icon follows when the room reports the new state
// and refresh() runs.
void AnswerStatisticsTableModel::OnItemClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != SpeakColumn || index.row() >= rows_.size())
        return;
    PUserManager *users = PUserManager::getInstance();
    // Checked before the user lookup, so an assistant gets this tip even for a participant who has
    // left.
    if (users->isLocalAssistant()) {
        emit sigSpeakTip(text("IDS_ADMIN_OP_SPEAK_TIP"));
        return;
    }
    const int uid = rows_.at(index.row()).uid;
    const PUserManager::UserPtr user = users->getUser(uint(uid));
    if (!user) {
        emit sigSpeakTip(text("IDS_USER_LEAVE_TIP"));
        return;
    }
    const bool bigHead = user->isBigHead();
    LOG_INFO(QStringLiteral("stage speak:data.uid=%1,isBigHead=%2").arg(uid).arg(bigHead ? "true" : "false"));
    PStageManager::getInstance()->setUserHeadState(uint(uid), !bigHead);
}

} // namespace KX
