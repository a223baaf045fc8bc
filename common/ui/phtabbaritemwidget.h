#pragma once

#include "pclickedwidget.h"

#include <QString>

#include <memory>

class QLabel;

// One tab of a PHTabBar: its id and text.
struct PHTabBarItem
{
    int id = 0;
    QString text;
};

namespace Ui {
class PHTabBarItemWidget;
}

// A text tab with an underline shown while it is selected.
class PHTabBarItemWidget : public PClickedWidget
{
    Q_OBJECT
public:
    PHTabBarItemWidget(const PHTabBarItem &item, QWidget *parent = nullptr);
    ~PHTabBarItemWidget() override;

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    int itemId() const { return m_itemId; }
    QString text() const { return m_text; }
    QLabel *label() const;
    QWidget *underline() const;

signals:
    void sigItemClicked(int id);

private slots:
    void onCliked(int id, QUuid uuid);

private:
    void applyStyle();

    std::unique_ptr<Ui::PHTabBarItemWidget> ui;
    bool m_selected = false;
    int m_itemId = 0;
    QString m_text;
};
