/*
 * Builds the table over the shared upload queue: the singleton model supplies the rows, the view's
 * own delegate handles how they appear, and a click on a row button travels from the delegate's
 * signal straight to the model's remove or retry.
 */
#include "filesystemuploadtableview.h"

#include "filesystemuploadtabledelegate.h"
#include "filesystemuploadtablemodel.h"

#include <QHeaderView>
#include <QScrollBar>

namespace KX {

FileSystemUploadTableView::FileSystemUploadTableView() : QTableView(nullptr)
{
    setObjectName(QStringLiteral("FileSystemUploadTableView"));
    m_model = FileSystemUploadTableModel::getInstance();
    setModel(m_model);
    m_delegate = new FileSystemUploadTableDelegate(this);
    setItemDelegate(m_delegate);

    // The six widths add up to 708, 12 less than the 720 that the upload dialog sets aside besides
    // its margins. The model must be set by now, because the header has no sections to size
    // without its columns.
    static const int widths[] = {30, 180, 160, 80, 194, 64};
    for (int column = 0; column < int(sizeof widths / sizeof widths[0]); ++column) {
        setColumnWidth(column, widths[column]);
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    }
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(50);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->hide();
    horizontalScrollBar()->setEnabled(false);

    connect(m_delegate, &FileSystemUploadTableDelegate::signalDeleteBtnClicked, m_model,
            &FileSystemUploadTableModel::remove);
    connect(m_delegate, &FileSystemUploadTableDelegate::signalRetryBtnClicked, m_model,
            &FileSystemUploadTableModel::retry);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { verticalScrollBar()->setValue(0); });
}

} // namespace KX
