/*
 * Turns one topic's options text into letter buttons and can check an earlier answer on them.
 */
#include "answeroptionchoicewidget.h"

#include "answeroptionbtn.h"

#include <QButtonGroup>

namespace KX {

AnswerOptionChoiceWidget::AnswerOptionChoiceWidget(const QString &optionsText, bool multiple, QWidget *parent)
    : AnswerOptionWidget(parent), multiple_(multiple)
{
    group_->setExclusive(!multiple);
    for (int type : optionTypesFromText(optionsText))
        addOptionButton(type);
}

void AnswerOptionChoiceWidget::restoreAnswer(const QString &answer)
{
    // Letters without a button are ignored. setChecked does not raise the group's buttonClicked,
    // so commitableChanged is not emitted.
    for (const QChar c : answer) {
        for (AnswerOptionBtn *btn : buttons_) {
            if (btn->letter() == c) {
                btn->setChecked(true);
                break;
            }
        }
    }
    committed_ = true;
}

} // namespace KX
