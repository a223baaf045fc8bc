#include "filesystemuploadtablemodel.h"

namespace KX {

FileSystemUploadTableModel::FileSystemUploadTableModel(QObject *parent) : QAbstractTableModel(parent) {}

FileSystemUploadTableModel *FileSystemUploadTableModel::instance()
{
    static FileSystemUploadTableModel model;
    return &model;
}

int FileSystemUploadTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_paths.size(); }

int FileSystemUploadTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 1; }

QVariant FileSystemUploadTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_paths.size() || role != Qt::DisplayRole)
        return QVariant();
    return m_paths.at(index.row());
}

void FileSystemUploadTableModel::append(const QString &localPath)
{
    beginInsertRows(QModelIndex(), m_paths.size(), m_paths.size());
    m_paths << localPath;
    endInsertRows();
}

void FileSystemUploadTableModel::clear()
{
    beginResetModel();
    m_paths.clear();
    endResetModel();
}

} // namespace KX
