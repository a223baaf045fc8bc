// The robot pen over the scripted USB pen driver: device list, connection and mapping, and the
// thinning of samples and reports that the driver plays from its own thread.
#include "penrecorder.h"
#include "robotpenscript.h"
#include "robotpenwindows.h"
#include "robotusbwrapper.h"

#include <QtTest>

#include <atomic>
#include <memory>

using RobotUsb::ScriptStep;

namespace {

// Builds a six-byte driver report: the kind, then x and y low byte first. For x = 0x1234 the bytes
// are 0x34, 0x12. The closing 0x5a is a fixed mark, by which a test can tell that a report came
// through beyond its position.
std::vector<unsigned char> report(int kind, int x, int y)
{
    return {uchar(kind), uchar(x & 0xff), uchar(x >> 8), uchar(y & 0xff), uchar(y >> 8), 0x5a};
}

} // namespace

// Every test function runs on a fresh pen and a fresh script from init. The steps given to play
// run on the driver's thread, and the lines the recorder collected on the way are compared as
// text, so both the order and the number of events matter.
class TestRobotPen : public QObject
{
    Q_OBJECT

private:
    // Held together with the driver, so a test can still read the calls and the fed reports after
    // playing.
    std::shared_ptr<RobotUsb::RobotPenScript> m_script;
    std::unique_ptr<KX::RobotPenWindows> m_pen;
    PenRecorder m_recorder;
    // Written by at() steps on the driver's thread and read by the pen's clock, hence atomic. It
    // isn't reset between tests, so a test that depends on time sets its own times.
    std::atomic<qint64> m_now{1000};

    // A pen of the given area, connected, with the test's clock.
    void connectPen(int width, int height)
    {
        // The device must be in the script before deviceNames reads the list, so that index 0 in
        // connect means this device.
        m_script->addDevice({"pad", 0x600D, width, height, 0});
        std::vector<std::string> names;
        m_pen->deviceNames(names);
        QVERIFY(m_pen->connect(0));
        // Throws away the "connected" line, so that the next play returns only what its own steps
        // caused.
        m_recorder.take();
    }
    // The clock changes when the step is played, not when the list is built. Samples after it in
    // the list therefore see the new time.
    ScriptStep at(qint64 ms)
    {
        return ScriptStep::run([this, ms] { m_now = ms; });
    }
    QStringList play(std::vector<ScriptStep> steps)
    {
        // An unopened device plays nothing. The returned text then makes the comparison fail with
        // a readable reason.
        if (!RobotUsb::Play(std::move(steps)))
            return {"not open"};
        // Without this wait, take could run while the driver's thread is still delivering events.
        RobotUsb::WaitPlayed();
        return m_recorder.take();
    }

private slots:
    // The script is installed before the pen is made, and the listener and clock are in place
    // before any connection. The last take drops what an earlier test left in the shared recorder.
    void init()
    {
        m_script = std::make_shared<RobotUsb::RobotPenScript>();
        RobotUsb::InstallScript(m_script);
        m_pen = std::make_unique<KX::RobotPenWindows>();
        m_pen->setListener(&m_recorder);
        m_pen->setClock([this] { return m_now.load(); });
        m_recorder.take();
    }
    void cleanup()
    {
        // The pen goes first, while the script it was connected through is still installed.
        m_pen.reset();
        RobotUsb::InstallScript(nullptr);
    }

    // Undoes the installation made by init, so the pen made there finds an empty list.
    void withoutScriptNothingIsListedAndOpenFails()
    {
        RobotUsb::InstallScript(nullptr);
        std::vector<std::string> names;
        m_pen->deviceNames(names);
        QVERIFY(names.empty());
        QVERIFY(!m_pen->connect(0));
        // A device object is handed out even without a script; the missing driver shows only in
        // open returning -1.
        RobotUsb::RobotDevice *device = RobotUsb::GetInstance();
        QCOMPARE(device->open(), -1);
        RobotUsb::DestroyInstance();
        QVERIFY(!RobotUsb::Play({ScriptStep::point(5, 5, 1, 1)}));
        QVERIFY(m_recorder.take().isEmpty());
    }

    void listsOnlySupportedModels()
    {
        m_script->addDevice({"old pen", 0x6003, 1600, 900, 0});
        m_script->addDevice({"good pad", 0x600D, 1600, 900, 0});
        // A name that fills its field to the model id has no NUL: it ends where the id starts.
        m_script->addDevice({std::string(300, 'n'), 0x6002, 1600, 900, 0});
        // The entry already in the vector must survive: deviceNames appends and doesn't clear.
        std::vector<std::string> names{"kept"};
        m_pen->deviceNames(names);
        QCOMPARE(names.size(), size_t(3));
        QCOMPARE(names[0], std::string("kept"));
        QCOMPARE(names[1], std::string("good pad"));
        QCOMPARE(names[2], std::string(261, 'n'));
    }

