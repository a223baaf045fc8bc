/*
 * Shows the cloud disk table as a chooser and turns a row click into a folder change, a refusal
 * toast or the signal naming the chosen file. openForCourse stores the course id before showing
 * the dialog, the signal carries that id, and closing clears it, so each opening has to name its
 * course.
 */
#include "coursematewidget.h"

#include "commontitlebar.h"
#include "fileitem.h"
#include "filesystemtableview.h"
#include "filesystemwidget.h"
#include "klocale.h"
#include "toastwidget.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

namespace KX {
namespace {
// Becomes null by itself when the parent deletes the dialog, so createInstance then builds a new
// one instead of returning a dead pointer.
QPointer<CourseMateWidget> g_instance;

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

CourseMateWidget::CourseMateWidget(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("CourseMateWidget"));
    setFixedSize(740, 550);
    setTitleButtons(CloseButton);
    m_titleBar = new CommonTitleBar(innerFrame());
    m_titleBar->setTitle(ids("IDS_CHOICE_MAIN_MATE"));

    m_fileSystem = new FileSystemWidget(innerFrame());
    m_table = m_fileSystem->tableView();
    m_table->setChooserMode(true);
    m_table->clearSelectedRow();
    m_table->setCursor(Qt::PointingHandCursor);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_fileSystem->setPreviewOnClick(false);
    m_fileSystem->setInClassStyle(0);

    auto *column = new QVBoxLayout(innerFrame());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_fileSystem);

    hide();
    connect(m_table, &FileSystemTableView::rowClicked, this, &CourseMateWidget::slotFileSelected);
    connect(m_table, &FileSystemTableView::mouseMove, this, &CourseMateWidget::slotMouseMove);
}

CourseMateWidget *CourseMateWidget::createInstance(QWidget *parent)
{
    // The parent counts only when the dialog is first built; later calls return the existing one
    // and ignore it.
    if (!g_instance)
        g_instance = new CourseMateWidget(parent);
    return g_instance;
}

void CourseMateWidget::destroyInstance()
{
    // Deleting null does nothing, so this may be called twice or before any instance exists.
    delete g_instance.data();
    g_instance = nullptr;
}

CourseMateWidget *CourseMateWidget::instance() { return g_instance; }

void CourseMateWidget::openForCourse(const QString &courseId)
{
    m_courseId = courseId;
    m_table->refresh();
    show();
}

void CourseMateWidget::slotFileSelected(QModelIndex index)
{
    if (!index.isValid())
        return;
    FileItem *item = m_table->itemAt(index.row());
    if (!item)
        return;
    auto toast = [this](const char *id) { ToastWidget::showToast(this, ids(id), 3000); };
    // Folders are handled first, since type 1 would otherwise fall through to the last toast.
    if (item->isFolderType()) {
        m_table->cdDir(item->path, item->isPublic());
        return;
    }
    if (item->isMediaNotReady())
        return toast("IDS_CONVERTING_OPEN_TIP");
    if (!item->isUploadDone())
        return toast("IDS_COURSE_MATE_UPLOADING_ERROR");
    if (item->transStatus == 3)
        return toast("IDS_COURSE_MATE_TRANS_FAILED_ERROR");
    // Of the range 2 to 9 tested next, only 2 to 6 get past this: an image (7) is refused here, a
    // PDF (3) is announced.
    if (item->type >= 7 && item->type <= 10)
        return toast("IDS_ADD_MAIN_CW_TYPE_NOT_SUPPORT");
    if (item->type >= 2 && item->type <= 9) {
        // The signal has to go out before close(), because closeEvent clears m_courseId.
        emit signal_fileSelected(m_courseId, item->path, item->isPublic());
        close();
        return;
    }
    toast("IDS_COURSE_MATE_NOT_CW_TYPE");
}

void CourseMateWidget::slotMouseMove(QPoint p)
{
    // sender() is set only during a signal, so a direct call does nothing.
    auto *table = qobject_cast<FileSystemTableView *>(sender());
    if (!table)
        return;
    table->setCursor(table->columnAt(p.x()) == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CourseMateWidget::closeEvent(QCloseEvent *event)
{
    m_courseId.clear();
    MaskLayerDlg::closeEvent(event);
}

void CourseMateWidget::showEvent(QShowEvent *event)
{
    m_table->clearSelectedRow();
    m_table->setNameWidthLimit(230);
    m_fileSystem->resize(size());
    MaskLayerDlg::showEvent(event);
}

} // namespace KX
