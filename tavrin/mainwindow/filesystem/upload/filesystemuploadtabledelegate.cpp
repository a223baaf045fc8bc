/*
 * Draws the progress bar and the action button of an upload row straight through the application
 * style, with no real widgets in the cells. What to draw comes from the model's progress and
 * action roles. A press on the button column is translated by the same action role into a delete
 * or retry signal that carries the row number.
 */
#include "filesystemuploadtabledelegate.h"

#include "filesystemuploadtablemodel.h"
#include "klocale.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>

namespace KX {

// A row with nothing left to do still gets a text, the one for complete. An unknown action gives
// an empty string.
QString FileSystemUploadTableDelegate::buttonText(int action)
{
    const char *id = nullptr;
    switch (action) {
    case FileSystemUploadTableModel::ActionNone: id = "IDS_COMPLETE"; break;
    case FileSystemUploadTableModel::ActionDelete: id = "IDS_DELETE"; break;
    case FileSystemUploadTableModel::ActionRetry: id = "IDS_RETRY"; break;
    default: return QString();
    }
    return Locale::GetInstance().GetStringFromID(QLatin1String(id));
}

// The object names let style sheet rules match when paint hands these widgets to drawControl.
FileSystemUploadTableDelegate::FileSystemUploadTableDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("FileSystemUploadTable_bar"));
    m_bar->setFixedSize(180, 6);
    m_button = new QPushButton;
    m_button->setObjectName(QStringLiteral("FileSystemUploadTable_option"));
    m_button->setFlat(true);
    m_button->setFixedSize(24, 17);
}

FileSystemUploadTableDelegate::~FileSystemUploadTableDelegate()
{
    // The pointers become null if the widgets were destroyed earlier, and deleting null does
    // nothing.
    delete m_bar.data();
    delete m_button.data();
}

// A fixed offset from the cell's corner: a cell at (200, 100) gets its bar at (200, 119), 140 x 6.
QRect FileSystemUploadTableDelegate::barRect(const QRect &cell) { return QRect(cell.left(), cell.top() + 19, 140, 6); }

QRect FileSystemUploadTableDelegate::buttonRect(const QRect &cell)
{
    return QRect(cell.left(), cell.top() + 15, 24, 17);
}

void FileSystemUploadTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The base class paints the cell's background and text first, so the bar and the button end up
    // on top.
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() == FileSystemUploadTableModel::ColBar) {
        QStyleOptionProgressBar bar;
        bar.minimum = 0;
        bar.maximum = 100;
        // The role is answered only in the bar column; a missing value would turn into 0, an empty
        // bar.
        bar.progress = index.data(FileSystemUploadTableModel::ProgressRole).toInt();
        bar.textVisible = false;
        bar.state = QStyle::State_Enabled;
        bar.rect = barRect(option.rect);
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, m_bar);
    } else if (index.column() == FileSystemUploadTableModel::ColButton) {
        const int action = index.data(FileSystemUploadTableModel::ActionRole).toInt();
        QStyleOptionButton button;
        button.text = buttonText(action);
        button.features = QStyleOptionButton::Flat;
        if (action == FileSystemUploadTableModel::ActionDelete || action == FileSystemUploadTableModel::ActionRetry) {
            button.state = QStyle::State_Enabled;
            if (option.state & QStyle::State_MouseOver)
                button.state |= QStyle::State_MouseOver;
        } else {
            // Without State_Enabled the style draws the text as a disabled button, which matches
            // editorEvent: a press on such a row emits nothing.
            button.state = QStyle::State_None;
        }
        button.rect = buttonRect(option.rect);
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, m_button);
    }
}

bool FileSystemUploadTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Reacts to the press, not the release, anywhere in the cell and not just inside buttonRect.
    // The event type is tested first because the cast is valid only for a mouse event.
    if (event->type() == QEvent::MouseButtonPress && index.column() == FileSystemUploadTableModel::ColButton
        && option.rect.contains(static_cast<QMouseEvent *>(event)->pos())) {
        const int action = index.data(FileSystemUploadTableModel::ActionRole).toInt();
        if (action == FileSystemUploadTableModel::ActionDelete) {
            // Returns straight after the signal: a slot that removes the row leaves index stale,
            // so it must not be used again.
            emit signalDeleteBtnClicked(index.row());
            return true;
        }
        if (action == FileSystemUploadTableModel::ActionRetry) {
            emit signalRetryBtnClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace KX
