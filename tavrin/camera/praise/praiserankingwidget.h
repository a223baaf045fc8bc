#pragma once

#include "pucontentdialog.h"

namespace KX {

class PraiseRankingTableView;

// The ranking dialog over the canvas. Closing hides it; every show reloads the table.
class PraiseRankingWidget : public PUContentDialog
{
    Q_OBJECT
public:
    explicit PraiseRankingWidget(QWidget *parent = nullptr);

    PraiseRankingTableView *tableView() const { return m_table; }

private:
    PraiseRankingTableView *m_table;
};

} // namespace KX
