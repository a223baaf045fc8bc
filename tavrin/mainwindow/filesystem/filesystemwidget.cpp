/*
 * Runs the cloud-disk page by joining the option bar, the path trail and the table to the shared
 * disk manager. User actions arrive as signals, are checked in a slot and, for create, rename and
 * delete, become a server request whose uuid is stored. onRequestFinished later compares each
 * reply with those uuids, then refreshes the table or shows the error. The table works on the
 * process-wide GlobalFileSystemModel, so folder and filter can already be set when a page is
 * built, and the page must follow the model's signals to stay in step.
 */
#include "filesystemwidget.h"

#include "classroompresence.h"
#include "custommsgbox.h"
#include "fileitem.h"
#include "filesystemoptionwidget.h"
#include "filesystempreviewhost.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "filesystemuploadtablemodel.h"
#include "filesystemuploadwidget.h"
#include "globalconfig.h"
#include "globalfilesystemmodel.h"
#include "klocale.h"
#include "pclouddiskmanager.h"
#include "pfilesysteminputdlg.h"
#include "psignalmiddleware.h"
#include "puutils.h"
#include "servererror.h"
#include "toastwidget.h"
#include "customeditbox.h"
#include "wyxlog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace KX {
namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// Names of new folders: Chinese characters, ASCII letters and digits, nothing else.
bool isValidFolderName(const QString &name)
{
    // Compiled once and kept. The plus sign also refuses an empty name; "Unit1" passes, while
    // "Unit 1", "unit_1" and "v1.2" fail on the space, the underscore and the dot.
    static const QRegularExpression rule(QStringLiteral("^[\\x{4E00}-\\x{9FA5}A-Za-z0-9]+$"));
    return rule.match(name).hasMatch();
}

} // namespace

FileSystemWidget::FileSystemWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FileSystemWidget"));
    m_previews = FileSystemPreviewHost::make(this);
    m_option = new FileSystemOptionWidget(this);
    m_trace = new FileSystemTraceWidget(this);
    m_view = new FileSystemTableView(this);
    m_view->setModel(GlobalFileSystemModel::instance());
    m_view->setNameWidthLimit(400);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_option);
    auto *traceRow = new QHBoxLayout;
    traceRow->setContentsMargins(0, 0, 0, 0);
    traceRow->setSpacing(0);
    traceRow->addWidget(m_trace);
    column->addLayout(traceRow);
    column->addWidget(m_view);
    setAcceptDrops(true);

    connect(m_view, &FileSystemTableView::currentDirChanged, this, &FileSystemWidget::slotCurrentDirChanged);
    // After a reset the trail counts rows again, and deleting stays disabled until
    // selectedCountChanged reports a positive count.
    connect(m_view, &FileSystemTableView::signalModelReset, this, [this] {
        m_trace->setFileCount(m_view->rowCount());
        m_option->setDeleteEnabled(false);
    });
    connect(m_view, &FileSystemTableView::selectedCountChanged, this, &FileSystemWidget::slotSelectedCountChanged);
    connect(m_view, &FileSystemTableView::deleteKeyPressed, this, &FileSystemWidget::slotDeleteSelectedFiles);
    connect(m_view, &FileSystemTableView::deleteRowClicked, this, &FileSystemWidget::slotDeleteRow);
    connect(m_view, &FileSystemTableView::sigFileRename, this, &FileSystemWidget::slotFileRename);
    connect(m_view, &FileSystemTableView::rowClicked, this, &FileSystemWidget::slotRowClicked);
    connect(m_trace, &FileSystemTraceWidget::pathChanged, m_view, &FileSystemTableView::openPath);
    connect(m_option->refreshButton(), &QPushButton::clicked, m_view, &FileSystemTableView::refresh);
    connect(m_option->uploadButton(), &QPushButton::clicked, this, &FileSystemWidget::slotUpload);
    connect(m_option->newButton(), &QPushButton::clicked, this, &FileSystemWidget::slotCreateNewBtnClicked);
    connect(m_option->deleteButton(), &QPushButton::clicked, this, &FileSystemWidget::slotDeleteSelectedFiles);
    connect(m_option->searchBox(), &CustomEditBox::signal_textEdited, this, &FileSystemWidget::slotFilterChanged);
    // The lambda reads m_upload at the time of the click, so connecting it before the widget is
    // created below does no harm.
    connect(m_option->uploadListButton(), &QPushButton::clicked, this, [this] { m_upload->show(); });
    connect(PCloudDiskManager::getInstance(), &PCloudDiskManager::sigRequestFinished, this,
            &FileSystemWidget::onRequestFinished);
    connect(FileSystemUploadTableModel::getInstance(), &FileSystemUploadTableModel::oneTaskFinished, this,
            &FileSystemWidget::slotUploadFinished);
    if (m_view->fsModel())
        connect(m_view->fsModel(), &FileSystemTableModel::filterChanged, this, &FileSystemWidget::onModelFilterChanged);

    // Stays hidden until a file is chosen or dropped, or the upload-list button is clicked.
    m_upload = new FileSystemUploadWidget(this);
    m_upload->hide();

    // The shared model may have been given its folder, filter and public state before this page
    // existed, and signals already sent will not come again. The page therefore copies the present
    // state once by hand.
    m_trace->setPath(m_view->currentPath());
    if (FileSystemTableModel *model = m_view->fsModel()) {
        m_option->searchBox()->setText(model->filterText());
        if (model->isPublic())
            m_option->disableUploadAndNew();
    }
    connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this,
            &FileSystemWidget::onPublicSignal);
}

