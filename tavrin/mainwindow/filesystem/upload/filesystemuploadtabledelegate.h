#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>

class QProgressBar;
class QPushButton;

namespace KX {

// Paints the upload list's bar and row button, and turns a press on the button column into the
// row's delete or retry. The two hidden widgets only lend their object names to the style sheet.
class FileSystemUploadTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FileSystemUploadTableDelegate(QObject *parent = nullptr);
    ~FileSystemUploadTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the bar and the button of a cell are drawn.
    static QRect barRect(const QRect &cell);
    static QRect buttonRect(const QRect &cell);
    // The row button's text for a row action (role 257).
    static QString buttonText(int action);

signals:
    void signalDeleteBtnClicked(int row);
    void signalRetryBtnClicked(int row);

private:
    // Style sources, never shown: parentless, so whoever closes every window may delete them first.
    QPointer<QProgressBar> m_bar;
    QPointer<QPushButton> m_button;
};

} // namespace KX
