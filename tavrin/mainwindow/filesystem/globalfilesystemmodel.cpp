/*
 * Creates the shared model on the first instance() call.
 */
#include "globalfilesystemmodel.h"

namespace KX {

GlobalFileSystemModel *GlobalFileSystemModel::instance()
{
    static GlobalFileSystemModel model;
    return &model;
}

} // namespace KX
