/*
 * Sets an icon and a text side by side in a small frame that starts hidden. The frame's width
 * follows its text, since each new text refits it.
 */
#include "answersheetnameview.h"

#include <QHBoxLayout>
#include <QLabel>

namespace KX {

AnswerSheetNameView::AnswerSheetNameView(QWidget *parent) : QFrame(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("AnswerSheetNameView"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("AnswerSheetIcon"));
    icon->setFixedSize(16, 19);
    icon->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_text->setObjectName(QStringLiteral("AnswerSheetName"));
    m_text->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(14, 4, 14, 4);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
    hide();
}

void AnswerSheetNameView::setText(const QString &text)
{
    m_text->setText(text);
    // A new text changes the layout's hint but not the frame; a longer name would be cut off
    // without this.
    resize(layout()->sizeHint());
}

QString AnswerSheetNameView::text() const { return m_text->text(); }

} // namespace KX
