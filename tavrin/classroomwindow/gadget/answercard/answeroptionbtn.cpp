/*
 * Builds a fixed-size option button whose type number gives its letter and style-sheet name: type
 * 3 becomes "C" and "AnswerOptionBtn_C".
 */
#include "answeroptionbtn.h"

namespace KX {

namespace {
bool isLetter(int type) { return type >= AnswerOptionBtn::A && type <= AnswerOptionBtn::F; }
}

AnswerOptionBtn::AnswerOptionBtn(int type, QWidget *parent) : QPushButton(parent), type_(type)
{
    setFixedSize(46, 46);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setCursor(Qt::PointingHandCursor);
    // Buttons without a letter cannot be checked, so they never count as an answer.
    setCheckable(isLetter(type));
    QString name;
    if (type == AddOne)
        name = QStringLiteral("AddOne");
    else if (isLetter(type))
        name = letter();
    setObjectName(QStringLiteral("AnswerOptionBtn_") + name);
}

QString AnswerOptionBtn::letter() const
{
    return isLetter(type_) ? QString(QChar('A' + type_ - 1)) : QString();
}

} // namespace KX
