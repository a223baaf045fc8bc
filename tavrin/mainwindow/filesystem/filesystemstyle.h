#pragma once

#include <QString>

namespace KX {

// The cloud disk's style rules; its top widgets (table, menu, tip, box) carry them.
QString fileSystemStyleSheet();

} // namespace KX
