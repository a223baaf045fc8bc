/*
 * Registers the command type once, however often it is called.
 */
#include "ph5cmd.h"

namespace WYX_DEFINES {

void registerH5CmdMetaType()
{
    static const int id = qRegisterMetaType<H5Cmd>("WYX_DEFINES::H5Cmd");
    Q_UNUSED(id)
}

} // namespace WYX_DEFINES
