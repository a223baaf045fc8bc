/*
 * Drives the one TimeCalibrator instance directly with server times and through a keep-alive
 * request answered by a local HTTPS service, then checks the fixed time zone of its dates. Offset
 * and flag live in that shared instance, so they carry over from one check to the next. A reply
 * has to be set before the request that is to receive it.
 */
#include "klocale.h"
#include "ploginmanager.h"
#include "serverconfig.h"
#include "testservice.h"
#include "timecalibrator.h"

#include <QTimeZone>
#include <QtTest>

using namespace KX;

class TestTimeCalibrator : public QObject
{
    Q_OBJECT
private:
    TestService m_service;

    void keepAliveReply(qint64 serverSecs, int code = 0)
    {
        const QByteArray body = "{\"code\":" + QByteArray::number(code) + ",\"msg\":\"\",\"data\":{\"server_now_ts\":"
                              + QByteArray::number(serverSecs) + ",\"token\":\"renewed\"}}";
        m_service.setReply("/user/auth/keepalive", TestService::Reply::json(body));
    }
    // Until the login manager has delivered the keep-alive's result; the calibrator, connected
    // first, has handled it by then.
    void requestAndWait()
    {
        // The spy has to exist before the request, or a quick result could be missed. It may also
        // record other requests, so the uuid picks out the awaited one.
        QSignalSpy finished(PLoginManager::getInstance(), &PWyxBaseRequest::sigRequestFinished);
        TimeCalibrator::instance()->requestServerTime();
        const QUuid uuid = TimeCalibrator::instance()->pendingRequest();
        QVERIFY(!uuid.isNull());
        auto delivered = [&finished, uuid] {
            for (const QList<QVariant> &args : qAsConst(finished))
                if (args.first().value<WYXHttp::FinishData>().uuid == uuid)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(delivered(), 10000);
    }

private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    }

    void offsets_data()
    {
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<bool>("calibrated");
        QTest::newRow("5 ahead") << qint64(5) << false;
        // The flag turns on between 5 and 6 seconds of difference, while the offset is stored even
        // below that: 5 ahead leaves the flag off but still gives an offset of about 5.
        QTest::newRow("6 ahead") << qint64(6) << true;
        QTest::newRow("6 behind") << qint64(-6) << true;
        QTest::newRow("an hour ahead") << qint64(3600) << true;
        // 5000000000 is above 2147483647, so an offset cut to 32 bits would fail here.
        QTest::newRow("beyond 2038") << qint64(5000000000LL) << true;
    }
    void offsets()
    {
        QFETCH(qint64, delta);
        QFETCH(bool, calibrated);
        auto *calibrator = TimeCalibrator::instance();
        calibrator->calibrateLocalTimeByServerTime(QDateTime::currentSecsSinceEpoch() + delta);
        QCOMPARE(calibrator->isCalibrated(), calibrated);
        // The clock may tick between the two readings: 3600 can come out as 3599.
        QVERIFY(qAbs(calibrator->offset() - delta) <= 1);
    }

    void keepAliveReplyCalibrates()
    {
        auto *calibrator = TimeCalibrator::instance();
        keepAliveReply(QDateTime::currentSecsSinceEpoch() + 120);
        requestAndWait();
        QTRY_VERIFY(calibrator->isCalibrated());
        QVERIFY(qAbs(calibrator->offset() - 120) <= 2);
        QVERIFY(qAbs(TimeCalibrator::now().toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch() - 120) <= 2);

        // A time of 0 changes nothing, not even the flag.
        keepAliveReply(0);
        requestAndWait();
        QVERIFY(calibrator->isCalibrated());
        // Taken as a real time, 0 would have made the offset hugely negative.
        QVERIFY(qAbs(calibrator->offset() - 120) <= 2);

        // A failed reply to the awaited request clears the flag and keeps the offset.
        keepAliveReply(QDateTime::currentSecsSinceEpoch() + 999, 16);
        requestAndWait();
        QTRY_VERIFY(!calibrator->isCalibrated());
        // The failed reply carried a time 999 seconds ahead; an offset still near 120 shows it was
        // not used.
        QVERIFY(qAbs(calibrator->offset() - 120) <= 2);
    }

    void zone()
    {
        const QDateTime epoch = TimeCalibrator::dateTimeFromSecs(0);
        QCOMPARE(epoch.timeZone().id(), QByteArray("UTC+08:00"));
        QCOMPARE(epoch.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("1970-01-01 08:00"));
        // 28800 seconds, whatever zone the machine itself is set to.
        QCOMPARE(TimeCalibrator::localNow().offsetFromUtc(), 8 * 3600);
    }
};

QTEST_GUILESS_MAIN(TestTimeCalibrator)
#include "tst_timecalibrator.moc"
