/*
 * Holds the praise ranking as a flat table and works out who gets a medal. request() remembers the
 * id of its call, and onRequestFinished() replaces the rows when the answer with that id arrives.
 * After that onUserDataChanged() changes or appends single rows from live counts. Both paths end
 * in assignMedals(), since one new count can move the medals of other rows. The rows stay in
 * arrival order here; ordering is left to the proxy.
 */
#include "praiserankingtablemodel.h"

#include "klocale.h"
#include "pcoursemanager.h"
#include "puengine.h"
#include "pusermanager.h"
#include "wyxhttptool.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QColor>

#include <algorithm>

namespace KX {

namespace {
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
} // namespace

PraiseRankingTableModel::PraiseRankingTableModel(QObject *parent) : QAbstractItemModel(parent)
{
    connect(PUserManager::getInstance(), &PUserManager::sigDataChanged, this,
            &PraiseRankingTableModel::onUserDataChanged);
    // The signal is not tied to one request, so onRequestFinished() has to compare ids.
    connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
            &PraiseRankingTableModel::onRequestFinished);
}

QModelIndex PraiseRankingTableModel::index(int row, int column, const QModelIndex &parent) const
{
    // The table has no tree below it: a valid parent has no children, and an index is built just
    // for existing cells.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex PraiseRankingTableModel::parent(const QModelIndex &) const { return QModelIndex(); }

int PraiseRankingTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int PraiseRankingTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PraiseRankingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case GroupColumn: return row.group_name;
        case NickColumn: return row.nick_name;
        case CountColumn: return row.count;
        default: return QVariant();
        }
    case Qt::TextAlignmentRole: return kCentred;
    case Qt::ForegroundRole:
        return QColor(PUEngine::getThemeColor(column == CountColumn ? QStringLiteral("#03B5AD")
                                                                     : QStringLiteral("#1A3D4B")));
    // The medal is given for its own column alone, while the count and uid roles below answer in
    // whichever column they are asked.
    case MedalRole: return column == MedalColumn ? QVariant(row.medal) : QVariant();
    case CountRole: return row.count;
    case UidRole: return row.uid;
    default: return QVariant();
    }
}

QVariant PraiseRankingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kCentred;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case GroupColumn: return text("IDS_GROUPNAME");
    case NickColumn: return text("IDS_NICKNAME");
    case CountColumn: return text("IDS_PRAISE_COUNT");
    default: return QString();
    }
}

void PraiseRankingTableModel::request(const QString &courseId)
{
    m_courseId = courseId;
    // The new id replaces the former one, so an answer to an earlier request no longer matches.
    // The present rows stay until the new answer comes.
    m_requestId = PCourseManager::getInstance()->requestPraiseInfo(courseId);
}

void PraiseRankingTableModel::assignMedals(QVector<Row> &rows)
{
    // Counts 9, 7, 7, 4, 2 leave 4, 7, 9 here: the second 7 is a duplicate and 2 is not above the
    // smallest. Reversed to 9, 7, 4, the rows get medals 0, 1, 1, 2, -1.
    QVector<uint32_t> kept; // ascending, at most three
    for (const Row &row : qAsConst(rows)) {
        if (row.count == 0 || kept.contains(row.count))
            continue;
        if (kept.size() < 3) {
            kept.append(row.count);
        } else {
            if (row.count <= kept.first())
                continue;
            // The list is sorted after each insertion, so the first entry is the smallest and the
            // one to give way.
            kept.removeFirst();
            kept.append(row.count);
        }
        std::sort(kept.begin(), kept.end());
    }
    std::reverse(kept.begin(), kept.end());
    // After the reversal the position is the medal. indexOf() gives -1 for a count that was not
    // kept, and 0 is never kept.
    for (Row &row : rows)
        row.medal = int32_t(kept.indexOf(row.count));
}

void PraiseRankingTableModel::onRequestFinished(WYXHttp::FinishData data)
{
    // m_requestId is null once an answer was taken, so a null id must be turned away before the
    // comparison. A failed answer leaves the rows as they are.
    if (data.uuid.isNull() || data.uuid != m_requestId || !data.success)
        return;
    m_requestId = QUuid();
    const auto info = data.data.value<WYXHttp::RspPraiseInfo>();
    beginResetModel();
    m_rows.clear();
    LOG_INFO(QStringLiteral("response.praise_list.size()=%1").arg(info.praise_list.size()));
    for (const WYXHttp::PraiseUserInfo &entry : info.praise_list) {
        // Dropping counts of 0 and below also keeps the unsigned conversion from wrapping.
        if (entry.praise_cnt <= 0)
            continue;
        // The medal 0 is a placeholder that assignMedals() overwrites before the reset ends.
        m_rows.append(Row{uint32_t(entry.uid), entry.group_name, entry.nick_name, uint32_t(entry.praise_cnt), 0});
    }
    assignMedals(m_rows);
    endResetModel();
}

void PraiseRankingTableModel::onUserDataChanged(uint32_t uid, PUser::ChangeTypes type, QVariant)
{
    if (!(type & (PUser::PraiseCountChanged | PUser::PraiseAdded)))
        return;
    const PUserManager::UserPtr user = PUserManager::getInstance()->getUser(uid);
    if (!user)
        return;
    // Clamped first, as -1 would turn into 4294967295 when converted.
    const uint32_t count = uint32_t(std::max(0, user->getPraiseCount()));
    LOG_INFO(QStringLiteral("uid=%1").arg(uid) + QLatin1Char(',') + QStringLiteral("count=%1").arg(count));
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].uid != uid)
            continue;
        m_rows[i].count = count;
        assignMedals(m_rows);
        // All cells are reported because other rows may change medal: with 9, 7, 4 and 2, a rise
        // from 2 to 5 takes medal 2 away from the row with 4.
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, ColumnCount - 1));
        return;
    }
    // A student without a row is appended inside a full reset, the signal on which the view sorts
    // and hides its empty notice.
    beginResetModel();
    MultiSdk::UserInfo info;
    QString nick;
    QString group;
    if (ZoneFrameWrapper::instance()->GetUserInfo(uid, &info)) {
        nick = QString::fromStdString(info.nick_name);
        group = QString::fromStdString(info.group_name);
    }
    if (nick.isEmpty())
        nick = text("IDS_UNKNOWN_USER");
    m_rows.append(Row{uid, group, nick, count, 0});
    assignMedals(m_rows);
    endResetModel();
}

} // namespace KX
