#pragma once

#include "answercard.h"
#include "answercardbasewidget.h"

#include <QSet>
#include <QVector>

class QPushButton;

namespace KX {

class AnswerAnimationStacked;
class AnswerNavChoiceWidget;
class AnswerOptionChoiceWidget;

// The student's choice page: one topic at a time, each committed on its own. A topic counts as
// stored only once the server took it; one the server refused goes again with the next commit.
class AnswerChoiceWidget : public AnswerCardBaseWidget
{
    Q_OBJECT
public:
    AnswerChoiceWidget(const AnswerCard::PrepareData &data, QWidget *parent);

    // The checked letters of every committed topic, in topic order.
    QVector<QString> answers() const;
    bool allCommitted() const;
    // Earlier answers, topic after topic: those topics count as committed and stored, and the
    // next one becomes current.
    void restoreAnswers(const QVector<QString> &answers);

    // The server's answer to a commit of the topic.
    void setCommitStored(int index);
    void setCommitFailed(int index);
    bool allStored() const;

    int total() const { return total_; }
    int currentIndex() const;
    AnswerOptionChoiceWidget *page(int index) const;
    AnswerNavChoiceWidget *navWidget() const { return nav_; }
    AnswerAnimationStacked *pages() const { return pages_; }
    QPushButton *commitButton() const { return commit_btn_; }

signals:
    void answerCommit(int index, QString answer);

public slots:
    void onCommitBtnClicked();
    void onOptionWidgetCommittableChanged(bool checked);

private:
    int pageCount() const;
    void showTopic(int index);

    AnswerNavChoiceWidget *nav_ = nullptr;
    AnswerAnimationStacked *pages_ = nullptr;
    QPushButton *commit_btn_ = nullptr;
    int total_ = 0;
    QVector<bool> stored_;
    QSet<int> failed_;
};

} // namespace KX
