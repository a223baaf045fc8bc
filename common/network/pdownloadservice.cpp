/*
 * Holds one process-wide provider function and asks it for the download manager at each instance()
 * call, so a provider installed later takes effect at once.
 */
#include "pdownloadservice.h"

namespace {
PDownloadService::Provider &provider()
{
    static PDownloadService::Provider installed;
    return installed;
}
} // namespace

PDownloadService::PDownloadService(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<WYXHttp::DownloadStatusData>("WYXHttp::DownloadStatusData");
}

void PDownloadService::setProvider(const Provider &installed) { provider() = installed; }

PDownloadService *PDownloadService::instance()
{
    const Provider &installed = provider();
    return installed ? installed() : nullptr;
}
