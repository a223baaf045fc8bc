#pragma once

#include <QPen>
#include <QString>

class QPainterPath;

namespace KX {

// Collection mode: a finished stroke is kept as a PNG under the desktop folder, in one folder
// per chosen label, for gathering recogniser samples.
class StrokeImageSaver
{
public:
    static constexpr int kMargin = 25;

    // Saves under desktop + "/Tavrin/" + the label as a single folder name. Returns the file
    // written, or an empty string (with a log line) when nothing was saved.
    static QString save(const QPainterPath &stroke, const QPen &pen, const QString &label,
                        const QString &desktopFolder);
};

} // namespace KX
