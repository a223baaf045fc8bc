/*
 * Holds the option buttons of one topic in three places that addOptionButton keeps in step: the
 * flow layout, the button group and buttons_. The group turns a user's click into
 * commitableChanged, while the letters and the checked state are read from buttons_, whose order
 * fixes the order of the letters.
 */
#include "answeroptionwidget.h"

#include "answeroptionbtn.h"
#include "flowlayout.h"

#include <QButtonGroup>

namespace KX {

QVector<int> optionTypesFromText(const QString &text)
{
    QVector<int> types;
    if (text.isEmpty())
        return types;
    const QChar last = text.back();
    if (last < QLatin1Char('A') || last > QLatin1Char('F'))
        return types;
    // For "ABCD" the last letter gives 68 - 65 + 1 = 4, so types 1 to 4 follow.
    const int n = last.unicode() - 'A' + 1;
    for (int t = 1; t <= n; ++t)
        types.append(t);
    return types;
}

AnswerOptionWidget::AnswerOptionWidget(QWidget *parent) : QFrame(parent)
{
    layout_ = new FlowLayout(this, -1, 40, 20);
    layout_->setContentsMargins(38, 0, 38, 0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(false);
    connect(group_, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &AnswerOptionWidget::onOptionClicked);
}

void AnswerOptionWidget::addOption()
{
    if (buttons_.size() >= kMaxOptions)
        return;
    // Counts on the buttons being A onwards without a gap: after four of them the next type is 5,
    // the letter E.
    addOptionButton(buttons_.size() + 1);
}

AnswerOptionBtn *AnswerOptionWidget::addOptionButton(int type)
{
    auto *btn = new AnswerOptionBtn(type, this);
    btn->installEventFilter(this);
    layout_->addWidget(btn);
    buttons_.append(btn);
    group_->addButton(btn);
    return btn;
}

// The group's own checked button is kept only for an exclusive group.
bool AnswerOptionWidget::hasChecked() const
{
    for (const AnswerOptionBtn *btn : buttons_) {
        if (btn->isChecked())
            return true;
    }
    return false;
}

QString AnswerOptionWidget::optionLetters() const
{
    QString letters;
    for (const AnswerOptionBtn *btn : buttons_)
        letters += btn->letter();
    return letters;
}

QString AnswerOptionWidget::checkedLetters() const
{
    QString letters;
    // Goes by button order, not click order: C checked before A still gives "AC", which the text
    // comparison of answers depends on.
    for (const AnswerOptionBtn *btn : buttons_) {
        if (btn->isChecked())
            letters += btn->letter();
    }
    return letters;
}

void AnswerOptionWidget::onOptionClicked(QAbstractButton *button) { emit commitableChanged(button->isChecked()); }

} // namespace KX
