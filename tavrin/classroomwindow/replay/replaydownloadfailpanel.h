#pragma once

#include <QFrame>

class QLabel;

namespace KX {

// Shown in place of the download panel when a replay file could not be downloaded; its button
// asks for the download again.
class ReplayDownloadFailPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ReplayDownloadFailPanel(QWidget *parent = nullptr);

    // The service has no such file (it answered 404): the network is not what to check.
    void setFileMissing(bool missing);

signals:
    void signal_reload();

private:
    QLabel *m_tip2 = nullptr;
};

} // namespace KX
