#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class PFileMoreMenuWidget;
class QCheckBox;
class QMovie;
class QPushButton;

namespace KX {

class FileSystemTableModel;
class FileSystemTableView;

// Paints the cloud-disk cells (check box, elided name, transfer animation or failure icon, more
// button) and handles their clicks; the more button opens the row's rename/delete menu.
class FileSystemTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FileSystemTableDelegate(FileSystemTableView *view);
    ~FileSystemTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    void setShowCheck(bool show) { m_showCheck = show; }
    bool showCheck() const { return m_showCheck; }
    // The more button of a row; empty for public rows.
    QRect optionRect(int row) const;
    static QRect checkRect(const QRect &cell);
    PFileMoreMenuWidget *moreMenu() const { return m_moreMenu; }

signals:
    void sigFileRename(int row);
    void sigMenuShow(int row);
    void deleteRowClicked(int row);
    void rowClicked(QModelIndex index);
    void publicFileClicked();
    void sigNeedUpddateTransIcon(int frameNumber);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    FileSystemTableModel *model() const;

    // Parentless paint helpers: guarded, since whoever closes all windows may delete them first.
    QPointer<QCheckBox> m_checkBox;
    FileSystemTableView *m_view = nullptr;
    QPointer<QPushButton> m_transErrIcon;
    QPointer<QPushButton> m_optionBtn;
    PFileMoreMenuWidget *m_moreMenu = nullptr;
    bool m_showCheck = true;
    QMovie *m_transMovie = nullptr;
    QMovie *m_transMovieSelected = nullptr;
};

} // namespace KX
