/*
 * Keeps a single uploader in front of the upload service: getInstance makes it on first use, init
 * starts the service and hooks up the progress callback, and deleteInstance shuts both down.
 * Transfers are handed over with uploadFile and cancelled by their local path. Progress comes back
 * on the service's thread through the static callback, which finds the uploader in g_uploader and
 * emits its signal.
 */
#include "filesystemuploader.h"

#include "ploginmanager.h"
#include "ppathmanager.h"
#include "serverconfig.h"
#include "uploadfileinfoitem.h"
#include "uploadservice.h"
#include "wyxlog.h"

#include <atomic>

namespace KX {
namespace {
// Read by the service's thread in the callback; changed on the GUI thread only.
std::atomic<FileSystemUploader *> g_uploader{nullptr};
} // namespace

FileSystemUploader *FileSystemUploader::getInstance()
{
    if (!g_uploader) {
        auto *uploader = new FileSystemUploader;
        // Published before init, so a report made as soon as the callback is registered already
        // finds the object. On failure the pointer is cleared before the delete, so that later
        // reports find nothing.
        g_uploader = uploader;
        if (!uploader->init()) {
            g_uploader = nullptr;
            delete uploader;
        }
    }
    return g_uploader;
}

void FileSystemUploader::deleteInstance()
{
    // The pointer is emptied before the destructor stops the service, so reports that start from
    // here on are dropped.
    FileSystemUploader *uploader = g_uploader.exchange(nullptr);
    delete uploader;
}

bool FileSystemUploader::hasInstance() { return g_uploader != nullptr; }

// Runs after a failed init too, as getInstance deletes that object.
FileSystemUploader::~FileSystemUploader() { upload_destory(); }

FileConfig FileSystemUploader::Config()
{
    const ServerConfig &server = ServerConfig::GetInstance();
    FileConfig config;
    config.data_dir = PPathManager::getInstance()->getUserRootPath().toStdString();
    config.auth_url = server.GetUrl(48).toStdString();
    config.check_url = server.GetUrl(49).toStdString();
    config.upload_url = server.GetUrl(50).toStdString();
    config.meta_url = server.GetUrl(51).toStdString();
    return config;
}

bool FileSystemUploader::init()
{
    const FileConfig config = Config();
    const bool ret = upload_init(config);
    // Registered only once the service has started; the user pointer stays null because the
    // callback goes through g_uploader.
    if (ret)
        upload_progress(&FileSystemUploader::uploadProgressCallback, nullptr);
    LOG_INFO(QStringLiteral("ret=%1,config.data_dir=%2").arg(ret).arg(QString::fromStdString(config.data_dir)));
    return ret;
}

FileSystemUploader::HeaderMap FileSystemUploader::Headers(const std::string &uid, const UploadFileInfoItem &item,
                                                          const QString &bucket, const QString &phone)
{
    const std::string netPath = item.netPath().toStdString();
    QString fileKey = item.netPath();
    // The path "a/b/c.mp4" becomes the key "a_b_c.mp4", while X-Brisko-Filepath keeps the slashes.
    fileKey.replace(QLatin1Char('/'), QLatin1Char('_'));
    return HeaderMap{
        {"X-Key-Biz", "kexora"},
        {"X-Key-Uid", uid},
        {"X-Key-Filekey", fileKey.toStdString()},
        {"X-File-Type", "7"},
        {"Forward-Service-Name", bucket.toStdString()},
        {"X-Brisko-Uid", uid},
        {"X-Brisko-Md5", item.md5().toStdString()},
        {"X-Brisko-Filepath", netPath},
        {"X-Brisko-Filesize", std::to_string(item.size())},
        {"X-Status-Notify", "1"},
        {"X-Key-Telephone", phone.toStdString()},
    };
}

bool FileSystemUploader::uploadFile(const std::string &uid, const UploadFileInfoItem *item)
{
    if (!item)
        return false;
    const std::string netPathUtf8 = item->netPath().toStdString();
    const std::string localPathUtf8 = item->localPath().toStdString();
    const HeaderMap headers = Headers(uid, *item, ServerConfig::GetInstance().GetNetdiskBucket(),
                                      PLoginManager::getInstance()->getInfo().phone);
    const int ret = upload_file(localPathUtf8.c_str(), headers);
    LOG_INFO(QStringLiteral("upload_file localPathUtf8:netPathUtf8=%1,localPathUtf8=%2,ret=%3")
                 .arg(QString::fromStdString(netPathUtf8), QString::fromStdString(localPathUtf8))
                 .arg(ret));
    // Zero means the service took the transfer, not that the file has arrived.
    return ret == 0;
}

bool FileSystemUploader::cancelUpload(const QString &localPath)
{
    return upload_cancel(localPath.toUtf8().constData()) != 0;
}

// The emit happens on the service's thread, so receivers living on the GUI thread get it queued
// through Qt's automatic connection. The path is copied into a QString first, so it does not
// depend on the service's buffer.
void FileSystemUploader::uploadProgressCallback(const char *file, int percent, void *)
{
    // After deleteInstance the report has nowhere to go. The service holds its lock while it
    // reports, so the destructor's upload_destory waits until this emit is done.
    if (FileSystemUploader *uploader = g_uploader)
        emit uploader->signal_fileUploadProgress(QString::fromUtf8(file), percent);
}

} // namespace KX