// The child objects, m_previews among them, are still alive in this body, because Qt deletes
// children later, in the base destructor. Preview windows without a parent would otherwise stay
// open after the page is gone.
FileSystemWidget::~FileSystemWidget() { closeAllPreviews(); }

void FileSystemWidget::setInClassStyle(int extraSpacing)
{
    m_option->useInClassLayout(extraSpacing);
    // Style-sheet rules that select by object name are not evaluated again when the name changes.
    // Unpolishing and polishing the page and the table makes the rules for the new name take
    // effect.
    m_view->setObjectName(QStringLiteral("FileSystemTableViewInClass"));
    style()->unpolish(this);
    style()->polish(this);
    m_view->style()->unpolish(m_view);
    m_view->style()->polish(m_view);
}

void FileSystemWidget::refresh() { m_view->refresh(); }

void FileSystemWidget::toast(const char *id) { ToastWidget::showToast(this, ids(id), 3000); }

// Opens a preview only for a file that passes every test below. The tests run in order and the
// first that fails picks the toast, so a file reaching the transStatus test with 3 is reported as
// a failed conversion even if it is not courseware either. Folders are ignored without a message.
void FileSystemWidget::slotRowClicked(QModelIndex index)
{
    if (!m_previewOnClick || !index.isValid())
        return;
    FileItem *item = m_view->itemAt(index.row());
    if (!item || item->isFolderType())
        return;
    if (item->isMediaNotReady())
        return toast("IDS_CONVERTING_OPEN_TIP");
    if (!item->isUploadDone())
        return toast("IDS_COURSE_MATE_UPLOADING_ERROR");
    if (item->transStatus == 3)
        return toast("IDS_COURSE_MATE_TRANS_FAILED_ERROR");
    if (!item->isCourseware())
        return toast("IDS_COURSE_MATE_NOT_CW_TYPE");
    // Any state that tests true blocks the preview; Replay is told apart only to choose the
    // wording.
    if (const ClassroomPresence::State open = ClassroomPresence::current())
        return toast(open == ClassroomPresence::Replay ? "IDS_PLEASE_LEAVE_REPLAY_CLASS" : "IDS_PLEASE_LEAVE_CLASS");

    if (m_previews)
        m_previews->openPreview(item);
}

