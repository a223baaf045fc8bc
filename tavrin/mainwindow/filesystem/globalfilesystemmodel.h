#pragma once

#include "filesystemtablemodel.h"

namespace KX {

// The one model that every cloud-disk table shows.
class GlobalFileSystemModel : public FileSystemTableModel
{
    Q_OBJECT
public:
    static GlobalFileSystemModel *instance();

private:
    using FileSystemTableModel::FileSystemTableModel;
};

} // namespace KX
