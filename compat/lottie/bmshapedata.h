#ifndef BMSHAPEDATA_H
#define BMSHAPEDATA_H

#include <QJsonValue>
#include <QPainterPath>
#include <QPointF>
#include <QVector>

// One Bezier outline: vertices with in and out tangents relative to their vertex.
struct BMShapeData
{
    QVector<QPointF> vertices;
    QVector<QPointF> inTangents;
    QVector<QPointF> outTangents;
    bool closed = false;

    static BMShapeData fromJson(const QJsonValue &value);
    static BMShapeData interpolate(const BMShapeData &from, const BMShapeData &to, qreal progress);

    QPainterPath toPath() const;
    // The outline with every sharp corner (both tangents zero) replaced by a rounded one.
    BMShapeData rounded(qreal radius) const;
    bool operator==(const BMShapeData &other) const;
};

#endif // BMSHAPEDATA_H
