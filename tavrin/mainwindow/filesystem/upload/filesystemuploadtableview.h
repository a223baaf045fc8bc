#pragma once

#include <QTableView>

namespace KX {

class FileSystemUploadTableDelegate;
class FileSystemUploadTableModel;

// The rows of the one upload queue: fixed columns, no headers, no grid and no selection; the
// row buttons delete or retry, and every reset of the queue goes back to the top, where new
// files are.
class FileSystemUploadTableView : public QTableView
{
    Q_OBJECT
public:
    FileSystemUploadTableView();

    FileSystemUploadTableModel *uploadModel() const { return m_model; }
    FileSystemUploadTableDelegate *uploadDelegate() const { return m_delegate; }

private:
    FileSystemUploadTableModel *m_model = nullptr;
    FileSystemUploadTableDelegate *m_delegate = nullptr;
};

} // namespace KX
