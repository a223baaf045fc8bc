#pragma once

#include "answersheetuser.h"
#include "qmlwidget.h"

namespace KX {

// The teacher's floating control panel of the answer sheet.
class AnswerSheetMainView : public QmlWidget
{
    Q_OBJECT
public:
    explicit AnswerSheetMainView(QWidget *parent = nullptr);

    void setPage(int page);
    void setAction(int action);
    void setUsers(const AnswerSheetUserList &users);

signals:
    void userChanged(int page);
    void closeButtonClicked();
    void startButtonClicked();
    void checkButtonClicked();
    void finishButtonClicked();

public slots:
    void onDragging(int x, int y);
};

} // namespace KX
