#pragma once

#include <QFrame>

namespace KX {

// Shown over a page that could not be loaded, with a button to load it again.
class LoadFailPanel : public QFrame
{
    Q_OBJECT
public:
    explicit LoadFailPanel(QWidget *parent = nullptr);

signals:
    void signal_reload();
};

} // namespace KX
