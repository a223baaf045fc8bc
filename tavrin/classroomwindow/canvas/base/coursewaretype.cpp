/*
 * Turns a file suffix into a type number by testing the lower-cased suffix against one list after
 * another; the first list that holds it decides, so the order matters for a suffix in two lists.
 */
#include "coursewaretype.h"

#include "filetypesuffix.h"

namespace KX {

int GetCoursewareTypeFromFile(const QString &suffix)
{
    const QString s = suffix.toLower();
    if (PDF_SUFFIXES.contains(s))
        return 2;
    if (AUDIO_SUFFIXES.contains(s))
        return 5;
    if (VIDEO_SUFFIXES.contains(s))
        return 6;
    if (PPT_SUFFIXES.contains(s))
        return 4;
    if (DOC_SUFFIXES.contains(s))
        return 3;
    if (IMAGE_SUFFIXES.contains(s))
        return 8;
    if (HTML_SUFFIXES.contains(s))
        return 7;
    if (BOARD_SUFFIXES.contains(s))
        return 1;
    return 0;
}

} // namespace KX
