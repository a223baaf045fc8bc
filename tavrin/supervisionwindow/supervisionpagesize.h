#pragma once

// Courses on one page of the supervision grid. Until the grid is laid out from the screen this is
// the smallest page the grid ever has.
int supervisionPageSize();
