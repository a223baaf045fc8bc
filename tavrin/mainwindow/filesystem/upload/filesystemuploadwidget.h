#pragma once

#include "pucontentdialog.h"

#include <QStringList>

namespace KX {

class FileSystemTableMsgWidget;
class FileSystemUploadTableModel;
class FileSystemUploadTableView;

// The upload list: adds files to the one upload queue and shows it. Every list shows the same
// rows. When the queue has finished with what was uploaded since the list was shown, it tells
// the parent so and closes.
class FileSystemUploadWidget : public PUContentDialog
{
    Q_OBJECT
public:
    explicit FileSystemUploadWidget(QWidget *parent);

    // folder: a cloud-disk folder ending with "/".
    // False when the queue refused the file.
    virtual bool addUploadFile(const QString &folder, const QString &localPath, bool isPublic);
    virtual void addUploadFiles(const QString &folder, const QStringList &localPaths, bool isPublic);

    FileSystemUploadTableView *tableView() const { return m_view; }
    FileSystemTableMsgWidget *messageWidget() const { return m_msgWidget; }

public slots:
    void slotAllTaskFinished();
    void slotDataChanged(int num);

protected:
    void showEvent(QShowEvent *event) override;

    FileSystemUploadTableModel *m_model = nullptr;

private:
    void centreMessage();

    FileSystemUploadTableView *m_view = nullptr;
    FileSystemTableMsgWidget *m_msgWidget = nullptr;
    // A file reached the cloud disk since the list was last shown: only then is "all finished" news.
    bool m_uploadedSinceShown = false;
};

} // namespace KX
