/*
 * Declares the table view that owns its proxy, model and delegate as child objects. Indexes taken
 * from the view belong to the proxy and need mapping before they are used with tableModel().
 */
#pragma once

#include "wyxhttptool.h"

#include <QTableView>

class QSortFilterProxyModel;

namespace KX {

class AnswerStatisticsTableModel;
class AnswerStatisticsTableDelegate;

// The detail table of one topic; its stage-speak cells put a participant on the big video.
class AnswerStatisticsTableView : public QTableView
{
    Q_OBJECT
public:
    // The info is read during the call and its pointer is not kept; null lists the room's students
    // as unanswered.
    AnswerStatisticsTableView(int topicIndex, const WYXHttp::RspCardInfo *info, QWidget *parent = nullptr);

    void updateCardInfo(int topicIndex, const WYXHttp::RspCardInfo *info);
    // Runs again when the local user is added, since the group-course state may differ by then.
    void updateGroupColumn();

    AnswerStatisticsTableModel *tableModel() const { return model_; }
    AnswerStatisticsTableDelegate *tableDelegate() const { return delegate_; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QSortFilterProxyModel *proxy_ = nullptr;
    AnswerStatisticsTableModel *model_ = nullptr;
    AnswerStatisticsTableDelegate *delegate_ = nullptr;
};

} // namespace KX
