#pragma once

#include <QString>

namespace KX {
// The looks of the filter bar, its selectors and the department picker, by object name.
QString supervisionStyleSheet();
} // namespace KX
