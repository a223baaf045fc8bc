#pragma once

#include "pucontentdialog.h"

namespace KX {

// Base of every answer-card page: a content dialog over the canvas that shows itself again when
// the classroom window enters or leaves full screen (the window change would hide it).
class AnswerCardBaseWidget : public PUContentDialog
{
    Q_OBJECT
public:
    explicit AnswerCardBaseWidget(QWidget *parent);

    void setCloseButtonVisible(bool visible);
};

} // namespace KX
