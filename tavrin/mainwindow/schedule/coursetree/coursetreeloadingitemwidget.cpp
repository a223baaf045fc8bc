/*
 * Shows a centred 70 by 70 animation in a row of fixed height. The label's auto start is disabled
 * before it gets its movie, and the tree calls startLoading when it asks for a further page.
 */
#include "coursetreeloadingitemwidget.h"

#include "movielabel.h"

#include <QHBoxLayout>
#include <QMovie>

namespace KX {

CourseTreeLoadingItemWidget::CourseTreeLoadingItemWidget(QWidget *parent) : QFrame(parent)
{
    setFixedHeight(70);
    m_label = new MovieLabel(this);
    m_label->disableAutoStart();
    m_label->setFixedSize(70, 70);
    auto *movie = new QMovie(QStringLiteral(":/Image/Content/schedule/loading.gif"), QByteArray(), m_label);
    movie->setScaledSize(QSize(70, 70));
    m_label->setMovie(movie);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_label);
    layout->addStretch();
}

void CourseTreeLoadingItemWidget::startLoading() { m_label->start(); }

} // namespace KX
