// Board content that goes to the demo service's cloud disk: a board saved to the cloud disk (and
// only its own upload answering the save dialog), and a pasted picture that gets its address once
// the in-class upload dialog hears the file is ready.
#include "boardfilesfixture.h"
#include "boardeventhandler.h"
#include "boardpictureobject.h"
#include "classroomuploadwidget.h"
#include "pboardsavedialog.h"
#include "pboardsavewidget.h"
#include "pclouddiskmanager.h"
#include "temphome.h"
#include "uploadfixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace KX;
using namespace boardfiles;
using Model = FileSystemUploadTableModel;

namespace {
constexpr quint32 kRoom = 4705;

void useCourse(const QString &name)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(QJsonObject{
        {"course_base_info", QJsonObject{{"course_id", "C-7"}, {"room_id", 4700}, {"course_name", name}}}});
}

void localAs(quint32 uid, int identity)
{
    PUserManager::getInstance()->uninitialize();
    PUserManager::getInstance()->on_local_user_add(classroomfixture::user(uid, identity, QStringLiteral("local")));
}
} // namespace

class TestBoardUploads : public QObject
{
    Q_OBJECT
    UploadFixture m_fx;
    QScopedPointer<TempHome> m_home;
    quint32 m_local = 0;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fx.setUp(&error), qPrintable(error));
        qRegisterMetaType<WYXHttp::FileInfo>("WYXHttp::FileInfo");
        m_local = quint32(PLoginManager::getInstance()->getInfo().uid);
        const PLoginManager::LoginInfo login = PLoginManager::getInstance()->getInfo();
        QVERIFY(BoardTest::joinLocal(kRoom, m_local, 9));
        PLoginManager::getInstance()->setInfo(login);
    }
    void cleanupTestCase() { m_fx.tearDown(); }
    void init()
    {
        m_home.reset(new TempHome);
        Model::getInstance()->clear();
        useCourse(QStringLiteral("化学"));
        localAs(m_local, 9);
        PPathManager::getInstance()->setUserId(QString::number(m_local));
    }
    void cleanup()
    {
        Model::getInstance()->clear();
        m_home.reset();
    }

    void cloudSaveAnswersOnlyForItsOwnUpload()
    {
        OwnCanvas live;
        drawLine(live.board(), 81, 0, 2500, int(m_local));
        live.canvas->SaveBoardData();
        PBoardSaveDialog *dialog = live.canvas->BoardSaveDialog();
        QVERIFY(dialog && dialog->isVisible());
        QSignalSpy finished(dialog, &PBoardSaveDialog::sigSaveFinished);

        // Another upload of the queue ends first: the dialog is not asked.
        const QString other = m_fx.makeFile(QStringLiteral("other.pdf"));
        Model::getInstance()->addLocalFiles(QStringLiteral("/资料/"), other, false);
        QTRY_VERIFY_WITH_TIMEOUT(Model::getInstance()->itemAt(0) && Model::getInstance()->itemAt(0)->isFinished(), 20000);
        QCOMPARE(finished.count(), 0);

        const QString temporary = dialog->widget()->dataFile();
        dialog->widget()->onClicked(PUClickedWidget::ID{0, QUuid()});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->widget()->uploadingFiles().size(), 1);
        const QString renamed = dialog->widget()->uploadingFiles().first();
        QCOMPARE(QFileInfo(renamed).absolutePath(), QFileInfo(temporary).absolutePath());
        QVERIFY(QFileInfo(renamed).fileName().startsWith(QStringLiteral("化学_")));

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.first(), (QList<QVariant>{0, true}));
        QCOMPARE(lastToast(live.canvas), ids("IDS_SAVE_TO_CLOUD_SUCCESS"));
        // The local copy goes; the cloud disk keeps the board file in its folder.
        QVERIFY(!QFileInfo::exists(renamed));
        QVERIFY(dialog->widget()->uploadingFiles().isEmpty());
        const QString netPath = "/" + ids("IDS_BOARD_DATA") + "/" + QFileInfo(renamed).fileName();
        QCOMPARE(m_fx.record(netPath).value(QStringLiteral("file_path")).toString(), netPath);
    }

    void failedCloudSaveIsToldAndCanBeRetried()
    {
        OwnCanvas live;
        drawLine(live.board(), 82, 0, 2500, int(m_local));
        live.canvas->SaveBoardData();
        PBoardSaveDialog *dialog = live.canvas->BoardSaveDialog();
        QVERIFY(dialog);
        QSignalSpy finished(dialog, &PBoardSaveDialog::sigSaveFinished);
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"), {{"fail_code", 1306}, {"fail_msg", "空间不足"}});
        dialog->widget()->onClicked(PUClickedWidget::ID{0, QUuid()});
        const QString renamed = dialog->widget()->uploadingFiles().value(0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"));
        QCOMPARE(finished.first(), (QList<QVariant>{0, false}));
        QCOMPARE(lastToast(live.canvas), ids("IDS_SAVE_BOARD_DATA_FAILED"));
        // The file waits in the upload list; tried again, the save is told done.
        QVERIFY(QFileInfo::exists(renamed));
        Model::getInstance()->retry(0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
        QCOMPARE(finished.last(), (QList<QVariant>{0, true}));
        QVERIFY(!QFileInfo::exists(renamed));
    }

    void pastedPictureGetsItsAddressWhenReady()
    {
        OwnCanvas live;
        const QString path = m_fx.makeFile(QStringLiteral("paste.png"), 1024);
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(path));
        live.canvas->doUploadImage(path);
        const auto list = [&] {
            QList<BoardPictureObject *> found;
            for (qint16 id : live.board()->eventHandler()->objectIds())
                if (auto *p = qobject_cast<BoardPictureObject *>(live.board()->eventHandler()->object(id)))
                    found << p;
            return found;
        };
        QCOMPARE(list().size(), 1);
        QCOMPARE(live.canvas->UploadingPictures().value(QStringLiteral("paste.png")).second, 1);
        QVERIFY(!list().first()->hasUrl());
        ClassRoomUploadWidget *uploads = live.canvas->UploadWidget();
        QVERIFY(uploads);
        uploads->pollTimer()->setInterval(24 * 3600 * 1000); // the test gives the ticks
        const QString netPath = "/" + ids("IDS_SCREEN_SHOT") + "/paste.png";
        QTRY_VERIFY_WITH_TIMEOUT(uploads->awaitedPaths().contains(netPath), 20000);
        QVERIFY(m_fx.setUploadStatus(netPath, 2));
        QSignalSpy done(uploads, &ClassRoomUploadWidget::sigFileUploadDone);
        uploads->slotTimeout();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
        // The ready record's address reached the board's picture, and it serves the picture.
        const WYXHttp::FileInfo info = done.first().first().value<WYXHttp::FileInfo>();
        QCOMPARE(info.file_path, netPath);
        QVERIFY(live.canvas->UploadingPictures().isEmpty());
        QVERIFY(info.file_url.startsWith(QStringLiteral("https://127.0.0.1:")));
        QCOMPARE(list().first()->url(), info.file_url);
        QNetworkAccessManager network;
        QScopedPointer<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(info.file_url))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 15000);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(reply->readAll(), file.readAll());
    }
};

QTEST_MAIN(TestBoardUploads)
#include "tst_boarduploads.moc"
