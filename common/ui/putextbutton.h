#pragma once

#include "puclickedwidget.h"

// A clickable area that paints nothing: its children or its parent show the looks.
class PUTextButton : public PUClickedWidget
{
    Q_OBJECT
public:
    explicit PUTextButton(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void *m_reserved = nullptr; // kept for the class's layout; unused
};
