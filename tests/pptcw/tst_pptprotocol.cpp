/*
 * Checks the text exchanged between a deck and its page, with no page running: the messages read
 * in, the scripts written out, and the choice between next, previous and jump commands. Most of it
 * is driven by tables, where a row holds an input and the result expected for it. The command
 * factory takes the deck's state from a FakeDeck, so a row can set up any position, step counts
 * and playing flag. Commands belong to a QObject owner and report their end through the finished
 * signal.
 */
#include "command/pptscriptcommand.h"
#include "command/pptscriptcommandfactory.h"
#include "pptpageprotocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
// Hands its fields back unchanged. In counts, index 0 holds the number of steps on slide 1.
struct FakeDeck : PPTDeckState
{
    bool playing = false;
    PPTProgressInfo progress;
    QVector<int> counts;
    bool isPlaying() const override { return playing; }
    PPTProgressInfo currentProgress() const override { return progress; }
    QVector<int> clickCounts() const override { return counts; }
};

// Turns a command into a short text, so that one comparison covers both its kind and its target. A
// null command gives "none", because a cast of null stays null.
QString kindOf(PPTScriptCommand *cmd)
{
    if (qobject_cast<PPTNextCommand *>(cmd))
        return QStringLiteral("next");
    if (qobject_cast<PPTPrevCommand *>(cmd))
        return QStringLiteral("prev");
    if (auto *jump = qobject_cast<PPTJumpToCommand *>(cmd))
        return QStringLiteral("jump %1,%2").arg(jump->targetSlide()).arg(jump->targetStep());
    return QStringLiteral("none");
}
} // namespace

class TestPPTProtocol : public QObject
{
    Q_OBJECT
private slots:
    void readsMessages_data();
    void readsMessages();
    void readsInitAndMedia();
    void scripts_data();
    void scripts();
    void elementIdStaysOneLiteral_data();
    void elementIdStaysOneLiteral();
    void factory_data();
    void factory();
    void commandsFinish();
};

// An expected type of 0 marks a message that has to be rejected; the other expected columns of
// such a row are not looked at.
void TestPPTProtocol::readsMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("slide");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("report");
    QTest::newRow("progress") << R"({"type":14,"slide":2,"step":1,"report_progress":true})" << 14 << 2 << 1 << true;
    // Missing keys do not spoil a message; they read as 0 and false.
    QTest::newRow("progress missing keys") << R"({"type":14,"slide":2})" << 14 << 2 << 0 << false;
    // The type has to be a JSON number; the text "14" is not converted.
    QTest::newRow("type as text") << R"({"type":"14","slide":2})" << 0 << 0 << 0 << false;
    QTest::newRow("no type") << R"({"slide":2})" << 0 << 0 << 0 << false;
    QTest::newRow("type 0") << R"({"type":0})" << 0 << 0 << 0 << false;
    QTest::newRow("type 15") << R"({"type":15})" << 0 << 0 << 0 << false;
    // This is 2^32 + 14, which would pass for the valid type 14 if it were cut to 32 bits before
    // the range check.
    QTest::newRow("huge type") << R"({"type":4294967310})" << 0 << 0 << 0 << false;
    QTest::newRow("array") << R"([{"type":14}])" << 0 << 0 << 0 << false;
    QTest::newRow("not json") << "type=14" << 0 << 0 << 0 << false;
    QTest::newRow("slide shown") << R"({"type":4,"slide":7})" << 4 << 7 << 0 << false;
    QTest::newRow("next anim") << R"({"type":5,"step":3})" << 5 << 0 << 3 << false;
    QTest::newRow("slide end") << R"({"type":10,"slide":5,"pres_end":1})" << 10 << 5 << 0 << false;
    QTest::newRow("loading end, cmd other than the base's") << R"({"cmd":3,"type":3})" << 3 << 0 << 0 << false;
    // Numbers that do not fit an int read as 0, while the message itself is still accepted.
    QTest::newRow("huge slide") << R"({"type":14,"slide":1e300,"step":-1e300})" << 14 << 0 << 0 << false;
}

void TestPPTProtocol::readsMessages()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    const auto m = ReadPPTPageMessage(text);
    if (type == 0) {
        QVERIFY(!m);
        return;
    }
    QVERIFY(m);
    QCOMPARE(m->type, type);
    QFETCH(int, slide);
    QFETCH(int, step);
    QFETCH(bool, report);
    QCOMPARE(m->slide, slide);
    QCOMPARE(m->step, step);
    QCOMPARE(m->report_progress, report);
}

