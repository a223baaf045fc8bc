// The loader and the shared recogniser, against the scripted library beside this test.
#include "logcapture.h"
#include "recognizerclient.h"
#include "scriptedrecognizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainterPath>
#include <QtTest>

#include <memory>

namespace {

// A client is created, the scripted library it loaded is asked for its state, the answer is
// scripted there, and a stroke is sent through the client. The state can be fetched only while the
// library is loaded, so the client, or a handle of the test's own, has to come first. The state
// lives inside the library, and each test must leave the library unmapped, so counters start from
// zero in the next test or data row.
std::string libraryPath()
{
    return QFile::encodeName(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/libKXRecognizerPlugin.so")).toStdString();
}

// The process's own memory map tells whether the library is still loaded, without opening it and
// so changing its reference count. An unreadable map counts as not loaded.
bool libraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(QByteArray::fromStdString(libraryPath()));
}

// An L-shaped stroke from (100, 200): `across` to the right, then the rest downwards.
QPainterPath elbow(double length, double across = 30)
{
    // With length 51 and 30 across, the path runs to (130, 200) and then 21 down to (130, 221).
    // The length must exceed the part across, or the second leg would turn upwards.
    QPainterPath path(QPointF(100, 200));
    path.lineTo(100 + across, 200);
    path.lineTo(100 + across, 200 + (length - across));
    return path;
}

} // namespace

class TestRecognizerLoader : public QObject
{
    Q_OBJECT

private slots:
    // This runs after each test and data row, once their local clients are gone, so a client or
    // handle that outlives its test is caught here.
    void cleanup() { QVERIFY(!libraryMapped()); }

    void samplesEveryTwoUnitsRelativeToTheRectangle()
    {
        KX::RecognizerClient client;
        ScriptedRecognizerState *state = scriptedState(libraryPath());
        QVERIFY(state);
        state->answer = true;
        state->type = 4;
        state->points = {{1, 2}, {30, 40}};

        const KX::RecognizedShape shape = client.recognize(elbow(51));
        const KX::Plugin::RecognizerInput &in = state->lastInput;
        // Samples at 0, 2, 4 and so on up to 50 make 26 points; the last unit of the 51 gets no
        // sample of its own.
        QCOMPARE(in.points.size(), size_t(26));
        QCOMPARE(in.width, 30.0);
        QCOMPARE(in.height, 21.0);
        QCOMPARE(in.points[0].x, 0.0);
        QCOMPARE(in.points[0].y, 0.0);
        // Sample 7 is 14 units along, still on the horizontal leg.
        QVERIFY(qAbs(in.points[7].x - 14) < 1e-6 && qAbs(in.points[7].y) < 1e-6);
        // Length 50 lies 20 units down the vertical leg.
        QVERIFY(qAbs(in.points[25].x - 30) < 1e-6 && qAbs(in.points[25].y - 20) < 1e-6);

        QCOMPARE(shape.type, 4);
        // The answer is relative to the stroke's rectangle, whose corner (100, 200) is added back:
        // (1, 2) becomes (101, 202).
        QCOMPARE(shape.points, (QVector<QPointF>{QPointF(101, 202), QPointF(130, 240)}));
    }

