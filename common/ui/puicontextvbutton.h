/*
 * Both rectangles are computed from the current size on each call, so a resize needs no stored
 * layout to be refreshed.
 */
#pragma once

#include "puclickedwidget.h"
#include "pustatusicon.h"

#include <QFont>

// A state icon above a centred text.
class PUIconTextVButton : public PUClickedWidget
{
    Q_OBJECT
public:
    explicit PUIconTextVButton(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void setIconPath(const QString &path);
    void setText(const QString &text);
    void setTextFont(const QFont &font);
    QString text() const { return m_text; }

    QRect iconRect() const;
    // Derived from iconRect(), so changing the icon's proportions moves the text as well.
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PUStatusIcon m_icon;
    QString m_text;
    QFont m_textFont;
};
