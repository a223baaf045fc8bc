#pragma once

#include "answeroptionwidget.h"

namespace KX {

// One topic of the student's choice page: one letter for a single-choice topic, several for a
// multiple-choice one.
class AnswerOptionChoiceWidget : public AnswerOptionWidget
{
    Q_OBJECT
public:
    AnswerOptionChoiceWidget(const QString &optionsText, bool multiple, QWidget *parent = nullptr);

    bool isCommitted() const { return committed_; }
    void setCommitted(bool committed) { committed_ = committed; }
    bool isMultiple() const { return multiple_; }
    // Checks the answer's letters and counts the topic as committed.
    void restoreAnswer(const QString &answer);

private:
    bool multiple_;
    bool committed_ = false;
};

} // namespace KX
