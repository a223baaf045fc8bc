#pragma once

#include <QFrame>

class QLabel;

namespace KX {

// Header of one category section: a dot on the time line and the category's display name.
class CourseTreeTopLevelItemWidget : public QFrame
{
    Q_OBJECT
public:
    CourseTreeTopLevelItemWidget(const QString &displayName, int listType, QWidget *parent = nullptr);

    QLabel *upperTimeLine() const { return m_upperTimeLine; }
    QLabel *headline() const { return m_headline; }

private:
    QLabel *m_headline = nullptr;
    QLabel *m_upperTimeLine = nullptr;
};

} // namespace KX
