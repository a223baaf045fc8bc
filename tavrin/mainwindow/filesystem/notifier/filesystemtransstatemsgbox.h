#pragma once

#include "masklayerdlg.h"

class QLabel;

namespace KX {

class CommonTitleBar;

// Tells that the conversion of a cloud-disk file failed and lists the likely reasons. Deletes
// itself when closed.
class FileSystemTransStateMsgBox : public MaskLayerDlg
{
    Q_OBJECT
public:
    FileSystemTransStateMsgBox(const QString &fileName, int code, const QString &msg, QWidget *parent);

    CommonTitleBar *titleBar() const { return m_titleBar; }
    // The file line and the first line of the explanation.
    QString nameText() const;
    QString text() const;

private:
    CommonTitleBar *m_titleBar = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_firstLine = nullptr;
};

} // namespace KX
