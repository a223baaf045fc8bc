#pragma once

namespace Platform {

// Horizontal logical pixels per inch of the primary screen in device pixels (96 at 100 %),
// or 0 when no screen is known (no GUI application yet).
int screenLogicalDpiX();

} // namespace Platform
