/*
 * Draws the cells by letting the style paint the item first and then laying the check box,
 * transfer icon and more button over it. The parentless helper widgets serve as style sources for
 * these draw calls. Hover, selection and item state are read from the model at each paint.
 * editorEvent() tests mouse presses against the same rectangles that paint() draws in, so the two
 * must change together.
 */
#include "filesystemtabledelegate.h"

#include "fileitem.h"
#include "filesystemstyle.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "pfilemoremenuwidget.h"
#include "puengine.h"
#include "puutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>

namespace KX {

namespace {
QRect squareIn(const QRect &r, int side)
{
    // Integer halves: for r at (100, 40) sized 60 x 36 and side 18 the corner is (121, 49).
    return QRect(r.x() + r.width() / 2 - side / 2, r.y() + r.height() / 2 - side / 2, side, side);
}
} // namespace

FileSystemTableDelegate::FileSystemTableDelegate(FileSystemTableView *view) : QStyledItemDelegate(view), m_view(view)
{
    const QString sheet = fileSystemStyleSheet();
    m_checkBox = new QCheckBox;
    m_checkBox->setFixedSize(12, 12);
    m_checkBox->setObjectName(QStringLiteral("CommonCheckBox"));
    m_checkBox->setStyleSheet(sheet);
    m_transErrIcon = new QPushButton;
    m_transErrIcon->setFixedSize(18, 18);
    m_transErrIcon->setObjectName(QStringLiteral("FileSystemTableView_transErrIcon"));
    m_transErrIcon->setStyleSheet(sheet);
    m_optionBtn = new QPushButton;
    m_optionBtn->setFixedSize(18, 18);
    m_optionBtn->setObjectName(QStringLiteral("FileSystemTableView_option"));
    m_optionBtn->setCheckable(true);
    m_optionBtn->setStyleSheet(sheet);
    m_moreMenu = new PFileMoreMenuWidget(view);
    m_moreMenu->hide();
    m_transMovie = new QMovie(QStringLiteral(":/Image/Content/Filesystem/file_transing.gif"), QByteArray(), view);
    m_transMovie->setScaledSize(QSize(20, 20));
    m_transMovieSelected =
        new QMovie(QStringLiteral(":/Image/Content/Filesystem/file_transing_selected.gif"), QByteArray(), view);
    m_transMovieSelected->setScaledSize(QSize(20, 20));

    connect(m_moreMenu, &PFileMoreMenuWidget::sigDelRow, this, &FileSystemTableDelegate::deleteRowClicked);
    connect(m_moreMenu, &PFileMoreMenuWidget::sigRename, this, &FileSystemTableDelegate::sigFileRename);
    connect(m_transMovie, &QMovie::frameChanged, this, &FileSystemTableDelegate::sigNeedUpddateTransIcon);
    connect(m_transMovieSelected, &QMovie::frameChanged, this, &FileSystemTableDelegate::sigNeedUpddateTransIcon);
}

FileSystemTableDelegate::~FileSystemTableDelegate()
{
    // A QPointer turns null when its widget was deleted earlier, and deleting null does nothing.
    // The movies are children of the view and go with it.
    delete m_checkBox.data();
    delete m_transErrIcon.data();
    delete m_optionBtn.data();
}

FileSystemTableModel *FileSystemTableDelegate::model() const { return m_view->fsModel(); }

// Centred vertically, 20 px in from the left: a cell at (0, 72) that is 36 px high gives (20, 84).
QRect FileSystemTableDelegate::checkRect(const QRect &r) { return QRect(r.x() + 20, r.y() + r.height() / 2 - 6, 12, 12); }

QRect FileSystemTableDelegate::optionRect(int row) const
{
    FileSystemTableModel *m = model();
    // The empty rectangle contains no point, so a press on a public row can't open the menu.
    if (!m || m->data(m->index(row, 0), FileSystemTableModel::PublicRole).toBool())
        return QRect();
    // visualRect() is in viewport coordinates, the same ones that the painter and the mouse events
    // use.
    const QRect cell = m_view->visualRect(m->index(row, 6));
    return cell.isValid() ? squareIn(cell, 18) : QRect();
}

void FileSystemTableDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call must come first: it fills backgroundBrush from the model's BackgroundRole,
    // which the hover brush below then replaces.
    QStyledItemDelegate::initStyleOption(option, index);
    FileSystemTableModel *m = model();
    // The test for -1 keeps an invalid index, whose row is also -1, from counting as hovered.
    if (m && m->hoverRow() != -1 && m->hoverRow() == index.row()) {
        const QBrush brush(QColor(PUEngine::getThemeColor(QStringLiteral("#EEEEEE"))));
        option->backgroundBrush = brush;
        // Styles fill selected cells from the Highlight colour, so the hover brush is set there as
        // well.
        option->palette.setBrush(QPalette::Active, QPalette::Highlight, brush);
    }
}

void FileSystemTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Without this the style may draw a focus frame around the current cell.
    opt.state &= ~QStyle::State_HasFocus;
    // Cutting the middle of a long name keeps its start and its extension readable.
    if (index.column() == 1)
        opt.textElideMode = Qt::ElideMiddle;
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (!index.isValid())
        return;
    FileSystemTableModel *m = model();

    if (index.column() == 0 && m_showCheck) {
        QStyleOptionButton check;
        check.rect = checkRect(option.rect);
        check.state = QStyle::State_Enabled
                      | (index.data(FileSystemTableModel::CheckedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        // Passing the helper as the widget makes its style sheet apply to the drawn indicator.
        m_checkBox->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, m_checkBox);
    }
    if (index.column() == 3) {
        const int trans = index.data(FileSystemTableModel::TransStatusRole).toInt();
        const int upload = index.data(FileSystemTableModel::UploadStatusRole).toInt();
        // The animation wins over the failure icon: uploadStatus 1 together with transStatus 3
        // still shows the movie.
        if (upload == 1 || trans == 1) {
            QMovie *movie = m && index.row() == m->selectedRow() ? m_transMovieSelected : m_transMovie;
            // The movie starts with the first cell that needs it; its frame changes then go out as
            // sigNeedUpddateTransIcon.
            if (movie->state() != QMovie::Running)
                movie->start();
            const qreal ratio = m_view->screen() ? m_view->screen()->devicePixelRatio() : 1.0;
            // Scaled in physical pixels to stay sharp: at ratio 1.5 the frame has 30 x 30 pixels
            // and, with the ratio set on it, still covers 20 x 20 logical ones.
            QPixmap frame = movie->currentPixmap().scaled(QSize(20, 20) * ratio, Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation);
            frame.setDevicePixelRatio(ratio);
            painter->drawPixmap(QRect(option.rect.x(), option.rect.y() + (option.rect.height() - 20) / 2, 20, 20), frame);
        } else if (trans == 3) {
            QStyleOptionButton button;
            // initFrom() also sets rect and state, so both must be assigned after it.
            button.initFrom(m_transErrIcon);
            button.rect = squareIn(option.rect, 18);
            button.state = QStyle::State_Enabled;
            m_transErrIcon->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_transErrIcon);
        }
    }
    const FileItem *item = m ? m->itemAt(index.row()) : nullptr;
    if (m && item && index.row() == m->hoverRow() && !m->isPublic() && !item->bPublic && !item->checked) {
        QStyleOptionButton button;
        button.initFrom(m_optionBtn);
        button.rect = optionRect(index.row());
        // The selected row's button is drawn as pressed in, through the checked state of the style
        // sheet.
        button.state = QStyle::State_Enabled | (index.row() == m->selectedRow() ? QStyle::State_On : QStyle::State_Off);
        m_optionBtn->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_optionBtn);
    }
}

bool FileSystemTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *abstractModel,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    FileSystemTableModel *m = model();
    const int column = index.column();
    if (event->type() == QEvent::MouseButtonRelease) {
        // Columns 0 and 6 have their own press actions, so a release there doesn't select the row.
        if (column != 0 && column != 6) {
            // Sent before the selection changes: a directly connected slot still reads the former
            // selectedRow().
            emit rowClicked(index);
            if (m)
                m->setSelectedRow(index.row());
        }
    } else if (event->type() == QEvent::MouseButtonPress && m) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->pos();
        const FileItem *item = m->itemAt(index.row());
        if (column == 6 && item) {
            const QRect rect = optionRect(index.row());
            // Checked rows get no menu, in step with paint(), which draws no button on them.
            if (rect.contains(pos) && !item->checked) {
                const QPoint global = PUUtils::mapToScreen(m_view->viewport(), rect.bottomLeft());
                // The menu gets its row and the folder flag before it is shown.
                m_moreMenu->setRow(index.row(), item->isFolderType());
                m_moreMenu->move(global.x() - 80, global.y() + 30);
                m_moreMenu->show();
                emit sigMenuShow(index.row());
            }
        } else if (column == 0 && item && checkRect(option.rect).contains(pos)) {
            // A public item can't be checked; the press is reported and its state stays as it is.
            if (item->bPublic)
                emit publicFileClicked();
            else
                m->setData(index, !item->checked, FileSystemTableModel::CheckedRole);
        }
    }
    // The base class sees the event in every case, also after it was acted on above.
    return QStyledItemDelegate::editorEvent(event, abstractModel, option, index);
}

} // namespace KX
