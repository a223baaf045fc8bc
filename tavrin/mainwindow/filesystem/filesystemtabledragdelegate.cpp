/*
 * Moves a dragged file into a folder row by a request to the cloud-disk manager and reports the
 * outcome with sigDragFinished. The overrides build the drag display, fill it from the dragged row
 * and switch its icon over rows that can't take the file. dropOn() keeps the id of its request,
 * and onRequestFinished() picks out the answer by that id, since the manager's signal also carries
 * the answers to other requests.
 */
#include "filesystemtabledragdelegate.h"

#include "fileitem.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "pclouddiskmanager.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace KX {

FileSystemTableDragDelegate::FileSystemDragDisplayWidget::FileSystemDragDisplayWidget(QWidget *parent)
    : QFrame(parent)
{
    iconLabel = new QLabel(this);
    nameLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("TableDragDisplayName"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(iconLabel);
    row->addSpacing(20);
    row->addWidget(nameLabel);
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.5);
    setGraphicsEffect(effect);
}

FileSystemTableDragDelegate::FileSystemTableDragDelegate(FileSystemTableView *view)
    : TableDragDelegate(view), m_fsView(view)
{
    connect(PCloudDiskManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &FileSystemTableDragDelegate::onRequestFinished);
}

void FileSystemTableDragDelegate::createDragWidget()
{
    auto *display = new FileSystemDragDisplayWidget(m_fsView);
    display->hide();
    m_dragWidget = display;
    // The view owns the display and may delete it first; the cleared pointer is what the null
    // checks below rely on.
    connect(display, &QObject::destroyed, this, [this] { m_dragWidget = nullptr; });
}

void FileSystemTableDragDelegate::updateDragWidget()
{
    FileSystemDragDisplayWidget *d = display();
    if (!d)
        return;
    const QPixmap icon = m_draggedIndex.data(FileSystemTableModel::IconRole).value<QPixmap>();
    d->iconLabel->setPixmap(icon.scaled(dragWidgetSize()));
    d->iconLabel->setFixedSize(dragWidgetSize());
    d->nameLabel->setText(m_draggedIndex.data(FileSystemTableModel::NameRole).toString());
    d->nameLabel->adjustSize();
    d->adjustSize();
    m_forbidden = false;
}

void FileSystemTableDragDelegate::onMouseEntered(QModelIndex index)
{
    FileSystemDragDisplayWidget *d = display();
    if (!d)
        return;
    // An invalid index yields an invalid QVariant, which reads as false and so counts as
    // forbidden.
    m_forbidden = !index.data(FileSystemTableModel::DropTargetRole).toBool();
    const QPixmap icon = m_forbidden ? QPixmap(QStringLiteral(":/Image/Content/Filesystem/icon_forbid.png"))
                                     : m_draggedIndex.data(FileSystemTableModel::IconRole).value<QPixmap>();
    d->iconLabel->setPixmap(icon.scaled(dragWidgetSize()));
}

bool FileSystemTableDragDelegate::isDragDistanceReached(const QPoint &pos)
{
    const FileItem *item = m_fsView->itemAt(m_draggedIndex.row());
    // Folders never reach the drag distance, so only files can be dragged.
    if (!item || item->isFolderType())
        return false;
    return TableDragDelegate::isDragDistanceReached(pos);
}

bool FileSystemTableDragDelegate::canDrag(QModelIndex index)
{
    return !index.data(FileSystemTableModel::PublicRole).toBool();
}

void FileSystemTableDragDelegate::dropOn(QModelIndex target)
{
    const FileItem *source = m_fsView->itemAt(m_draggedIndex.row());
    const FileItem *folder = m_fsView->itemAt(target.row());
    if (!source || !folder)
        return;
    // onMouseEntered() merely changes the icon; the refusal of an unsuitable target happens here.
    if (!folder->isFolderType() || source->isFolderType() || source->bPublic || folder->bPublic)
        return;
    // The target is plain concatenation, so a folder path must end in a slash: "/docs/" and
    // "a.pdf" give "/docs/a.pdf".
    m_moveRequestId = PCloudDiskManager::getInstance()->requestMoveFile(source->path, folder->path + source->name,
                                                                        source->bPublic, folder->bPublic);
}

void FileSystemTableDragDelegate::onRequestFinished(const WYXHttp::FinishData &data)
{
    // A null id means that no move is pending and must not match an answer.
    if (m_moveRequestId.isNull() || data.uuid != m_moveRequestId)
        return;
    // Cleared before the signal, so a slot may start the next move.
    m_moveRequestId = QUuid();
    emit sigDragFinished(data.success, data.code, data.msg);
}

} // namespace KX
