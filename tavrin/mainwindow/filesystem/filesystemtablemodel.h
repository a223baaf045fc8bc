/*
 * Declares a table model that holds one folder listing of the cloud disk along with its current
 * path, public flag, filter text, hover row and selected row. A caller asks for a folder through
 * the navigation methods, and the table view hears the outcome through pathChanged or netError.
 * Several setters store a value without emitting a signal, so whoever calls them has to repaint
 * the rows concerned.
 */
#pragma once

#include "finishdata.h"
#include "http_wyx/wyxhttpcommon.h"

#include <QAbstractTableModel>
#include <QList>
#include <QUuid>
#include <QVector>

namespace KX {

class FileItem;
class FileSystemNotifier;

// One folder of the cloud disk as a seven-column table: folders first, then files, filtered by
// name, with check marks and the state pushes of its files applied.
class FileSystemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Values start at 256, which is Qt::UserRole, so none of them collides with a role that Qt
    // itself uses.
    enum Roles {
        CheckedRole = 256,
        NameCutRole = 257,
        TransStatusRole = 258,
        UploadStatusRole = 259,
        TransResultCodeRole = 260,
        PublicRole = 261,
        IconRole = 456,
        NameRole = 457,
        DropTargetRole = 458,
    };
    // The view depends on this number: its Enter key handling expects 7 selected indexes for one
    // full row, and its resizeEvent has 7 width shares. Change them together.
    static constexpr int kColumnCount = 7;

    explicit FileSystemTableModel(QObject *parent = nullptr);
    ~FileSystemTableModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The root ("/") is always asked for as private.
    bool cdDir(const QString &path, bool bPublic);
    bool requestDir(const QString &path, bool bPublic);
    void cdRoot();
    bool enterRow(const QModelIndex &index);
    FileItem *itemAt(int row) const;
    QString currentPath() const { return m_curPath; }
    bool isPublic() const { return m_bPublic; }
    QUuid lastRequest() const { return m_requestId; }

    void setFilter(const QString &text);
    QString filterText() const { return m_filterText; }
    // Chooser use: only folders and files of this type code stay visible; 0 shows every type.
    void setTypeFilter(int typeCode);

    void setAllChecked(bool checked);
    int checkedCount() const;
    int selectableCount() const;
    void checkedItems(QVector<FileItem *> &items) const;
    QModelIndexList transferringIndexes() const;
    void updateItem(const FileItem &item);
    // The courseware source's name for updateItem.
    void updateFileStatus(const FileItem &item) { updateItem(item); }
    void setNameWidthLimit(int limit) { m_nameWidthLimit = limit; }
    int nameWidthLimit() const { return m_nameWidthLimit; }
    void clearRows();

    int hoverRow() const { return m_hoverRow; }
    // Stores the row and emits nothing; -1 means that no row is hovered. The view repaints by
    // itself after a change.
    void setHoverRow(int row) { m_hoverRow = row; }
    int selectedRow() const { return m_selectedRow; }
    void setSelectedRow(int row) { m_selectedRow = row; }
    FileSystemNotifier *notifier() const { return m_notifier; }

    static QPixmap typeIcon(int type, bool bPublic);

public slots:
    void onRequestFinished(const WYXHttp::FinishData &data);
    void slotFileStatusUpdated(WYXHttp::FileInfo info);

signals:
    void pathChanged(QString curPath, bool bPublic);
    void netError();
    // The view starts its loading animation on this signal and stops it on pathChanged or
    // netError, so one of those two has to follow, or the animation keeps running.
    void beginCdDir();
    void filterChanged(QString text);
    void filterResultEmpty();

private:
    bool passesTypeFilter(const FileItem *item) const;

    QString m_curPath;
    bool m_bPublic = false;
    QList<FileItem *> m_allRows;
    QList<FileItem *> m_rows;
    int m_hoverRow = -1;
    QString m_filterText;
    int m_nameWidthLimit = 230;
    // -1 stands for no selected row, as it does for m_hoverRow.
    int m_selectedRow = -1;
    FileSystemNotifier *m_notifier = nullptr;
    QUuid m_requestId;
    int m_typeFilter = 0;
};

} // namespace KX
