// The in-class upload dialog against the demo service: files waited for until the server has
// them ready, polled once a tick (the test gives the ticks), dropped after five polls, and the
// dialog closing itself once nothing is left to wait for. The ticks are the dialog's own timer's,
// shortened for one tick each.
#include "classroomuploadwidget.h"
#include "pclouddiskmanager.h"
#include "temphome.h"
#include "toastwidget.h"
#include "uploadfixture.h"

#include <QFileInfo>
#include <QTimer>
#include <QtTest>

using namespace KX;
using Model = FileSystemUploadTableModel;

// Drives the upload dialog through whole runs against one demo service started once for the class.
// A test opens the dialog on a fresh canvas, puts files in the shared upload queue, then advances
// the dialog's poll timer by hand, one timeout at a time, and reads the outcome from signal spies,
// toasts and the service's request log. The queue model and the service outlive each test, so init
// and cleanup clear the queue, and log counts are compared with a count taken earlier. The dialog
// belongs to the canvas and dies with it.
class TestClassRoomUpload : public QObject
{
    Q_OBJECT
private:
    UploadFixture m_fx;
    QScopedPointer<TempHome> m_home;
    QScopedPointer<QWidget> m_canvas;
    // The one shared queue, not owned here. Rows put in by a test without the dialog's help are
    // seen by the dialog as well.
    Model *m_model = nullptr;
    // The poll interval the dialog was built with, kept because openDialog overwrites it at once.
    int m_builtInterval = 0;

