#pragma once

#include <QUuid>
#include <QWidget>

// A plain widget that reports a left click (press, then release anywhere) with its id and a
// unique id made at construction.
class PClickedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PClickedWidget(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void setId(int id) { m_id = id; }
    int id() const { return m_id; }
    QUuid uuid() const { return m_uuid; }

signals:
    void sigCliked(int id, QUuid uuid);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    int m_id = 0;
    QUuid m_uuid = QUuid::createUuid();
};
