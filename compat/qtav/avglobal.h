#pragma once

#include <QMetaType>

namespace QtAV {

enum MediaStatus {
    UnknownMediaStatus,
    NoMedia,
    LoadingMedia,
    LoadedMedia,
    StalledMedia,
    BufferingMedia,
    BufferedMedia,
    EndOfMedia,
    InvalidMedia,
};

// What happens to the picture when a file plays to its end.
enum MediaEndAction {
    MediaEndAction_Default,      // the renderer is cleared
    MediaEndAction_KeepDisplay,  // the last frame stays on the renderer
};

} // namespace QtAV

Q_DECLARE_METATYPE(QtAV::MediaStatus)
