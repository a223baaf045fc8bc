#pragma once

#include "pueventhandler.h"
#include "pustatusstyle.h"

#include <QMetaType>
#include <QUuid>
#include <QWidget>

// Base of the kit's small clickable items: paints its state style and reports clicks with an id.
class PUClickedWidget : public QWidget, public PUEventHandler
{
    Q_OBJECT
public:
    struct ID
    {
        int id = 0;
        QUuid uuid = QUuid::createUuid();
    };

    explicit PUClickedWidget(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    ID id() const { return m_id; }
    void setId(int id) { m_id.id = id; }

    PUStatusStyle statusStyle() const { return m_style; }
    void setStatusStyle(const PUStatusStyle &style);

signals:
    void sigClicked(PUClickedWidget::ID id);

protected:
    void doClicked() override;
    void paintEvent(QPaintEvent *event) override;

private:
    PUStatusStyle m_style;
    ID m_id;
};

Q_DECLARE_METATYPE(PUClickedWidget::ID)
