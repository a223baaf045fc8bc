#pragma once

#include "ppeerlistviewbase.h"

#include <QMargins>

class QHBoxLayout;

// The classroom window's strip of participants' tiles: one row, all visible.
class PPeerListViewH : public PPeerListViewBase
{
    Q_OBJECT
public:
    explicit PPeerListViewH(QWidget *parent = nullptr);

    void adjuestHeight();
    void appendWidget(PPeerView *view, int index) override;
    QColor highlightColor() const override;
    QColor backgroundColor() const override;

private:
    QHBoxLayout *m_rowLayout = nullptr;
    QMargins m_margins{4, 4, 4, 4};
    int m_spacing = 4;
};
