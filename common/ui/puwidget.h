#pragma once

#include "pubasedialog.h"

#include <QWidget>

// A widget painted by its state painter, or through the style sheet when asked to.
class PUWidget : public QWidget, public PUBaseDialog
{
    Q_OBJECT
public:
    explicit PUWidget(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void setStyleSheetPainted(bool on) { m_styleSheetPainted = on; }
    bool isStyleSheetPainted() const { return m_styleSheetPainted; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_styleSheetPainted = false;
};