    // The area keeps its shape and is scaled until it covers 19200 x 10800; half the excess
    // becomes a negative offset. For 4000 x 3000, 19200 * 3 / 4 gives a height of 14400, which is
    // 3600 too much, so offsetY is -1800. For 2000 x 1000 the width becomes 21600, 2400 too much,
    // so offsetX is -1200.
    void mapsDeviceArea_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("mappedWidth");
        QTest::addColumn<int>("mappedHeight");
        QTest::addColumn<int>("offsetX");
        QTest::addColumn<int>("offsetY");
        QTest::newRow("16:9") << 1600 << 900 << 19200 << 10800 << 0 << 0;
        QTest::newRow("4:3") << 4000 << 3000 << 19200 << 14400 << 0 << -1800;
        QTest::newRow("2:1") << 2000 << 1000 << 21600 << 10800 << -1200 << 0;
    }
    void mapsDeviceArea()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, mappedWidth);
        QFETCH(int, mappedHeight);
        QFETCH(int, offsetX);
        QFETCH(int, offsetY);
        m_script->addDevice({"pad", 0x600D, width, height, 0});
        m_pen->refreshDevices();
        QVERIFY(m_pen->connect(0));
        QCOMPARE(m_pen->mappedWidth(), mappedWidth);
        QCOMPARE(m_pen->mappedHeight(), mappedHeight);
        QCOMPARE(m_pen->offsetX(), offsetX);
        QCOMPARE(m_pen->offsetY(), offsetY);
        // The whole call list is compared, so the order is fixed too: the settings and the mapped
        // output size come before open, and the command follows it.
        const std::vector<std::string> expected{"type 13", "float 1", "byte 1", "int 0",
                                                "output " + std::to_string(mappedWidth) + "x" +
                                                    std::to_string(mappedHeight),
                                                "int 180", "open", "command 19"};
        QCOMPARE(m_script->calls(), expected);
        QCOMPARE(m_recorder.take(), QStringList{"connected pad"});
        QVERIFY(m_pen->isConnected());
        m_pen->disconnect();
        QVERIFY(!m_pen->isConnected());
    }

    // The unsupported pen is added first but takes no place in the list, so the only valid index
    // is 0 and index 1 is already past the end.
    void connectRefusals_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("openResult");
        QTest::newRow("negative index") << -1 << 0;
        QTest::newRow("index past the list") << 1 << 0;
        QTest::newRow("open fails") << 0 << 5;
    }
    void connectRefusals()
    {
        QFETCH(int, index);
        QFETCH(int, openResult);
        m_script->addDevice({"old pen", 0x6003, 1600, 900, 0});
        m_script->addDevice({"pad", 0x6030, 1600, 900, openResult});
        m_pen->refreshDevices();
        QVERIFY(!m_pen->connect(index));
        QVERIFY(!m_pen->isConnected());
        QVERIFY(m_recorder.take().isEmpty());
        const std::vector<std::string> calls = m_script->calls();
        // A bad index is refused before the driver is called at all. When open fails it must be
        // the last call, so no command is sent to a device that didn't open.
        if (openResult == 0)
            QVERIFY(calls.empty());
        else
            QCOMPARE(calls.back(), std::string("open"));
    }

    // The first sample gives the down position, the second sends nothing itself and only becomes
    // the start of the first move. The third ends that move, 20,20 to 30,30, with its own pressure
    // of 0.75. A pressure of 0 at a new position then lifts the pen.
    void strokeStartsWithTheThirdSample()
    {
        connectPen(1600, 900);
        const QStringList got = play({at(100), ScriptStep::point(10, 10, 0.5f, 1),
                                      at(101), ScriptStep::point(20, 20, 0.5f, 1),
                                      at(110), ScriptStep::point(30, 30, 0.75f, 1),
                                      // Same whole position and status: dropped before its
                                      // pressure could end the stroke.
                                      at(120), ScriptStep::point(30.4f, 30.2f, 0, 1),
                                      at(130), ScriptStep::point(31, 30, 0, 1)});
        QCOMPARE(got, (QStringList{"down 10 10", "move 1 20,20 30,30 0.75", "up 31 30"}));
    }

    // A move needs more than 1 ms and at least a unit of distance since the last one sent. The
    // sample at 211 comes 1 ms after 210 and is dropped, the one at 212 passes. 81.25 is only 0.75
    // from 80.5 and is dropped. Each move starts where the last sent one ended, so dropped samples
    // leave no gap in the line.
    void writingMovesAreThinned()
    {
        connectPen(1600, 900);
        const QStringList got = play({at(200), ScriptStep::point(50, 50, 1, 1),
                                      at(201), ScriptStep::point(55, 55, 1, 1),
                                      at(210), ScriptStep::point(60, 60, 1, 1),
                                      at(211), ScriptStep::point(70, 70, 1, 1), // 1 ms later
                                      at(212), ScriptStep::point(80.5f, 80.5f, 1, 1),
                                      at(230), ScriptStep::point(81.25f, 81.25f, 1, 1), // under a unit
                                      at(240), ScriptStep::point(90, 90, 1, 1),
                                      at(250), ScriptStep::point(90, 91, 0, 1)});
        QCOMPARE(got, (QStringList{"down 50 50", "move 1 55,55 60,60 1", "move 1 60,60 80.5,80.5 1",
                                   "move 1 80.5,80.5 90,90 1", "up 90 91"}));
    }

    // This 4:3 area has offsets 0 and -1800, so y = 2000 arrives as 200 while x stays the same.
    // Down, move and up must all be shifted alike.
    void offsetsMoveSamples()
    {
        connectPen(4000, 3000);
        const QStringList got = play({at(300), ScriptStep::point(100, 2000, 1, 1),
                                      at(301), ScriptStep::point(110, 2010, 1, 1),
                                      at(310), ScriptStep::point(120, 2020, 1, 1),
                                      at(320), ScriptStep::point(120, 2021, 0, 1)});
        QCOMPARE(got, (QStringList{"down 100 200", "move 1 110,210 120,220 1", "up 120 221"}));
    }

    // Reports carry device units and are scaled: 10 * 12 = 120. Points are already in mapped
    // units, so 40,40 goes down at 40,40. The first report only sets the start, the second is sent
    // at 401, and the next can follow from 407, 6 ms later.
    void hoverMovesEverySixMillisecondsOnly()
    {
        connectPen(1600, 900); // scale 12
        const QStringList got =
            play({at(400), ScriptStep::report(report(16, 10, 10)),
                  at(401), ScriptStep::report(report(16, 20, 20)),
                  at(406), ScriptStep::report(report(16, 30, 30)), // 5 ms: too soon
                  at(407), ScriptStep::report(report(16, 40, 40)),
                  at(420), ScriptStep::report(report(16, 40, 40)), // not moved
                  at(430), ScriptStep::point(40, 40, 1, 1),
                  at(440), ScriptStep::report(report(16, 60, 60)), // while down: never
                  at(450), ScriptStep::point(41, 41, 0, 1)});
        QCOMPARE(got, (QStringList{"move 0 120,120 240,240 0", "move 0 240,240 480,480 0", "down 40 40", "up 41 41"}));
        // Only the reports of the touching pen go back to the driver.
        const auto fed = m_script->fedReports();
        QCOMPARE(fed.size(), size_t(1));
        QCOMPARE(int(fed[0][0]), 16);
        QCOMPARE(int(fed[0][1]), 60);
        // The mark at the end shows that more than the kind and position went back.
        QCOMPARE(int(fed[0][5]), 0x5a);
    }

    // Two reports of kind 17 lead to three feeds: the announcement, then both reports. The second
    // one continues the run and gets no announcement of its own.
    void syncReportsAreFedBack()
    {
        connectPen(1600, 900);
        play({ScriptStep::report(report(17, 0x1234, 0x0102)), ScriptStep::report(report(17, 7, 8))});
        const auto fed = m_script->fedReports();
        QCOMPARE(fed.size(), size_t(3));
        // The first of a run is announced by a short report with its position.
        const std::vector<unsigned char> head{0, 0x34, 0x12, 0x02, 0x01, 0};
        QCOMPARE(std::vector<unsigned char>(fed[0].begin(), fed[0].begin() + 6), head);
        QVERIFY(std::all_of(fed[0].begin() + 6, fed[0].end(), [](unsigned char b) { return b == 0; }));
        QCOMPARE(int(fed[1][0]), 17);
        QCOMPARE(int(fed[2][1]), 7);
    }

    // Device states are translated, 3 to 2 and 0 to 1 here, while a notification passes with its
    // number unchanged.
    void statusAndNotificationsReachTheListener()
    {
        connectPen(1600, 900);
        QCOMPARE(play({ScriptStep::deviceStatus(3), ScriptStep::deviceStatus(0), ScriptStep::notify(7)}),
                 (QStringList{"changed 2", "changed 1", "notify 7"}));
        // With no listener the driver still plays, since the result is an empty list and not "not
        // open", but the events are dropped.
        m_pen->setListener(nullptr);
        QCOMPARE(play({ScriptStep::deviceStatus(1), ScriptStep::point(500, 500, 1, 1)}), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestRobotPen)
#include "tst_robotpen.moc"