void TestPPTProtocol::readsInitAndMedia()
{
    auto init = ReadPPTPageMessage(
        R"({"type":1,"total_slides":5,"width":1280.9,"height":720.2,"total_time":90,"event_trigger":true})");
    QVERIFY(init);
    QCOMPARE(init->init.total_slides, 5);
    // Fractions are cut off, not rounded: 1280.9 gives 1280.
    QCOMPARE(init->init.width, 1280);
    QCOMPARE(init->init.height, 720);
    QCOMPARE(init->init.total_time, 90);
    QVERIFY(init->init.event_trigger);
    // A page that names no version counts as version 0, which the factory treats differently from
    // 1 and 2.
    QCOMPARE(init->init.version, 0);

    auto v2 = ReadPPTPageMessage(R"({"type":1,"version":2})");
    QVERIFY(v2);
    QCOMPARE(v2->init.version, 2);

    auto media = ReadPPTPageMessage(R"({"type":12,"id":"v1","is_play":true,"pos":12.5})");
    QVERIFY(media);
    QCOMPARE(media->id, QStringLiteral("v1"));
    QVERIFY(media->is_play);
    QCOMPARE(media->pos, 12.5);

    auto trigger = ReadPPTPageMessage(R"({"type":13,"id":42})");
    QVERIFY(trigger);
    // The same key "id" is a number in a trigger message and text in a media message, so each type
    // fills a field of its own.
    QCOMPARE(trigger->trigger_id, 42);
}

void TestPPTProtocol::scripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("goto step first") << PPTScript::GotoStep(2, 3) << "window.GotoStep(2, 3, 1)";
    QTest::newRow("click count") << PPTScript::ClickCount(4) << "Presentation.ClickCount(4)";
    QTest::newRow("trigger") << PPTScript::RunTrigger(17) << "Presentation.RunTrigger(17)";
    // Milliseconds become seconds, 12500 to 12.5, and the flag is written as 1 or 0. Whole seconds
    // carry no decimal part, as the next row shows.
    QTest::newRow("media play") << PPTScript::SetMediaState("v1", true, 12500) << R"(window.SetMediaState("v1", 1, 12.5))";
    QTest::newRow("media whole seconds") << PPTScript::SetMediaState("v1", false, 12000)
                                         << R"(window.SetMediaState("v1", 0, 12))";
    QTest::newRow("package") << PPTScript::ActiveClick(3) << R"(activeClick(3,""))";
    // If the script were filled in by chained QString::arg calls, the %2 and %3 inside the id
    // would be taken for places to fill. They have to come out untouched.
    QTest::newRow("placeholder in id") << PPTScript::SetMediaState("%2%3", true, 0)
                                       << R"(window.SetMediaState("%2%3", 1, 0))";
}

void TestPPTProtocol::scripts()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QCOMPARE(script, expected);
}

void TestPPTProtocol::elementIdStaysOneLiteral_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("quote and call") << QStringLiteral("\");alert(1)//");
    // The id is a, backslash, quote, b. Escaping only the quote would leave two backslashes before
    // it, and the quote would then end the string.
    QTest::newRow("backslash") << QStringLiteral("a\\\"b");
    QTest::newRow("newline") << QStringLiteral("a\n);alert(1)//");
    // JSON allows these two separators raw in a string, but older JavaScript engines treat them as
    // line ends, which breaks a literal.
    QTest::newRow("line separators") << QString::fromUtf16(u"a\u2028b\u2029c");
    QTest::newRow("script end tag") << QStringLiteral("</script><script>alert(1)</script>");
    QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("x");
    // Half of a surrogate pair has no UTF-8 form, so the id survives the trip only if the literal
    // writes it as an escape.
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + QStringLiteral("x");
    QTest::newRow("surrogate pair") << QString::fromUtf16(u"a\U0001F600b");
}

void TestPPTProtocol::elementIdStaysOneLiteral()
{
    QFETCH(QString, id);
    const QString literal = PPTScript::QuotedLiteral(id);
    // The literal parses back, as JSON, to exactly the id.
    const QJsonDocument doc = QJsonDocument::fromJson(QStringLiteral("{\"v\":%1}").arg(literal).toUtf8());
    QVERIFY(doc.isObject());
    QCOMPARE(doc.object().value("v").toString(), id);
    // Looks at the raw characters of the literal: control characters and line separators may
    // appear only in escaped form.
    for (const QChar c : literal) {
        QVERIFY(c.unicode() >= 0x20);
        QVERIFY(c.unicode() != 0x2028 && c.unicode() != 0x2029);
    }
    const QString script = PPTScript::SetMediaState(id, true, 1000);
    QVERIFY(script.startsWith(QStringLiteral("window.SetMediaState(") + literal + QStringLiteral(", 1, 1)")));
    QVERIFY(script.endsWith(QStringLiteral(", 1, 1)")));
}

