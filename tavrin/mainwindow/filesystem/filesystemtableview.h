/*
 * Declares the table view that sits between the user and the folder model. Callers navigate and
 * filter through it, and most such calls are passed on to the model, which holds the path, the
 * filter and the check marks. Model signals come back into the public slots, which update the
 * header box, panels and animation, while row actions reported by the delegate are passed on as
 * signals of this class.
 */
#pragma once

#include <QModelIndex>
#include <QPointer>
#include <QTableView>
#include <QVector>

class QLabel;
class QMovie;

namespace KX {

class FileItem;
class FileSystemTableDelegate;
class FileSystemTableDragDelegate;
class FileSystemTableHeaderView;
class FileSystemTableModel;
class FileSystemTableMsgWidget;
class FileSystemToolTip;
class NetStatusListener;

// The table of the shared cloud-disk model: check-all header, loading animation, empty and
// failed panels, the conversion-failure tip, hover and keys.
class FileSystemTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FileSystemTableView(QWidget *parent = nullptr);
    ~FileSystemTableView() override;

    void setModel(QAbstractItemModel *model) override;
    // Null after setModel was given a model of another class.
    FileSystemTableModel *fsModel() const { return m_model; }

    FileItem *itemAt(int row) const;
    void cdDir(const QString &path, bool bPublic);
    void refresh();
    void openPath(const QString &path);
    void setFilter(const QString &text);
    // Chooser use: only folders and files of this type code (n > 0).
    void setFilterType(int n);
    // Works one way: false does nothing, so a view switched to chooser mode stays in it.
    void setChooserMode(bool chooser);
    // Limits of 0 or less are ignored and the previous one stays.
    void setNameWidthLimit(int limit);
    void clearSelectedRow();
    void clearHoverRow();
    void updateItem(const FileItem &item);
    void checkedItems(QVector<FileItem *> &items) const;
    QString currentPath() const;
    bool isCurrentPublic() const;
    int rowCount() const;

    FileSystemTableHeaderView *header() const { return m_header; }
    FileSystemTableDelegate *fsDelegate() const { return m_delegate; }
    FileSystemTableDragDelegate *dragDelegate() const { return m_dragDelegate; }
    // Null once the tip window has been deleted elsewhere, so check the result.
    FileSystemToolTip *failureTip() const;
    // Null until the first refresh, empty check or failure creates the panel.
    FileSystemTableMsgWidget *msgWidget() const { return m_msgWidget; }
    NetStatusListener *netListener() const { return m_netListener; }
    QLabel *loadingLabel() const;

public slots:
    // Any state but 0 checks the rows; the header box sends 2 for on and 0 for off.
    void slotCheckAll(int state);
    void slotShowToolTip(QModelIndex index);
    void slotDataChanged();
    void slotDoubleClickItem(QModelIndex index);
    void slotCurrentDirChanged(QString curPath, bool bPublic);
    void slotNetError();
    void onPublicFileCheckBoxClicked();
    void slotShowEmptyMsg();
    void slotHideEmptyMsg(QString text);
    void slotUpdateTransIcon(int frameNumber);

signals:
    // Repeats the model's pathChanged. The view's own slotCurrentDirChanged listens to it as well,
    // so emitting it also resets the header box and the scroll position.
    void currentDirChanged(QString curdir, bool bPublic);
    void selectedCountChanged(int count);
    void signalModelReset();
    void mouseMove(QPoint p);
    void deleteKeyPressed();
    void deleteRowClicked(int row);
    void sigFileRename(int row);
    void rowClicked(QModelIndex index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateHover(const QPoint &pos);
    void ensureMsgWidget();
    void showMsg(bool failed);
    void centerMsgWidget();
    void showFailureTip(const QModelIndex &index);
    void stopLoading();
    // Changes the box alone and leaves the rows' check marks untouched.
    void setHeaderChecked(bool checked);

    // Set in setModel; the constructor gives it the shared instance, so its path, filter and hover
    // row are not private to one view.
    FileSystemTableModel *m_model = nullptr;
    FileSystemTableHeaderView *m_header = nullptr;
    FileSystemTableDelegate *m_delegate = nullptr;
    // A parentless window: guarded, since whoever closes all windows may delete it first.
    QPointer<FileSystemToolTip> m_toolTip;
    FileSystemTableMsgWidget *m_msgWidget = nullptr;
    NetStatusListener *m_netListener = nullptr;
    FileSystemTableDragDelegate *m_dragDelegate = nullptr;
    QPointer<QLabel> m_loadingLabel;
    QPointer<QMovie> m_loadingMovie;
};

} // namespace KX
