#pragma once

#include "answeroptionwidget.h"

class QPushButton;

namespace KX {

class AnswerOptionBtn;

// One topic of the set-up page: its options grow with AddOne up to F and shrink from the last
// one down to B.
class AnswerOptionSettingWidget : public AnswerOptionWidget
{
    Q_OBJECT
public:
    explicit AnswerOptionSettingWidget(QWidget *parent = nullptr);

    void addOption() override;
    void showRemoveButton();

    AnswerOptionBtn *addOneButton() const { return add_one_; }
    QPushButton *removeButton() const { return remove_btn_; }

public slots:
    void onAddOneClicked();
    void onCloseBtnClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    AnswerOptionBtn *lastOption() const;

    AnswerOptionBtn *add_one_ = nullptr;
    QPushButton *remove_btn_ = nullptr;
};

} // namespace KX
