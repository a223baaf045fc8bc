/*
 * Loads the pictures and looks up the texts that video tiles draw with, gathering them in one
 * object that is filled completely in its constructor. The first call of instance() pays for the
 * loading; later calls only return the same read-only object.
 */
#include "ppeervideoviewresources.h"

#include "klocale.h"
#include "puengine.h"

namespace {
QString text(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

// C++ runs the initialiser of a local static once, even if several threads make the first call
// together.
const PPeerVideoViewResources &PPeerVideoViewResources::instance()
{
    // Never freed: tiles of any window may paint until the process ends.
    static const PPeerVideoViewResources *resources = new PPeerVideoViewResources;
    return *resources;
}

PPeerVideoViewResources::PPeerVideoViewResources()
{
    // In-class defaults are set before this body runs, so icons load at 14 by 14 and placeholders
    // at 50 by 50.
    auto svg = [this](const char *path) { return PUEngine::getSvgImage(QLatin1String(path), iconSize, 1); };
    auto png = [this](const char *path) { return PUEngine::getImage(QLatin1String(path), placeholderSize); };
    micOn = svg(":/image_svg_invariable/icon_peerview_mic_on.svg");
    micOff = svg(":/image_svg_invariable/icon_peerview_mic_off.svg");
    teamBlue = svg(":/image_svg_invariable/icon_peerview_team_blue.svg");
    teamRed = svg(":/image_svg_invariable/icon_peerview_team_red.svg");
    pen = svg(":/image_svg_invariable/icon_peerview_authorize_pen.svg");
    authorized = svg(":/image_svg_invariable/icon_peerview_authorize.svg");
    bigHead = svg(":/image_svg_invariable/icon_peerview_big_head.svg");
    likes = svg(":/image_svg_invariable/icon_peerview_likes.svg");
    teacher = svg(":/image_svg/icon_teacher_normal.svg");
    assistant = svg(":/image_svg/icon_admin_normal.svg");
    cameraOff = png(":/Image/Peer/icon_peerview_camera_off.png");
    teacherLeave = png(":/Image/Peer/icon_peerview_teacher_leave.png");
    // Texts are copied here once, so a later change of language does not alter them.
    textScreenCutOut = text("IDS_SCREEN_CUT_OUT");
    textCameraMicNoAuth = text("IDS_CMAERA_MIC_NO_AUTH");
    textCameraNoAuth = text("IDS_CMAERA_NO_AUTH");
    textMicNoAuth = text("IDS_MIC_NO_AUTH");
}
