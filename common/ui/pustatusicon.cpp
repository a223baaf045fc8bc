/*
 * Picks the SVG file for a state by rewriting the path, then reads and renders it anew on each
 * paint, with nothing cached.
 */
#include "pustatusicon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

PUStatusIcon::PUStatusIcon(const QString &path) : m_path(path) {}

void PUStatusIcon::setPath(const QString &path)
{
    if (m_path != path)
        m_path = path;
}

QString PUStatusIcon::pathForState(int state) const
{
    static const QString normal = QStringLiteral("_normal");
    QString path = m_path;
    switch (state) {
    // btn_play_normal.svg becomes btn_play_hover.svg; a path without "_normal" stays the same in
    // each state.
    case 1: return path.replace(normal, QStringLiteral("_hover"));
    case 2: return path.replace(normal, QStringLiteral("_pressed"));
    case 3: return path.replace(normal, QStringLiteral("_disable"));
    default: return path;
    }
}

void PUStatusIcon::paint(QPainter *painter, const QRectF &rect, int state) const
{
    if (!painter || m_path.isEmpty())
        return;
    QFile file(pathForState(state));
    // A state whose file is missing draws nothing; the normal icon does not stand in.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QSvgRenderer renderer(file.readAll());
    if (renderer.isValid())
        renderer.render(painter, rect);
}
