/*
 * Shows the shared cloud-disk model as a table and turns mouse, keyboard and drag results into
 * folder changes, check marks and signals. A folder change goes to the model, whose beginCdDir
 * starts the loading animation; pathChanged then resets the header, scroll position and message
 * panel, while netError shows the failed panel and asks the network listener for a later refresh.
 * Hover and selection live in the model, so the view writes them there and repaints. The model
 * must be set before the header's sections are configured.
 */
#include "filesystemtableview.h"

#include "fileitem.h"
#include "filesystemstyle.h"
#include "filesystemtabledelegate.h"
#include "filesystemtabledragdelegate.h"
#include "filesystemtableheaderview.h"
#include "filesystemtablemsgwidget.h"
#include "filesystemtooltip.h"
#include "globalfilesystemmodel.h"
#include "klocale.h"
#include "netstatuslistener.h"
#include "puutils.h"
#include "servererror.h"
#include "toastwidget.h"

#include <QCheckBox>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QScrollBar>
#include <QToolTip>

namespace KX {

namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

FileSystemTableView::FileSystemTableView(QWidget *parent) : QTableView(parent)
{
    // The callback reloads the current folder; slotNetError requests it through setPendingRefresh
    // after a failed listing.
    m_netListener = new NetStatusListener([this] { refresh(); }, this);
    m_dragDelegate = new FileSystemTableDragDelegate(this);
    // Runs before the delegate, header, tip and loading label exist. That works because setModel
    // just makes connections here, and its beginCdDir handler checks the label each time it fires.
    setModel(GlobalFileSystemModel::instance());

    setObjectName(QStringLiteral("FileSystemTableView"));
    setStyleSheet(fileSystemStyleSheet());
    m_delegate = new FileSystemTableDelegate(this);
    m_header = new FileSystemTableHeaderView(this);
    setItemDelegate(m_delegate);
    setHorizontalHeader(m_header);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Setting a mode for a single section needs that section to exist, so this has to come after
    // both setModel and setHorizontalHeader.
    for (int column : {0, 1, 2, 4, 5})
        m_header->setSectionResizeMode(column, QHeaderView::Fixed);
    m_header->setSectionResizeMode(6, QHeaderView::Stretch);

    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(42);
    verticalHeader()->hide();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_toolTip = new FileSystemToolTip;
    m_toolTip->hide();
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Without tracking, Qt reports moves just while a button is held, and neither the hover row
    // nor the entered signal would follow a free pointer.
    setMouseTracking(true);
    setWordWrap(false);

    connect(this, &QAbstractItemView::entered, this, &FileSystemTableView::slotShowToolTip);
    connect(this, &QAbstractItemView::doubleClicked, this, &FileSystemTableView::slotDoubleClickItem);
    connect(this, &FileSystemTableView::currentDirChanged, this, &FileSystemTableView::slotCurrentDirChanged);
    // Uses clicked, which setChecked does not emit. When setHeaderChecked syncs the box to the
    // rows, it therefore does not come back here and check or uncheck every row.
    connect(m_header->checkAllBox(), &QCheckBox::clicked, this, [this](bool on) { slotCheckAll(on ? 2 : 0); });
    // Scrolling moves the rows under a resting pointer without a mouse move, so the hover row is
    // worked out again from the cursor position.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateHover(viewport()->mapFromGlobal(QCursor::pos())); });
    connect(m_delegate, &FileSystemTableDelegate::deleteRowClicked, this, &FileSystemTableView::deleteRowClicked);
    connect(m_delegate, &FileSystemTableDelegate::sigFileRename, this, &FileSystemTableView::sigFileRename);
    connect(m_delegate, &FileSystemTableDelegate::rowClicked, this, &FileSystemTableView::rowClicked);
    connect(m_delegate, &FileSystemTableDelegate::sigMenuShow, this, [this] {
        m_model->setHoverRow(-1);
        viewport()->update(visualRect(currentIndex()));
    });
    connect(m_delegate, &FileSystemTableDelegate::publicFileClicked, this,
            &FileSystemTableView::onPublicFileCheckBoxClicked);
    // A successful drop reloads the folder so that the listing shows the result; a failed one
    // leaves the rows alone and reports the code and message.
    connect(m_dragDelegate, &TableDragDelegate::sigDragFinished, this, [this](bool ok, int code, QString msg) {
        if (ok)
            refresh();
        else
            showServerError(code, viewport(), msg);
    });
    connect(m_delegate, &FileSystemTableDelegate::sigNeedUpddateTransIcon, this,
            &FileSystemTableView::slotUpdateTransIcon);

    // Item views receive mouse and drag events on their viewport, so the filter has to sit there
    // and not on the view.
    viewport()->installEventFilter(m_dragDelegate);

    m_loadingLabel = new QLabel(this);
    m_loadingLabel->setFixedSize(90, 90);
    // The movie is a child of the label and dies with it, which is why both are held in guarded
    // pointers.
    m_loadingMovie = new QMovie(QStringLiteral(":/Image/Content/schedule/loading.gif"), QByteArray(), m_loadingLabel);
    m_loadingLabel->setMovie(m_loadingMovie);
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_loadingLabel->move(width() / 2 - 45, height() / 2 - 45);
    m_loadingMovie->setScaledSize(m_loadingLabel->size());
    m_loadingLabel->hide();
    m_loadingMovie->stop();
}

// The tip has no parent to delete it. If it is already gone, the guarded pointer gives null, and
// deleting null does nothing.
FileSystemTableView::~FileSystemTableView() { delete m_toolTip.data(); }

FileSystemToolTip *FileSystemTableView::failureTip() const { return m_toolTip.data(); }

QLabel *FileSystemTableView::loadingLabel() const { return m_loadingLabel.data(); }

void FileSystemTableView::setModel(QAbstractItemModel *model)
{
    // Qt keeps the old selection model when a view gets a new model, so it is deleted here, except
    // when the old model is the shared one.
    if (m_model && m_model != GlobalFileSystemModel::instance() && selectionModel())
        delete selectionModel();
    // Cuts all connections from the old model to this view, so a replaced model can no longer move
    // its header, panels or animation.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // A model of another class is still displayed, but m_model becomes null and none of the
    // connections below are made. Methods such as cdDir and refresh need it non-null.
    m_model = qobject_cast<FileSystemTableModel *>(model);
    QTableView::setModel(model);
    if (!m_model)
        return;
    connect(m_model, &QAbstractItemModel::modelReset, this, &FileSystemTableView::signalModelReset);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &FileSystemTableView::slotDataChanged);
    connect(m_model, &FileSystemTableModel::pathChanged, this, &FileSystemTableView::currentDirChanged);
    connect(m_model, &FileSystemTableModel::netError, this, &FileSystemTableView::slotNetError);
    connect(m_model, &FileSystemTableModel::beginCdDir, this, [this] {
        if (!m_loadingLabel)
            return;
        // 45 is half of the 90-pixel label, so the label's centre lands on the viewport's centre.
        // The label is a child of the view, and the viewport's geometry is in the same
        // coordinates.
        m_loadingLabel->move(viewport()->geometry().center() - QPoint(45, 45));
        m_loadingLabel->show();
        m_loadingLabel->raise();
        if (m_loadingMovie)
            m_loadingMovie->start();
    });
    connect(m_model, &FileSystemTableModel::filterResultEmpty, this, &FileSystemTableView::slotShowEmptyMsg);
    connect(m_model, &FileSystemTableModel::filterChanged, this, &FileSystemTableView::slotShowEmptyMsg);
}

