/*
 * Wires the detail table together: the model feeds a proxy, the proxy feeds the view, and the
 * delegate paints the cells. Clicks travel back the other way, mapped to a source index before the
 * model acts on them, and the model's tips return as toasts. Hover state is kept in the delegate,
 * while this view sets the cursor and clears the hover where the delegate gets no event.
 */
#include "answerstatisticstableview.h"

#include "answerstatisticstabledelegate.h"
#include "answerstatisticstablemodel.h"
#include "pcoursemanager.h"
#include "toastwidget.h"
#include "zoneframewrapper.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

namespace KX {

AnswerStatisticsTableView::AnswerStatisticsTableView(int topicIndex, const WYXHttp::RspCardInfo *info, QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("AnswerStatisticsTableView"));
    setFixedSize(440, 315);
    proxy_ = new QSortFilterProxyModel(this);
    model_ = new AnswerStatisticsTableModel(this);
    // The proxy is given no sort or filter here, so the model's order is what shows.
    proxy_->setSourceModel(model_);
    setModel(proxy_);
    delegate_ = new AnswerStatisticsTableDelegate(proxy_, this);
    setItemDelegate(delegate_);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Without tracking, move events come only while a button is held, and the hover icon would not
    // follow the pointer.
    setMouseTracking(true);

    model_->setCardInfo(topicIndex, info);
    // Has to follow setModel(), because a column must exist before it can be hidden.
    updateGroupColumn();

    connect(delegate_, &AnswerStatisticsTableDelegate::mouseLeaveIndex, this, [this] { viewport()->update(); });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { model_->OnItemClicked(proxy_->mapToSource(index)); });
    connect(model_, &AnswerStatisticsTableModel::sigSpeakTip, this,
            [this](const QString &txt) { ToastWidget::showToast(parentWidget() ? parentWidget() : this, txt, 3000); });
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    // The view and the model are the receivers, so these connections end with them even if the
    // room object lives on.
    connect(room, &ZoneFrameWrapper::signal_on_local_user_add, this, [this] { updateGroupColumn(); });
    connect(room, &ZoneFrameWrapper::signal_on_user_head_state_change, model_, &AnswerStatisticsTableModel::refresh);
}

void AnswerStatisticsTableView::updateCardInfo(int topicIndex, const WYXHttp::RspCardInfo *info)
{
    model_->setCardInfo(topicIndex, info);
}

void AnswerStatisticsTableView::updateGroupColumn()
{
    setColumnHidden(AnswerStatisticsTableModel::GroupColumn, !PCourseManager::getInstance()->isCurrentGroupCourse());
}

void AnswerStatisticsTableView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Over empty space the base class has no valid index to pass to the delegate, so the hover is
    // cleared here.
    if (!index.isValid()) {
        setCursor(Qt::ArrowCursor);
        delegate_->setHoveredIndex(QModelIndex());
    } else if (index.column() == AnswerStatisticsTableModel::SpeakColumn) {
        setCursor(Qt::PointingHandCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    QTableView::mouseMoveEvent(event);
}

// The base handler is not run, so a double click emits no doubleClicked.
void AnswerStatisticsTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

// No move event follows once the pointer is outside, so the last hovered cell is reset and
// repainted here.
void AnswerStatisticsTableView::leaveEvent(QEvent *event)
{
    if (delegate_->hoveredIndex().isValid()) {
        delegate_->setHoveredIndex(QModelIndex());
        viewport()->update();
    }
    QTableView::leaveEvent(event);
}

} // namespace KX
