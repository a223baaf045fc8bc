#pragma once

#include "izoneframe.h"

#include <QTableView>

class QLabel;

namespace KX {

class PraiseRankingSortProxy;
class PraiseRankingTableDelegate;
class PraiseRankingTableModel;

// The ranking table: highest count first, the medal column painted, a picture and a line of
// text while nobody has been praised.
class PraiseRankingTableView : public QTableView
{
    Q_OBJECT
public:
    explicit PraiseRankingTableView(QWidget *parent = nullptr);

    PraiseRankingTableModel *rankingModel() const { return m_model; }
    PraiseRankingSortProxy *proxy() const { return m_proxy; }
    QLabel *emptyImageLabel() const { return m_emptyImage; }
    QLabel *emptyTextLabel() const { return m_emptyText; }

public slots:
    void onModelReset();
    void onModelDataChanged();
    void OnLocalUserAdded(MultiSdk::UserInfo user_info);

protected:
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void sortRows();
    void updateGroupColumn();

    PraiseRankingTableModel *m_model;
    PraiseRankingSortProxy *m_proxy;
    PraiseRankingTableDelegate *m_delegate;
    QLabel *m_emptyImage = nullptr;
    QLabel *m_emptyText = nullptr;
};

} // namespace KX
