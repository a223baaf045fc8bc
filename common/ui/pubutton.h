#pragma once

#include "puclickewidget.h"

class QLabel;

// A clickable widget with a centred text label; its looks come from style-sheet rules for the
// object names that setStyleName gives.
class PUButton : public PUClickeWidget
{
    Q_OBJECT
public:
    explicit PUButton(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void setText(const QString &text);
    QString text() const;
    // Names the button "<class><n>" and its label "<class><n>_QLabel".
    void setStyleName(int n);
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label = nullptr;
};
