#pragma once

#include "courseinfoboxupper.h"

namespace KX {

// Upper half of a past course's card: shows the real duration.
class CourseInfoHistoryBoxUpper : public CourseInfoBoxUpper
{
    Q_OBJECT
public:
    explicit CourseInfoHistoryBoxUpper(QWidget *parent = nullptr);

    void setCourse(QSharedPointer<PCourse> course) override;
};

} // namespace KX
