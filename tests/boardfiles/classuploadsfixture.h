#pragma once

// Uploads from the classroom to the demo's cloud disk: the demo service with its account signed
// in (the upload fixture), the classroom's cloud-disk requests handed on to it, and the in-class
// upload dialog's wait for a file ended as the demo makes the file ready.
#include "classroomfixture.h"
#include "classroomuploadwidget.h"
#include "uploadfixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace boardfiles {

struct ClassUploads
{
    UploadFixture fx;

    // Before the classroom fixture starts: the server settings read the service file once.
    bool setUp(QString *error)
    {
        qRegisterMetaType<WYXHttp::FileInfo>("WYXHttp::FileInfo");
        return fx.setUp(error);
    }
    quint32 uid() const { return quint32(fx.demo.account().value(QStringLiteral("uid")).toInt()); }
    QString phone() const { return fx.demo.account().value(QStringLiteral("phone")).toString(); }

    // After the classroom fixture's begin (which signs in afresh): the demo's session again, and
    // the test service passing the uploads' requests on.
    void begin(classroomfixture::Classroom &room)
    {
        PLoginManager::LoginInfo login = PLoginManager::getInstance()->getInfo();
        login.token = fx.token;
        PLoginManager::getInstance()->setInfo(login);
        PPathManager::getInstance()->setUserId(QString::number(uid()));
        for (const char *path : {"/netdisk/file/upload", "/netdisk/file/info"})
            fx.forward(room.service(), path);
    }

    // The dialog asks for a file's state only when the test lets it: right after the upload went in.
    static void holdPolls(KX::ClassRoomUploadWidget *uploads) { uploads->pollTimer()->setInterval(kDay); }

    // Once the file is in, the demo makes it ready (with the further fields given) and the
    // dialog's poll timer, shortened for one tick, asks once; the record the dialog passed on.
    bool finish(KX::ClassRoomUploadWidget *uploads, const QString &netPath, WYXHttp::FileInfo *record,
                const QJsonObject &fields = {}) const
    {
        if (!uploads || !QTest::qWaitFor([&] { return uploads->awaitedPaths().contains(netPath); }, 20000))
            return false;
        QJsonObject state = fields;
        state.insert(QStringLiteral("path"), netPath);
        state.insert(QStringLiteral("message"), 166);
        state.insert(QStringLiteral("file_upload_status"), 2);
        if (fx.demo.control(QStringLiteral("netdisk/state"), state).value(QStringLiteral("code")).toInt(-1) != 0)
            return false;
        QSignalSpy done(uploads, &KX::ClassRoomUploadWidget::sigFileUploadDone);
        QTimer *timer = uploads->pollTimer();
        const QMetaObject::Connection once =
            QObject::connect(timer, &QTimer::timeout, timer, [timer] { timer->setInterval(kDay); });
        timer->setInterval(10);
        const bool heard = QTest::qWaitFor([&] { return !done.isEmpty(); }, 15000);
        QObject::disconnect(once);
        if (!heard)
            return false;
        *record = done.first().first().value<WYXHttp::FileInfo>();
        return true;
    }

    static constexpr int kDay = 24 * 3600 * 1000;
};

} // namespace boardfiles
