#pragma once

#include "custommsgbox.h"

namespace KX {

// Tells that the conversion of a cloud-disk file failed, with the service's code and text.
class FileSystemTransStateMsgBox : public CustomMsgBox
{
    Q_OBJECT
public:
    FileSystemTransStateMsgBox(const QString &fileName, int code, const QString &msg, QWidget *parent);
};

} // namespace KX
