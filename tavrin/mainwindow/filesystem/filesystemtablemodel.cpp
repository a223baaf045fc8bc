/*
 * Holds the listing of one cloud-disk folder and serves it to the table. m_allRows owns the items,
 * and m_rows is the shown subset of the same pointers, so both must be changed together. Changing
 * folder is asynchronous: requestDir() stores a request id, and onRequestFinished() swaps in the
 * answer that carries it. The filters rebuild m_rows from m_allRows without a new request, while
 * status messages from the notifier update the items in place.
 */
#include "filesystemtablemodel.h"

#include "fileitem.h"
#include "filesystemnotifier.h"
#include "klocale.h"
#include "pclouddiskmanager.h"
#include "puengine.h"
#include "servererror.h"
#include "wyxlog.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPixmap>

namespace KX {

namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QBrush themeBrush(const char *color) { return QBrush(QColor(PUEngine::getThemeColor(QLatin1String(color)))); }

QVariant themeColor(const char *color) { return QColor(PUEngine::getThemeColor(QLatin1String(color))); }

// Put in front of each shown name; NameCutRole measures the name with it, so both must use the
// same string.
const QString kDisplayIndent = QStringLiteral("     ");
} // namespace

FileSystemTableModel::FileSystemTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    qRegisterMetaType<WYXHttp::RspCDInfo>("WYXHttp::RspCDInfo");
    m_notifier = new FileSystemNotifier(this);
    connect(m_notifier, &FileSystemNotifier::fileStatusUpdated, this, &FileSystemTableModel::slotFileStatusUpdated);
    connect(PCloudDiskManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &FileSystemTableModel::onRequestFinished);
}

// m_rows holds the same pointers and must not be deleted as well.
FileSystemTableModel::~FileSystemTableModel() { qDeleteAll(m_allRows); }

QModelIndex FileSystemTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= kColumnCount)
        return QModelIndex();
    // The index carries the item pointer, which is void once clearRows() has deleted the item, so
    // don't keep indexes across a reset.
    return createIndex(row, column, m_rows.at(row));
}

QModelIndex FileSystemTableModel::parent(const QModelIndex &) const { return QModelIndex(); }

int FileSystemTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int FileSystemTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumnCount; }

QPixmap FileSystemTableModel::typeIcon(int type, bool bPublic)
{
    static const char *const names[] = {"unknownfile", "folder", "word",  "pdf", "ppt", "video",
                                        "music",       "photo",  "html",  "bs",  "zip"};
    QString resource;
    // Type 1 is the folder entry of names; a public folder gets the shared icon instead.
    if (type == 1 && bPublic)
        resource = QStringLiteral(":/Image/Content/Filesystem/icon_shared.png");
    else
        resource = QStringLiteral(":/Image/Content/Filesystem/icon_icloud_%1.png")
                       .arg(QLatin1String(names[type >= 0 && type <= 10 ? type : 0]));
    // Types outside 0 to 10 use entry 0, so both -1 and 11 give the unknownfile icon.
    return QPixmap(resource).scaled(22, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QVariant FileSystemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const FileItem *item = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 1: return kDisplayIndent + item->name;
        case 2: return item->stateText();
        case 4: return item->sizeText;
        case 5: return item->timeText;
        // Columns 0, 3 and 6 have no text: the delegate paints their check box, transfer icon and
        // more button.
        default: return QVariant();
        }
    case Qt::DecorationRole:
        return column == 1 ? QVariant(typeIcon(item->type, item->bPublic)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == 2 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::BackgroundRole:
        // On the hovered row the delegate replaces this brush with its own; checked rows keep it.
        if (index.row() == m_hoverRow || item->checked)
            return themeBrush("#EEF4FC");
        return QVariant();
    case Qt::ForegroundRole:
        // Tested before the columns, so such a row is grey throughout, its transfer state
        // included.
        if (!item->isFolderType() && !item->isCourseware())
            return themeColor("#C6CACF");
        switch (column) {
        case 1: return themeColor("#2E3D4B");
        case 2:
            // transStatus comes before uploadStatus: an item with 3 and 1 gets the colour for 3.
            if (item->transStatus == 1)
                return themeColor("#03B5AD");
            if (item->transStatus == 3)
                return themeColor("#FF4F4F");
            if (item->uploadStatus == 1)
                return themeColor("#03B5AD");
            return QVariant();
        case 4:
        case 5: return themeColor("#7F899A");
        default: return QVariant();
        }
    case CheckedRole:
        if (column == 0)
            return item->checked;
        // The same role has another meaning in column 1, where it tells whether the row is a
        // folder.
        if (column == 1)
            return item->isFolderType();
        return QVariant();
    case NameCutRole: {
        if (column != 1)
            return QVariant();
        QFont font = QApplication::font();
        // The width is taken at 12 px whatever the size of the application font, so the result
        // fits names drawn at that size.
        font.setPixelSize(12);
        return QFontMetrics(font).horizontalAdvance(kDisplayIndent + item->name) > m_nameWidthLimit;
    }
    case TransStatusRole: return item->transStatus;
    case UploadStatusRole: return item->uploadStatus;
    case TransResultCodeRole: return item->transResultCode;
    case PublicRole: return item->bPublic;
    case IconRole: return typeIcon(item->type, item->bPublic);
    case NameRole: return item->name;
    // The drag delegate reads this to choose between the file's icon and the forbidden one.
    case DropTargetRole: return item->isFolderType() && !item->bPublic;
    default: return QVariant();
    }
}

