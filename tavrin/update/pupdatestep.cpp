/*
 * Holds up the program start with two nested event loops, first for the answer of the update
 * service and then for the dialog. The noCheckUpdate argument skips both. The manager's stored
 * answer links the two halves, and the loops keep events running while the function itself waits.
 */
#include "pupdatestep.h"

#include "pupdatedialog.h"
#include "pupdatemanger.h"
#include "wyxlog.h"

#include <QEventLoop>

namespace KX {

namespace {
void logRunTime(const QTime &startTime)
{
    LOG_INFO(QStringLiteral("RUN TIME:update info:run_msec=%1").arg(startTime.msecsTo(QTime::currentTime())));
}
} // namespace

bool runUpdateStep(const QMap<QString, QString> &arguments, const QTime &startTime)
{
    if (arguments.contains(QStringLiteral("noCheckUpdate")))
        return false;
    logRunTime(startTime);
    PUpdateManger *manager = PUpdateManger::getInstance();
    {
        // Connected before the request goes out, so the signal can't be missed. The inner scope
        // destroys the loop afterwards, which also removes its connection to the long-lived
        // manager.
        QEventLoop loop;
        QObject::connect(manager, &PUpdateManger::sigRequestUpdateInfoFinished, &loop, &QEventLoop::quit);
        manager->requestUpdateInfo();
        loop.exec();
    }
    logRunTime(startTime);
    // A copy, so the dialog and the decision at the end use the same offer even if the manager
    // later stores another.
    const PUpdateManger::UpdateInfo info = manager->getUpdateInfo();
    if (!info.needUpdate())
        return false;
    QEventLoop loop;
    PUpdateDialog dialog(info);
    dialog.show();
    QObject::connect(&dialog, &PUpdateDialog::sigUpdateFinished, &loop, &QEventLoop::quit);
    loop.exec();
    // A forced update ends the program even if the user closed the dialog or the download failed.
    // An optional one that was declined or failed lets the start go on.
    if (info.isForceUpgrade() || dialog.successful()) {
        LOG_INFO(QStringLiteral("update finished:dlg.successful()=%1").arg(dialog.successful() ? "true" : "false"));
        return true;
    }
    return false;
}

} // namespace KX