void FileSystemWidget::slotCreateNewBtnClicked()
{
    // The dialog is built once and reused, and sigOK is connected only here. Connecting on every
    // opening would send one request per earlier opening for a single confirmation.
    if (!m_newDirDlg) {
        m_newDirDlg = new PFileSystemInputDlg(this);
        connect(m_newDirDlg, &PFileSystemInputDlg::sigOK, this, &FileSystemWidget::slotCreateNew);
    }
    m_newDirDlg->setModal(true);
    m_newDirDlg->setLabelText(ids("IDS_CREATE_NEW_DIR"));
    m_newDirDlg->setPlaceholderText(ids("IDS_INPUT_DIR_NAME"));
    // Clears what the previous use left behind, both the typed name and an error tip.
    m_newDirDlg->setText(QString());
    m_newDirDlg->setTipText(QString(), false);
    m_newDirDlg->show();
}

// Checks the name and sends the request. A rejected name leaves the dialog open with a tip; an
// accepted one leaves it open too, until onRequestFinished closes it on success or shows the
// server's message.
void FileSystemWidget::slotCreateNew(QString newDirName)
{
    if (newDirName.isEmpty()) {
        m_newDirDlg->setTipText(ids("IDS_INPUT_DIR_NAME"), true);
        return;
    }
    if (!isValidFolderName(newDirName)) {
        m_newDirDlg->setTipText(ids("IDS_DIR_NAME_INVALID"), true);
        return;
    }
    const QString current = m_view->currentPath();
    if (current.isEmpty())
        return;
    // The name is appended without a separator, so this relies on the current path ending in one:
    // "/Math/" and "Unit1" give "/Math/Unit1".
    m_newDirUuid = PCloudDiskManager::getInstance()->requestCreateDir(current + newDirName, m_view->isCurrentPublic());
}

// Opens the reused rename dialog for a row. The item is handed to the dialog because
// onRenameConfirmed has no row argument and reads it back from there.
void FileSystemWidget::slotFileRename(int row)
{
    FileItem *item = m_view->itemAt(row);
    if (!item)
        return;
    if (!m_renameDlg) {
        m_renameDlg = new PFileSystemInputDlg(this);
        connect(m_renameDlg, &PFileSystemInputDlg::sigOK, this, &FileSystemWidget::onRenameConfirmed);
    }
    m_renameDlg->setItem(item);
    m_renameDlg->setModal(true);
    m_renameDlg->setLabelText(ids("IDS_RENAME"));
    m_renameDlg->setPlaceholderText(ids("IDS_INPUT_FILE_NAME"));
    m_renameDlg->setTipText(QString(), false);
    // Offers the name without its last extension: "old.v2.pdf" is shown as "old.v2".
    // onRenameConfirmed puts ".pdf" back.
    m_renameDlg->setText(QFileInfo(item->path).completeBaseName());
    m_view->clearHoverRow();
    m_view->update(m_view->currentIndex());
    m_renameDlg->show();
}

void FileSystemWidget::onRenameConfirmed(const QString &name)
{
    if (name.isEmpty()) {
        m_renameDlg->setTipText(ids("IDS_INPUT_FILE_NAME"), true);
        return;
    }
    // Counts UTF-16 units of the typed part only, before the extension is added: 100 pass, 101 are
    // refused.
    if (name.size() > 100) {
        m_renameDlg->setTipText(ids("IDS_FILE_NAME_MAX_LEN_TIP"), true);
        return;
    }
    // A name holding a separator, or "." and "..", would move the entry to another folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name == QLatin1String("..")) {
        m_renameDlg->setTipText(ids("IDS_SERVER_INVALID_NAME"), true);
        return;
    }
    // Builds the new path from the old one. For "/Math/old.v2.pdf" and the typed name "new", slash
    // is 5, folder is "/Math", the last dot of "old.v2.pdf" is at 6, and the result is
    // "/Math/new.pdf". A name without a dot gets no extension, and a path without a slash sends
    // nothing.
    const FileItem &item = m_renameDlg->item();
    const int slash = item.path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    QString folder = item.path.left(slash);
    const QString oldName = item.path.mid(slash + 1);
    const int dot = oldName.lastIndexOf(QLatin1Char('.'));
    const QString fileName = dot >= 0 ? name + oldName.mid(dot) : name;
    // Drops separators left at the end of the folder, since one is added below. For an entry at
    // the root the folder is empty and the result is "/new.pdf".
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QString newPath = folder + QLatin1Char('/') + fileName;
    // Collapses a doubled separator further up the path, so "/a//b/new.pdf" becomes
    // "/a/b/new.pdf".
    newPath.replace(QStringLiteral("//"), QStringLiteral("/"));
    LOG_INFO(QStringLiteral("new path fileDirPath=%1 filePath=%2 newPath=%3").arg(folder, item.path, newPath));
    m_renameUuid = PCloudDiskManager::getInstance()->requestRename(item.id, newPath, item.isPublic(), 1);
}

