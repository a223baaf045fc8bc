// Board content that goes to the demo service's cloud disk: a board saved to the cloud disk (and
// only its own upload answering the save dialog), and a pasted picture that gets its address once
// the in-class upload dialog hears the file is ready.
#include "boardfilesfixture.h"
#include "boardeventhandler.h"
#include "boardpictureobject.h"
#include "boardeventsender.h"
#include "synctypeconvert.h"
#include "classroomuploadwidget.h"
#include "pboardsavedialog.h"
#include "pboardsavewidget.h"
#include "pclouddiskmanager.h"
#include "classuploadsfixture.h"

#include <QClipboard>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace KX;
using namespace boardfiles;
using Model = FileSystemUploadTableModel;

// The local teacher, signed in as the demo account, holds the class the test service serves; the
// cloud-disk requests go on to the demo, whose file service takes the uploads.
class TestBoardUploads : public QObject
{
    Q_OBJECT
    ClassUploads m_uploads;
    UploadFixture &m_fx = m_uploads.fx;
    classroomfixture::Classroom m_room;
    quint32 m_local = 0;

private slots:
    void initTestCase()
    {
        // The service file first: the server settings read it once.
        QString error;
        QVERIFY2(m_uploads.setUp(&error), qPrintable(error));
        QVERIFY(m_room.start());
        m_local = m_uploads.uid();
        m_room.course.id = QStringLiteral("C-7");
        m_room.course.name = QStringLiteral("化学");
    }
    void cleanupTestCase()
    {
        m_fx.tearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void init()
    {
        Model::getInstance()->clear();
        m_room.begin(m_local, QStringLiteral("local"), m_uploads.phone());
        m_uploads.begin(m_room);
        m_room.course.room = nextRoom();
    }
    void cleanup()
    {
        m_room.end();
        Model::getInstance()->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cloudSaveAnswersOnlyForItsOwnUpload()
    {
        Live live(m_room);
        QVERIFY(live.isOpen());
        QVERIFY(live.drawLine(0, 2500));
        QVERIFY(live.clickSave());
        PBoardSaveDialog *dialog = live.canvas->BoardSaveDialog();
        QVERIFY(dialog && dialog->isVisible());
        QSignalSpy finished(dialog, &PBoardSaveDialog::sigSaveFinished);

        // Another upload of the queue ends first: the dialog is not asked.
        const QString other = m_fx.makeFile(QStringLiteral("other.pdf"));
        Model::getInstance()->addLocalFiles(QStringLiteral("/资料/"), other, false);
        QTRY_VERIFY_WITH_TIMEOUT(Model::getInstance()->itemAt(0) && Model::getInstance()->itemAt(0)->isFinished(), 20000);
        QCOMPARE(finished.count(), 0);

        const QString temporary = dialog->widget()->dataFile();
        QVERIFY(clickSaveWay(dialog->widget(), 0));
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
        Live live(m_room);
        QVERIFY(live.isOpen());
        QVERIFY(live.drawLine(0, 2500));
        QVERIFY(live.clickSave());
        PBoardSaveDialog *dialog = live.canvas->BoardSaveDialog();
        QVERIFY(dialog);
        QSignalSpy finished(dialog, &PBoardSaveDialog::sigSaveFinished);
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"), {{"fail_code", 1306}, {"fail_msg", "空间不足"}});
        QVERIFY(clickSaveWay(dialog->widget(), 0));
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

    // The picture is stored in the room only once it has its address: moved before, it is
    // stored where it was moved to.
    void pastedPictureGetsItsAddressWhenReady()
    {
        RoomPuppet *student = m_room.addPuppet(m_local + 1, 6, QStringLiteral("Lin"));
        QVERIFY(student);
        const auto stored = [student](quint32 key) -> std::shared_ptr<BoardPictureSyncEvent> {
            std::shared_ptr<BoardPictureSyncEvent> last;
            for (const RoomRecord &r : student->records("on_kv_op_notify")) {
                if (quint32(r.args.value(1)) == key && r.args.value(0) == MultiSdk::kv_op_set)
                    last = std::dynamic_pointer_cast<BoardPictureSyncEvent>(ConvertJsonToSyncCmd(r.data));
            }
            return last;
        };
        Live live(m_room);
        QVERIFY(live.isOpen());
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QGuiApplication::clipboard()->setImage(image);
        QTest::keyClick(live.canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pictures(live.board()).size(), 1);
        QCOMPARE(live.canvas->UploadingPictures().size(), 1);
        const QString name = live.canvas->UploadingPictures().keys().first();
        QCOMPARE(live.canvas->UploadingPictures().value(name).second, 1);
        BoardPictureObject *picture = pictures(live.board()).first();
        QVERIFY(!picture->hasUrl());
        const quint32 key = BoardEventSender::objectKey(qint16(picture->objectId()));
        // Moved with the tool bar's select tool while the upload runs.
        QVERIFY(live.board()->action() == BoardActionSelect || classroomfixture::click(live.canvas->Toolbar()->button(1)));
        QCOMPARE(live.board()->action(), int(BoardActionSelect));
        const QPoint grip = live.board()->mapFromScene(picture->sceneBoundingRect().center());
        const QPointF was = picture->pos();
        BoardInput::drag(live.board(), {grip, grip + QPoint(30, 10), grip + QPoint(60, 20)});
        QVERIFY(picture->pos() != was);
        // A line drawn afterwards reaches the student: the picture was not stored before it.
        const QList<qint16> before = live.board()->eventHandler()->objectIds();
        QVERIFY(live.drawLine(0, 4000));
        qint16 line = 0;
        for (qint16 id : live.board()->eventHandler()->objectIds()) {
            if (!before.contains(id))
                line = id;
        }
        QVERIFY(line != 0);
        QVERIFY(student->waitFor("on_kv_op_notify", [line](const RoomRecord &r) {
            return quint32(r.args.value(1)) == BoardEventSender::objectKey(line);
        }));
        QVERIFY(!stored(key));
        ClassRoomUploadWidget *uploads = live.canvas->UploadWidget();
        QVERIFY(uploads);
        ClassUploads::holdPolls(uploads);
        const QString netPath = "/" + ids("IDS_SCREEN_SHOT") + "/" + name;
        WYXHttp::FileInfo info;
        QVERIFY(m_uploads.finish(uploads, netPath, &info));
        QCOMPARE(m_room.service().requests("/netdisk/file/info").size(), 1);
        // The ready record's address reached the board's picture, and it serves the picture.
        QCOMPARE(info.file_path, netPath);
        QVERIFY(live.canvas->UploadingPictures().isEmpty());
        QVERIFY(info.file_url.startsWith(QStringLiteral("https://127.0.0.1:")));
        QCOMPARE(pictures(live.board()).first()->url(), info.file_url);
        QTRY_VERIFY(stored(key));
        QCOMPARE(stored(key)->path, info.file_url);
        QVERIFY(stored(key)->z >= 0);
        QCOMPARE(stored(key)->width, quint16(300));
        QCOMPARE(stored(key)->height, quint16(200));
        QCOMPARE(stored(key)->pos_x, qRound(picture->pos().x() * 10));
        // The paste and the line: the move and the address belong to the paste's step.
        QCOMPARE(live.board()->eventHandler()->undoStack()->count(), 2);
        QNetworkAccessManager network;
        QScopedPointer<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(info.file_url))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 15000);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(QImage::fromData(reply->readAll()).convertToFormat(QImage::Format_ARGB32), image);
    }

    // A pasted picture deleted while it uploads: the upload's end has no picture to give its
    // address to, and nothing is stored for it in the room.
    void pictureDeletedWhileItUploads()
    {
        RoomPuppet *student = m_room.addPuppet(m_local + 1, 6, QStringLiteral("Lin"));
        QVERIFY(student);
        Live live(m_room);
        QVERIFY(live.isOpen());
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
        QTest::keyClick(live.canvas, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pictures(live.board()).size(), 1);
        BoardPictureObject *picture = pictures(live.board()).first();
        const quint32 key = BoardEventSender::objectKey(qint16(picture->objectId()));
        const QString name = live.canvas->UploadingPictures().keys().value(0);
        QVERIFY(!name.isEmpty());
        ClassRoomUploadWidget *uploads = live.canvas->UploadWidget();
        QVERIFY(uploads);
        ClassUploads::holdPolls(uploads);
        // Picked with the select tool the paste chose, and deleted with the key.
        QCOMPARE(live.board()->action(), int(BoardActionSelect));
        BoardInput::click(live.board(), live.board()->mapFromScene(picture->sceneBoundingRect().center()));
        QTRY_VERIFY(picture->isSelected());
        QTest::keyClick(live.board()->viewport(), Qt::Key_Delete);
        QTRY_VERIFY(pictures(live.board()).isEmpty());

        WYXHttp::FileInfo info;
        QVERIFY(m_uploads.finish(uploads, "/" + ids("IDS_SCREEN_SHOT") + "/" + name, &info));
        QVERIFY(live.canvas->UploadingPictures().isEmpty());
        QVERIFY(pictures(live.board()).isEmpty());
        // A line drawn afterwards reaches the student: nothing of the picture came before it.
        QVERIFY(live.drawLine(0, 4000));
        const qint16 line = live.board()->eventHandler()->objectIds().value(0);
        QVERIFY(student->waitFor("on_kv_op_notify", [line](const RoomRecord &r) {
            return quint32(r.args.value(1)) == BoardEventSender::objectKey(line);
        }));
        for (const RoomRecord &r : student->records("on_kv_op_notify"))
            QVERIFY(quint32(r.args.value(1)) != key || r.args.value(0) != MultiSdk::kv_op_set);
    }
};

QTEST_MAIN(TestBoardUploads)
#include "tst_boarduploads.moc"
