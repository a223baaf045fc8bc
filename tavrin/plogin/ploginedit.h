#pragma once

#include "customlineedit.h"

// The text edit of every login input row: no input method, Return/Enter reported on its own,
// larger text once something is typed.
class PLoginEdit : public KX::CustomLineEdit
{
    Q_OBJECT
public:
    explicit PLoginEdit(QWidget *parent = nullptr);

signals:
    void enterKeyPress();

public slots:
    void slotTextChanged(QString txt);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
