#pragma once

#include <QFrame>
#include <QVector>

class QAbstractButton;
class QButtonGroup;

namespace KX {

class AnswerOptionBtn;
class FlowLayout;

// The option types an options text stands for: its last letter n of A to F gives 1 to n, so
// "ABCD" and "D" both give A to D; any other last character, or an empty text, gives none.
QVector<int> optionTypesFromText(const QString &text);

// The option buttons of one topic, wrapped in rows.
class AnswerOptionWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxOptions = 6;

    explicit AnswerOptionWidget(QWidget *parent = nullptr);

    // The next letter, up to F.
    virtual void addOption();
    AnswerOptionBtn *addOptionButton(int type);

    bool hasChecked() const;
    int optionCount() const { return buttons_.size(); }
    QString optionLetters() const;
    // The checked letters in button order ("AC").
    QString checkedLetters() const;
    QVector<AnswerOptionBtn *> buttons() const { return buttons_; }
    QButtonGroup *buttonGroup() const { return group_; }

signals:
    void commitableChanged(bool checked);

public slots:
    void onOptionClicked(QAbstractButton *button);

protected:
    QVector<AnswerOptionBtn *> buttons_;
    FlowLayout *layout_ = nullptr;
    QButtonGroup *group_ = nullptr;
};

} // namespace KX