FileItem *FileSystemTableView::itemAt(int row) const { return m_model ? m_model->itemAt(row) : nullptr; }

// An empty path means the root, which is requested as private whatever bPublic says.
void FileSystemTableView::cdDir(const QString &path, bool bPublic)
{
    if (path.isEmpty())
        m_model->cdDir(QStringLiteral("/"), false);
    else
        m_model->cdDir(path, bPublic);
}

// Requests the current folder again with its public flag unchanged, taking "/" if no path is set
// yet. The panel is hidden first, so that an old empty or failed message does not stay up during
// the reload.
void FileSystemTableView::refresh()
{
    ensureMsgWidget();
    m_msgWidget->hide();
    m_model->requestDir(m_model->currentPath().isEmpty() ? QStringLiteral("/") : m_model->currentPath(),
                        m_model->isPublic());
    setHeaderChecked(false);
}

// Drops the filter before moving, so the new folder is not narrowed by text typed for the old one.
// Except for the root, the current public flag carries over to the new path.
void FileSystemTableView::openPath(const QString &path)
{
    m_model->setFilter(QString());
    cdDir(path, path == QLatin1String("/") ? false : m_model->isPublic());
}

void FileSystemTableView::setFilter(const QString &text)
{
    // Check marks are cleared while the old filter still applies, so that rows hidden by the new
    // text do not stay checked out of sight.
    m_model->setAllChecked(false);
    m_model->setFilter(text);
}

