#pragma once

// What the upload queue tests share: the demo service with the demo account signed in, the
// uploader pointed at its file service, and local files of unique contents.
#include "demoserviceprocess.h"
#include "filesystemuploader.h"
#include "filesystemuploadtablemodel.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "ploginmanager.h"
#include "ppathmanager.h"
#include "servicetrust.h"
#include "testservice.h"
#include "uploadservice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

class UploadFixture
{
public:
    DemoServiceProcess demo;
    QTemporaryDir files;
    QString token;

    // Everything the queue needs before its first use, which makes the uploader.
    bool setUp(QString *error)
    {
        if (!files.isValid() || !demo.start()) {
            *error = demo.errorString();
            return false;
        }
        qputenv("TAVRIN_SERVICE_FILE", demo.descriptionFile().toUtf8());
        if (!KX::InstallServiceTrust()) {
            *error = QStringLiteral("no service trust");
            return false;
        }
        PAccountSessionProvider::install(); // as start-up does
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        KX::GlobalNetworkManager::instance()->startThread();
        upload_set_timing(1, 20, 64 * 1024, 10000);
        const int uid = demo.account().value(QStringLiteral("uid")).toInt(10001);
        PPathManager::getInstance()->setUserId(QString::number(uid));
        PLoginManager::LoginInfo info;
        info.uid = uid;
        info.phone = demo.account().value(QStringLiteral("phone")).toString();
        token = demo.signIn();
        info.token = token;
        PLoginManager::getInstance()->setInfo(info);
        if (token.isEmpty() || !KX::FileSystemUploader::getInstance()) {
            *error = QStringLiteral("no session or no uploader");
            return false;
        }
        KX::FileSystemUploadTableModel::getInstance();
        return true;
    }

    void tearDown()
    {
        KX::FileSystemUploadTableModel::getInstance()->clear();
        KX::FileSystemUploader::deleteInstance();
        KX::GlobalNetworkManager::instance()->exitThread();
    }

    // No uploader can be had (a plain file where the user's folder should be): checked rows
    // that the server lacks stay waiting, and no request of theirs stays open.
    bool blockUploader()
    {
        KX::FileSystemUploader::deleteInstance();
        const QString appData = PPathManager::getInstance()->getAppDataLocation();
        QDir().mkpath(appData);
        QFile blocker(appData + QStringLiteral("/blocked"));
        if (!blocker.exists() && !blocker.open(QIODevice::WriteOnly))
            return false;
        blocker.close();
        PPathManager::getInstance()->setUserId(QStringLiteral("blocked"));
        return !KX::FileSystemUploader::getInstance();
    }
    bool unblockUploader()
    {
        QFile::remove(PPathManager::getInstance()->getAppDataLocation() + QStringLiteral("/blocked"));
        PPathManager::getInstance()->setUserId(QString::number(PLoginManager::getInstance()->getInfo().uid));
        return KX::FileSystemUploader::getInstance() != nullptr;
    }

    // A file of its own contents, so that the service holds no file with its MD5 yet.
    QString makeFile(const QString &name, int size = 2048)
    {
        const QString path = files.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        QByteArray bytes = QUuid::createUuid().toByteArray();
        while (bytes.size() < size)
            bytes += bytes;
        file.write(bytes.left(size));
        return path;
    }
    // A file of a given size without contents written (sizes past what a test should hash).
    QString makeSparseFile(const QString &name, qint64 size)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            return QString();
        return path;
    }

    QJsonObject api(const QString &path, const QJsonObject &body) const
    {
        return demo.post(path, body, {{"kx-token", token.toUtf8()}});
    }
    // The record of a file in the demo's cloud disk; empty when it has none.
    QJsonObject record(const QString &netPath, bool isPublic = false) const
    {
        const QJsonObject reply = api(QStringLiteral("netdisk/file/info"),
                                      {{"path", netPath}, {"public_mode", isPublic ? 1 : 0}});
        return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("file")).toObject();
    }
    // The files the demo lists in a folder, by path.
    QStringList listed(const QString &folder) const
    {
        const QJsonObject reply = api(QStringLiteral("netdisk/dir/cd"), {{"path", folder}, {"public_mode", 0}});
        QStringList paths;
        for (const QJsonValue &f : reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("files")).toArray())
            paths << f.toObject().value(QStringLiteral("file_path")).toString();
        return paths;
    }
    // The file's state at the demo, as a control changes it (and pushes it).
    bool setUploadStatus(const QString &netPath, int status) const
    {
        const QJsonObject reply = demo.control(QStringLiteral("netdisk/state"),
                                               {{"path", netPath}, {"message", 166}, {"file_upload_status", status}});
        return reply.value(QStringLiteral("code")).toInt(-1) == 0;
    }
    // The test service hands requests of that API path on to the demo, as the demo account, and
    // the demo's answer back: for a classroom whose course the test service serves.
    void forward(TestService &service, const QByteArray &path) const
    {
        service.setHandler(path, [this, path](const TestService::Request &request) {
            const QJsonObject reply = api(QString::fromUtf8(path.mid(1)), QJsonDocument::fromJson(request.body).object());
            return TestService::Reply::json(QJsonDocument(reply).toJson());
        });
    }
    void setSwitch(const QString &path, const QJsonObject &how = {}) const
    {
        QJsonObject body = how;
        body.insert(QStringLiteral("path"), path);
        demo.control(QStringLiteral("switch"), body);
    }
};
