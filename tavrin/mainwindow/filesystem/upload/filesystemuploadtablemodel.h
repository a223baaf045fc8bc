#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace KX {

// The one upload queue's least form: the local paths of the queued files.
class FileSystemUploadTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static FileSystemUploadTableModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void append(const QString &localPath);
    // Empties the queue, as a session ends.
    void clear();

private:
    explicit FileSystemUploadTableModel(QObject *parent = nullptr);
    QStringList m_paths;
};

} // namespace KX
