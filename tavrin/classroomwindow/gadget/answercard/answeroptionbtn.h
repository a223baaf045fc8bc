#pragma once

#include <QPushButton>

namespace KX {

// One option of a topic: type 0 adds an option, 1 to 6 are the letters A to F, any other number
// is an unnamed button. Drawn by the style sheet from its object name.
class AnswerOptionBtn : public QPushButton
{
    Q_OBJECT
public:
    enum Type { AddOne = 0, A = 1, F = 6, Unnamed = 7 };

    explicit AnswerOptionBtn(int type, QWidget *parent = nullptr);

    int type() const { return type_; }
    // "A" to "F", empty for the others.
    QString letter() const;

private:
    int type_;
};

} // namespace KX
