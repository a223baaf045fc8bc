// The one upload queue against the demo service: the pre-upload check and its codes, real
// transfers through the upload service, failures, retries, removals and the status texts.
#include "filesystemuploadtabledelegate.h"
#include "logcapture.h"
#include "pclouddiskmanager.h"
#include "temphome.h"
#include "uploadfileinfoitem.h"
#include "uploadfixture.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QJsonDocument>
#include <QtTest>


using namespace KX;
using Model = FileSystemUploadTableModel;

namespace {
// Expected texts come from the same string table as the program's, so a reworded entry does not
// break the tests.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// Gives the JSON body of the newest request the demo logged for the path. The log keeps bodies as
// text, hence the second parse. No request, or a body that is not a JSON object, gives an empty
// object.
QJsonObject lastBody(const DemoServiceProcess &demo, const QString &path)
{
    const QJsonArray entries = demo.logEntries(path);
    // last() must not be called on an empty array, and tests poll this before the first request
    // has arrived.
    if (entries.isEmpty())
        return QJsonObject();
    return QJsonDocument::fromJson(entries.last().toObject().value(QStringLiteral("body")).toString().toUtf8()).object();
}
} // namespace

// Works on the queue model itself, without a view: files go in through addLocalFiles(), the demo
// service answers the check, and the tests read the outcome from items, model roles and signals.
// Switches on the demo make the check fail in chosen ways, and blocking the uploader freezes a row
// after its check. The model is one instance for the whole run, so init() and cleanup() empty it
// and cleanup() also lifts switches and blocks.
class TestUploadQueue : public QObject
{
    Q_OBJECT
private:
    UploadFixture m_fx;
    QScopedPointer<TempHome> m_home;
    Model *m_model = nullptr;