bool FileSystemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || index.column() >= kColumnCount)
        return false;
    FileItem *item = m_rows.at(index.row());
    bool changed = false;
    if (role == CheckedRole) {
        // Setting the present state again succeeds without a signal, which spares the views a
        // repaint.
        if (value.toBool() == item->checked)
            return true;
        item->checked = value.toBool();
        changed = true;
    } else if ((role == TransStatusRole || role == UploadStatusRole) && index.column() == 2) {
        (role == TransStatusRole ? item->transStatus : item->uploadStatus) = value.toInt();
        changed = true;
    }
    // The whole row is announced because the check state also changes the background of every
    // column.
    if (changed)
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kColumnCount - 1));
    return true;
}

QVariant FileSystemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            switch (section) {
            case 0:
            case 2:
            case 3:
            // These titles are set to empty because the base class would otherwise show the
            // section number.
            case 6: return QString();
            case 1: return ids("IDS_FILE_NAME");
            case 4: return ids("IDS_SIZE");
            case 5: return ids("IDS_CREATE_TIME");
            default: break;
            }
        } else if (role == Qt::TextAlignmentRole) {
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool FileSystemTableModel::cdDir(const QString &path, bool bPublic)
{
    // The root is listed as private whatever the caller passes.
    return requestDir(path, path == QLatin1String("/") ? false : bPublic);
}

bool FileSystemTableModel::requestDir(const QString &path, bool bPublic)
{
    if (path.isEmpty())
        return false;
    // Sent before the request, so listeners can prepare before an answer arrives.
    emit beginCdDir();
    // A newer request overwrites the id, so a late answer to the former one is dropped: after
    // requests for A and then B, only B's answer fills the table.
    m_requestId = PCloudDiskManager::getInstance()->requestChangeDir(path, bPublic);
    return true;
}

void FileSystemTableModel::cdRoot() { requestDir(QStringLiteral("/"), false); }

bool FileSystemTableModel::enterRow(const QModelIndex &index)
{
    // An invalid index has row -1, for which itemAt() gives null.
    FileItem *item = itemAt(index.row());
    if (!item || !item->isFolderType())
        return false;
    return requestDir(item->path, item->bPublic);
}

FileItem *FileSystemTableModel::itemAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

bool FileSystemTableModel::passesTypeFilter(const FileItem *item) const
{
    // Folders pass every type filter, so the files inside them stay reachable; a filter of 0 lets
    // all types through.
    return m_typeFilter <= 0 || item->isFolderType() || item->type == m_typeFilter;
}

void FileSystemTableModel::setFilter(const QString &text)
{
    // Kept so that setTypeFilter() can run the same search again with another type.
    m_filterText = text;
    beginResetModel();
    m_rows.clear();
    bool empty = false;
    for (FileItem *item : qAsConst(m_allRows))
        if (passesTypeFilter(item) && (text.isEmpty() || item->name.contains(text, Qt::CaseSensitive)))
            m_rows << item;
    // A listing that is empty without a search text is not reported as a failed search.
    if (!text.isEmpty() && m_rows.isEmpty())
        empty = true;
    endResetModel();
    // Both signals follow endResetModel(), so their slots already see the new rows.
    if (empty)
        emit filterResultEmpty();
    emit filterChanged(text);
}

void FileSystemTableModel::setTypeFilter(int typeCode)
{
    // An unchanged type returns early and so causes no reset.
    if (typeCode < 0 || typeCode == m_typeFilter)
        return;
    m_typeFilter = typeCode;
    setFilter(m_filterText);
}

void FileSystemTableModel::setAllChecked(bool checked)
{
    // Going through setData() announces each changed row; rows hidden by a filter and public rows
    // keep their state.
    for (int row = 0; row < m_rows.size(); ++row)
        if (!m_rows.at(row)->bPublic)
            setData(index(row, 0), checked, CheckedRole);
}

int FileSystemTableModel::checkedCount() const
{
    // Counts shown rows: a checked item that a filter hides keeps its flag but is left out here.
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const FileItem *i) { return i->checked; }));
}

