/*
 * Keeps the page's child widgets, its two input dialogs and one request uuid for each kind of
 * server call. The private slots take signals from the children and from shared managers, while
 * the public part lets an embedding window refresh, filter or restyle the page and close its
 * previews. The child pointers are set in the constructor, but the dialogs are made on first use.
 */
#pragma once

#include "finishdata.h"

#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <QWidget>

class PFileSystemInputDlg;

namespace KX {

class FileSystemOptionWidget;
class FileSystemPreviewHost;
class FileSystemTableView;
class FileSystemTraceWidget;
class FileSystemUploadWidget;
struct UploadFileInfoItem;

// The cloud-disk page: option bar, path trail and table; folders, renames, deletes, uploads by
// dialog or drop, the name filter and the previews a row click opens. The chooser settings
// embed it with previews off.
class FileSystemWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FileSystemWidget(QWidget *parent = nullptr);
    ~FileSystemWidget() override;

    // Read at each row click, so it can be changed at any time; previews already open stay open.
    void setPreviewOnClick(bool on) { m_previewOnClick = on; }
    void setInClassStyle(int extraSpacing);
    void refresh();
    void closeAllPreviews();

    FileSystemTableView *tableView() const { return m_view; }
    FileSystemOptionWidget *optionWidget() const { return m_option; }
    FileSystemTraceWidget *traceWidget() const { return m_trace; }
    FileSystemUploadWidget *uploadWidget() const { return m_upload; }
    // Null until the new-folder button is first clicked, then the same dialog for the life of the
    // page.
    PFileSystemInputDlg *newDirDialog() const { return m_newDirDlg; }
    // Null until a rename is first started.
    PFileSystemInputDlg *renameDialog() const { return m_renameDlg; }
    // Null when the program installed no preview maker.
    FileSystemPreviewHost *previewHost() const { return m_previews; }

public slots:
    void slotFilterChanged(QString filter);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void slotCurrentDirChanged(QString curdir, bool bPublic);
    void slotUpload();
    void slotUploadFinished();
    void slotCreateNew(QString newDirName);
    void slotCreateNewBtnClicked();
    void slotDeleteSelectedFiles();
    void slotDeleteRow(int row);
    void slotFileRename(int row);
    void slotRowClicked(QModelIndex index);
    void slotSelectedCountChanged(int count);
    void onModelFilterChanged(QString filter);
    void onRequestFinished(WYXHttp::FinishData data);
    void onPublicSignal(int signalId, QVariant value);

private:
    void onRenameConfirmed(const QString &name);
    void toast(const char *id);

    FileSystemOptionWidget *m_option = nullptr;
    FileSystemTraceWidget *m_trace = nullptr;
    FileSystemTableView *m_view = nullptr;
    FileSystemUploadWidget *m_upload = nullptr;
    PFileSystemInputDlg *m_newDirDlg = nullptr;
    PFileSystemInputDlg *m_renameDlg = nullptr;
    // Each uuid names the latest request of its kind and is null before the first. A second
    // request overwrites it, after which the reply to the earlier one is no longer recognised.
    QUuid m_deleteUuid;
    QUuid m_newDirUuid;
    QUuid m_renameUuid;
    bool m_previewOnClick = true;
    FileSystemPreviewHost *m_previews = nullptr;
};

} // namespace KX
