#pragma once

#include <QColor>
#include <QString>

// One colour per widget state (0 normal, 1 hover, 2 pressed, 3 disabled), stored already
// translated through the current theme.
class PUStatusColor
{
public:
    PUStatusColor();
    explicit PUStatusColor(const QString &color);
    // An empty hover, pressed or disabled text takes the normal colour.
    PUStatusColor(const QString &normal, const QString &hover, const QString &pressed,
                  const QString &disabled);

    QColor color(int state) const;
    QString text(int state) const;
    void setText(int state, const QString &color);

private:
    QString m_colors[4];
};
