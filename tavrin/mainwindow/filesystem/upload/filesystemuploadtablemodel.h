#pragma once

#include "http_wyx/finishdata.h"
#include "uploadfileinfoitem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

namespace KX {

class FileSystemUploader;

// The one upload queue of the program, newest file first. Every file is checked with the server
// by its MD5 first; only a file the server does not hold yet is handed to the uploader, whose
// progress reports move its row on. Six columns for the upload lists: margin, name, bar,
// percent, status and the row's button. GUI thread only.
class FileSystemUploadTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        ProgressRole = 256, // column 2: percent; column 5: whether the file is on the cloud disk
        FinishedRole = 256,
        ActionRole = 257,   // the row's button, see Action
    };
    enum Action { ActionNone = 0, ActionDelete = 1, ActionRetry = 2 };
    enum Column { ColMargin, ColName, ColBar, ColPercent, ColStatus, ColButton, ColumnCount };

    static FileSystemUploadTableModel *getInstance();
    ~FileSystemUploadTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Queues a file for folder (a cloud-disk folder ending with "/"), or restarts its row when it
    // is done or failed; a row still waiting or transferring is left alone.
    // False when the queue refuses the file (missing, or a folder).
    bool addLocalFiles(const QString &folder, const QString &localPath, bool isPublic);
    bool addItemAndPrepareUpload(const QString &folder, const QString &localPath, bool isPublic);
    // The pre-upload check: the server is asked whether it holds the file's MD5.
    void ensureNeedUpload(UploadFileInfoItem *item);
    void startUpload(const UploadFileInfoItem *item);
    void setItemProgress(UploadFileInfoItem *item, int value);
    // Cancels the row's transfer and drops the row.
    void remove(int row);
    void retry(int row);
    // Drops every row; transfers still running are not cancelled (their reports find no row).
    void clear();

    UploadFileInfoItem *itemAt(int row) const;
    // The status column of a row without an error: waiting, "done/whole" or nothing.
    static QString transferText(const UploadFileInfoItem &item);

public slots:
    void updateProgressByLocalPath(QString filePath, int ratio);
    void onUploadFileReply(bool ok, int code, QString errMsg, QString src_ile_path, QString net_file_path);

signals:
    void allTaskFinished();
    void oneTaskFinished(const UploadFileInfoItem *item);
    // The item stopped with an error; it stays in the list, where it can be tried again.
    void oneTaskFailed(const UploadFileInfoItem *item);
    void oneTaskRemoved(QString fileNetPath);
    void sigItemListChanged(int num);

private:
    explicit FileSystemUploadTableModel(QObject *parent = nullptr);
    // Follows the reports of the uploader there is now; false when none could be had.
    bool createConnections();
    void onRequestFinished(const WYXHttp::FinishData &data);
    UploadFileInfoItem *findByNetPath(const QString &netPath) const;
    bool allValidAndFinished() const;
    void reportColumnsChanged(int first, int last);

    QList<UploadFileInfoItem *> m_items;
    // Pre-upload checks under way: request id -> the row's net path when the check began.
    QHash<QUuid, QString> m_checks;
    // The uploader whose reports reach the model; a new one after a failed or ended one is
    // followed from the first transfer it starts.
    QPointer<FileSystemUploader> m_progressSource;
};

} // namespace KX

Q_DECLARE_METATYPE(const KX::UploadFileInfoItem *)