int FileSystemTableModel::selectableCount() const
{
    // Counts the rows that setAllChecked() can change: five rows with two public ones give 3.
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const FileItem *i) { return !i->bPublic; }));
}

void FileSystemTableModel::checkedItems(QVector<FileItem *> &items) const
{
    // Appends without clearing the list. The pointers stay owned by the model and end with the
    // next listing.
    for (FileItem *item : m_rows)
        if (item->checked)
            items << item;
}

QModelIndexList FileSystemTableModel::transferringIndexes() const
{
    QModelIndexList list;
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row)->uploadStatus == 1 || m_rows.at(row)->transStatus == 1)
            list << index(row, 3);
    // Column 3 is the one in which the delegate draws the animation, so these are the cells that
    // need repainting for a new frame.
    return list;
}

void FileSystemTableModel::updateItem(const FileItem &item)
{
    beginResetModel();
    // Items are matched by path among the shown rows; without a match the reset still happens but
    // no item changes.
    for (FileItem *row : qAsConst(m_rows))
        if (row->path == item.path) {
            row->copyDisplayFields(item);
            break;
        }
    endResetModel();
}

void FileSystemTableModel::clearRows()
{
    // The shown pointers go before the items are deleted. Callers must be between
    // beginResetModel() and endResetModel().
    m_rows.clear();
    qDeleteAll(m_allRows);
    m_allRows.clear();
    m_selectedRow = -1;
}

void FileSystemTableModel::onRequestFinished(const WYXHttp::FinishData &data)
{
    // The manager's signal also reports requests made elsewhere, such as the drag delegate's
    // moves.
    if (data.uuid != m_requestId)
        return;
    if (!data.success) {
        // On failure the former rows and path stay in place.
        emit netError();
        showServerError(data.code, nullptr, QString());
        return;
    }
    beginResetModel();
    clearRows();
    WYXHttp::RspCDInfo info;
    // A payload of another type leaves info as constructed, so no rows are added.
    if (data.data.canConvert<WYXHttp::RspCDInfo>())
        info = data.data.value<WYXHttp::RspCDInfo>();
    // Folders are added before files, each group in the order of the answer.
    for (const WYXHttp::DirInfo &dir : qAsConst(info.dirs))
        m_allRows << FileItem::fromDirInfo(dir);
    for (const WYXHttp::FileInfo &file : qAsConst(info.files))
        m_allRows << FileItem::fromFileInfo(file);
    m_curPath = info.path;
    m_bPublic = info.public_mode == 1;
    m_notifier->setNotifiedPath(info.path);
    for (FileItem *item : qAsConst(m_allRows))
        if (passesTypeFilter(item))
            m_rows << item;
    endResetModel();
    // Sent last, so slots can already read the new rows and path.
    emit pathChanged(m_curPath, info.public_mode == 1);
}

void FileSystemTableModel::slotFileStatusUpdated(WYXHttp::FileInfo info)
{
    if (info.trans_status == 3) {
        QString dir = QFileInfo(info.file_path).path();
        // path() drops the final slash except at the root: "/a/b.ppt" gives "/a" and becomes
        // "/a/", to compare with m_curPath, which must end in a slash too.
        if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        if (dir != m_curPath)
            return;
    }
    // Searches all items, so one hidden by a filter is up to date when it is shown again.
    for (FileItem *item : qAsConst(m_allRows))
        if (item->path == info.file_path) {
            item->updateFromFileInfo(info);
            // Without rows there is no valid last index to announce.
            if (!m_rows.isEmpty())
                emit dataChanged(index(0, 0), index(m_rows.size() - 1, kColumnCount - 1));
            LOG_INFO(QStringLiteral("update file status suc!"));
            break;
        }
    for (FileItem *item : qAsConst(m_rows))
        if (item->path == info.file_path) {
            item->updateFromFileInfo(info);
            LOG_INFO(QStringLiteral("update m_rows file status suc!"));
            break;
        }
}

} // namespace KX
