#include "filesystemwidget.h"

#include "filesystemtableview.h"
#include "globalfilesystemmodel.h"

#include <QVBoxLayout>

namespace KX {

FileSystemWidget::FileSystemWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FileSystemWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    m_view = new FileSystemTableView(this);
    m_view->setModel(GlobalFileSystemModel::instance());
    column->addWidget(m_view);
}

void FileSystemWidget::refresh()
{
    GlobalFileSystemModel *model = GlobalFileSystemModel::instance();
    if (model->currentPath().isEmpty())
        model->cdRoot();
    else
        model->cdDir(model->currentPath(), model->isPublic());
}

void FileSystemWidget::slotFilterChanged(QString filter) { GlobalFileSystemModel::instance()->setFilter(filter); }

} // namespace KX
