/*
 * Builds a section header from labels placed by hand, without a layout. The dot spans x 16 to 24,
 * so the two-pixel line pieces at x 19 run through its centre.
 */
#include "coursetreetoplevelitemwidget.h"

#include <QLabel>

namespace KX {

CourseTreeTopLevelItemWidget::CourseTreeTopLevelItemWidget(const QString &displayName, int listType, QWidget *parent)
    : QFrame(parent)
{
    Q_UNUSED(listType)
    setObjectName(QStringLiteral("CourseTreeTopLevelItem"));
    setFixedHeight(28);

    auto *dot = new QLabel(this);
    dot->setObjectName(QStringLiteral("CourseTreeTopLevelItem_labelTimeLineBegin"));
    dot->setFixedSize(8, 8);
    dot->move(16, 10);

    m_headline = new QLabel(displayName, this);
    m_headline->setObjectName(QStringLiteral("CourseTreeTopLevelItem_headline"));
    m_headline->adjustSize();
    m_headline->move(38, 5);

    // Kept as a member because the tree hides this piece on the first header, which has no section
    // above it.
    m_upperTimeLine = new QLabel(this);
    m_upperTimeLine->setObjectName(QStringLiteral("labelTimeLine"));
    m_upperTimeLine->setFixedSize(2, 7);
    m_upperTimeLine->move(19, 0);

    auto *lower = new QLabel(this);
    lower->setObjectName(QStringLiteral("labelTimeLine"));
    lower->setFixedSize(2, 18);
    lower->move(19, 16);
}

} // namespace KX
