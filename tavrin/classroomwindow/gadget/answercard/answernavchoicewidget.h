#pragma once

#include "answernavwidget.h"

namespace KX {

// The title line of the student's choice page.
class AnswerNavChoiceWidget : public AnswerNavWidget
{
    Q_OBJECT
public:
    using AnswerNavWidget::AnswerNavWidget;

    // "2.请选择答案  (多选)   共3题"; no number in front for a number below 1.
    void setTopicTitle(bool multiple, int number, int total);
};

} // namespace KX
