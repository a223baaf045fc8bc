/*
 * Composes the centred title line of a choice page from the topic number, the kind of choice and
 * the topic count.
 */
#include "answernavchoicewidget.h"

#include "klocale.h"

#include <QHBoxLayout>
#include <QLabel>

namespace KX {

void AnswerNavChoiceWidget::setTopicTitle(bool multiple, int number, int total)
{
    // Empties the layout but keeps title_label_, so that the label can be added again below
    // without stretches piling up on each call.
    reset(false);
    const Locale &texts = Locale::GetInstance();
    QString title;
    if (number > 0)
        title = QStringLiteral("%1.").arg(number);
    title += texts.GetStringFromID(QStringLiteral("IDS_CHOICE_ANSWER")) + QStringLiteral("  (")
             + texts.GetStringFromID(multiple ? QStringLiteral("IDS_MULTI_CHOICE") : QStringLiteral("IDS_SINGLE_CHOICE"))
             + QStringLiteral(")   ") + texts.GetStringFromID(QStringLiteral("IDS_TOPIC_COUNT")).arg(total);
    title_label_->setText(title);
    layout_->addStretch();
    layout_->addWidget(title_label_);
    layout_->addStretch();
}

} // namespace KX
