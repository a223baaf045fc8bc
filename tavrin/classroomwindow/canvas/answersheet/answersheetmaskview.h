#pragma once

#include <QFrame>

namespace KX {

// Darkens what lies under the sheet while it runs.
class AnswerSheetMaskView : public QFrame
{
    Q_OBJECT
public:
    explicit AnswerSheetMaskView(QWidget *parent = nullptr);
};

} // namespace KX
