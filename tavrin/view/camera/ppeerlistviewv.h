/*
 * Makes the peer list scrollable: the list logic shows maxCount tiles at a time and calls
 * doScollChanged whenever it has recomputed the window, which in turn tells listeners where the
 * first tile's centre lies.
 */
#pragma once

#include "ppeerlistviewbase.h"

#include <QMargins>
#include <QSize>

class PUIconButton;
class QVBoxLayout;

// The column of participants' tiles beside a screen share: as many as fit, paged one tile at a
// time by an up and a down button.
class PPeerListViewV : public PPeerListViewBase
{
    Q_OBJECT
public:
    explicit PPeerListViewV(QWidget *parent = nullptr);

    // Takes the height for the whole column, arrows and margins included. It only sets the count;
    // the next list change or scroll applies it to the tiles.
    void adjuestMacCountWidthHeight(int height);
    // In the coordinates of the parent widget.
    QPoint firstCenter() const;
    void appendWidget(PPeerView *view, int index) override;
    void doScollChanged(bool hasPre, bool hasNext) override;
    bool isScrollable() const override { return true; }
    int maxCount() const override { return m_maxCount; }
    QColor highlightColor() const override { return QColor(Qt::transparent); }
    QColor backgroundColor() const override { return QColor(QStringLiteral("#4B4B4B")); }

    PUIconButton *upButton() const { return m_upButton; }
    PUIconButton *downButton() const { return m_downButton; }
    QWidget *upRow() const { return m_upRow; }
    QWidget *downRow() const { return m_downRow; }

signals:
    void sigFirstCenterChanged(QPoint center);

private slots:
    void onNextClicked();
    void onPreClicked();

private:
    // Returns the row and stores the button inside it in *button.
    QWidget *createArrowButton(bool up, PUIconButton **button);

    QVBoxLayout *m_tileLayout = nullptr;
    PUIconButton *m_downButton = nullptr;
    PUIconButton *m_upButton = nullptr;
    QWidget *m_downRow = nullptr;
    QWidget *m_upRow = nullptr;
    QSize m_btnSize{60, 24};
    QMargins m_margins{4, 4, 4, 4};
    int m_spacing = 4;
    // Holds until adjuestMacCountWidthHeight is called.
    int m_maxCount = 3;
    int m_tileWidth = 240;
    QSize m_tileRatio{16, 9};
};
