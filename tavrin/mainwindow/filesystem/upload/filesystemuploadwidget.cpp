/*
 * Shows the shared upload queue in a fixed-size dialog and feeds files into it. Calls to add files
 * pass straight to the singleton model, whose signals come back to drive the empty-list panel and
 * the closing toast. A finished file sets m_uploadedSinceShown, and the model's all-finished
 * signal acts only while that flag is set.
 */
#include "filesystemuploadwidget.h"

#include "filesystemstyle.h"
#include "filesystemtablemsgwidget.h"
#include "filesystemuploadtablemodel.h"
#include "filesystemuploadtableview.h"
#include "klocale.h"
#include "toastwidget.h"

#include <QBoxLayout>

namespace KX {
namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

FileSystemUploadWidget::FileSystemUploadWidget(QWidget *parent) : PUContentDialog(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("FSUploadWidget"));
    m_model = FileSystemUploadTableModel::getInstance();
    const QMargins margins = contentMargins();
    setDialogFixedSize(720 + margins.left() + margins.right(), 490);
    setTitle(ids("IDS_UPLOAD_LIST"));

    auto *column = new QVBoxLayout(contentWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; once row joins column, which is installed on the content widget,
    // that widget becomes its parent and owner.
    m_view = new FileSystemUploadTableView;
    row->addWidget(m_view);
    column->addLayout(row);

    // Kept out of the layouts, so centreMessage() has to place it by hand.
    m_msgWidget = new FileSystemTableMsgWidget(this);
    // The cloud disk's own rules give the panel its picture.
    m_msgWidget->setStyleSheet(fileSystemStyleSheet());
    m_msgWidget->showEmptyFolder();
    centreMessage();
    // The queue may already hold rows, and the model's signal reports only later changes.
    m_msgWidget->setVisible(m_model->rowCount() == 0);

    connect(m_model, &FileSystemUploadTableModel::allTaskFinished, this, &FileSystemUploadWidget::slotAllTaskFinished);
    connect(m_model, &FileSystemUploadTableModel::sigItemListChanged, this, &FileSystemUploadWidget::slotDataChanged);
    connect(m_model, &FileSystemUploadTableModel::oneTaskFinished, this, [this] { m_uploadedSinceShown = true; });
}

void FileSystemUploadWidget::centreMessage()
{
    m_msgWidget->move((width() - m_msgWidget->width()) / 2, (height() - m_msgWidget->height()) / 2);
}

bool FileSystemUploadWidget::addUploadFile(const QString &folder, const QString &localPath, bool isPublic)
{
    const bool queued = m_model->addLocalFiles(folder, localPath, isPublic);
    m_msgWidget->hide();
    return queued;
}

void FileSystemUploadWidget::addUploadFiles(const QString &folder, const QStringList &localPaths, bool isPublic)
{
    for (const QString &path : localPaths)
        addUploadFile(folder, path, isPublic);
}

void FileSystemUploadWidget::showEvent(QShowEvent *event)
{
    // A file finished before this showing no longer counts; a toast needs a fresh oneTaskFinished.
    m_uploadedSinceShown = false;
    PUContentDialog::showEvent(event);
}

void FileSystemUploadWidget::slotAllTaskFinished()
{
    // An emptied list has nothing to report.
    if (!m_uploadedSinceShown)
        return;
    m_uploadedSinceShown = false;
    // Shown on the parent, since this dialog closes on the next line.
    ToastWidget::showToast(parentWidget(), ids("IDS_UPLOAD") + ids("IDS_FILE") + ids("IDS_SUCCEED"), 3000);
    close();
}

void FileSystemUploadWidget::slotDataChanged(int num)
{
    m_msgWidget->setVisible(num <= 0);
    centreMessage();
}

} // namespace KX