// Each row gives the page version and current state, then a requested kind with a target, then the
// command expected. The shared counts mean 2 steps on slide 1, 3 on slide 2 and 1 on slide 3.
void TestPPTProtocol::factory_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("curSlide");
    QTest::addColumn<int>("curStep");
    QTest::addColumn<QVector<int>>("counts");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("slide");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("expected");
    const QVector<int> c{2, 3, 1};
    // A move by the script the page version suits, rather than a requested kind.
    const int kGoto = -1;
    QTest::newRow("same slide one on") << 0 << false << 2 << 3 << c << kGoto << 2 << 4 << "next";
    // Slide 2 has 3 steps and the deck stands at step 3, so one more click leads to the start of
    // slide 3.
    QTest::newRow("last step to next slide") << 0 << false << 2 << 3 << c << kGoto << 3 << 0 << "next";
    QTest::newRow("same slide one back") << 0 << false << 2 << 3 << c << kGoto << 2 << 2 << "prev";
    QTest::newRow("far") << 0 << false << 2 << 3 << c << kGoto << 1 << 1 << "jump 1,1";
    // Going back from the start of slide 2 lands on the last step of slide 1, which is 2. The next
    // row asks for step 0 instead, which a single step back cannot reach, so it needs a jump.
    QTest::newRow("back to last step of previous") << 0 << false << 2 << 0 << c << kGoto << 1 << 2 << "prev";
    QTest::newRow("back to start of previous") << 0 << false << 2 << 0 << c << kGoto << 1 << 0 << "jump 1,0";
    // Slide 4 has no entry among the three counts, so nothing shows that step 1 is its last, and
    // the move becomes a jump.
    QTest::newRow("count not received") << 0 << false << 4 << 1 << c << kGoto << 5 << 0 << "jump 5,0";
    // In versions 1 and 2 even a neighbouring position is reached by a jump; only version 0 uses
    // next and previous.
    QTest::newRow("version 1 adjacent") << 1 << false << 2 << 3 << c << kGoto << 2 << 4 << "jump 2,4";
    QTest::newRow("version 2 adjacent") << 2 << false << 2 << 3 << c << kGoto << 2 << 2 << "jump 2,2";
    QTest::newRow("playing") << 0 << true << 2 << 3 << c << kGoto << 2 << 4 << "jump 2,4";
    // Kind 0 asks for a jump outright, so it stays one although the target is a single step away.
    QTest::newRow("tool bar jump, adjacent") << 0 << false << 2 << 3 << c << 0 << 2 << 4 << "jump 2,4";
    // Kind 2 is a step back and gives no target here, so it is worked out from the current
    // position: 2,2 becomes 2,1.
    QTest::newRow("step back within slide v1") << 1 << false << 2 << 2 << c << 2 << -1 << -1 << "jump 2,1";
    // From the start of slide 3 the way back leads to the last step of slide 2, and its count of 4
    // gives the target 2,4.
    QTest::newRow("step back across slides")
        << 1 << false << 3 << 0 << QVector<int>{2, 4, 1} << 2 << -1 << -1 << "jump 2,4";
    QTest::newRow("step back v0") << 0 << false << 3 << 0 << QVector<int>{2, 4, 1} << 2 << -1 << -1 << "prev";
    // With no known position there is nothing to step back from, so the target passed along, 3,1,
    // is used.
    QTest::newRow("step back without position") << 0 << false << -1 << -1 << c << 2 << 3 << 1 << "jump 3,1";
}

void TestPPTProtocol::factory()
{
    QFETCH(int, version);
    QFETCH(bool, playing);
    QFETCH(int, curSlide);
    QFETCH(int, curStep);
    QFETCH(QVector<int>, counts);
    QFETCH(int, kind);
    QFETCH(int, slide);
    QFETCH(int, step);
    QFETCH(QString, expected);
    FakeDeck deck;
    deck.playing = playing;
    deck.progress.slide = curSlide;
    deck.progress.step = curStep;
    deck.counts = counts;
    QObject owner;
    PPTScriptCommandFactory factory(&deck, &owner);
    factory.setVersion(version);
    // The command has a parent as well as this pointer. The pointer is declared after the owner
    // and is destroyed first, and a deleted child leaves its parent, so it is freed once.
    std::unique_ptr<PPTScriptCommand> cmd(kind < 0 ? factory.createGotoCommand(slide, step)
                                                   : factory.createCommand(kind, slide, step));
    QCOMPARE(kindOf(cmd.get()), expected);
    QCOMPARE(cmd->parent(), &owner);
}

void TestPPTProtocol::commandsFinish()
{
    QObject owner;
    PPTNextCommand next(&owner);
    QVERIFY(next.isSync());
    QSignalSpy nextDone(&next, &PPTScriptCommand::finished);
    // A next command ends on the flag alone: the position 9,9 is the same in both calls, and only
    // true finishes it.
    next.checkFinished(9, 9, false);
    QCOMPARE(nextDone.count(), 0);
    next.checkFinished(9, 9, true);
    QCOMPARE(nextDone.count(), 1);

    PPTJumpToCommand jump(3, 2, &owner);
    QSignalSpy jumpDone(&jump, &PPTScriptCommand::finished);
    // A jump ends on the position instead. One of slide and step is wrong in each of these calls,
    // so the true flag does not help; later the exact 3,2 finishes it even with false.
    jump.checkFinished(3, 1, true);
    jump.checkFinished(2, 2, true);
    QCOMPARE(jumpDone.count(), 0);
    jump.checkFinished(3, 2, false);
    QCOMPARE(jumpDone.count(), 1);
}

QTEST_GUILESS_MAIN(TestPPTProtocol)
#include "tst_pptprotocol.moc"
