#pragma once

class QWidget;

namespace KX {

class FileItem;

// Opens the previews of a cloud-disk page's files. The previews show files in the courseware
// views, which stand above the page: the windows install the maker once, and a page made
// without one opens no preview.
class FileSystemPreviewHost
{
public:
    virtual ~FileSystemPreviewHost() = default;
    // Opens the item's preview, or brings its open one forward.
    virtual void openPreview(FileItem *item) = 0;
    virtual void closeAllPreviews() = 0;

    // The host of a new page; owned by the page (a child object).
    using Maker = FileSystemPreviewHost *(*)(QWidget *page);
    static void setMaker(Maker maker);
    static FileSystemPreviewHost *make(QWidget *page);
};

} // namespace KX
