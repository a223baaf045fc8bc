#ifndef BMTRIMPATH_H
#define BMTRIMPATH_H

#include "bmbase.h"
#include "bmproperty.h"

#include <QPainterPath>

// Trim paths: keeps the part of the outlines from "s" to "e" percent of their length, moved by
// "o" degrees (a full turn is the whole length). Mode "m" 1 trims each outline of the group on
// its own (simultaneously), mode 2 trims them one after the other as one outline (individually).
class BMTrimPath : public BMBase
{
public:
    explicit BMTrimPath(const QJsonObject &definition);

    BMBase *clone() const override { return new BMTrimPath(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    bool simultaneous() const { return m_mode != 2; }
    // Percent.
    qreal start() const { return m_start.value(); }
    qreal end() const { return m_end.value(); }
    // Degrees.
    qreal offset() const { return m_offset.value(); }

    QPainterPath trim(const QPainterPath &path) const;
    // Trims, in place, the outlines among the siblings before this element (and inside their
    // groups); used for simultaneous trimming.
    void applyTo(const QList<BMBase *> &siblings) const;

protected:
    BMTrimPath(const BMTrimPath &other) = default;

private:
    void trimTree(BMBase *element) const;

    BMProperty<qreal> m_start;
    BMProperty<qreal> m_end{100.0};
    BMProperty<qreal> m_offset;
    int m_mode = 1;
};

#endif // BMTRIMPATH_H
