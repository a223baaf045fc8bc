// The pen-engine client over a scripted pen-stream source that plays from its own thread:
// rotation into the board, thinning, connection and the refused stream request.
#include "penrecorder.h"
#include "scriptedpenstreamsource.h"
#include "spcdpenengine.h"

#include <QtTest>

#include <atomic>
#include <memory>

using Step = Platform::ScriptedPenStreamSource::Step;

// The engine under test owns its source, and makeEngine replaces both together. Tests that need a
// refusal call it again with an error code, in place of the engine made by init.
class TestSPCDPenEngine : public QObject
{
    Q_OBJECT

private:
    // Not owned: it points into the engine's source and is valid only until the engine is reset.
    Platform::ScriptedPenStreamSource *m_source = nullptr;
    std::unique_ptr<KX::SPCDPenEngine> m_engine;
    PenRecorder m_recorder;
    // Set by steps on the source's thread and read through the engine's clock.
    std::atomic<qint64> m_now{1000};

    // The two codes are what the source answers to the subscription and to the stream request. The
    // raw pointer is taken before the move, which leaves the local pointer empty.
    void makeEngine(int subscribeResult = 0, int requestResult = 0)
    {
        m_engine.reset();
        auto source = std::make_unique<Platform::ScriptedPenStreamSource>(subscribeResult, requestResult);
        m_source = source.get();
        m_engine = std::make_unique<KX::SPCDPenEngine>(std::move(source), 0);
        m_engine->setListener(&m_recorder);
        m_engine->setClock([this] { return m_now.load(); });
    }
    Step at(qint64 ms)
    {
        return Step::run([this, ms] { m_now = ms; });
    }
    // Waits for the source's thread to finish before emptying the recorder, so no late event is
    // missed.
    QStringList play(std::vector<Step> steps)
    {
        m_source->play(std::move(steps));
        m_source->waitPlayed();
        return m_recorder.take();
    }
    // Board point of a raw sample: the page is turned a quarter, scaled by 24/7 and shifted up.
    static QString board(int x, int y)
    {
        // Raw y runs against board x. For 1000,2000: 19200 - 6857.14 is cut to 12342, and 3428.57
        // is cut to 3428 before 1474 is taken off, giving "12342,1954".
        return QStringLiteral("%1,%2").arg(int(19200 - y * (24.0 / 7.0))).arg(int(x * (24.0 / 7.0)) - 1474);
    }

private slots:
    void init()
    {
        makeEngine();
        m_recorder.take();
    }
    void cleanup() { m_engine.reset(); }

    // The shared instance has no service here, so even a direct connection callback must not reach
    // the listener. The listener is taken off again because the instance doesn't belong to this
    // test.
    void noServiceStaysSilent()
    {
        KX::SPCDPenEngine &engine = KX::SPCDPenEngine::getInstance();
        QCOMPARE(engine.resultCode(), Platform::kPenStreamUnavailable);
        engine.setListener(&m_recorder);
        engine.onPenConnected(u"pen", 1, 2, 3, u"v", 4);
        engine.setListener(nullptr);
        QVERIFY(m_recorder.take().isEmpty());
    }

    // The code stays readable after construction, and none of the played steps gets through.
    void refusedSubscriptionKeepsItsCode()
    {
        makeEngine(-5);
        QCOMPARE(m_engine->resultCode(), -5);
        QCOMPARE(play({Step::connected(u"pen"), Step::down(), Step::writing(1, 1)}), QStringList{});
    }

    // The recorded line holds the numbers and the version but not the pen id, which is checked
    // separately. Connecting also requests the stream for that id, and disconnecting clears it.
    void connectsAndDisconnects()
    {
        QCOMPARE(m_engine->resultCode(), 0);
        QCOMPARE(play({Step::connected(u"pen-7", u"caf\u00e9", 1, 2, 3, 4)}),
                 QStringList{QString::fromUtf8("connected 1 2 3 caf\u00e9 4")});
        QCOMPARE(m_recorder.lastPenId(), std::string("pen-7"));
        QCOMPARE(m_source->requestedPens(), std::vector<std::u16string>{u"pen-7"});
        QVERIFY(m_engine->penId() == u"pen-7");
        QCOMPARE(play({Step::disconnected(u"pen-7", 5, 6, 7)}), QStringList{"disconnected pen-7"});
        QVERIFY(m_engine->penId().empty());
    }

