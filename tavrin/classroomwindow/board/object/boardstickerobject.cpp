/*
 * Shows a coloured sticker from an SVG resource. The colour is written into the parsed document
 * before a renderer is made from it, so the drawing stays sharp at any size. If a step of that
 * fails there is no renderer, and painting and sizing then do nothing. The bounding box is built
 * by the first setDisplaySize that finds a renderer.
 */
#include "boardstickerobject.h"

#include "boardrectangularboundingbox.h"

#include <QDomDocument>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace KX {

namespace {

struct StickerEntry
{
    QString resource;
    QString attribute;
};

StickerEntry stickerEntry(int type)
{
    // The attribute says where the colour goes, the fill or the stroke. An unknown type gives an
    // empty entry, which setSticker catches by its empty resource.
    static const QHash<int, StickerEntry> table {
        {1, {QStringLiteral(":/Sticker/Star.svg"), QStringLiteral("fill")}},
        {2, {QStringLiteral(":/Sticker/Heart.svg"), QStringLiteral("fill")}},
        {3, {QStringLiteral(":/Sticker/Cloud.svg"), QStringLiteral("stroke")}},
    };
    return table.value(type);
}

} // namespace

BoardStickerObject::BoardStickerObject(BoardLayer *layer) : BoardStandardObject(false, layer) {}

BoardStickerObject::BoardStickerObject(int type, const QColor &color, BoardLayer *layer)
    : BoardStandardObject(false, layer)
{
    setSticker(type, color);
}

void BoardStickerObject::setSticker(int type, const QColor &color)
{
    if (m_renderer || type == m_type || color == m_color)
        return;
    m_type = type;
    m_color = color;
    const StickerEntry entry = stickerEntry(type);
    QFile file(entry.resource);
    if (entry.resource.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QDomDocument document;
    if (!document.setContent(&file))
        return;
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return;
    const QDomNodeList groups = root.elementsByTagName(QStringLiteral("g"));
    if (groups.isEmpty())
        return;
    // Only the first child of the first group is coloured, and it must have the id "main".
    // QDomElement refers to the document's own node, so the change below shows up in the
    // serialized text.
    QDomElement main = groups.at(0).firstChildElement();
    if (main.attribute(QStringLiteral("id")) != QLatin1String("main"))
        return;
    // QColor::name() has the form #RRGGBB, so an alpha value is not carried over.
    main.setAttribute(entry.attribute, color.name());
    m_renderer = new QSvgRenderer(document.toByteArray(1), this);
}

void BoardStickerObject::setDisplaySize(const QSizeF &size)
{
    prepareGeometryChange();
    if (!m_renderer)
        return;
    // The size covers the requested one and keeps the proportions: a 100 x 50 drawing asked for 80
    // x 80 becomes 160 x 80.
    m_size = QSizeF(m_renderer->defaultSize()).scaled(fromScene(size), Qt::KeepAspectRatioByExpanding);
    if (BoardBoundingBox *box = boundingBox())
        box->followTarget();
    else
        buildBoundingBox();
}

void BoardStickerObject::paint(QPainter *painter)
{
    if (m_renderer)
        m_renderer->render(painter, rect());
}

BoardBoundingBox *BoardStickerObject::createBoundingBox()
{
    auto *box = new BoardRectangularBoundingBox(4, this);
    connect(box, &BoardBoundingBox::resized, this, &BoardStickerObject::onBoundingBoxResized);
    connect(box, &BoardBoundingBox::resizing, this, &BoardStickerObject::onBoundingBoxResizing);
    return box;
}

void BoardStickerObject::onBoundingBoxResizing()
{
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(boundingBox());
    if (!box)
        return;
    prepareGeometryChange();
    // Taken from the frame as it is, without restoring the SVG's proportions; paint stretches the
    // drawing to match.
    m_size = box->innerRect().size();
}

} // namespace KX
