/*
 * Lays out a line that holds either a centred title or a row of exclusive topic buttons, and
 * switches between the two through reset. The button group maps each button to its topic index,
 * which navTo reports on a click and which also keys the corner marks. The remove button and the
 * marks lie outside the layout: hovering places the first, painting places the second. Only the
 * last topic can be removed.
 */
#include "answernavwidget.h"

#include "klocale.h"
#include "roundcornermark.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace KX {

namespace {
constexpr int kRemoveSize = 18;
constexpr int kMarkSize = 8;
}

AnswerNavWidget::AnswerNavWidget(QWidget *parent) : QFrame(parent)
{
    setFixedHeight(62);
    // Without tracking, mouseMoveEvent would come only while a mouse button is held, and hovering
    // could not show or hide the remove button.
    setMouseTracking(true);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(14);
    title_label_ = new QLabel(this);
    title_label_->setObjectName(QStringLiteral("AnswerNavWidget_Label"));
    remove_btn_ = new QPushButton(this);
    remove_btn_->setObjectName(QStringLiteral("AnswerOptionWidget_btn"));
    remove_btn_->setFixedSize(kRemoveSize, kRemoveSize);
    remove_btn_->setCursor(Qt::PointingHandCursor);
    remove_btn_->hide();
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    connect(remove_btn_, &QPushButton::clicked, this, &AnswerNavWidget::removeOneNavBtn);
    reset(false);
    title_label_->setText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_CHOICE_ANSWER")));
    layout_->addStretch();
    layout_->addWidget(title_label_);
    layout_->addStretch();
}

void AnswerNavWidget::reset(bool buttonMode)
{
    // Deletes the widgets that are in the layout, except the title, which is kept for reuse. The
    // remove button is never in the layout and so survives.
    while (QLayoutItem *item = layout_->takeAt(0)) {
        // A deleted button leaves its group by itself.
        if (QWidget *w = item->widget(); w && w != title_label_)
            delete w;
        delete item;
    }
    nav_btns_.clear();
    title_label_->setVisible(!buttonMode);
    if (!buttonMode)
        remove_btn_->hide();
    button_mode_ = buttonMode;
}

void AnswerNavWidget::addNavBtn(int index)
{
    // A line that starts at a later topic gets the first one too: addNavBtn(1) on an empty line
    // makes buttons 0 and 1.
    if (nav_btns_.isEmpty() && index > 0)
        addNavBtn(0);
    QPushButton *btn = createNavBtn(index);
    if (button_mode_) {
        // The last layout item is the stretch that keeps the buttons to the left, so a new button
        // goes in before it: with two buttons the count is 3 and the third lands at position 2.
        layout_->insertWidget(layout_->count() - 1, btn);
    } else {
        // The new button is not in the layout yet, so this reset does not delete it.
        reset(true);
        layout_->addWidget(btn);
        layout_->addStretch();
    }
    nav_btns_.append(btn);
}

QPushButton *AnswerNavWidget::createNavBtn(int index)
{
    auto *btn = new QPushButton(this);
    btn->setObjectName(QStringLiteral("AnswerNavWidget_Btn"));
    btn->setFixedSize(60, 24);
    btn->setCheckable(true);
    btn->setText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_TOPIC_NUMBER")).arg(index + 1));
    btn->setCursor(Qt::PointingHandCursor);
    btn->installEventFilter(this);
    connect(btn, &QPushButton::clicked, this, &AnswerNavWidget::onNavBtnClicked);
    group_->addButton(btn, index);
    // The newest topic is the one being edited.
    btn->setChecked(true);
    return btn;
}

void AnswerNavWidget::onNavBtnClicked()
{
    if (auto *btn = qobject_cast<QPushButton *>(sender()))
        emit navTo(group_->id(btn));
}

void AnswerNavWidget::removeOneNavBtn()
{
    if (nav_btns_.isEmpty())
        return;
    QPushButton *last = nav_btns_.takeLast();
    // The id must be read while the button is still in the group; after removeButton it would be
    // -1.
    removeCornerMark(group_->id(last));
    layout_->removeWidget(last);
    group_->removeButton(last);
    delete last;
    remove_btn_->hide();
    // Reached when the removed topic was the checked one. setChecked emits no clicked signal, so
    // navTo stays silent and listeners have only oneBtnRemoved to go by.
    if (!group_->checkedButton() && !nav_btns_.isEmpty())
        nav_btns_.last()->setChecked(true);
    emit oneBtnRemoved();
}

QWidget *AnswerNavWidget::cornerMark(int index, bool remove)
{
    if (remove) {
        removeCornerMark(index);
        return nullptr;
    }
    if (index < 0 || index >= nav_btns_.size())
        return nullptr;
    if (QWidget *mark = corner_marks_.value(index))
        return mark;
    auto *mark = new RoundCornerMark(-1, -1, this);
    mark->setFixedSize(kMarkSize, kMarkSize);
    mark->hide();
    corner_marks_.insert(index, mark);
    return mark;
}

void AnswerNavWidget::removeCornerMark(int index)
{
    delete corner_marks_.take(index);
}

void AnswerNavWidget::setNavChecked(int index)
{
    if (QAbstractButton *btn = group_->button(index))
        btn->setChecked(true);
}

void AnswerNavWidget::showRemoveButton()
{
    if (!removable_ || nav_btns_.isEmpty())
        return;
    const QRect last = nav_btns_.last()->geometry();
    // Sits just above the button and to its right: for a button 60 wide at (0, 19), right() is 59
    // and the remove button goes to (61, 1).
    remove_btn_->move(last.topRight() + QPoint(2, -kRemoveSize));
    remove_btn_->show();
    remove_btn_->raise();
}

bool AnswerNavWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A single remaining topic never gets the remove button from hovering.
    if (button_mode_ && nav_btns_.size() > 1 && watched == nav_btns_.last() && event->type() == QEvent::Enter
        && remove_btn_->isHidden()) {
        showRemoveButton();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void AnswerNavWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (button_mode_ && nav_btns_.size() > 1) {
        const QRect last = nav_btns_.last()->geometry();
        // Reaches 4 pixels past the 60-pixel button and, with the corner area, bridges the way to
        // the remove button so that it does not vanish while the mouse moves there.
        const QRect near(last.left(), last.top() - 3, 64, last.height() + 3);
        const QRect corner(last.right() + 1, last.top() - kRemoveSize, kRemoveSize, kRemoveSize);
        if (near.contains(event->pos()) || corner.contains(event->pos()))
            showRemoveButton();
        else
            remove_btn_->hide();
    }
    QFrame::mouseMoveEvent(event);
}

void AnswerNavWidget::paintEvent(QPaintEvent *event)
{
    // Placing the marks at paint time lets them follow the buttons after the layout has moved
    // them.
    placeCornerMarks();
    QFrame::paintEvent(event);
}

void AnswerNavWidget::placeCornerMarks()
{
    for (auto it = corner_marks_.constBegin(); it != corner_marks_.constEnd(); ++it) {
        QAbstractButton *btn = group_->button(it.key());
        if (!btn)
            continue;
        const bool last = !nav_btns_.isEmpty() && btn == nav_btns_.last();
        // The checked topic shows no mark, nor does the last one while the remove button occupies
        // its corner.
        if (btn->isChecked() || (last && !remove_btn_->isHidden())) {
            it.value()->hide();
        } else {
            it.value()->move(btn->geometry().topRight() - QPoint(5, 5));
            it.value()->show();
            it.value()->raise();
        }
    }
}

} // namespace KX
