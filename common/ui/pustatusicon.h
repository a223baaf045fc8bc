#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// An SVG icon whose file follows the state: "_normal" in the path becomes "_hover",
// "_pressed" or "_disable".
class PUStatusIcon
{
public:
    PUStatusIcon() = default;
    explicit PUStatusIcon(const QString &path);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString pathForState(int state) const;

    void paint(QPainter *painter, const QRectF &rect, int state) const;

private:
    QString m_path;
};
