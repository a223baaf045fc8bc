/*
 * Holds one process-wide maker function; make() yields null until setMaker() has installed one.
 */
#include "filesystempreviewhost.h"

namespace KX {
namespace {
FileSystemPreviewHost::Maker g_maker = nullptr;
}

void FileSystemPreviewHost::setMaker(Maker maker) { g_maker = maker; }

FileSystemPreviewHost *FileSystemPreviewHost::make(QWidget *page) { return g_maker ? g_maker(page) : nullptr; }

} // namespace KX
