#pragma once

#include "puwidget.h"

#include <QMetaType>
#include <QUuid>

// A state-painted widget that reports clicks and hover with an id; by default it paints
// through the style sheet as a push button.
class PUClickeWidget : public PUWidget
{
    Q_OBJECT
public:
    struct ID
    {
        int id = 0;
        QUuid uuid = QUuid::createUuid();
    };

    explicit PUClickeWidget(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void setId(int id) { m_id.id = id; }
    ID id() const { return m_id; }
    // A selected item paints as pressed until the next release on it.
    void setSelected(bool selected);
    bool isSelected() const { return m_pressed; }

    int state() override;

signals:
    void sigClicked(PUClickeWidget::ID id);
    void sigHoverEnter(PUClickeWidget::ID id);
    void sigHoverLeave(PUClickeWidget::ID id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pressed = false;
    ID m_id;
};

Q_DECLARE_METATYPE(PUClickeWidget::ID)
