#include "filesystemtransstatemsgbox.h"

namespace KX {

FileSystemTransStateMsgBox::FileSystemTransStateMsgBox(const QString &fileName, int code, const QString &msg,
                                                       QWidget *parent)
    : CustomMsgBox(parent, fileName, 1, QString(), QString(), QString(), QString(), false)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setText(QStringLiteral("%1 (%2)").arg(msg).arg(code));
}

} // namespace KX
