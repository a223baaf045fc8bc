/*
 * Works out how many tiles fit the screen and keeps the result in g_grid for the whole process.
 * supervisionPageSize computes the grid itself when none is kept, but supervisionGrid and
 * supervisionWindowPosition read it as it stands, so supervisionComputeGrid must have run before
 * them. Setting another available size clears the grid, and the same order applies again.
 */
#include "supervisionpagesize.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int kTileWidth = 256;
constexpr int kTileHeight = 144;
constexpr int kSpacing = 4;
constexpr int kTitleHeight = 34;
constexpr int kFilterHeight = 64;
constexpr int kMarginX = 16;
constexpr int kMarginY = 8;
constexpr int kMaxTiles = 99;
constexpr int kLargeColumns = 11;
constexpr int kLargeRows = 9;
constexpr int kSmallestPage = 24;
// Height above the tiles: 34 + 64 + 8 = 106.
constexpr int kTop = kTitleHeight + kFilterHeight + kMarginY;

SupervisionGrid g_grid;
QSize g_available;

QSize availableSize()
{
    if (g_available.isValid() && !g_available.isEmpty())
        return g_available;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableSize() : QSize();
}

QSize innerSize(int columns, int rows, const QSize &available)
{
    const int width = (kTileWidth + kSpacing) * columns + kSpacing + 2 * kMarginX + 1;
    const int height = (kTileHeight + kSpacing) * rows + kSpacing + 2 * kMarginY + kTop;
    return QSize(width, qMin(height, available.height()));
}
} // namespace

// For 1920 × 1040, (1920 - 4) / 260 gives 7 columns and (1040 - 106 - 4) / 148 gives 6 rows, so 42
// tiles in an inner frame of 1857 × 1014. For 3840 × 2120 the rule gives 14 × 13 = 182 tiles, over
// the limit, so the grid becomes 11 × 9.
SupervisionGrid supervisionGridFor(const QSize &available)
{
    SupervisionGrid grid;
    grid.columns = qMax(0, (available.width() - kSpacing) / (kTileWidth + kSpacing));
    grid.rows = qMax(0, (available.height() - kTop - kSpacing) / (kTileHeight + kSpacing));
    if (grid.columns * grid.rows > kMaxTiles) {
        // The largest page there is, laid out by the same rule, and never wider than the screen.
        grid.columns = kLargeColumns;
        grid.rows = kLargeRows;
        const QSize inner = innerSize(grid.columns, grid.rows, available);
        grid.inner = QSize(qMin(inner.width(), available.width()), inner.height());
        return grid;
    }
    grid.inner = innerSize(grid.columns, grid.rows, available);
    return grid;
}

int supervisionPageSizeOf(const SupervisionGrid &grid) { return qMax(kSmallestPage, grid.columns * grid.rows); }

// Centres the window: 1857 × 1014 on 1920 × 1040 lands at (32, 13). A frame as tall as the screen
// gives 0 and is moved up to -5.
QPoint supervisionWindowPositionFor(const QSize &available, const QSize &inner)
{
    const int x = available.width() / 2 < inner.width() / 2 ? 0 : available.width() / 2 - inner.width() / 2;
    int y = available.height() / 2 < inner.height() / 2 ? 0 : available.height() / 2 - inner.height() / 2;
    if (y <= 0)
        y = -5;
    return QPoint(x, y);
}

int supervisionComputeGrid()
{
    g_grid = supervisionGridFor(availableSize());
    return g_grid.columns * g_grid.rows;
}

SupervisionGrid supervisionGrid() { return g_grid; }

int supervisionPageSize()
{
    // Without a screen the grid stays empty, and the minimum page of 24 still applies.
    if (g_grid.columns * g_grid.rows <= 0)
        supervisionComputeGrid();
    return supervisionPageSizeOf(g_grid);
}

QPoint supervisionWindowPosition() { return supervisionWindowPositionFor(availableSize(), g_grid.inner); }

void supervisionSetAvailableSize(const QSize &available)
{
    g_available = available;
    g_grid = SupervisionGrid();
}
