#pragma once

#include "answercard.h"
#include "answercardbasewidget.h"

class QPushButton;

namespace KX {

class AnswerAnimationStacked;
class AnswerNavWidget;
class AnswerOptionSettingWidget;

// The teacher builds the card here: 1 to 5 topics, each with its correct letters.
class AnswerSettingWidget : public AnswerCardBaseWidget
{
    Q_OBJECT
public:
    explicit AnswerSettingWidget(QWidget *parent = nullptr);

    AnswerOptionSettingWidget *createTopicPage();
    void updateStartButton();
    // The server did not take the card: the teacher may try again.
    void onPrepareFailed();

    AnswerNavWidget *navigation() const { return nav_; }
    AnswerAnimationStacked *pages() const { return pages_; }
    AnswerOptionSettingWidget *topicPage(int index) const;
    QPushButton *addButton() const { return add_btn_; }
    QPushButton *startButton() const { return start_btn_; }

signals:
    void prepareAnswer(KX::AnswerCard::PrepareData data);

public slots:
    void addOne();
    void removeOne();
    void onCommitStateChanged(bool checked);
    void prepare();

private:
    AnswerNavWidget *nav_ = nullptr;
    AnswerAnimationStacked *pages_ = nullptr;
    QPushButton *add_btn_ = nullptr;
    QPushButton *start_btn_ = nullptr;
};

} // namespace KX
