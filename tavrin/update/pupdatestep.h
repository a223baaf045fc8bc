#pragma once

#include <QMap>
#include <QString>
#include <QTime>

namespace KX {

// The update step of the start: the check in a local event loop and, when a newer client is
// offered, the update dialog in a second one. True when the program is to end here (a forced
// update whatever its outcome, or an installer handed over); the caller then cleans up.
bool runUpdateStep(const QMap<QString, QString> &arguments, const QTime &startTime);

} // namespace KX
