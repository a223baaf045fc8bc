/*
 * Lets the teacher change the number of options of one topic. Adding puts a new button before
 * AddOne until kMaxOptions is reached, and removing takes away the last button only, so the
 * options stay numbered without gaps. One small remove button is shared by all options: the mouse
 * handlers move it to the last option and hide it again when the pointer is elsewhere.
 */
#include "answeroptionsettingwidget.h"

#include "answeroptionbtn.h"
#include "flowlayout.h"

#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace KX {

AnswerOptionSettingWidget::AnswerOptionSettingWidget(QWidget *parent) : AnswerOptionWidget(parent)
{
    // Without tracking, Qt sends move events only while a mouse button is held, and the remove
    // button would not follow the hovering pointer.
    setMouseTracking(true);
    // Not in the option group: AddOne is no answer.
    add_one_ = new AnswerOptionBtn(0, this);
    layout_->addWidget(add_one_);
    remove_btn_ = new QPushButton(this);
    remove_btn_->setObjectName(QStringLiteral("AnswerOptionWidget_btn"));
    remove_btn_->setFixedSize(18, 18);
    remove_btn_->setCursor(Qt::PointingHandCursor);
    remove_btn_->hide();
    connect(add_one_, &QPushButton::clicked, this, &AnswerOptionSettingWidget::onAddOneClicked);
    connect(remove_btn_, &QPushButton::clicked, this, &AnswerOptionSettingWidget::onCloseBtnClicked);
}

void AnswerOptionSettingWidget::addOption()
{
    const int n = buttons_.size() + 1;
    if (n > kMaxOptions)
        return;
    // AddOne is taken out and put back so that it stays behind the new option. At the maximum it
    // stays out of the layout and hidden.
    layout_->removeWidget(add_one_);
    addOptionButton(n);
    if (n == kMaxOptions) {
        add_one_->hide();
    } else {
        layout_->addWidget(add_one_);
        add_one_->show();
    }
}

void AnswerOptionSettingWidget::onAddOneClicked()
{
    addOption();
}

void AnswerOptionSettingWidget::onCloseBtnClicked()
{
    // A topic keeps at least two options.
    if (buttons_.size() <= 2)
        return;
    AnswerOptionBtn *last = buttons_.takeLast();
    group_->removeButton(last);
    layout_->removeWidget(last);
    // AddOne is hidden when the maximum was reached, and then it has to return to the layout.
    // Otherwise it still has its place there.
    if (add_one_->isHidden()) {
        layout_->addWidget(add_one_);
        add_one_->show();
    }
    remove_btn_->hide();
    delete last;
    // The removed option may have been the checked one, so listeners are made to look at the topic
    // again.
    emit commitableChanged(false);
}

AnswerOptionBtn *AnswerOptionSettingWidget::lastOption() const
{
    return buttons_.isEmpty() ? nullptr : buttons_.last();
}

void AnswerOptionSettingWidget::showRemoveButton()
{
    AnswerOptionBtn *last = lastOption();
    if (!last)
        return;
    const QRect r = last->geometry();
    // Centres the button on the option's top right corner: with a right edge of 79 and a top of
    // 10, the 18 pixel button moves to 70, 1.
    remove_btn_->move(r.right() - remove_btn_->width() / 2, r.top() - remove_btn_->height() / 2);
    remove_btn_->show();
    remove_btn_->raise();
}

bool AnswerOptionSettingWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter && buttons_.size() > 2) {
        auto *btn = qobject_cast<AnswerOptionBtn *>(watched);
        // Options are numbered from 1, so the last one's type equals their count. AddOne has type
        // 0 and cannot match.
        if (btn && btn->type() == buttons_.size()) {
            showRemoveButton();
            return true;
        }
    }
    return AnswerOptionWidget::eventFilter(watched, event);
}

void AnswerOptionSettingWidget::leaveEvent(QEvent *event)
{
    remove_btn_->hide();
    AnswerOptionWidget::leaveEvent(event);
}

void AnswerOptionSettingWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (buttons_.size() >= 3) {
        const QRect near = lastOption()->geometry().adjusted(-2, -2, 2, 2);
        if (near.contains(event->pos()) || remove_btn_->geometry().contains(event->pos()))
            showRemoveButton();
        else
            remove_btn_->hide();
    }
    AnswerOptionWidget::mouseMoveEvent(event);
}

} // namespace KX
