#pragma once

#include <QFrame>

namespace KX {

// Shown in place of the download panel when a replay file could not be downloaded; its button
// asks for the download again.
class ReplayDownloadFailPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ReplayDownloadFailPanel(QWidget *parent = nullptr);

signals:
    void signal_reload();
};

} // namespace KX
