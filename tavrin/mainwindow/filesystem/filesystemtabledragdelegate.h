#pragma once

#include "finishdata.h"
#include "tabledragdelegate.h"

#include <QFrame>
#include <QUuid>

class QLabel;

namespace KX {

class FileSystemTableView;

// Dragging a file row onto a private folder row of the same listing moves the file there.
class FileSystemTableDragDelegate : public TableDragDelegate
{
    Q_OBJECT
public:
    // The half-transparent icon and name that follow the mouse.
    class FileSystemDragDisplayWidget : public QFrame
    {
    public:
        explicit FileSystemDragDisplayWidget(QWidget *parent);
        QLabel *iconLabel = nullptr;
        QLabel *nameLabel = nullptr;
    };

    explicit FileSystemTableDragDelegate(FileSystemTableView *view);

    void createDragWidget() override;
    void updateDragWidget() override;
    void onMouseEntered(QModelIndex index) override;
    bool isDragDistanceReached(const QPoint &pos) override;
    QSize dragWidgetSize() override { return QSize(22, 22); }
    void dropOn(QModelIndex target) override;
    bool canDrag(QModelIndex index) override;

    FileSystemDragDisplayWidget *display() const { return static_cast<FileSystemDragDisplayWidget *>(m_dragWidget); }
    // True while the display shows the forbidden icon.
    bool showsForbidden() const { return m_forbidden; }

public slots:
    void onRequestFinished(const WYXHttp::FinishData &data);

private:
    FileSystemTableView *m_fsView = nullptr;
    QUuid m_moveRequestId;
    bool m_forbidden = false;
};

} // namespace KX
