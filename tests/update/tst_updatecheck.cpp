// The update check against the demo service: what counts as newer, the time-out, and that only
// the latest request answers.
#include "demoserviceprocess.h"
#include "pupdatemanger.h"
#include "pupdaterequestaction.h"
#include "servicetrust.h"
#include "temphome.h"
#include "updatefixture.h"

#include <QElapsedTimer>
#include <QtTest>

// One demo service runs for all tests, so its offer, its faults and its request log carry over
// from one to the next. Tests set their own offer and compare the log with an earlier count or
// look at its last entry.
class TestUpdateCheck : public QObject
{
    Q_OBJECT
private:
    TempHome m_home;
    DemoServiceProcess m_demo;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        // Set once the service has started and before InstallServiceTrust() and the first check. A
        // failure in initTestCase() makes Qt Test skip all the tests.
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(KX::InstallServiceTrust());
    }
    void cleanup()
    {
        // Names the path without any fault, so that a failure or delay set by one test does not
        // reach the next. It runs after failed rows too.
        m_demo.control(QStringLiteral("switch"), {{"path", "/client/upgrade/check"}});
    }

    // The rows are measured against 2.3.2.2. A missing fourth part counts as 0, so 2.3.2 is older,
    // while 2.3.3 is newer by its third part. 10.0.0 would lose to 2 if the parts were compared as
    // text, and 2.3.V3 reads as 2.3.3.
    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "2.3.2.2" << false;
        QTest::newRow("same with V") << "V2.3.2.2" << false;
        QTest::newRow("three parts, patch decides") << "2.3.3" << true;
        QTest::newRow("three parts, build 0") << "2.3.2" << false;
        QTest::newRow("two parts read as nothing") << "2.4" << false;
        QTest::newRow("parts compare as numbers") << "10.0.0" << true;
        QTest::newRow("lower-case v") << "v2.3.2.3" << true;
        QTest::newRow("V inside") << "2.3.V3" << true;
        QTest::newRow("parts after the fourth ignored") << "2.3.2.3.9" << true;
        QTest::newRow("older") << "V2.3.1.9" << false;
        QTest::newRow("empty") << "" << false;
    }
    void versions()
    {
        QFETCH(QString, version);
        QFETCH(bool, newer);
        // Every row asks for a forced update, which shows that isForceUpgrade() does not depend on
        // the version being newer. A caller has to ask needUpdate() as well.
        QVERIFY(UpdateFixture::setItem(m_demo, {{"version", version}, {"content", "notes"}, {"upgrade_type", 1},
                                                {"download_url", "https://example.invalid/i.run"}}));
        PUpdateManger::UpdateInfo info;
        QVERIFY(UpdateFixture::check(&info));
        // The text is kept as received, with its V; only the comparison takes it apart.
        QCOMPARE(info.rspUpGradeInfo.version, version);
        QCOMPARE(info.needUpdate(), newer);
        QVERIFY(info.isForceUpgrade());
    }

    void replyIsReadWhole()
    {
        // setOffer() hands back the record it placed, and the reply is compared with that field by
        // field.
        const QJsonObject offer = UpdateFixture::setOffer(m_demo, {{"kind", "forced"}});
        QVERIFY(!offer.isEmpty());
        PUpdateManger::UpdateInfo info;
        QVERIFY(UpdateFixture::check(&info));
        QCOMPARE(info.rspUpGradeInfo.version, offer.value("version").toString());
        QCOMPARE(info.rspUpGradeInfo.content, offer.value("content").toString());
        QCOMPARE(info.rspUpGradeInfo.upgrade_type, 1);
        QCOMPARE(info.rspUpGradeInfo.download_url, offer.value("download_url").toString());
        // A SHA-256 digest is 32 bytes, or 64 hex digits. The length is checked apart, as two
        // empty strings would also compare equal.
        QCOMPARE(info.rspUpGradeInfo.download_sha256.size(), 64);
        QCOMPARE(info.rspUpGradeInfo.download_sha256, offer.value("download_sha256").toString());
        QVERIFY(info.needUpdate());
        // One POST with no body to the check's path.
        const QJsonArray log = m_demo.logEntries(QStringLiteral("/client/upgrade/check"));
        QVERIFY(!log.isEmpty());
        // The log also holds the requests of earlier tests; the last entry is the one just made.
        const QJsonObject last = log.last().toObject();
        QCOMPARE(last.value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(last.value("body").toString(), QString());
    }

    // Three ways to fail: an error code inside a normal reply, an HTTP error status, and a
    // connection closed with no reply. All must leave the same empty record.
    void failedCheckEndsEmpty_data()
    {
        QTest::addColumn<QJsonObject>("sw");
        // Qt's own connection layer resends a request whose connection closed before any answer.
        QTest::addColumn<bool>("answered");
        QTest::newRow("envelope code") << QJsonObject{{"path", "/client/upgrade/check"}, {"fail_code", 5001}} << true;
        QTest::newRow("HTTP 500") << QJsonObject{{"path", "/client/upgrade/check"}, {"http_status", 500}} << true;
        QTest::newRow("connection dropped") << QJsonObject{{"path", "/client/upgrade/check"}, {"drop", true}} << false;
    }
    void failedCheckEndsEmpty()
    {
        QFETCH(QJsonObject, sw);
        QFETCH(bool, answered);
        // A forced offer is in place first, so an empty result can only come from the failure.
        QVERIFY(!UpdateFixture::setOffer(m_demo, {{"kind", "forced"}}).isEmpty());
        // A reply without a code reads as -1, so it is not taken for the success value 0.
        QCOMPARE(m_demo.control(QStringLiteral("switch"), sw).value("code").toInt(-1), 0);
        const int before = m_demo.logEntries(QStringLiteral("/client/upgrade/check")).size();
        PUpdateManger::UpdateInfo info;
        // True although the request failed: it says that the check ended, and the empty record
        // tells how.
        QVERIFY(UpdateFixture::check(&info));
        QVERIFY(info.rspUpGradeInfo.version.isEmpty());
        QVERIFY(info.rspUpGradeInfo.download_url.isEmpty());
        QCOMPARE(info.rspUpGradeInfo.upgrade_type, 0);
        QVERIFY(!info.needUpdate());
        // Never sent again after an answer that is a failure.
        if (answered)
            QCOMPARE(m_demo.logEntries(QStringLiteral("/client/upgrade/check")).size(), before + 1);
    }

    // The reply is held back for 5000 ms and the test waits 4500 ms at most, so a check that
    // finishes in time cannot have been ended by the reply. The lower bound is nine tenths of the
    // time-out because a coarse Qt timer may fire up to 5 percent early.
    void slowReplyEndsAtTheTimeOut()
    {
        QVERIFY(!UpdateFixture::setOffer(m_demo, {{"kind", "forced"}}).isEmpty());
        QCOMPARE(m_demo.control(QStringLiteral("switch"), {{"path", "/client/upgrade/check"}, {"delay_ms", 5000}})
                     .value("code").toInt(-1), 0);
        QElapsedTimer clock;
        clock.start();
        PUpdateManger::UpdateInfo info;
        QVERIFY(UpdateFixture::check(&info, 4500));
        // Ended by the action's own timer (a coarse one), not by the late reply.
        QVERIFY2(clock.elapsed() >= PUpdateRequestAction::kTimeoutMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(info.rspUpGradeInfo.version.isEmpty());
        QVERIFY(!info.needUpdate());
    }

    void onlyTheLatestRequestAnswers()
    {
        PUpdateManger *manager = PUpdateManger::getInstance();
        QVERIFY(UpdateFixture::setItem(m_demo, {{"version", "V2.9.0"}, {"upgrade_type", 0}}));
        QSignalSpy replies(manager, &PWyxBaseRequest::sigRequestFinished);
        QSignalSpy done(manager, &PUpdateManger::sigRequestUpdateInfoFinished);
        // Both requests go out without a return to the event loop, so the second replaces the
        // first before any reply is handled.
        manager->requestUpdateInfo();
        const QUuid first = manager->currentRequestId();
        manager->requestUpdateInfo();
        const QUuid second = manager->currentRequestId();
        QVERIFY(first != second);
        // Waits for both replies before done is counted; after only one, a second wrong signal
        // could still be on its way.
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 2, 15000);
        QCOMPARE(done.count(), 1);
        QCOMPARE(manager->getUpdateInfo().rspUpGradeInfo.version, QStringLiteral("V2.9.0"));
        // The first reply carried only the message text, not the record.
        for (const QList<QVariant> &r : replies) {
            // Only the reply with the second id may carry the upgrade record, in whatever order
            // the two came in.
            const auto d = r.first().value<WYXHttp::FinishData>();
            QCOMPARE(d.data.canConvert<WYXHttp::RspUpgradeInfo>(), d.uuid == second);
        }
    }
};

// Runs on QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