// Values of 0 or less are ignored, so a type filter that has been set cannot be removed through
// this method.
void FileSystemTableView::setFilterType(int n)
{
    if (n > 0)
        m_model->setTypeFilter(n);
}

void FileSystemTableView::setChooserMode(bool chooser)
{
    if (!chooser)
        return;
    m_delegate->setShowCheck(false);
    m_header->checkAllBox()->hide();
    // The header's minimum is the smallest width meant for a section, so it is lowered to 20
    // before column 0 is set to that width. A minimum already below 20 is kept.
    m_header->setMinimumSectionSize(qMin(m_header->minimumSectionSize(), 20));
    setColumnWidth(0, 20);
}

void FileSystemTableView::setNameWidthLimit(int limit)
{
    if (limit > 0)
        m_model->setNameWidthLimit(limit);
}

void FileSystemTableView::clearSelectedRow()
{
    m_model->setSelectedRow(-1);
    viewport()->update(visualRect(currentIndex()));
}

void FileSystemTableView::clearHoverRow()
{
    m_model->setHoverRow(-1);
    viewport()->update();
}

void FileSystemTableView::updateItem(const FileItem &item) { m_model->updateItem(item); }

void FileSystemTableView::checkedItems(QVector<FileItem *> &items) const { m_model->checkedItems(items); }

QString FileSystemTableView::currentPath() const { return m_model->currentPath(); }

bool FileSystemTableView::isCurrentPublic() const { return m_model->isPublic(); }

int FileSystemTableView::rowCount() const { return m_model->rowCount(); }

void FileSystemTableView::setHeaderChecked(bool checked)
{
    if (m_header->checkAllBox()->isChecked() != checked)
        m_header->checkAllBox()->setChecked(checked);
}