    // The subscription succeeds here and the request is made, but its failure must leave no pen id
    // and send no event.
    void refusedStreamRequestIsNotAConnection()
    {
        makeEngine(0, -7);
        QCOMPARE(play({Step::connected(u"pen-8")}), QStringList{});
        QVERIFY(m_engine->penId().empty());
        QCOMPARE(m_source->requestedPens(), std::vector<std::u16string>{u"pen-8"});
    }

    // 511 characters take 1022 bytes; one more would make 1024, which is no longer below the
    // limit.
    void longPenIdArrivesCut()
    {
        // 600 two-byte characters: 1200 bytes of UTF-8, cut whole characters below 1024.
        const std::u16string id(600, u'\u00e9');
        play({Step::connected(id)});
        const std::string got = m_recorder.lastPenId();
        QCOMPARE(got.size(), size_t(1022));
        QVERIFY(QString::fromStdString(got) == QString(511, QChar(0xe9)));
    }

    // After a down the first sample is only a start. The move at 120 is sent, 130 is 10 ms later
    // and dropped, and 131 passes with 11 ms, starting from the last sent point. The second down
    // forgets the old stroke, so no line joins 1030,2000 to 1200,2200.
    void writingIsThinnedAndRotated()
    {
        const QStringList got = play({Step::writing(100, 100), // before any down: nothing
                                      at(100), Step::down(),
                                      at(101), Step::writing(1000, 2000), // only the start
                                      at(120), Step::writing(1010, 2000),
                                      at(130), Step::writing(1020, 2000), // 10 ms: too soon
                                      at(131), Step::writing(1030, 2000),
                                      at(150), Step::writing(1030, 2000), // not moved
                                      at(160), Step::up(),
                                      at(200), Step::writing(1100, 2100), // after up: nothing
                                      at(210), Step::down(),
                                      at(220), Step::writing(1200, 2200),
                                      at(240), Step::writing(1210, 2200)});
        QCOMPARE(got, (QStringList{"down",
                                   "move 1 " + board(1000, 2000) + " " + board(1010, 2000) + " 0",
                                   "move 1 " + board(1010, 2000) + " " + board(1030, 2000) + " 0",
                                   "up", "down",
                                   "move 1 " + board(1200, 2200) + " " + board(1210, 2200) + " 0"}));
    }

    // The first sample sets the start and the second is sent after only 10 ms; the limit counts
    // from that report at 110, so 131 is the first time that passes.
    void hoverIsThinnedToTwentyOneMilliseconds()
    {
        const QStringList got = play({at(100), Step::hover(500, 500),
                                      at(110), Step::hover(510, 500),
                                      at(130), Step::hover(520, 500), // 20 ms after the last report
                                      at(131), Step::hover(530, 500)});
        QCOMPARE(got, (QStringList{"move 0 " + board(500, 500) + " " + board(510, 500) + " 0",
                                   "move 0 " + board(510, 500) + " " + board(530, 500) + " 0"}));
    }

    // 24/7 of INT_MAX is about 7.4e9, beyond int. The limit of 1e9 applies before the shift by
    // 1474, which is why the last value prints as 9.99999e+08.
    void extremeSamplesStayInRange()
    {
        const QStringList got =
            play({Step::down(), Step::writing(INT_MIN, INT_MAX), Step::writing(INT_MAX, INT_MIN)});
        // Clamped far outside the board rather than overflowing int.
        QCOMPARE(got, (QStringList{"down", "move 1 -1e+09,-1e+09 1e+09,9.99999e+08 0"}));
    }
};

QTEST_GUILESS_MAIN(TestSPCDPenEngine)
#include "tst_spcdpenengine.moc"
