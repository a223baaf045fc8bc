#pragma once

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

namespace KX {

// Process-wide constants of the look and geometry of board objects.
struct BoardConstants
{
    struct Sticker
    {
        QString resource;
        QString colouredAttribute; // set on the group whose id is "main"
    };

    // 10 for a width that is not in the table.
    static int arrowHeadSize(int lineWidth);

    static const QColor &defaultShapeColor();
    // What new shapes take; the classroom's colour choice changes it.
    static QColor currentShapeColor;

    static const QMap<int, Sticker> &stickers();

    static const QColor &selectedBoxColor();
    static const QColor &hoveredBoxColor();

    static constexpr int kWritingIndicatorWidth = 150;
    static constexpr int kWritingIndicatorHeight = 100;
    static constexpr int kWritingIndicatorMargin = 50;
    static constexpr int kWritingIndicatorFontPixelSize = 15;
    static constexpr int kWritingIndicatorNameLength = 10;
    static QPointF writingIndicatorPenPos() { return QPointF(0, 0); }
    static QPointF writingIndicatorNamePos() { return QPointF(0, 50); }

    // The square whose strokes an eraser at that position takes.
    static QRectF eraserArea(const QPointF &pos) { return QRectF(pos, QSizeF(25, 25)); }

    static const QColor &strokeSnapshotBackground();
    // The desktop folder followed by "/Tavrin/".
    static QString strokeSnapshotBaseFolder();
    // The base folder's sub-folder of an AI label, always a single folder inside the base.
    static QString strokeSnapshotFolder(const QString &aiChoice);

    static QSize toolBarButtonSize() { return QSize(28, 28); }
};

} // namespace KX
