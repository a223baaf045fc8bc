/*
 * Stacks the tiles between an up and a down arrow row and shows as many as fit the height given to
 * adjuestMacCountWidthHeight. The arrows only call the list logic, which moves the window by one
 * tile, reads maxCount and reports through doScollChanged which directions are left.
 */
#include "ppeerlistviewv.h"

#include "ppeerview.h"
#include "puiconbutton.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PPeerListViewV::PPeerListViewV(QWidget *parent) : PPeerListViewBase(parent)
{
    m_tileLayout = new QVBoxLayout;
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget{background:#80000000;}"));
    auto *outer = new QVBoxLayout;
    outer->setContentsMargins(m_margins);
    m_tileLayout->setSpacing(m_spacing);
    m_upRow = createArrowButton(true, &m_upButton);
    connect(m_upButton, &PUClickedWidget::sigClicked, this, &PPeerListViewV::onPreClicked);
    outer->addWidget(m_upRow);
    outer->addLayout(m_tileLayout, 1);
    m_downRow = createArrowButton(false, &m_downButton);
    connect(m_downButton, &PUClickedWidget::sigClicked, this, &PPeerListViewV::onNextClicked);
    outer->addWidget(m_downRow);
    setLayout(outer);
    // The widget takes the size its layout asks for, so it shrinks and grows as tiles and arrow
    // rows are hidden or shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *PPeerListViewV::createArrowButton(bool up, PUIconButton **button)
{
    auto *row = new QWidget;
    // The list's own QWidget rule also reaches its children; this one overrides it for the row.
    row->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    *button = new PUIconButton(row);
    (*button)->setFixedSize(m_btnSize);
    (*button)->setIconPath(up ? QStringLiteral(":/image_svg_invariable/btn_screenshare_camera_up_normal.svg")
                              : QStringLiteral(":/image_svg_invariable/btn_screenshare_camera_down_normal.svg"));
    layout->addWidget(*button);
    layout->addStretch(1);
    return row;
}

void PPeerListViewV::appendWidget(PPeerView *view, int index)
{
    view->setMinimumSize(m_tileWidth, m_tileWidth * m_tileRatio.height() / m_tileRatio.width());
    if (index < 0)
        m_tileLayout->addWidget(view, 1);
    else
        m_tileLayout->insertWidget(qMin(index, m_tileLayout->count()), view, 1);
}

void PPeerListViewV::adjuestMacCountWidthHeight(int height)
{
    // Tiles are 9 * 240 / 16 = 135 high. The first is subtracted together with both arrow rows and
    // the margins, as it needs no spacing. For a height of 600, rest is 600 - 48 - 8 - 135 = 409,
    // and 409 / (135 + 4) + 1 gives 3 tiles. The count never falls below 1.
    const int peerHeight = m_tileRatio.height() * m_tileWidth / m_tileRatio.width();
    m_maxCount = 1;
    const int rest = height - 2 * m_btnSize.height() - m_margins.bottom() - m_margins.top() - peerHeight;
    if (rest > 0)
        m_maxCount = rest / (peerHeight + m_spacing) + 1;
    LOG_DEBUG(QStringLiteral("m_btnSize=%1,m_spacing=%2,height=%3,peer_height=%4,h=%5,m_maxCount=%6")
                  .arg(QStringLiteral("%1x%2").arg(m_btnSize.width()).arg(m_btnSize.height()))
                  .arg(m_spacing)
                  .arg(height)
                  .arg(peerHeight)
                  .arg(rest)
                  .arg(m_maxCount));
}

void PPeerListViewV::doScollChanged(bool hasPre, bool hasNext)
{
    LOG_DEBUG(QStringLiteral("hasNext=%1,hasPre=%2").arg(hasNext).arg(hasPre));
    // Both rows appear together, and at either end only the button is disabled, so the tiles do
    // not shift while paging.
    const bool rows = hasPre || hasNext;
    m_upRow->setVisible(rows);
    m_downRow->setVisible(rows);
    m_upButton->setEnabled(hasPre);
    m_downButton->setEnabled(hasNext);
    emit sigFirstCenterChanged(firstCenter());
}

QPoint PPeerListViewV::firstCenter() const
{
    // isHidden looks at the row's own state, so the result is also right while the list itself is
    // not on screen.
    const int rowH = !m_upRow->isHidden() ? m_upRow->height() : 0;
    const int peerHeight = m_tileRatio.height() * m_tileWidth / m_tileRatio.width();
    return QPoint(x() + width() / 2, m_margins.top() + y() + peerHeight / 2 + rowH);
}

void PPeerListViewV::onNextClicked() { scrollNext(); }

void PPeerListViewV::onPreClicked() { scrollPre(); }
