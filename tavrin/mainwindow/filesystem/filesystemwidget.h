#pragma once

#include <QWidget>

namespace KX {

class FileSystemTableView;

// The cloud-disk page in its least form: the shared table of the current folder, refreshed on
// request and filtered by the title bar's search text.
class FileSystemWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FileSystemWidget(QWidget *parent = nullptr);

    void refresh();
    FileSystemTableView *tableView() const { return m_view; }

public slots:
    void slotFilterChanged(QString filter);

private:
    FileSystemTableView *m_view = nullptr;
};

} // namespace KX