// Takes a viewport position, stores its row as the hover row and repaints when the row differs
// from the old one. It also sets the cursor and hides the failure tip once the pointer leaves
// columns 2 and 3, the ones that tip belongs to.
void FileSystemTableView::updateHover(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        m_model->setHoverRow(-1);
        return;
    }
    const int old = m_model->hoverRow();
    m_model->setHoverRow(index.row());
    if (old != index.row())
        viewport()->update();
    if (index.column() != 2 && index.column() != 3 && m_toolTip && m_toolTip->isVisible())
        m_toolTip->hide();
    if (index.column() == 6) {
        const FileItem *item = itemAt(index.row());
        // The hand cursor and the hint appear over the option area of unchecked rows; on a checked
        // row the same area behaves like the rest of the cell.
        if (m_delegate->optionRect(index.row()).contains(pos) && item && !item->checked) {
            setCursor(Qt::PointingHandCursor);
            QToolTip::showText(QCursor::pos(), ids("IDS_MORE"), this);
        } else {
            QToolTip::hideText();
            setCursor(Qt::ArrowCursor);
        }
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void FileSystemTableView::mousePressEvent(QMouseEvent *event)
{
    // Swallowed before the base class sees it, so a right press changes neither the selection nor
    // the current index.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// The base handler is what emits doubleClicked, so it is called just for a folder outside check
// column 0. The test uses the current index, not the position in the event.
void FileSystemTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex current = currentIndex();
    const FileItem *item = current.isValid() ? itemAt(current.row()) : nullptr;
    if (current.isValid() && current.column() != 0 && item && item->isFolderType()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
}

void FileSystemTableView::mouseMoveEvent(QMouseEvent *event)
{
    updateHover(event->pos());
    QTableView::mouseMoveEvent(event);
    emit mouseMove(event->pos());
}

void FileSystemTableView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
        // Rows are selected whole and one at a time, so 7 indexes mean one complete row. A folder
        // is entered with its own public flag; on a file the key is consumed without effect.
        if (selected.size() == 7) {
            const FileItem *item = itemAt(selected.first().row());
            if (item && item->isFolderType())
                cdDir(item->path, item->bPublic);
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        // Nothing is deleted here; the key is consumed and the signal's receiver decides what to
        // do.
        emit deleteKeyPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FileSystemTableView::leaveEvent(QEvent *event)
{
    // The old row is read before the reset because its cells still show the hover look. Repainting
    // those seven cells after the reset avoids redrawing the whole table.
    const int old = m_model->hoverRow();
    m_model->setHoverRow(-1);
    if (old >= 0)
        for (int column = 0; column < m_model->columnCount(); ++column)
            update(m_model->index(old, column));
    if (m_toolTip && m_toolTip->isVisible())
        m_toolTip->hide();
    QTableView::leaveEvent(event);
}

void FileSystemTableView::resizeEvent(QResizeEvent *event)
{
    // Shares of the view's width, adding up to 1. Each result is cut to a whole pixel: at width
    // 1000 they give 54, 452, 109, 35, 93, 164 and 90, or 997 together. Column 6 is in stretch
    // mode and takes whatever the viewport has left.
    static const float parts[] = {0.05479452f, 0.4520548f, 0.10958904f, 0.03561644f,
                                  0.09315068f, 0.16438356f, 0.090410955f};
    const float w = float(width());
    for (int column = 0; column < 7; ++column)
        setColumnWidth(column, int(w * parts[column]));
    // The panel is created on first need, so an early resize finds none.
    if (m_msgWidget)
        centerMsgWidget();
    QTableView::resizeEvent(event);
}

void FileSystemTableView::slotCheckAll(int state) { m_model->setAllChecked(state != 0); }

void FileSystemTableView::slotShowToolTip(QModelIndex index)
{
    // Shows the full name when the model reports that it was cut. Returning at once matters, since
    // the end of the method hides the text tip again.
    if (index.column() == 1 && index.data(FileSystemTableModel::NameCutRole).toBool() && itemAt(index.row())) {
        QToolTip::showText(QCursor::pos(), itemAt(index.row())->name, this);
        return;
    }
    if (index.column() == 2 || index.column() == 3) {
        // Status 3 opens the failure tip. Any other status hides it, as the pointer may have come
        // from a failed row straight to this one.
        if (index.data(FileSystemTableModel::TransStatusRole).toInt() == 3)
            showFailureTip(index);
        else if (m_toolTip && m_toolTip->isVisible())
            m_toolTip->hide();
    }
    QToolTip::hideText();
}

void FileSystemTableView::showFailureTip(const QModelIndex &index)
{
    if (!m_toolTip)
        return;
    const int code = index.data(FileSystemTableModel::TransResultCodeRole).toInt();
    const QString name = index.data(FileSystemTableModel::NameRole).toString();
    const QRect rect = visualRect(index);
    // Puts the tip's top left corner at the cell's right edge, two row heights and 8 pixels above
    // its top. For a cell 109 wide and 42 high the offset is 109 across and 92 up.
    const QPoint at = PUUtils::mapToScreen(this, rect.topLeft()) + QPoint(rect.width(), -(2 * rect.height() + 8));
    m_toolTip->setText(makeConvertFailedFirstLine(code, name) + convertFailedReasons());
    m_toolTip->move(at);
    m_toolTip->show();
}

void FileSystemTableView::slotDataChanged()
{
    const int n = m_model->checkedCount();
    // The header box is on when every selectable row is checked: with 3 selectable rows, 3 checked
    // turn it on, and unchecking one gives 2 and turns it off.
    setHeaderChecked(n == m_model->selectableCount());
    emit selectedCountChanged(n);
}

void FileSystemTableView::slotDoubleClickItem(QModelIndex index)
{
    const FileItem *item = itemAt(index.row());
    // The row is entered before the filter is cleared, because the index counts filtered rows and
    // could point at another item afterwards. If enterRow fails, filter and header stay as they
    // are.
    if (index.column() != 0 && item && item->isFolderType() && m_model->enterRow(index)) {
        setHeaderChecked(false);
        m_model->setFilter(QString());
    }
}

void FileSystemTableView::slotCurrentDirChanged(QString, bool bPublic)
{
    setHeaderChecked(false);
    // Check-all is disabled in a public folder and enabled again on the way back to a private one.
    m_header->checkAllBox()->setEnabled(!bPublic);
    scrollToTop();
    slotShowEmptyMsg();
    stopLoading();
}

void FileSystemTableView::stopLoading()
{
    if (m_loadingLabel)
        m_loadingLabel->hide();
    if (m_loadingMovie)
        m_loadingMovie->stop();
}

// Shows the failed panel even if rows of an earlier listing remain, since showMsg looks at the row
// count just for the empty case.
void FileSystemTableView::slotNetError()
{
    showMsg(true);
    stopLoading();
    m_netListener->setPendingRefresh();
}

void FileSystemTableView::slotShowEmptyMsg() { showMsg(false); }

void FileSystemTableView::slotHideEmptyMsg(QString)
{
    ensureMsgWidget();
    m_msgWidget->hide();
}

void FileSystemTableView::onPublicFileCheckBoxClicked()
{
    ToastWidget::showToast(this, ids("IDS_PUBLIC_FILE_CANNOT_OPERATE"), 3000);
}

void FileSystemTableView::slotUpdateTransIcon(int)
{
    // The frame number is not needed: each animation step repaints the cells with a running
    // transfer and leaves the others alone.
    for (const QModelIndex &index : m_model->transferringIndexes())
        update(index);
}

void FileSystemTableView::ensureMsgWidget()
{
    if (m_msgWidget)
        return;
    m_msgWidget = new FileSystemTableMsgWidget(this);
    m_msgWidget->hide();
}

// A failure always shows the panel. Otherwise it appears for a table without rows and is hidden as
// soon as there is one, which is why filter changes lead here too.
void FileSystemTableView::showMsg(bool failed)
{
    ensureMsgWidget();
    if (failed) {
        m_msgWidget->showLoadFailed();
    } else {
        if (m_model->rowCount() > 0) {
            m_msgWidget->hide();
            return;
        }
        m_msgWidget->showEmptyFolder();
    }
    centerMsgWidget();
    m_msgWidget->show();
}

// Needs ensureMsgWidget to have run. In a view 1000 wide, the 200-wide panel gets x = 500 - 100 =
// 400.
void FileSystemTableView::centerMsgWidget()
{
    m_msgWidget->move(width() / 2 - m_msgWidget->width() / 2, height() / 2 - m_msgWidget->height() / 2);
}

} // namespace KX
