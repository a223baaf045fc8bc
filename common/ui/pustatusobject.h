#pragma once

#include <QString>

// One text per widget state (0 normal, 1 hover, 2 pressed, 3 disabled); empty ones fall back
// to the normal text.
class PUStatusObject
{
public:
    PUStatusObject() = default;
    PUStatusObject(const QString &normal, const QString &hover, const QString &pressed,
                   const QString &disabled);
    virtual ~PUStatusObject();

    QString value(int state) const;

protected:
    QString m_normal;
    QString m_hover;
    QString m_pressed;
    QString m_disabled;
};