    void lengthLimits_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("sent");
        // Both limits are inclusive: 50 and 5000 are sent, while a tenth of a unit beyond either
        // is not.
        QTest::newRow("49.9") << 49.9 << false;
        QTest::newRow("50") << 50.0 << true;
        QTest::newRow("5000") << 5000.0 << true;
        QTest::newRow("5000.1") << 5000.1 << false;
    }
    void lengthLimits()
    {
        QFETCH(double, length);
        QFETCH(bool, sent);
        KX::RecognizerClient client;
        ScriptedRecognizerState *state = scriptedState(libraryPath());
        QVERIFY(state);
        state->answer = true;
        state->type = 1;
        state->points = {{0, 0}, {1, 1}};
        const KX::RecognizedShape shape = client.recognize(elbow(length));
        // The call count shows that a refused stroke never reaches the library, which an empty
        // answer alone would not prove.
        QCOMPARE(state->calls, sent ? 1 : 0);
        QCOMPARE(shape.type, sent ? 1 : -1);
        QCOMPARE(shape.points.isEmpty(), !sent);
    }

    void answersThatMeanNothing_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("type");
        // The scripted library leaves its output untouched when it answers false, so the scripted
        // type 4 must not appear.
        QTest::newRow("false keeps nothing") << false << 4;
        QTest::newRow("true with -1") << true << -1;
    }
    void answersThatMeanNothing()
    {
        QFETCH(bool, answer);
        QFETCH(int, type);
        KX::RecognizerClient client;
        ScriptedRecognizerState *state = scriptedState(libraryPath());
        QVERIFY(state);
        state->answer = answer;
        state->type = type;
        state->points = {{0, 0}, {5, 5}};
        const KX::RecognizedShape shape = client.recognize(elbow(120));
        QCOMPARE(state->calls, 1);
        QCOMPARE(shape.type, -1);
        if (!answer)
            QVERIFY(shape.points.isEmpty());
    }

    void clientsShareOneInstanceAndTheLastUnloads()
    {
        auto first = std::make_unique<KX::RecognizerClient>();
        ScriptedRecognizerState *state = scriptedState(libraryPath());
        QVERIFY(state);
        // The model folder is passed with its trailing slash.
        QCOMPARE(QString::fromStdString(state->initDir),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/Assets/Recognizer/"));
        auto second = std::make_unique<KX::RecognizerClient>();
        QCOMPARE(state->created, 1);
        state->answer = true;
        state->type = 3;
        state->points = {{0, 0}, {10, 10}};
        QCOMPARE(second->recognize(elbow(80)).type, 3);
        QCOMPARE(first->recognize(elbow(80)).type, 3);
        QCOMPARE(state->calls, 2);

        // Releasing one of two clients must neither shut down nor unmap the shared instance.
        first.reset();
        QVERIFY(libraryMapped());
        QCOMPARE(state->uninits, 0);
        QCOMPARE(state->destroyed, 0);
        // After this the state pointer refers to unmapped memory and must not be read again.
        second.reset();
        QVERIFY(!libraryMapped());

        // A new client after the last one loads a fresh library.
        KX::RecognizerClient again;
        ScriptedRecognizerState *fresh = scriptedState(libraryPath());
        QVERIFY(fresh);
        // A count of 1, not 2, proves that the library was mapped anew with fresh state.
        QCOMPARE(fresh->created, 1);
        QCOMPARE(fresh->calls, 0);
    }

    void failedInitIsReportedAndTheInstanceKept()
    {
        // The test's own handle loads the library before any client exists, so that the failing
        // answer is in place when the client initialises it.
        void *handle = dlopen(libraryPath().c_str(), RTLD_NOW);
        QVERIFY(handle);
        ScriptedRecognizerState *state = scriptedState(libraryPath());
        state->initResult = false;
        QTest::ignoreMessage(QtCriticalMsg, "[Plugin] Recognizer Module Initialization Failed!");
        {
            // The inner scope ends the client while the handle still keeps the state readable for
            // the two counts below.
            KX::RecognizerClient client;
            state->answer = true;
            state->type = 52;
            state->points = {{0, 0}, {3, 4}, {6, 0}};
            QCOMPARE(client.recognize(elbow(60)).type, 52);
        }
        // An instance whose initialisation failed is still shut down and destroyed, once each.
        QCOMPARE(state->uninits, 1);
        QCOMPARE(state->destroyed, 1);
        // Without this release the library would stay mapped and the cleanup check would fail.
        dlclose(handle);
    }
};

QTEST_GUILESS_MAIN(TestRecognizerLoader)
#include "tst_recognizerloader.moc"
