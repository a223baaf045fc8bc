/*
 * Shows the student's answers beside the right ones, one numbered row per topic, with a right or
 * wrong mark on the student's side. buildMyAnswers creates the rows and fills marks_, and
 * markAnswers then gives those labels their verdict, so it has to run second. The card can open
 * before the right answers are known; showRightAnswers later builds both columns anew and marks
 * them.
 */
#include "answerresultwidget.h"

#include "klocale.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace KX {

namespace {
// Number of numbered but blank rows in the right-hand column while no right answers are known.
constexpr int kEmptyRows = 5;

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QStringList answerTexts(const QFrame *column)
{
    QStringList list;
    if (!column)
        return list;
    // The rows' number labels carry another object name, so only the answer texts are collected.
    for (const QLabel *label : column->findChildren<QLabel *>(QStringLiteral("AnswerResultWidget_answer")))
        list << label->text();
    return list;
}
} // namespace

AnswerResultWidget::AnswerResultWidget(const QVector<QString> &myAnswers, const QVector<QString> &rightAnswers,
                                       QWidget *parent)
    : AnswerCardBaseWidget(parent), my_answers_(myAnswers)
{
    setDialogFixedSize(410, 315);
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle(text("IDS_ANSWER_CARD"));

    message_ = new QLabel(text("IDS_ANSWER_END"), contentWidget());
    message_->setObjectName(QStringLiteral("AnswerNavWidget_Label"));
    message_->setAlignment(Qt::AlignCenter);

    right_column_ = buildRightAnswers(rightAnswers);
    my_column_ = buildMyAnswers(myAnswers, rightAnswers);

    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(16);
    layout->addWidget(message_);
    layout->addSpacing(16);
    columns_row_ = new QHBoxLayout;
    columns_row_->setContentsMargins(0, 0, 0, 0);
    columns_row_->setSpacing(0);
    columns_row_->addWidget(my_column_);
    columns_row_->addWidget(right_column_);
    layout->addLayout(columns_row_);
    layout->addStretch();

    // Needs the mark labels that buildMyAnswers has put into marks_; with no right answers it
    // leaves them blank.
    markAnswers(myAnswers, rightAnswers);
    setCloseButtonVisible(false);
}

void AnswerResultWidget::setMessage(const QString &message) { message_->setText(message); }

QString AnswerResultWidget::message() const { return message_->text(); }

QFrame *AnswerResultWidget::buildColumn(const QString &headId)
{
    auto *column = new QFrame(contentWidget());
    column->setFixedSize(200, 200);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *head = new QLabel(Locale::GetInstance().GetStringFromID(headId), column);
    head->setObjectName(QStringLiteral("AnswerResultWidget_msg"));
    head->setAlignment(Qt::AlignCenter);
    layout->addWidget(head);
    return column;
}

QFrame *AnswerResultWidget::buildMyAnswers(const QVector<QString> &my, const QVector<QString> &right)
{
    // The old column's marks go with it.
    marks_.clear();
    QFrame *column = buildColumn(QStringLiteral("IDS_MY_ANSWERS"));
    auto *layout = static_cast<QVBoxLayout *>(column->layout());
    // Without right answers there is one row per given answer. With them, their count rules: two
    // answers against three right ones give a third row with "-", and answers beyond the right
    // ones get no row.
    if (right.isEmpty()) {
        for (int i = 0; i < my.size(); ++i)
            layout->addLayout(buildRow(i, my.at(i), true));
    } else {
        for (int i = 0; i < right.size(); ++i)
            layout->addLayout(buildRow(i, i < my.size() ? my.at(i) : QStringLiteral("-"), true));
    }
    layout->addStretch();
    return column;
}

QFrame *AnswerResultWidget::buildRightAnswers(const QVector<QString> &right)
{
    QFrame *column = buildColumn(QStringLiteral("IDS_RIGHT_RESULTS"));
    auto *layout = static_cast<QVBoxLayout *>(column->layout());
    const int rows = right.isEmpty() ? kEmptyRows : right.size();
    // value(i) gives an empty text for the placeholder rows, where indexing with at(i) would be
    // out of range.
    for (int i = 0; i < rows; ++i)
        layout->addLayout(buildRow(i, right.value(i), false));
    layout->addStretch();
    return column;
}

QHBoxLayout *AnswerResultWidget::buildRow(int index, const QString &answer, bool markable)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addStretch();
    // The labels start without a parent; they become children of the column when the caller adds
    // this row to the column's layout, which is what lets answerTexts find them.
    auto *number = new QLabel(QString::number(index + 1));
    number->setObjectName(QStringLiteral("AnswerResultWidget_msg"));
    row->addWidget(number);
    auto *label = new QLabel(answer);
    label->setObjectName(QStringLiteral("AnswerResultWidget_answer"));
    label->setMinimumSize(44, 28);
    label->setMaximumHeight(28);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = QApplication::font();
    // Spreads the letters of a multiple-choice answer such as "AC" apart.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    label->setFont(font);
    row->addWidget(label);
    if (markable) {
        auto *mark = new QLabel;
        mark->setFixedSize(17, 17);
        // Keyed by the zero-based topic index. Only the student's column may be markable, since
        // rows of a second one would replace these entries.
        marks_.insert(index, mark);
        row->addWidget(mark);
    }
    row->addStretch();
    return row;
}

void AnswerResultWidget::markAnswers(const QVector<QString> &my, const QVector<QString> &right)
{
    if (my.isEmpty() || right.isEmpty())
        return;
    // Topics the student did not answer lie beyond n and get no mark at all, not a wrong one.
    const int n = std::min(my.size(), right.size());
    for (int i = 0; i < n; ++i) {
        QLabel *mark = marks_.value(i);
        // A topic whose right answer is empty cannot be judged and stays unmarked.
        if (!mark || right.at(i).isEmpty())
            continue;
        // Letters come in button order, so only the same text is right: A against AC is wrong.
        mark->setObjectName(my.at(i) == right.at(i) ? QStringLiteral("AnswerResultWidget_right")
                                                    : QStringLiteral("AnswerResultWidget_wrong"));
        // The style sheet selects by object name, and a changed name takes effect only after the
        // style is applied anew.
        mark->style()->unpolish(mark);
        mark->style()->polish(mark);
    }
}

void AnswerResultWidget::showRightAnswers(const QVector<QString> &rightAnswers)
{
    // The student's column is rebuilt too, because its row count depends on the right answers:
    // unanswered topics now gain their "-" rows. This also points marks_ at the new labels before
    // the old ones are deleted.
    QFrame *my = buildMyAnswers(my_answers_, rightAnswers);
    QFrame *right = buildRightAnswers(rightAnswers);
    columns_row_->replaceWidget(my_column_, my);
    columns_row_->replaceWidget(right_column_, right);
    delete my_column_;
    delete right_column_;
    my_column_ = my;
    right_column_ = right;
    markAnswers(my_answers_, rightAnswers);
    // Replaces whatever text setMessage has put there before.
    setMessage(text("IDS_ANSWER_END"));
}

QStringList AnswerResultWidget::myAnswerTexts() const { return answerTexts(my_column_); }

QStringList AnswerResultWidget::rightAnswerTexts() const { return answerTexts(right_column_); }

QString AnswerResultWidget::markOf(int index) const
{
    // A label that got no verdict still has an empty object name, so it gives an empty text just
    // like an index without a row.
    const QLabel *mark = marks_.value(index);
    if (!mark || mark->objectName().startsWith(QLatin1String("AnswerResultWidget_")) == false)
        return QString();
    return mark->objectName();
}

} // namespace KX
