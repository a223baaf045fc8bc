#pragma once

#include "answercardbasewidget.h"

#include <QHash>
#include <QPointer>
#include <QVector>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace KX {

// The student's answers beside the right ones, each marked right or wrong. Before the results
// are public it is the waiting page: empty right answers and a message to wait.
class AnswerResultWidget : public AnswerCardBaseWidget
{
    Q_OBJECT
public:
    AnswerResultWidget(const QVector<QString> &myAnswers, const QVector<QString> &rightAnswers, QWidget *parent);

    void setMessage(const QString &text);
    QString message() const;
    // The results came: both columns are built anew and marked.
    void showRightAnswers(const QVector<QString> &rightAnswers);

    // What the columns show, row by row, and the mark's object name of a row ("" unmarked).
    QStringList myAnswerTexts() const;
    QStringList rightAnswerTexts() const;
    QString markOf(int index) const;

private:
    QFrame *buildMyAnswers(const QVector<QString> &my, const QVector<QString> &right);
    QFrame *buildRightAnswers(const QVector<QString> &right);
    QFrame *buildColumn(const QString &headId);
    QHBoxLayout *buildRow(int index, const QString &text, bool markable);
    void markAnswers(const QVector<QString> &my, const QVector<QString> &right);

    QHash<int, QPointer<QLabel>> marks_;
    QFrame *my_column_ = nullptr;
    QFrame *right_column_ = nullptr;
    QHBoxLayout *columns_row_ = nullptr;
    QVector<QString> my_answers_;
    QLabel *message_ = nullptr;
};

} // namespace KX
