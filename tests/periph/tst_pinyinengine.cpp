/*
 * Checks that the pinyin engine loads its table, finds readings by character and refuses malformed
 * lines. The tests of the shipped table go through the shared instance, which initTestCase fills,
 * so that slot has to run first, as QtTest arranges. The reload, sample, single-line and
 * missing-file tests build engines of their own and so start from one that has loaded nothing.
 * Expected results come from literals, from reading the table file a second time, and from log
 * lines caught by LogCapture.
 */
#include "logcapture.h"
#include "ppinyinengine.h"

#include <QFile>
#include <QtTest>

// Every reading in the shipped table reads back the way the table spells it.
class TestPinYinEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedRows_data();
    void shippedRows();
    void shippedTableIsWhole();
    void reloadGivesTheSameMap();
    void sampleFile();
    void parseLine_data();
    void parseLine();
    void missingFile();
};

static const QString kTable = QStringLiteral(":/Locales/pinyin.txt");
static const QString kSample = QStringLiteral(PERIPH_DATA_DIR "/pinyin_sample.txt");

void TestPinYinEngine::initTestCase()
{
    LogCapture log;
    QVERIFY(PPinYinEngine::getInstance()->init(kTable));
    // The load and its duration are logged.
    QVERIFY(log.contains(QStringLiteral("init pinyin engine keys count:m_keyMap.size()=")));
    QVERIFY(log.contains(QStringLiteral("Leave,")));
}

void TestPinYinEngine::shippedRows_data()
{
    QTest::addColumn<QString>("ch");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QStringList>("pinyins");
    QTest::addColumn<QStringList>("firstLetters");

    QTest::newRow("zero") << "〇" << "ling" << QStringList{"ling", "yuan", "xing"}
                          << QStringList{"l", "y", "x"};
    QTest::newRow("zhong") << "中" << "zhong" << QStringList{"zhong"} << QStringList{"z"};
    QTest::newRow("lv") << "吕" << "lv" << QStringList{"lv"} << QStringList{"l"};
    QTest::newRow("guo") << "国" << "guo" << QStringList{"guo"} << QStringList{"g"};
    QTest::newRow("two readings") << "乐" << "le" << QStringList{"le", "yue"}
                                  << QStringList{"l", "y"};
    QTest::newRow("nv") << "女" << "nv" << QStringList{"nv", "ru"} << QStringList{"n", "r"};
    QTest::newRow("row") << "行" << "xing" << QStringList{"xing", "hang", "heng"}
                         << QStringList{"x", "h", "h"};
}

void TestPinYinEngine::shippedRows()
{
    QFETCH(QString, ch);
    QFETCH(QString, pinyin);
    QFETCH(QStringList, pinyins);
    QFETCH(QStringList, firstLetters);
    PPinYinEngine *engine = PPinYinEngine::getInstance();
    // ch.at(0) is the whole character only while the row stays inside the BMP. A row beyond it
    // would pass half of a surrogate pair here, so such characters are tested by text further
    // down.
    QCOMPARE(engine->getPinYin(ch.at(0)), pinyin);
    const PPinYinEngine::Info info = engine->getInfo(ch);
    QCOMPARE(info.text, ch);
    QCOMPARE(info.pinyin, pinyin);
    QCOMPARE(info.pinyins, pinyins);
    QCOMPARE(info.firstLetters, firstLetters);
    QCOMPARE(info.firstLetter, firstLetters.first());
}

void TestPinYinEngine::shippedTableIsWhole()
{
    QFile file(kTable);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // This also consumes the first line, so the loop below starts at the second. readLine keeps
    // the line end, hence the "\n" in the expected bytes. A table with another version must change
    // this text too.
    QCOMPARE(file.readLine(), QByteArray("# version: 0.11.0\n"));

    PPinYinEngine *engine = PPinYinEngine::getInstance();
    int entries = 0;
    int malformed = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).simplified();
        // Only comment lines are passed over. A blank line would go on to parseLine, which refuses
        // empty input, and would count as malformed.
        if (line.startsWith(QLatin1Char('#')))
            continue;
        PPinYinEngine::Info info;
        bool ok = false;
        engine->parseLine(line, info, ok);
        ok ? ++entries : ++malformed;
        // No reading of the plain column keeps a tone mark or a ü.
        for (const QString &reading : qAsConst(info.pinyins)) {
            // An empty reading has no characters, so it passes this check unseen.
            for (const QChar c : reading)
                QVERIFY2(c >= QLatin1Char('a') && c <= QLatin1Char('z'), qPrintable(line));
        }
    }
    QCOMPARE(malformed, 0);
    // A lower bound, not the exact count: the table may grow without touching the test, but a
    // truncated one fails.
    QVERIFY2(entries >= 40000, qPrintable(QString::number(entries)));

    // Readings are joined without a separator, and characters that have none pass through: 中国
    // gives zhong + guo, and "abc 1" follows unchanged, blank included.
    QCOMPARE(engine->getFullPinYin(QStringLiteral("中国abc 1")), QStringLiteral("zhongguoabc 1"));
    QCOMPARE(engine->getPinYin(QLatin1Char('A')), QStringLiteral("A"));
    QCOMPARE(engine->getPinYin(QLatin1Char('7')), QStringLiteral("7"));

    // Beyond the BMP: in the table, found by text, never by one UTF-16 unit.
    const QString ext = QString::fromUcs4(U"\U00020000");
    QCOMPARE(engine->getInfo(ext).pinyin, QStringLiteral("he"));
    QCOMPARE(engine->getPinYin(ext.at(0)), QString(ext.at(0)));
    // getFullPinYin leaves the pair as it is although getInfo has just found "he" for the same
    // text.
    QCOMPARE(engine->getFullPinYin(ext), ext);
}

