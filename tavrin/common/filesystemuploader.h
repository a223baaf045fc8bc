#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <string>

struct FileConfig;

namespace KX {

class UploadFileInfoItem;

// The one cloud-disk uploader: initialises the SDK's upload service with the file service's
// endpoints, starts one transfer per queued file with the headers the file service reads,
// cancels transfers and relays the service's progress reports as a signal on the GUI thread.
class FileSystemUploader : public QObject
{
    Q_OBJECT
public:
    using HeaderMap = std::map<std::string, std::string>;

    // The instance, made and initialised on first use; none when the service could not start
    // (the next call tries again). GUI thread only, as is deleteInstance.
    static FileSystemUploader *getInstance();
    static void deleteInstance();
    static bool hasInstance();

    bool init();
    // True when the service accepted the transfer.
    bool uploadFile(const std::string &uid, const UploadFileInfoItem *item);
    // True when the cancel FAILED: the queue relies on this sense.
    static bool cancelUpload(const QString &localPath);

    static void uploadProgressCallback(const char *file, int percent, void *user);

    // The service's configuration from the server configuration and the user's data folder.
    static FileConfig Config();
    // The eleven headers of one transfer.
    static HeaderMap Headers(const std::string &uid, const UploadFileInfoItem &item, const QString &bucket,
                             const QString &phone);

signals:
    void signal_fileUploadProgress(QString file_path, int ration);

private:
    FileSystemUploader() = default;
    ~FileSystemUploader() override;
};

} // namespace KX
