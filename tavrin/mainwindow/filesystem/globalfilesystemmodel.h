#pragma once

#include <QAbstractTableModel>
#include <QUuid>

namespace KX {

// The cloud-disk table model's least form: it asks for a folder's listing; rows come later.
class FileSystemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FileSystemTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Lists the root folder of the private disk.
    void cdRoot();
    QUuid lastRequest() const { return m_cdUuid; }

private:
    QUuid m_cdUuid;
};

// The one model that every cloud-disk view shows.
class GlobalFileSystemModel
{
public:
    static FileSystemTableModel *instance();
};

} // namespace KX
