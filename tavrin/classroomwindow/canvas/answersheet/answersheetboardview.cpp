/*
 * Sends pageChanged before the switch, so a listener has its label ready when the page appears.
 */
#include "answersheetboardview.h"

namespace KX {

AnswerSheetBoardView::AnswerSheetBoardView(QWidget *parent) : MultiplePageBoardView(parent)
{
    setObjectName(QStringLiteral("AnswerSheetBoardView"));
}

void AnswerSheetBoardView::selectPage(int page)
{
    emit pageChanged(page);
    setCurrentPage(page);
}

} // namespace KX
