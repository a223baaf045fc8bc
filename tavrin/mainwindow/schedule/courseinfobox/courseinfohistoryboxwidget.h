#pragma once

#include "courseinfoboxwidget.h"

namespace KX {

// The card of a finished course: record and replay instead of courseware and enter.
class CourseInfoHistoryBoxWidget : public CourseInfoBoxWidget
{
    Q_OBJECT
public:
    explicit CourseInfoHistoryBoxWidget(QWidget *parent = nullptr);

public slots:
    void initCourse(QSharedPointer<PCourse> course) override;
    void enterCourse() override;
    void OnClickWatchReplay();
};

} // namespace KX
