#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class PUTitleButtonWidget;

// Title bar of a content dialog: left, middle and right groups, a centred title and the window
// buttons at the top right (only close by default).
class PUDialogTitlebar : public QWidget
{
    Q_OBJECT
public:
    explicit PUDialogTitlebar(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void setTitle(const QString &title);
    QString title() const;
    void addWidget(QWidget *widget);
    void addLeftWidget(QWidget *widget);
    void addRightWidget(QWidget *widget);
    PUTitleButtonWidget *buttons() const { return m_buttons; }
    QLabel *titleLabel() const { return m_titleLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addTo(QHBoxLayout *group, QWidget *widget);

    QHBoxLayout *m_leftGroup = nullptr;
    QHBoxLayout *m_rightGroup = nullptr;
    QHBoxLayout *m_middleGroup = nullptr;
    PUTitleButtonWidget *m_buttons = nullptr;
    QLabel *m_titleLabel = nullptr;
};
