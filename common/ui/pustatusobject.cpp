/*
 * Keeps the four texts as given and applies the fallback on each read, so an empty hover text
 * follows whatever the normal text is at that time.
 */
#include "pustatusobject.h"

PUStatusObject::PUStatusObject(const QString &normal, const QString &hover, const QString &pressed,
                               const QString &disabled)
    : m_normal(normal), m_hover(hover), m_pressed(pressed), m_disabled(disabled)
{
}

PUStatusObject::~PUStatusObject() = default;

QString PUStatusObject::value(int state) const
{
    const QString *text = &m_normal;
    switch (state) {
    case 1: text = &m_hover; break;
    case 2: text = &m_pressed; break;
    case 3: text = &m_disabled; break;
    default: break;
    }
    return text->isEmpty() ? m_normal : *text;
}
