#include "filesystemuploader.h"

namespace KX {
namespace {
FileSystemUploader *g_uploader = nullptr;
}

FileSystemUploader *FileSystemUploader::instance()
{
    if (!g_uploader)
        g_uploader = new FileSystemUploader;
    return g_uploader;
}

void FileSystemUploader::deleteInstance()
{
    delete g_uploader;
    g_uploader = nullptr;
}

bool FileSystemUploader::hasInstance() { return g_uploader != nullptr; }

FileSystemUploader::FileSystemUploader(QObject *parent) : QObject(parent) {}

FileSystemUploader::~FileSystemUploader() = default;

} // namespace KX
