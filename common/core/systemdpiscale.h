#pragma once

namespace KX {

// The screen's logical DPI over 96 (1.5 at 144 DPI), taken on the first call that finds a
// screen and kept for the life of the process. GUI thread only; before the GUI application
// exists it gives 1 and keeps nothing.
float SystemDpiScale();

} // namespace KX