    ClassRoomUploadWidget *openDialog()
    {
        auto *dialog = new ClassRoomUploadWidget(m_canvas.data());
        // Read before the interval is replaced, so a test can still check the original value. The
        // replacement is 86,400,000 ms, which fits an int and is far longer than any test runs.
        m_builtInterval = dialog->pollTimer()->interval();
        // The test gives the ticks.
        dialog->pollTimer()->setInterval(24 * 3600 * 1000);
        dialog->show();
        return dialog;
    }
    // One tick of the dialog's own poll timer, shortened for it: false when it is not running.
    static bool fire(ClassRoomUploadWidget *dialog)
    {
        // Setting the interval of a running timer restarts it, so 1 ms brings the next timeout
        // almost at once. On a stopped timer it only stores the value: if the dialog stops its
        // timer in the handler, restoring the long interval afterwards does not start it again.
        QTimer *timer = dialog->pollTimer();
        if (!timer->isActive())
            return false;
        const int interval = timer->interval();
        QSignalSpy fired(timer, &QTimer::timeout);
        // Runs after the dialog's own handler: the next tick is as far away as before.
        const QMetaObject::Connection once =
            connect(timer, &QTimer::timeout, timer, [timer, interval] { timer->setInterval(interval); });
        timer->setInterval(1);
        const bool ok = fired.count() > 0 || fired.wait(5000);
        // Without this, the restoring lambdas would pile up on the timer, one more for each call.
        disconnect(once);
        // Exactly one timeout must have happened; a second would send polls the test did not ask
        // for.
        return ok && fired.count() == 1;
    }
    // One tick, and the replies of the polls it sent.
    bool tick(ClassRoomUploadWidget *dialog, int expectedReplies)
    {
        // The spy stands before the timer fires, so a reply that comes while fire still runs its
        // event loop is counted too. It counts every finished request of the manager, not only
        // polls.
        QSignalSpy replies(PCloudDiskManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
        if (!fire(dialog))
            return false;
        QDeadlineTimer deadline(15000);
        // Waits in slices of 100 ms, since one wait returns after the first signal and a tick with
        // two files needs two replies.
        while (replies.count() < expectedReplies && !deadline.hasExpired())
            replies.wait(100);
        return replies.count() >= expectedReplies;
    }
    // Uploaded through the dialog and on the cloud disk: awaited.
    bool uploadThrough(ClassRoomUploadWidget *dialog, const QStringList &paths)
    {
        dialog->uploadFiles(QStringLiteral("/课堂/"), paths);
        // The wait ends at "at least as many" and the size is then compared exactly, so a path too
        // many fails here instead of running into the time-out.
        return QTest::qWaitFor([&] { return dialog->awaitedPaths().size() >= paths.size(); }, 20000)
               && dialog->awaitedPaths().size() == paths.size() && dialog->uploadingPaths().isEmpty();
    }
    QStringList dialogToasts(QWidget *in) const
    {
        // Direct children only: the dialog is itself a child of the canvas, so a deep search of
        // the canvas would also return toasts shown inside the dialog.
        QStringList texts;
        for (ToastWidget *toast : in->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly))
            texts << toast->text();
        return texts;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fx.setUp(&error), qPrintable(error));
        m_model = Model::getInstance();
        // The spies store signal arguments as QVariant, which needs the type registered before a
        // record can be read back from them.
        qRegisterMetaType<WYXHttp::FileInfo>("WYXHttp::FileInfo");
    }
    void cleanupTestCase() { m_fx.tearDown(); }
    void init()
    {
        m_home.reset(new TempHome);
        m_model->clear();
        m_canvas.reset(new QWidget);
        m_canvas->resize(1000, 700);
        m_canvas->show();
    }
    void cleanup()
    {
        // The canvas goes first and takes the dialog with it, so no dialog is left to react when
        // the queue is emptied. The switch and the uploader block are undone here because a failed
        // check leaves a test before its own clean-up.
        m_canvas.reset();
        m_model->clear();
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"));
        QVERIFY(m_fx.unblockUploader());
        m_home.reset();
    }

    void fileTheServerHasComesWithTheFirstPoll()
    {
        // The server has these contents already, ready.
        const QString original = m_fx.makeFile(QStringLiteral("held/截图.png"), 40 * 1024);
        // Uploaded under another cloud path and marked ready, so that the copy made below has
        // contents the service already holds.
        m_model->addLocalFiles(QStringLiteral("/早先/"), original, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->itemAt(0)->isFinished(), 20000);
        QVERIFY(m_fx.setUploadStatus(QStringLiteral("/早先/截图.png"), 2));

        ClassRoomUploadWidget *dialog = openDialog();
        QSignalSpy done(dialog, &ClassRoomUploadWidget::sigFileUploadDone);
        const QString copy = m_fx.files.filePath(QStringLiteral("held/板书.png"));
        QVERIFY(QFile::copy(original, copy));
        dialog->uploadFiles(QStringLiteral("/课堂/"), {copy});
        // Read right after the call, with no event loop between: the path is entered at once, as
        // cloud folder plus file name. It moves to the awaited list when the upload is over, which
        // is also when the timer starts.
        QCOMPARE(dialog->uploadingPaths(), QSet<QString>{QStringLiteral("/课堂/板书.png")});
        QTRY_VERIFY_WITH_TIMEOUT(dialog->pollTimer()->isActive(), 15000);
        QCOMPARE(dialog->awaitedPaths(), QStringList{QStringLiteral("/课堂/板书.png")});
        QVERIFY(dialog->isVisible());

        QVERIFY(tick(dialog, 1));
        QCOMPARE(done.count(), 1);
        const auto record = done.at(0).at(0).value<WYXHttp::FileInfo>();
        QCOMPARE(record.file_path, QStringLiteral("/课堂/板书.png"));
        QCOMPARE(record.file_upload_status, 2);
        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->isIdle());
    }

    void pollsUntilReadyThenCloses()
    {
        ClassRoomUploadWidget *dialog = openDialog();
        QSignalSpy done(dialog, &ClassRoomUploadWidget::sigFileUploadDone);
        QSignalSpy closed(dialog, &PUDialog::sigClosed);
        QCOMPARE(m_builtInterval, 1000);
        // An open dialog with nothing uploaded does not poll; the finished upload is what starts
        // the timer.
        QVERIFY(!dialog->pollTimer()->isActive());
        QVERIFY(uploadThrough(dialog, {m_fx.makeFile(QStringLiteral("ready/黑板.bs"), 80 * 1024)}));
        QVERIFY(dialog->pollTimer()->isActive());

        // Still processed: the dialog says so and asks again.
        QVERIFY(tick(dialog, 1));
        QCOMPARE(done.count(), 0);
        QCOMPARE(dialogToasts(dialog), QStringList{QStringLiteral("正在处理，请稍后")});
        // The state changes between two ticks, so the first reply must find the file unready and
        // the second must find it ready.
        QVERIFY(m_fx.setUploadStatus(QStringLiteral("/课堂/黑板.bs"), 2));
        QVERIFY(tick(dialog, 1));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).value<WYXHttp::FileInfo>().file_path, QStringLiteral("/课堂/黑板.bs"));

        // Nothing left: the next tick closes it.
        QCOMPARE(closed.count(), 0);
        // Uses fire and not tick because no file is awaited any more and so no reply will come.
        // The dialog closes inside the timer's handler, and the count can be read straight away.
        QVERIFY(fire(dialog));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dialog->pollTimer()->isActive());
    }

    void droppedAfterFivePolls()
    {
        ClassRoomUploadWidget *dialog = openDialog();
        QSignalSpy done(dialog, &ClassRoomUploadWidget::sigFileUploadDone);
        QSignalSpy closed(dialog, &PUDialog::sigClosed);
        QVERIFY(uploadThrough(dialog, {m_fx.makeFile(QStringLiteral("slow/录音.bin"))}));
        // The log holds the polls of earlier tests too, so only the growth counts: from 3 entries
        // it must go to 8.
        const int before = m_fx.demo.logEntries(QStringLiteral("/netdisk/file/info")).size();
        for (int poll = 0; poll < 5; ++poll)
            QVERIFY(tick(dialog, 1));
        QCOMPARE(m_fx.demo.logEntries(QStringLiteral("/netdisk/file/info")).size(), before + 5);
        QCOMPARE(dialog->awaitedPaths().size(), 1);
        // The sixth tick drops the file instead of asking again: the log stays at five more than
        // before, the dialog closes, and no finished file is reported.
        QVERIFY(fire(dialog));
        QVERIFY(dialog->awaitedPaths().isEmpty());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(done.count(), 0);
        QCOMPARE(m_fx.demo.logEntries(QStringLiteral("/netdisk/file/info")).size(), before + 5);
    }

    void everyAwaitedFileOfOneTickCounts()
    {
        ClassRoomUploadWidget *dialog = openDialog();
        QSignalSpy done(dialog, &ClassRoomUploadWidget::sigFileUploadDone);
        QVERIFY(uploadThrough(dialog, {m_fx.makeFile(QStringLiteral("two/甲.png")), m_fx.makeFile(QStringLiteral("two/乙.png"))}));
        QVERIFY(m_fx.setUploadStatus(QStringLiteral("/课堂/甲.png"), 2));
        QVERIFY(m_fx.setUploadStatus(QStringLiteral("/课堂/乙.png"), 2));
        QVERIFY(tick(dialog, 2));
        QCOMPARE(done.count(), 2);
        // The two replies may come in either order, so the paths are sorted first. The sort goes
        // by character code, which puts 乙 (U+4E59) before 甲 (U+7532).
        QStringList paths{done.at(0).at(0).value<WYXHttp::FileInfo>().file_path,
                          done.at(1).at(0).value<WYXHttp::FileInfo>().file_path};
        paths.sort();
        QCOMPARE(paths, (QStringList{QStringLiteral("/课堂/乙.png"), QStringLiteral("/课堂/甲.png")}));
    }

    void failedPollShowsTheErrorInTheCanvas()
    {
        ClassRoomUploadWidget *dialog = openDialog();
        QVERIFY(uploadThrough(dialog, {m_fx.makeFile(QStringLiteral("fail/图.png"))}));
        m_fx.setSwitch(QStringLiteral("/netdisk/file/info"), {{"fail_code", 16}, {"fail_msg", "ignored"}});
        QVERIFY(tick(dialog, 1));
        m_fx.setSwitch(QStringLiteral("/netdisk/file/info"));
        // The error is looked for in the canvas, not in the dialog. Its wording is left open; it
        // only has to say something.
        QCOMPARE(dialogToasts(m_canvas.data()).size(), 1);
        QVERIFY(!dialogToasts(m_canvas.data()).first().isEmpty());
        // A failed poll does not give the file up: it stays awaited for the next tick.
        QCOMPARE(dialog->awaitedPaths().size(), 1);
    }

    void othersFilesOnlyStartTheTimer()
    {
        ClassRoomUploadWidget *dialog = openDialog();
        QSignalSpy closed(dialog, &PUDialog::sigClosed);
        // A refused row keeps the queue from being all finished.
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"), {{"fail_code", 1306}, {"fail_msg", "空间不足"}});
        m_model->addLocalFiles(QStringLiteral("/板书/"), m_fx.makeFile(QStringLiteral("other/满.bs")), false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->itemAt(0)->isVaild(), 15000);
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"));
        // Queued by someone else, such as the board's save.
        m_model->addLocalFiles(QStringLiteral("/板书/"), m_fx.makeFile(QStringLiteral("other/保存.bs")), false);
        // The dialog was never given this file, yet the end of the upload starts its timer. With
        // nothing awaited, the first tick closes it.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->pollTimer()->isActive(), 20000);
        QVERIFY(dialog->awaitedPaths().isEmpty());
        QCOMPARE(closed.count(), 0);
        QVERIFY(fire(dialog));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dialog->pollTimer()->isActive());
    }

    // A file the queue refuses is not waited for: the dialog still closes once idle.
    void refusedFileIsNotAwaited_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("missing file") << false;
        QTest::newRow("a folder") << true;
    }
    void refusedFileIsNotAwaited()
    {
        QFETCH(bool, folder);
        ClassRoomUploadWidget *dialog = openDialog();
        QSignalSpy closed(dialog, &PUDialog::sigClosed);
        // makeFile is called for its folder: that folder is the path of one row, and a name never
        // created inside it is the path of the other.
        const QString dir = QFileInfo(m_fx.makeFile(QStringLiteral("refused/在.png"))).absolutePath();
        const QString path = folder ? dir : dir + QStringLiteral("/不在.png");
        dialog->uploadFiles(QStringLiteral("/课堂/"), {path});
        QVERIFY(dialog->uploadingPaths().isEmpty());
        QVERIFY(dialog->isIdle());
        // The next check comes when the queue is all finished: another upload's end.
        m_model->addLocalFiles(QStringLiteral("/板书/"), m_fx.makeFile(QStringLiteral("refused/别的.bs")), false);
        // The refusal alone leaves the dialog open. It closes when the other upload ends and the
        // whole queue is finished, without a tick from the test.
        QCOMPARE(closed.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 20000);
        QVERIFY(!dialog->pollTimer()->isActive());
    }

    void removedRowLetsTheDialogClose()
    {
        // Holds the upload back, so the row is still in the queue when it is removed.
        QVERIFY(m_fx.blockUploader());
        ClassRoomUploadWidget *dialog = openDialog();
        QSignalSpy closed(dialog, &PUDialog::sigClosed);
        dialog->uploadFiles(QStringLiteral("/课堂/"), {m_fx.makeFile(QStringLiteral("cancel/取消.png"))});
        QCOMPARE(dialog->uploadingPaths().size(), 1);
        m_model->remove(0);
        // Removing the last row it waits for closes the dialog within the call, so nothing is
        // awaited here.
        QVERIFY(dialog->isIdle());
        QCOMPARE(closed.count(), 1);
        QVERIFY(dialogToasts(m_canvas.data()).isEmpty()); // no success toast in class
    }
};

QTEST_MAIN(TestClassRoomUpload)
#include "tst_classroomupload.moc"
