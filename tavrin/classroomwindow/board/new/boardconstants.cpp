/*
 * Supplies the values behind board drawing: colours, arrow head sizes, sticker resources and the
 * snapshot folder path. Fixed values sit in file-local constants handed out by reference, while
 * the current shape colour is a writable static shared by the whole process. The snapshot folder
 * is built anew on each call from the desktop location.
 */
#include "boardconstants.h"

#include "boardglobaldata.h"

#include <QStandardPaths>

namespace KX {

namespace {
// The current shape colour is copied from the default, so the default comes first.
const QColor kDefaultShapeColor(QStringLiteral("#FF1919"));
const QMap<int, int> kArrowHeads{{2, 10}, {4, 20}, {8, 28}, {14, 42}};
const QColor kSelectedBoxColor(QStringLiteral("#999999"));
const QColor kHoveredBoxColor(QStringLiteral("#999999"));
const QColor kSnapshotBackground(Qt::transparent);
} // namespace

QColor BoardConstants::currentShapeColor = kDefaultShapeColor;

// A width of 8 gives 28, while 5 has no entry and falls back to 10; nothing is interpolated
// between entries.
int BoardConstants::arrowHeadSize(int lineWidth) { return kArrowHeads.value(lineWidth, 10); }

const QColor &BoardConstants::defaultShapeColor() { return kDefaultShapeColor; }

const QMap<int, BoardConstants::Sticker> &BoardConstants::stickers()
{
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers.
    static const QMap<int, Sticker> table{
        {1, {QStringLiteral(":/Sticker/Star.svg"), QStringLiteral("fill")}},
        {2, {QStringLiteral(":/Sticker/Heart.svg"), QStringLiteral("fill")}},
        {3, {QStringLiteral(":/Sticker/Cloud.svg"), QStringLiteral("stroke")}},
    };
    return table;
}

const QColor &BoardConstants::selectedBoxColor() { return kSelectedBoxColor; }

const QColor &BoardConstants::hoveredBoxColor() { return kHoveredBoxColor; }

const QColor &BoardConstants::strokeSnapshotBackground() { return kSnapshotBackground; }

QString BoardConstants::strokeSnapshotBaseFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Tavrin/");
}

QString BoardConstants::strokeSnapshotFolder(const QString &aiChoice)
{
    return strokeSnapshotBaseFolder() + safeFolderName(aiChoice);
}

} // namespace KX
