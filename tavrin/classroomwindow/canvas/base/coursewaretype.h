#pragma once

#include <QString>

namespace KX {

// The courseware type number of a file suffix (without the dot, any case): 1 board file,
// 2 PDF, 3 document, 4 slide deck, 5 audio, 6 video, 7 web page, 8 picture, 0 anything else.
int GetCoursewareTypeFromFile(const QString &suffix);

} // namespace KX
