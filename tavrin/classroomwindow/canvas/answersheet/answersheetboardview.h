#pragma once

#include "layerboardview.h"

namespace KX {

// The answer sheet's board: one page per student.
class AnswerSheetBoardView : public MultiplePageBoardView
{
    Q_OBJECT
public:
    explicit AnswerSheetBoardView(QWidget *parent = nullptr);

    // The sheet selects a page: pageChanged first, then the page is shown.
    void selectPage(int page);

signals:
    void pageChanged(int page);
};

} // namespace KX
