#ifndef BMSHAPE_H
#define BMSHAPE_H

#include "bmbase.h"

#include <QPainterPath>

// An element that contributes an outline: rectangle, ellipse, free-form path, rounded corners.
class BMShape : public BMBase
{
public:
    // Builds the shape item of the "ty" of the definition, or null for kinds not supported.
    static BMBase *construct(const QJsonObject &definition, BMBase *parent);
    static bool isShape(const BMBase *element);

    const QPainterPath &path() const { return m_path; }
    // Modifiers of the same group (rounded corners, trim paths) replace the outline.
    void setPath(const QPainterPath &path)
    {
        m_path = path;
        m_ownOutline = false;
    }
    // Whether path() is still the shape's own outline, untouched by a modifier.
    bool hasOwnOutline() const { return m_ownOutline; }
    // The outline with its sharp corners rounded by the radius.
    virtual QPainterPath roundedPath(qreal radius) const;

protected:
    explicit BMShape(Type type) : BMBase(type) {}
    BMShape(const BMShape &other) = default;
    void parseDirection(const QJsonObject &definition);
    // Sets the outline, honouring the drawing direction.
    void setOutline(QPainterPath path);

    QPainterPath m_path;
    bool m_reversed = false;
    bool m_ownOutline = true;
};

#endif // BMSHAPE_H