void TestPinYinEngine::reloadGivesTheSameMap()
{
    PPinYinEngine engine;
    QVERIFY(engine.init(kTable));
    const PPinYinEngine::Info before = engine.getInfo(QStringLiteral("中"));
    // The second init runs on a filled engine. Were readings added to the old entry instead of
    // replacing it, 中 would come back with more of them than before.
    QVERIFY(engine.init(kTable));
    const PPinYinEngine::Info after = engine.getInfo(QStringLiteral("中"));
    QCOMPARE(after.pinyins, before.pinyins);
    QCOMPARE(engine.getFullPinYin(QStringLiteral("吕国")), QStringLiteral("lvguo"));
}

void TestPinYinEngine::sampleFile()
{
    LogCapture log;
    PPinYinEngine engine;
    QVERIFY(engine.init(kSample));

    // The sample yields six characters and six refused lines. Both numbers belong to the sample
    // file and change with it.
    QVERIFY(log.contains(QStringLiteral("m_keyMap.size()=6")));
    QCOMPARE(log.lines().filter(QStringLiteral("break on this line")).size(), 6);

    // A later line for a character replaces the earlier one.
    QCOMPARE(engine.getInfo(QStringLiteral("乐")).pinyins, QStringList{"yue"});
    // An empty reading between commas stays in pinyins but has no first letter.
    const PPinYinEngine::Info kong = engine.getInfo(QStringLiteral("空"));
    // The two lists do not share indices once a reading is empty: "xiang" is number 2 in pinyins,
    // while its letter "x" is number 1 in firstLetters.
    QCOMPARE(kong.pinyins, (QStringList{"kong", "", "xiang"}));
    QCOMPARE(kong.firstLetters, (QStringList{"k", "x"}));
    QVERIFY(log.contains(QStringLiteral("pinyin is empty:line='空', 'kōng,,kòng', 'kong,,xiang'")));
    // Runs of blanks between the columns are simplified away before the split.
    QCOMPARE(engine.getPinYin(QChar(0x591A)), QStringLiteral("duo"));
    // Skipped lines leave nothing behind.
    for (const char *ch : {"四", "丑", "无", "逗"})
        QCOMPARE(engine.getInfo(QString::fromUtf8(ch)).text, QString());
    QCOMPARE(engine.getPinYin(QChar(0x4E11)), QStringLiteral("丑"));
}

void TestPinYinEngine::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("firstLetter");

    QTest::newRow("plain") << "'国', 'guó', 'guo'" << true << "国" << "guo" << "g";
    // pinyin is the first reading even when it is empty, while firstLetter comes from the first
    // reading that has a letter: ",ab" splits into "" and "ab", giving "" and "a".
    QTest::newRow("leading empty reading") << "'x', '', ',ab'" << true << "x" << "" << "a";
    QTest::newRow("non-BMP key") << QString::fromUtf8("'\xF0\xA0\x80\x80', 'hē', 'he'") << true
                                 << QString::fromUtf8("\xF0\xA0\x80\x80") << "he" << "h";
    QTest::newRow("empty") << "" << false << "" << "" << "";
    QTest::newRow("two columns") << "'国', 'guo'" << false << "" << "" << "";
    QTest::newRow("four columns") << "'国', 'guó', 'guo', 'x'" << false << "" << "" << "";
    // The columns are split at a comma followed by a blank. A bare comma separates readings within
    // a column, so this line counts as one column.
    QTest::newRow("comma without blank") << "'国','guó','guo'" << false << "" << "" << "";
    QTest::newRow("unquoted char") << "国, 'guó', 'guo'" << false << "" << "" << "";
    QTest::newRow("half-quoted char") << "'国, 'guó', 'guo'" << false << "" << "" << "";
    QTest::newRow("empty char") << "'', 'guó', 'guo'" << false << "" << "" << "";
    QTest::newRow("unquoted readings") << "'国', 'guó', guo" << false << "" << "" << "";
    // The column is well formed, but "," holds two empty readings and so no first letter at all,
    // and the line is refused.
    QTest::newRow("only empty readings") << "'国', 'guó', ','" << false << "" << "" << "";
}

void TestPinYinEngine::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, pinyin);
    QFETCH(QString, firstLetter);
    LogCapture log;
    PPinYinEngine engine;
    PPinYinEngine::Info info;
    // Starts as the opposite of the expected result, so the comparison fails if parseLine returns
    // without setting it.
    bool parsed = !ok;
    engine.parseLine(line, info, parsed);
    QCOMPARE(parsed, ok);
    QCOMPARE(log.contains(QStringLiteral("break on this line")), !ok);
    if (ok) {
        QCOMPARE(info.text, text);
        QCOMPARE(info.pinyin, pinyin);
        QCOMPARE(info.firstLetter, firstLetter);
    }
}

void TestPinYinEngine::missingFile()
{
    LogCapture log;
    PPinYinEngine engine;
    QVERIFY(!engine.init(QStringLiteral("/nonexistent/pinyin.txt")));
    QVERIFY(log.contains(QStringLiteral("init pinyin engine is error:fp=/nonexistent/pinyin.txt")));
    // With nothing loaded, a character reads as itself and its list of readings is empty.
    QCOMPARE(engine.getPinYin(QChar(0x4E2D)), QStringLiteral("中"));
    QCOMPARE(engine.getInfo(QStringLiteral("中")).pinyins, QStringList());
}

QTEST_GUILESS_MAIN(TestPinYinEngine)
#include "tst_pinyinengine.moc"
