#pragma once

#include "puclickedwidget.h"
#include "pustatusicon.h"

// A clickable item that paints an SVG icon whose file follows the state.
class PUIconButton : public PUClickedWidget
{
    Q_OBJECT
public:
    explicit PUIconButton(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // The normal-state SVG; its "_normal" part names the other states' files.
    void setIconPath(const QString &path);
    QString iconPath() const { return m_icon.path(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PUStatusIcon m_icon;
};