void FileSystemWidget::slotDeleteRow(int row)
{
    FileItem *item = m_view->itemAt(row);
    if (!item)
        return;
    // The values are copied out of the item now, so the confirmation callback does not depend on a
    // FileItem pointer after the table has been refreshed.
    PCloudDiskManager::DeleteEntry entry;
    entry.id = item->id;
    entry.path = item->path;
    entry.public_mode = item->isPublic() ? 1 : 0;
    entry.file_mode = item->isFolderType() ? 0 : 1;
    QWidget *top = window();
    // The page may be destroyed while the message box is open. The guarded pointer then turns null
    // and the callback does nothing, where a captured this would dangle.
    QPointer<FileSystemWidget> self(this);
    // The rectangle is the top window inset by 5 pixels on each side: a 1280 by 720 window gives
    // 1270 by 710.
    ShowCustomMsgBox(top, ids("IDS_TIP"), ids("IDS_DELETE_FILE_CONFIRM_TIP"), [self, entry] {
        if (self)
            self->m_deleteUuid = PCloudDiskManager::getInstance()->requestDelete({entry});
    }, nullptr, 3, QString(), QString(), QRect(5, 5, top->width() - 10, top->height() - 10));
}

// Deletes the checked rows after one confirmation. They go out as a single request, so one uuid
// and one reply stand for the whole batch; with nothing checked no box appears.
void FileSystemWidget::slotDeleteSelectedFiles()
{
    QVector<FileItem *> items;
    m_view->checkedItems(items);
    if (items.isEmpty())
        return;
    QList<PCloudDiskManager::DeleteEntry> entries;
    for (const FileItem *item : items) {
        PCloudDiskManager::DeleteEntry entry;
        entry.path = item->path;
        entry.public_mode = item->isPublic() ? 1 : 0;
        entry.file_mode = item->isFolderType() ? 0 : 1;
        entries.append(entry);
    }
    QWidget *top = window();
    QPointer<FileSystemWidget> self(this);
    ShowCustomMsgBox(top, ids("IDS_TIP"), ids("IDS_DELETE_FILE_CONFIRM_TIP"), [self, entries] {
        if (self)
            self->m_deleteUuid = PCloudDiskManager::getInstance()->requestDelete(entries);
    }, nullptr, 3, QString(), QString(), QRect(5, 5, top->width() - 10, top->height() - 10));
}

// Starts in the folder remembered from the last upload, or in the documents folder when none is
// stored. Cancelling returns early and leaves the remembered folder unchanged.
void FileSystemWidget::slotUpload()
{
    QString start = GlobalConfig::GetInstance().GetUploadOpenDir();
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QStringList files = QFileDialog::getOpenFileNames(this, ids("IDS_CHOOSE_FILE"), start, QString());
    if (files.isEmpty())
        return;
    // The target folder is read after the file dialog has returned, so the files go to the folder
    // the table shows at that moment.
    m_upload->addUploadFiles(m_view->currentPath(), files, m_view->isCurrentPublic());
    m_upload->show();
    GlobalConfig::GetInstance().SetUploadOpenDir(QFileInfo(files.first()).absolutePath());
}

void FileSystemWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers a drop only if the drag was accepted here. Just the format is checked, so
    // dropEvent still has to deal with an empty list.
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileSystemWidget::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    // Joins the same upload route as slotUpload, but leaves the remembered folder alone.
    m_upload->addUploadFiles(m_view->currentPath(), paths, m_view->isCurrentPublic());
    m_upload->show();
}

void FileSystemWidget::slotUploadFinished() { m_view->refresh(); }

void FileSystemWidget::slotCurrentDirChanged(QString curdir, bool bPublic)
{
    m_trace->setPath(curdir);
    if (bPublic)
        m_option->disableUploadAndNew();
    else
        m_option->enableUploadAndNew();
    // A search belongs to the folder it was typed in, so its text does not carry over to the next
    // one.
    m_option->clearSearchText();
}

void FileSystemWidget::slotFilterChanged(QString filter)
{
    m_view->setFilter(filter);
    // Uploading and creating folders come back only when the filter is empty and the folder is not
    // public; clearing the search in a public folder keeps them disabled.
    if (!filter.isEmpty() || m_view->isCurrentPublic())
        m_option->disableUploadAndNew();
    else
        m_option->enableUploadAndNew();
}

// Other tables can show the same model, so a filter set elsewhere reaches this page's search box
// through here.
void FileSystemWidget::onModelFilterChanged(QString filter) { m_option->searchBox()->setText(filter); }

// Switches the trail between the number of rows, when nothing is selected, and the number
// selected. Deleting is enabled only in the second case.
void FileSystemWidget::slotSelectedCountChanged(int count)
{
    if (count <= 0) {
        m_trace->setFileCount(m_view->rowCount());
        m_option->setDeleteEnabled(false);
    } else {
        m_trace->setSelectedCount(count);
        m_option->setDeleteEnabled(true);
    }
}

void FileSystemWidget::onRequestFinished(WYXHttp::FinishData data)
{
    // The stored uuids start out null, so a reply with a null uuid would match m_deleteUuid and be
    // reported as a finished delete.
    if (data.uuid.isNull())
        return;
    const QString succeed = ids("IDS_SUCCEED");
    // The manager is shared, so replies to other callers arrive here as well and match no branch.
    // A failed create or rename keeps its dialog open with the message for another try; a delete
    // has no dialog left, so its error is shown over the page.
    if (data.uuid == m_deleteUuid) {
        if (data.success) {
            ToastWidget::showToast(this, ids("IDS_DELETE") + succeed, 3000);
            m_view->refresh();
        } else {
            showServerError(data.code, this, data.msg);
        }
    } else if (data.uuid == m_newDirUuid && m_newDirDlg) {
        if (data.success) {
            m_newDirDlg->close();
            ToastWidget::showToast(this, ids("IDS_CREATE_NEW_DIR") + succeed, 3000);
            m_view->refresh();
        } else {
            m_newDirDlg->setTipText(data.msg, true);
        }
    } else if (data.uuid == m_renameUuid && m_renameDlg) {
        if (data.success) {
            m_renameDlg->close();
            ToastWidget::showToast(this, ids("IDS_RENAME") + succeed, 3000);
            m_view->refresh();
        } else {
            m_renameDlg->setTipText(data.msg, true);
        }
    }
}

// Signals with other numbers are logged and have no further effect here.
void FileSystemWidget::onPublicSignal(int signalId, QVariant value)
{
    LOG_INFO(QStringLiteral("signalId=%1 value=%2").arg(signalId).arg(value.toString()));
    if (signalId == 2 || signalId == 3)
        closeAllPreviews();
    else if (signalId == 8)
        m_view->refresh();
}

void FileSystemWidget::closeAllPreviews()
{
    if (m_previews)
        m_previews->closeAllPreviews();
}

} // namespace KX
