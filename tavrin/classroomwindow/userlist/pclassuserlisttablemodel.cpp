/*
 * Presents the course's students as a read-only table of eight columns, with the header flags and
 * icons that a filter needs. The rows are not stored here: each call reads the list held by
 * PCourseUserManager. refreshData asks the manager for a new list and onRequestStudensFinished
 * resets the model when the answer arrives, with m_requesting allowing one request at a time. The
 * model itself neither filters nor sorts; it hands out filter values and sort keys through its own
 * roles.
 */
#include "pclassuserlisttablemodel.h"

#include "klocale.h"
#include "pcourseusermanager.h"
#include "pplatformutils.h"
#include "puengine.h"
#include "wyx_defines.h"
#include "wyxlog.h"

#include <QColor>
#include <QFont>

#include <cmath>
#include <limits>

namespace {
// Has to match the header texts and the column cases in data(), where default stands for the last
// column, 7.
const int kColumns = 8;

QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }
QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("--") : text; }

QString onlineText(const WYXHttp::MemberInfo &m) { return ids(m.online_status == 1 ? "IDS_ONLINE" : "IDS_OFFLINE"); }

QString deviceText(const WYXHttp::MemberInfo &m)
{
    const QString system = PPlatformUtils::getOsTypeString(m.device_info.client_type);
    // Empty only when all three parts are, so that the caller can show a dash. With one part known
    // the slashes stay: a system alone gives its name followed by two slashes.
    if (system.isEmpty() && m.device_info.brand.isEmpty() && m.device_info.model.isEmpty())
        return QString();
    return system + QStringLiteral("/") + m.device_info.brand + QStringLiteral("/") + m.device_info.model;
}

// Packs the pairs into the type that both sort roles return, so a reader has to unpack
// WYX_DEFINES::SortData.
QVariant sortKey(const QList<QPair<QVariant, QVariant>> &key)
{
    return QVariant::fromValue(WYX_DEFINES::SortData(key.begin(), key.end()));
}
} // namespace

PClassUserListTableModel::PClassUserListTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The order is the column order used in data(). The texts are fetched once, when the model is
    // made.
    m_headers = QStringList{ids("IDS_GROUPNAME"),     ids("IDS_STUDENT_NAME"),        ids("IDS_STUDENT_NICKNAME"),
                            ids("IDS_ONLINE_STATUS"), ids("IDS_ATTENDANCE_DURATION"), ids("IDS_DEVICE_TYPE"),
                            ids("IDS_NET_TYPE"),      ids("IDS_VERSION_NUM")};
    // The manager's signal is not tied to one caller, so a request started elsewhere resets this
    // model too.
    connect(PCourseUserManager::getInstance(), &PCourseUserManager::sigRequestStudensFinished, this,
            &PClassUserListTableModel::onRequestStudensFinished);
}

int PClassUserListTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : PCourseUserManager::getInstance()->getStudentList().size();
}

int PClassUserListTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

// Rounds up to whole minutes: 0 seconds give 0, 60 give 1 and 61 give 2. Single precision drops a
// small rest in very large values: 1006632961 seconds give 16777216, not 16777217.
QString PClassUserListTableModel::minutesText(qint64 seconds)
{
    // The quotient in single precision, as the attendance was always shown; huge values clamp.
    const float quotient = float(double(seconds) / 60.0);
    const double minutes = std::ceil(double(quotient));
    qint64 whole = 0;
    // As a double the largest qint64 becomes 2^63, just past the range, so the test needs >= to
    // keep that value away from the cast.
    if (minutes >= double(std::numeric_limits<qint64>::max()))
        whole = std::numeric_limits<qint64>::max();
    else if (minutes <= double(std::numeric_limits<qint64>::min()))
        whole = std::numeric_limits<qint64>::min();
    else
        whole = qint64(minutes);
    return QString::number(whole) + ids("IDS_MINUTE");
}

