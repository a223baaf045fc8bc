#include "globalfilesystemmodel.h"

#include "pclouddiskmanager.h"

namespace KX {

FileSystemTableModel::FileSystemTableModel(QObject *parent) : QAbstractTableModel(parent) {}

int FileSystemTableModel::rowCount(const QModelIndex &) const { return 0; }

int FileSystemTableModel::columnCount(const QModelIndex &) const { return 0; }

QVariant FileSystemTableModel::data(const QModelIndex &, int) const { return QVariant(); }

void FileSystemTableModel::cdRoot() { m_cdUuid = PCloudDiskManager::getInstance()->requestChangeDir(QStringLiteral("/"), false); }

FileSystemTableModel *GlobalFileSystemModel::instance()
{
    static FileSystemTableModel model;
    return &model;
}

} // namespace KX
