#pragma once

#include <QPoint>
#include <QSize>

// The supervision grid: how many 256 × 144 tiles fit the screen, the fixed size of the window's
// inner frame around them, and the page of courses that fills it. The values are process-wide,
// computed from the available size of the primary screen (or the size set for it).
struct SupervisionGrid
{
    int columns = 0;
    int rows = 0;
    QSize inner;
};

// The grid for an available screen size; at most 99 tiles.
SupervisionGrid supervisionGridFor(const QSize &available);
// Courses on a page of that grid: its tiles, but never fewer than 24.
int supervisionPageSizeOf(const SupervisionGrid &grid);
// Top-left of the window on a screen of the available size; the shadow may lie above its top.
QPoint supervisionWindowPositionFor(const QSize &available, const QSize &inner);

// Computes and keeps the grid for the screen; returns columns × rows.
int supervisionComputeGrid();
SupervisionGrid supervisionGrid();
int supervisionPageSize();
QPoint supervisionWindowPosition();
// The available size the grid is laid out for instead of the primary screen's; an empty size
// goes back to the screen. Clears the kept grid.
void supervisionSetAvailableSize(const QSize &available);
