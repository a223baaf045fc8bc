/*
 * Lays out one section's cards in a two-column grid, with a third column that stretches to take
 * the spare width, and draws the time line at their left. A resize derives one card width from the
 * section's width and applies it to all cards.
 */
#include "coursetreecontentitemwidget.h"

#include "courseinfoboxwidget.h"
#include "mainwindowscalingsupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

namespace KX {

CourseTreeContentItemWidget::CourseTreeContentItemWidget(const QList<QSharedPointer<PCourse>> &courses,
                                                         int listType, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CourseTreeContentItem"));
    m_layout = new QGridLayout(this);
    m_layout->setSpacing(10);
    m_layout->setContentsMargins(24, 5, 20, 11);
    for (const auto &course : courses) {
        // The running count gives the cell: the fifth card has n = 4 and lands in row 2, column 0.
        const int n = m_cardCount;
        CourseInfoBoxWidget *card = CourseInfoBoxWidget::create(course, listType == 2 ? 2 : 0, this);
        m_layout->addWidget(card, n / 2, n % 2);
        m_cards.append(card);
        m_layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Preferred, QSizePolicy::MinimumExpanding), n / 2, 2);
        m_layout->setColumnStretch(2, 1);
        ++m_cardCount;
    }
    auto *timeLine = new QLabel(this);
    timeLine->setObjectName(QStringLiteral("labelTimeLine"));
    timeLine->setFixedSize(2, 1050);
    timeLine->move(9, 0);
}

// Scales the base card width by section width over design width, held between 1 and 1.5 times the
// base. With a design width of 1000 and a base of 240, a section of 1250 gives 300, one of 2000 is
// held at 360 and one of 800 stays at 240.
int CourseTreeContentItemWidget::cardWidthFor(int sectionWidth)
{
    const int design = MainWindowScalingSupport::mainWindowSize().width() - MainWindowScalingSupport::navWidth();
    const double ratio = design > 0 ? double(sectionWidth) / design : 1.0;
    const int base = MainWindowScalingSupport::courseInfoBoxWidth();
    const int width = int(base * ratio);
    return qBound(base, width, int(base * 1.5));
}

void CourseTreeContentItemWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int cardWidth = cardWidthFor(width());
    for (QWidget *w : qAsConst(m_cards)) {
        w->setFixedWidth(cardWidth);
        w->hide();
        w->show();
        if (auto *card = qobject_cast<CourseInfoBoxWidget *>(w))
            card->updateView();
    }
}

} // namespace KX