QVariant PClassUserListTableModel::data(const QModelIndex &index, int role) const
{
    // Kept for the whole call, because m below refers into it.
    const QList<WYXHttp::MemberInfo> list = PCourseUserManager::getInstance()->getStudentList();
    // The list can have become shorter since a view took its index, so the row is checked against
    // the present size.
    if (!index.isValid() || index.row() < 0 || index.row() >= list.size() || index.column() < 0
        || index.column() >= kColumns)
        return QVariant();
    const WYXHttp::MemberInfo &m = list.at(index.row());
    const int column = index.column();
    const bool online = m.online_status == 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        QString text;
        switch (column) {
        case 0: text = orDash(m.group_name); break;
        case 1: text = orDash(m.name); break;
        case 2: text = orDash(m.nick_name); break;
        case 3: text = QString(QChar(0x2022)) + onlineText(m); break;
        case 4: text = minutesText(m.online_duration); break;
        case 5: text = orDash(deviceText(m)); break;
        case 6: text = orDash(PPlatformUtils::getNetTypeString(m.device_info.net_type)); break;
        default: text = orDash(m.device_info.ver); break;
        }
        // These columns show no tooltip; the two names, the duration and the device repeat their
        // cell text.
        if (role == Qt::ToolTipRole && (column == 0 || column == 3 || column == 6 || column == 7))
            return QString();
        return text;
    }
    // Filters get the bare value: a student without a group gives an empty text here, not the dash
    // on screen. For the online column the value is a bool and the text the translated word.
    case WYX_DEFINES::FilterValueRole:
    case WYX_DEFINES::FilterTextRole:
        switch (column) {
        case 0: return m.group_name;
        case 1: return m.name;
        case 2: return m.nick_name;
        case 3: return role == WYX_DEFINES::FilterValueRole ? QVariant(online) : QVariant(onlineText(m));
        case 4: return minutesText(m.online_duration);
        case 5: return deviceText(m);
        case 6: return m.device_info.net_type;
        default: return m.device_info.ver;
        }
    case WYX_DEFINES::PrimarySortRole: return sortKey(m.sortKey);
    case WYX_DEFINES::SecondarySortRole: return sortKey(m.orderKey);
    case Qt::FontRole: {
        QFont font;
        font.setPixelSize(12);
        return font;
    }
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft);
    case Qt::BackgroundRole: return QColor(PUEngine::getThemeColor(QStringLiteral("#FFFFFF")));
    case Qt::ForegroundRole:
        // The colour applies to the whole cell, so the bullet and the word after it turn green or
        // grey together.
        if (column == 3)
            return QColor(PUEngine::getThemeColor(online ? QStringLiteral("#55C567") : QStringLiteral("#999999")));
        return QColor(PUEngine::getThemeColor(QStringLiteral("#333333")));
    // Roles whose views expect a typed value get none rather than a text.
    case Qt::DecorationRole:
    case Qt::SizeHintRole:
    case Qt::CheckStateRole: return QVariant();
    default: return QString();
    }
}

QVariant PClassUserListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Only the group and the online status can be filtered; for other columns the icon roles below
    // give an empty path.
    const bool filterable = section == 0 || section == 3;
    auto icon = [filterable](const char *path) { return filterable ? QString::fromLatin1(path) : QString(); };
    switch (role) {
    case Qt::DisplayRole:
        if (section < 0 || section >= kColumns)
            return QAbstractTableModel::headerData(section, orientation, role);
        return m_headers.value(section);
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: return QColor(PUEngine::getThemeColor(QStringLiteral("#F0F0F0")));
    case WYX_DEFINES::HeaderFilterableRole: return filterable;
    // A section that was never set counts as not filtered.
    case WYX_DEFINES::HeaderFilteredRole: return m_filterStates.value(section, false);
    case Qt::UserRole + 1: return icon(":/Image/UserList/filter_no_nor.png");
    case Qt::UserRole + 2:
    case Qt::UserRole + 3: return icon(":/Image/UserList/filter_no_hover.png");
    case Qt::UserRole + 6: return icon(":/Image/UserList/filter_has_nor.png");
    case Qt::UserRole + 7:
    case Qt::UserRole + 8: return icon(":/Image/UserList/filter_has_hover.png");
    default: return QAbstractTableModel::headerData(section, orientation, role);
    }
}

bool PClassUserListTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation == Qt::Horizontal && role == WYX_DEFINES::HeaderFilteredRole) {
        LOG_INFO(QStringLiteral("section=%1").arg(section) + QStringLiteral(",") + QStringLiteral("role=%1").arg(role)
                 + QStringLiteral(",") + QStringLiteral("value=%1").arg(value.toString()));
        // Only the mark on the header is kept here; the rows that data() gives do not depend on
        // it.
        m_filterStates[section] = value.toBool();
    }
    return QAbstractTableModel::setHeaderData(section, orientation, value, role);
}

void PClassUserListTableModel::refreshData()
{
    WYX_AUTO_TIMER();
    // A second call while an answer is outstanding is dropped, not queued.
    if (m_requesting)
        return;
    // Set before the request goes out; set after it, an answer that came during the call would be
    // followed by a flag that nothing clears.
    m_requesting = true;
    PCourseUserManager::getInstance()->requestStudents();
    beginResetModel();
    // The numbers read 0 while waiting, until a successful answer brings the new ones.
    emit sigNumberChanged(0, 0);
    endResetModel();
}

void PClassUserListTableModel::onRequestStudensFinished(bool ok)
{
    // Cleared before ok is looked at, so that a failed request does not block the next refresh.
    m_requesting = false;
    if (!ok)
        return;
    // The list may differ in length and order, so views are told to drop their indexes and read
    // everything again.
    beginResetModel();
    endResetModel();
    PCourseUserManager *users = PCourseUserManager::getInstance();
    emit sigNumberChanged(users->getStudentCount(), users->getStudentList().size());
}
