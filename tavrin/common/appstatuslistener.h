#pragma once

#include <QObject>

namespace KX {

// Tells the program that the computer has resumed from sleep.
class AppStatusListener : public QObject
{
    Q_OBJECT
public:
    // The listener of this platform, a child of parent.
    static AppStatusListener *Create(QObject *parent);
    ~AppStatusListener() override;

signals:
    void systemResume();

protected:
    explicit AppStatusListener(QObject *parent = nullptr);
};

} // namespace KX
