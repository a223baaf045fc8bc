#pragma once

#include "puclickedwidget.h"
#include "pustatuscolor.h"
#include "pustatusicon.h"

#include <QFont>

// An optional state icon left of a line of text, text colours per state, and an unread-count
// badge or a red dot at the right.
class PUIconTextHButton : public PUClickedWidget
{
    Q_OBJECT
public:
    explicit PUIconTextHButton(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    // Size, colours, font and background from a preset number.
    PUIconTextHButton(int type, const QString &text, const QString &iconPath);

    void setIconPath(const QString &path);
    void setIconSize(const QSize &size);
    void setTextFont(const QFont &font);
    void setText(const QString &text);
    void setTextColors(const PUStatusColor &colors);
    void setSpacing(int spacing);
    void setLeftMargin(int margin);
    void setShowDot(bool show);
    int setBadgeCount(int count);

    QString text() const { return m_text; }
    QString iconPath() const { return m_icon.path(); }
    QSize iconSize() const { return m_iconSize; }
    QFont textFont() const { return m_textFont; }
    PUStatusColor textColors() const { return m_textColors; }
    int spacing() const { return m_spacing; }
    int leftMargin() const { return m_leftMargin; }
    int badgeCount() const { return m_badgeCount; }
    bool showDot() const { return m_showDot; }

    // Where the icon (empty when there is none) and the text's left edge go, in widget
    // coordinates.
    QRect iconRect() const;
    int textX() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void placement(QRect *iconRect, int *textX) const;

    PUStatusIcon m_icon;
    QSize m_iconSize;
    QFont m_textFont;
    QString m_text;
    PUStatusColor m_textColors;
    int m_spacing = 10;
    int m_leftMargin = 0;
    int m_badgeCount = 0;
    bool m_showDot = false;
};
