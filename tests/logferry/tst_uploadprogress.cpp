// The uploader in process against the demo's file service: what its progress reports do to the
// record and the file while a log file travels, is refused, or arrives.
#include "demoserviceprocess.h"
#include "ppathmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "uploader.h"
#include "uploadservice.h"

#include <QtTest>

using KX::LogUploadRecord;
using KX::Uploader;

class TestUploadProgress : public QObject
{
    Q_OBJECT
private:
    DemoServiceProcess m_demo;

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        // Read once, at the first use of the server configuration.
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        KX::ServerConfig::GetInstance().AddServiceAuthoritiesToDefaultTls(); // as the program starts
        // Small chunks: a file of a few of them is reported on its way.
        upload_set_timing(1, 20, 16 * 1024, 10000);
    }

    // Reports other than 100 change nothing; a report of 100 deletes the record and the file.
    void progressReports_data()
    {
        QTest::addColumn<int>("refuseCode"); // 0: the file service takes the file
        QTest::newRow("refused") << 1001;
        // Last: with its one file sent the uploader ends the application's event loops.
        QTest::newRow("arrives") << 0;
    }
    void progressReports()
    {
        QFETCH(int, refuseCode);
        QCOMPARE(m_demo.control(QStringLiteral("filesys"), {{"refuse_code", refuseCode}})
                     .value(QStringLiteral("code")).toInt(-1),
                 0);
        TempHome home;
        const QString logDir = PPathManager::getInstance()->getLogPath();
        const QString db = logDir + QStringLiteral("/upload_info");
        const QString file = logDir + QStringLiteral("/c_u.txt");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 6000; ++i)
                f.write(QByteArray::number(i).rightJustified(12, '.'));
        }
        LogUploadRecord fixture(QStringLiteral("fixture"));
        QVERIFY(fixture.Init(db));
        fixture.SetUserInfo({7, QStringLiteral("13800000007"), QStringLiteral("n")});
        QVERIFY(fixture.AddLogRecord(file, LogUploadRecord::TypeLog, LogUploadRecord::FlagReady));
        auto count = [&fixture]() {
            QVector<LogUploadRecord::UploadRecord> rows;
            return fixture.GetRecord(rows) ? rows.size() : -1;
        };

        Uploader uploader;
        // What each report left behind, seen after the uploader's own handling of it.
        struct Seen
        {
            int ratio;
            int rows;
            bool fileThere;
        };
        QList<Seen> seen;
        connect(&uploader, &Uploader::uploadProgressChanged, &uploader, [&](const QString &path, int ratio) {
            if (path == file)
                seen << Seen{ratio, count(), QFile::exists(file)};
        }, Qt::QueuedConnection);
        QVERIFY(uploader.Start(db));
        const int last = refuseCode == 0 ? 100 : -1;
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() && seen.last().ratio == last, 20000);
        for (int i = 0; i + 1 < seen.size(); ++i) {
            QVERIFY2(seen.at(i).ratio >= 0 && seen.at(i).ratio < 100, qPrintable(QString::number(seen.at(i).ratio)));
            QCOMPARE(seen.at(i).rows, 1);
            QVERIFY(seen.at(i).fileThere);
        }
        if (refuseCode != 0) {
            QCOMPARE(seen.last().rows, 1);
            QVERIFY(seen.last().fileThere);
            QCOMPARE(uploader.MaxCheckExitCount(), Uploader::kInitialMaxCheckExitCount);
            QCOMPARE(uploader.FailedTransfers(file), 1);
            return;
        }
        QVERIFY2(seen.size() > 1, "no report before the end"); // else the middle proves nothing
        QCOMPARE(seen.last().rows, 0);
        QVERIFY(!seen.last().fileThere);
        QCOMPARE(uploader.MaxCheckExitCount(), Uploader::kInitialMaxCheckExitCount + 1);
    }
};

QTEST_GUILESS_MAIN(TestUploadProgress)
#include "tst_uploadprogress.moc"
