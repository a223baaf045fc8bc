#pragma once

#include <QObject>

namespace KX {

// Uploads cloud-disk files through the media SDK's upload service.
class FileSystemUploader : public QObject
{
    Q_OBJECT
public:
    static FileSystemUploader *instance();
    // Deletes the uploader if one exists; does nothing otherwise.
    static void deleteInstance();
    static bool hasInstance();

private:
    explicit FileSystemUploader(QObject *parent = nullptr);
    ~FileSystemUploader() override;
};

} // namespace KX
