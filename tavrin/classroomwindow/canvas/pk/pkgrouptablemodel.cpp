/*
 * Holds one team's rows and turns changes in the room into model signals. setUsers replaces the
 * rows, updateUser swaps in a new like count, and the two room slots flip a row's presence flag.
 * Rows are not dropped when a member leaves: the flag is read by the sort filter through
 * kInRoomRole, so a member who comes back reappears with the same likes and name.
 */
#include "pkgrouptablemodel.h"

#include "puengine.h"
#include "zoneframewrapper.h"

#include <QApplication>
#include <QColor>
#include <QFont>

namespace KX {

PKGroupTableModel::PKGroupTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    connect(room, &ZoneFrameWrapper::signal_on_remote_user_add, this, &PKGroupTableModel::onRemoteUserAdd);
    connect(room, &ZoneFrameWrapper::signal_on_del_user, this, &PKGroupTableModel::onUserRemoved);
}

void PKGroupTableModel::setUsers(const QVector<PKUserInfo> &users)
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(users.size());
    // A failed lookup leaves the name empty, and an empty name counts as not in the room, so the
    // row stays hidden until onRemoteUserAdd marks it present.
    for (const PKUserInfo &u : users) {
        MultiSdk::UserInfo info;
        QString name;
        if (ZoneFrameWrapper::instance()->GetUserInfo(u.uid, &info))
            name = QString::fromStdString(info.nick_name);
        rows_.append(Row{u, name, !name.isEmpty()});
    }
    endResetModel();
}

// A uid without a row is ignored. The signal spans both columns, and the table view answers it by
// sorting again.
void PKGroupTableModel::updateUser(const PKUserInfo &info)
{
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).info.uid == info.uid) {
            rows_[i].info = info;
            emit dataChanged(index(i, 0), index(i, 1));
            return;
        }
    }
}

// Sent after a presence change so that the proxy filters the rows again. With no rows,
// rows_.size() - 1 would be -1 and give an invalid index.
void PKGroupTableModel::announceNames()
{
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_.size() - 1, 0));
}

void PKGroupTableModel::onRemoteUserAdd(MultiSdk::UserInfo user)
{
    for (Row &row : rows_) {
        if (row.info.uid == user.uid) {
            row.inRoom = true;
            // A nickname found earlier is kept; this one only fills a gap.
            if (row.name.isEmpty())
                row.name = QString::fromStdString(user.nick_name);
            break;
        }
    }
    announceNames();
}

void PKGroupTableModel::onUserRemoved(MultiSdk::UserInfo user)
{
    for (Row &row : rows_) {
        if (row.info.uid == user.uid) {
            row.inRoom = false;
            break;
        }
    }
    announceNames();
}

int PKGroupTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_.size(); }

int PKGroupTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant PKGroupTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() > 1)
        return QVariant();
    const Row &row = rows_.at(index.row());
    const bool nameColumn = index.column() == 0;
    // The three leading spaces are display padding, so "Ann" is shown as "   Ann" while its tool
    // tip stays "Ann". The custom roles ignore the column, which lets the proxy ask either cell of
    // a row.
    switch (role) {
    case Qt::DisplayRole:
        return nameColumn ? QVariant(QStringLiteral("   ") + row.name) : QVariant(int(row.info.praiseCount));
    case Qt::ToolTipRole: return nameColumn ? QVariant(row.name) : QVariant(int(row.info.praiseCount));
    case Qt::FontRole: {
        if (!nameColumn)
            return QVariant();
        QFont font = QApplication::font();
        font.setPixelSize(12);
        return font;
    }
    case Qt::TextAlignmentRole: return int(nameColumn ? Qt::AlignLeft : Qt::AlignHCenter);
    case Qt::ForegroundRole: return QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF")));
    case kInRoomRole: return row.inRoom;
    // Members by likes, most first; equal likes keep the package's order.
    case kLikesRole: return int(row.info.praiseCount);
    case kOrderRole: return index.row();
    default: return QVariant();
    }
}

} // namespace KX
