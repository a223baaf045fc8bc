/*
 * A frame drawn at 20 percent opacity that stays hidden until its owner shows it.
 */
#include "answersheetmaskview.h"

#include <QGraphicsOpacityEffect>

namespace KX {

AnswerSheetMaskView::AnswerSheetMaskView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("AnswerSheetMaskView"));
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.2);
    setGraphicsEffect(effect);
    hide();
}

} // namespace KX