    QString status(int row) const { return m_model->index(row, Model::ColStatus).data().toString(); }
    int action(int row) const { return m_model->index(row, Model::ColButton).data(Model::ActionRole).toInt(); }
    // A row without a foreground colour gives an invalid QColor, which differs from the red, so
    // the answer is then false.
    bool isRed(int row) const
    {
        return m_model->index(row, Model::ColStatus).data(Qt::ForegroundRole).value<QColor>() == QColor("#FF4F4F");
    }
    // Counts the checks logged for a path. The match is by substring, so a path that begins with
    // another one would be counted for both; the tests need names that don't overlap.
    int checksOf(const LogCapture &log, const QString &netPath) const
    {
        return log.lines().filter(QStringLiteral("TEST_PATH:netPath=") + netPath).size();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fx.setUp(&error), qPrintable(error));
        m_model = Model::getInstance();
        // Watches the model during all the tests and turns a broken row, index or signal contract
        // into a test failure, even where no test looks for it.
        new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    }
    void cleanupTestCase() { m_fx.tearDown(); }
    void init()
    {
        m_home.reset(new TempHome);
        m_model->clear();
    }
    void cleanup()
    {
        m_model->clear();
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"));
        QVERIFY(m_fx.unblockUploader());
        m_home.reset();
    }

    // Follows one file from the check to the demo's store, then adds a copy under another name to
    // show that known contents need no transfer. The folder and file names carry a space and
    // Chinese characters, so the path has to survive encoding in both directions.
    void sentWhenMissingThenHeldWithoutTransfer()
    {
        QSignalSpy finished(m_model, &Model::oneTaskFinished);
        QSignalSpy allFinished(m_model, &Model::allTaskFinished);
        const QString path = m_fx.makeFile(QStringLiteral("sent/讲义 一.txt"), 200 * 1024);
        m_model->addLocalFiles(QStringLiteral("/上传/"), path, false);
        QCOMPARE(m_model->rowCount(), 1);
        UploadFileInfoItem *item = m_model->itemAt(0);
        QCOMPARE(item->netPath(), QStringLiteral("/上传/讲义 一.txt"));
        QCOMPARE(status(0), ids("IDS_WAIT_UPLOAD"));
        QCOMPARE(action(0), int(Model::ActionDelete));

        // Code 24: the contents travel, and the row ends done.
        QTRY_VERIFY_WITH_TIMEOUT(item->isFinished(), 20000);
        QCOMPARE(lastBody(m_fx.demo, QStringLiteral("/netdisk/file/upload")).value(QStringLiteral("file_size")).toInt(),
                 200 * 1024);
        QCOMPARE(finished.count(), 1);
        // The signal carries the very item the model holds, not a copy, so listeners can compare
        // pointers.
        QCOMPARE(finished.at(0).at(0).value<const UploadFileInfoItem *>(), item);
        QCOMPARE(allFinished.count(), 1);
        // 200 * 1024 bytes are exactly 200.0 KB at 1024 bytes each; a done row shows the full size
        // on both sides of the slash.
        QCOMPARE(status(0), QStringLiteral("200.0/200.0KB"));
        QCOMPARE(m_model->index(0, Model::ColPercent).data().toString(), QStringLiteral("100%"));
        QCOMPARE(action(0), int(Model::ActionNone));
        QCOMPARE(FileSystemUploadTableDelegate::buttonText(action(0)), QStringLiteral("完成"));

        // At the demo it is in its folder, still processed, until a pushed state makes it ready.
        QVERIFY(m_fx.listed(QStringLiteral("/上传/")).contains(item->netPath()));
        QCOMPARE(m_fx.record(item->netPath()).value(QStringLiteral("file_upload_status")).toInt(), 1);
        // The digest the item worked out locally has to match the one the demo recorded.
        QCOMPARE(m_fx.record(item->netPath()).value(QStringLiteral("file_md5")).toString(), item->md5());
        QVERIFY(m_fx.setUploadStatus(item->netPath(), 2));
        QCOMPARE(m_fx.record(item->netPath()).value(QStringLiteral("file_upload_status")).toInt(), 2);

        // The same contents elsewhere: code 0, done without any transfer.
        const int transfers = m_fx.demo.logEntries(QStringLiteral("/filesys/ask_auth")).size();
        // A new name in another folder gives a new net path and so a second row, while the digest
        // stays the same.
        const QString copy = m_fx.files.filePath(QStringLiteral("sent/copy.txt"));
        QVERIFY(QFile::copy(path, copy));
        m_model->addLocalFiles(QStringLiteral("/副本/"), copy, false);
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(m_model->itemAt(0)->netPath(), QStringLiteral("/副本/copy.txt")); // newest first
        QTRY_VERIFY_WITH_TIMEOUT(m_model->itemAt(0)->isFinished(), 15000);
        QCOMPARE(finished.count(), 2);
        // The signal comes each time the queue runs out of unfinished rows, so the second file
        // brings a second one.
        QCOMPARE(allFinished.count(), 2);
        // A transfer would begin with an authorisation request; the unchanged count shows that
        // none was started.
        QCOMPARE(m_fx.demo.logEntries(QStringLiteral("/filesys/ask_auth")).size(), transfers);
        QVERIFY(m_fx.listed(QStringLiteral("/副本/")).contains(QStringLiteral("/副本/copy.txt")));
    }

    void networkFailureThenRetry()
    {
        // An HTTP failure carries no code from the service, so the row gets kNetworkError and
        // offers a retry, unlike a refusal, which offers removal.
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"), {{"http_status", 502}});
        const QString path = m_fx.makeFile(QStringLiteral("net/board.png"), 100 * 1024);
        m_model->addLocalFiles(QStringLiteral("/课堂/"), path, false);
        UploadFileInfoItem *item = m_model->itemAt(0);
        QTRY_COMPARE_WITH_TIMEOUT(item->errorCode(), int(UploadFileInfoItem::kNetworkError), 20000);
        QCOMPARE(status(0), QStringLiteral("网络错误，请检查网络"));
        QVERIFY(isRed(0));
        QCOMPARE(action(0), int(Model::ActionRetry));

        // The switch is lifted before the retry, or the new check would meet the same 502.
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"));
        m_model->retry(0);
        // The retry reuses the item: the pointer taken before the failure is still the row's, now
        // without error and back at the waiting text.
        QVERIFY(item->isVaild());
        QVERIFY(!isRed(0));
        QCOMPARE(status(0), ids("IDS_WAIT_UPLOAD"));
        QTRY_VERIFY_WITH_TIMEOUT(item->isFinished(), 20000);
        QCOMPARE(status(0), QStringLiteral("100.0/100.0KB"));
        QCOMPARE(FileSystemUploadTableDelegate::buttonText(action(0)), QStringLiteral("完成"));
    }

    void refusedShowsTheServersMessage()
    {
        // The check is answered, but with a refusal. The service's code becomes the item's
        // errorCode unchanged, and its message becomes the status text.
        m_fx.setSwitch(QStringLiteral("/netdisk/file/upload"), {{"fail_code", 1306}, {"fail_msg", "空间不足"}});
        QSignalSpy removed(m_model, &Model::oneTaskRemoved);
        QSignalSpy allFinished(m_model, &Model::allTaskFinished);
        m_model->addLocalFiles(QStringLiteral("/"), m_fx.makeFile(QStringLiteral("full.pdf")), false);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->itemAt(0)->errorCode(), 1306, 15000);
        QCOMPARE(status(0), QStringLiteral("空间不足"));
        QVERIFY(isRed(0));
        // Asking again would not change a refusal, so the button removes the row.
        QCOMPARE(action(0), int(Model::ActionDelete));

        // The last row goes: whoever waits for it is told, and nothing is left unfinished.
        m_model->remove(0);
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("/full.pdf"));
        // Removal has to count as progress of the whole queue, or someone waiting for
        // allTaskFinished would wait for ever after the last row is taken out.
        QCOMPARE(allFinished.count(), 1);
    }

    void removingAWaitingRowCancelsAndTells()
    {
        // Without the block the small files could finish before remove() is called, and the test
        // would no longer meet a waiting row.
        QVERIFY(m_fx.blockUploader());
        QSignalSpy removed(m_model, &Model::oneTaskRemoved);
        QSignalSpy changed(m_model, &Model::sigItemListChanged);
        m_model->addLocalFiles(QStringLiteral("/"), m_fx.makeFile(QStringLiteral("a.txt")), false);
        m_model->addLocalFiles(QStringLiteral("/"), m_fx.makeFile(QStringLiteral("b.txt")), false);
        // The signal carries the new number of rows: 2 after both files, 1 after the removal.
        QCOMPARE(changed.last().at(0).toInt(), 2);
        // The newest stands first, so b.txt is row 0 and row 1 is a.txt.
        m_model->remove(1);
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(m_model->itemAt(0)->netPath(), QStringLiteral("/b.txt"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toString(), QStringLiteral("/a.txt"));
        QCOMPARE(changed.last().at(0).toInt(), 1);
    }

    void addingAgain()
    {
        // The capture has to exist before the first add, since the number of checks is read from
        // what it has recorded.
        LogCapture log;
        QVERIFY(m_fx.blockUploader());
        const QString path = m_fx.makeFile(QStringLiteral("again/same.txt"));
        m_model->addLocalFiles(QStringLiteral("/"), path, false);
        UploadFileInfoItem *item = m_model->itemAt(0);
        QCOMPARE(checksOf(log, QStringLiteral("/same.txt")), 1);
        // The server lacks it and no uploader takes it: it stays waiting.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("uploadFile failed item netPath::item->netPath()=/same.txt")), 15000);
        // Finding no uploader is not an error of the file: the row keeps its valid, unfinished
        // state.
        QVERIFY(item->isVaild() && !item->isFinished());
        // Still waiting: nothing happens.
        m_model->addLocalFiles(QStringLiteral("/"), path, false);
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(m_model->itemAt(0), item);
        // A second add of a path that is still waiting must not send another check; the count
        // stays at 1.
        QCOMPARE(checksOf(log, QStringLiteral("/same.txt")), 1);

        // Done: the check runs again for the same row.
        m_model->setItemProgress(item, 100);
        QVERIFY(item->isFinished());
        // Unblocked before the third add, so that the new check can lead to a real transfer and
        // the row can finish.
        QVERIFY(m_fx.unblockUploader());
        m_model->addLocalFiles(QStringLiteral("/"), path, false);
        QCOMPARE(m_model->rowCount(), 1);
        // The finished row is reused and starts over: progress goes from 100 back to 0, and the
        // second check is logged, before the upload brings it to the end again.
        QVERIFY(!item->isFinished());
        QCOMPARE(item->progress(), 0);
        QCOMPARE(checksOf(log, QStringLiteral("/same.txt")), 2);
        QTRY_VERIFY_WITH_TIMEOUT(item->isFinished(), 20000);
    }

    // A path that doesn't exist and a folder both give no item. Each is logged once and leaves the
    // model untouched, so not even the list-changed signal goes out.
    void missingFilesAndFoldersAreNotQueued()
    {
        LogCapture log;
        QSignalSpy changed(m_model, &Model::sigItemListChanged);
        m_model->addLocalFiles(QStringLiteral("/"), m_fx.files.filePath(QStringLiteral("no-such-file")), false);
        m_model->addLocalFiles(QStringLiteral("/"), m_fx.files.path(), false);
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(log.lines().filter(QStringLiteral("item is null:localPath=")).size(), 2);
    }

    // Each row gives one report and the state expected after it. A fresh row stands at 0, so a
    // report of 0 is the "same value" case and must cause no change.
    void progressReports_data()
    {
        QTest::addColumn<bool>("ownPath");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("unknown path") << false << 50 << 0 << 0;
        QTest::newRow("-2 is no report") << true << -2 << 0 << 0;
        QTest::newRow("same value") << true << 0 << 0 << 0;
        QTest::newRow("half") << true << 50 << 50 << 0;
        // The failure leaves the progress at 0 and sets the error that makes the button a retry.
        QTest::newRow("-1: the service gave up") << true << -1 << 0 << int(UploadFileInfoItem::kNetworkError);
    }
    void progressReports()
    {
        QFETCH(bool, ownPath);
        QFETCH(int, percent);
        QFETCH(int, progress);
        QFETCH(int, errorCode);
        QVERIFY(m_fx.blockUploader()); // the row stays waiting while the reports come
        const QString path = m_fx.makeFile(QStringLiteral("progress/%1.bin").arg(QTest::currentDataTag()));
        m_model->addLocalFiles(QStringLiteral("/"), path, false);
        UploadFileInfoItem *item = m_model->itemAt(0);
        // The spies start after the file was added, so only changes caused by the reports are
        // counted.
        QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
        QSignalSpy finished(m_model, &Model::oneTaskFinished);
        m_model->updateProgressByLocalPath(ownPath ? path : path + QStringLiteral(".other"), percent);
        // An empty path must match no row; if it did, the value 50 would spoil the expectations
        // below.
        m_model->updateProgressByLocalPath(QString(), 50);
        QCOMPARE(item->progress(), progress);
        QCOMPARE(item->errorCode(), errorCode);
        QVERIFY(!item->isFinished());
        QCOMPARE(finished.count(), 0);
        // One effective report gives exactly one dataChanged. An unknown path, -2 or an unchanged
        // value gives none, so views aren't repainted for nothing.
        QCOMPARE(changed.count(), progress != 0 || errorCode != 0 ? 1 : 0);
        if (errorCode != 0)
            QCOMPARE(action(0), int(Model::ActionRetry));
    }

    void statusText_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 %") << qint64(3565158) << 0 << QStringLiteral("等待上传");
        // 3565158 / 1048576 is 3.4, and half of it 1.7. The unit is chosen by the whole size and
        // used for both numbers.
        QTest::newRow("50 % of 3.4 MB") << qint64(3565158) << 50 << QStringLiteral("1.7/3.4MB");
        QTest::newRow("50 % of 3 GiB") << Q_INT64_C(3221225472) << 50 << QStringLiteral("1.5/3.0GB");
        // 1000 / 1024 is 0.98, shown as 1.0. One per cent is 10 bytes, or 0.01 KB, shown as 0.0: a
        // started transfer shows numbers even when they round to nothing.
        QTest::newRow("1 % of 1 KB") << qint64(1000) << 1 << QStringLiteral("0.0/1.0KB");
        QTest::newRow("100 %") << qint64(10 * 1024) << 100 << QStringLiteral("10.0/10.0KB");
        // A progress above 100 has no text at all, rather than more sent than the file holds.
        QTest::newRow("past 100 %") << qint64(10 * 1024) << 101 << QString();
    }
    void statusText()
    {
        QFETCH(qint64, size);
        QFETCH(int, progress);
        QFETCH(QString, text);
        // A sparse file reports its full length without the bytes being written, which makes the 3
        // GiB row affordable.
        const QString path = m_fx.makeSparseFile(QStringLiteral("size-%1").arg(size), size);
        // The item is made without the queue, so no check is sent and the progress is whatever the
        // test sets.
        const auto item = UploadFileInfoItem::create(QStringLiteral("/"), path);
        QVERIFY(item);
        item->setProgress(progress);
        QCOMPARE(Model::transferText(*item), text);
    }

    void wholeSizeIsAnnounced()
    {
        // Past 2 GiB the check still carries the whole size.
        PCloudDiskManager::getInstance()->requestUploadFile(QStringLiteral("/big"), QStringLiteral("big.bin"),
                                                           QStringLiteral("0123456789abcdef0123456789abcdef"),
                                                           Q_INT64_C(3221225472), false);
        // The log may still hold a check from an earlier test, so the wait is for this file's name
        // and not just for some body.
        QTRY_VERIFY_WITH_TIMEOUT(!lastBody(m_fx.demo, QStringLiteral("/netdisk/file/upload")).isEmpty()
                                     && lastBody(m_fx.demo, QStringLiteral("/netdisk/file/upload"))
                                            .value(QStringLiteral("file_name")) == QStringLiteral("big.bin"),
                                 15000);
        // 3221225472 is above the int limit of 2147483647, so the value is read as a double, which
        // holds it exactly. A size cut to 32 bits on the way would show here.
        QCOMPARE(lastBody(m_fx.demo, QStringLiteral("/netdisk/file/upload")).value(QStringLiteral("file_size")).toDouble(),
                 3221225472.0);
    }
};

QTEST_MAIN(TestUploadQueue)
#include "tst_uploadqueue.moc"
