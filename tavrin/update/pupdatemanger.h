#pragma once

#include "psingleton.h"

#include <QObject>
#include <QString>

// Asks the service whether a newer version of the program is offered.
class PUpdateManger : public QObject, public PSingleton<PUpdateManger>
{
    Q_OBJECT
public:
    struct UpdateInfo
    {
        QString version;
        QString url;
        QString content;
        int upgradeType = 0;

        bool needUpdate() const;
        bool isForceUpgrade() const;
    };

    explicit PUpdateManger(QObject *parent = nullptr);

    void requestUpdateInfo();
    UpdateInfo getUpdateInfo() const;

signals:
    // The reply has been handled, whether the request succeeded or not.
    void sigRequestUpdateInfoFinished();

private:
    UpdateInfo m_updateInfo;
};
