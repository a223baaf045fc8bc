/*
 * Pins down how start-up arguments become entries of a map. A table of rows covers the string list
 * form, each row starting from an empty map; two further tests cover a map that already has
 * entries and the raw argc/argv form, which accepts less.
 */
#include "argumentparser.h"

#include <QtTest>

using ArgMap = QMap<QString, QString>;
// Lets the map travel through the QVariant columns of the test data. The alias is needed as well,
// since the comma in the template arguments would split the macro's argument.
Q_DECLARE_METATYPE(ArgMap)

class TestArgumentParser : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ArgMap>("expected");

        QTest::newRow("path and bare noCheckUpdate")
            << QStringList{"/opt/tavrin", "noCheckUpdate"}
            << ArgMap{{"/opt/tavrin", ""}, {"noCheckUpdate", ""}};
        QTest::newRow("noCheckUpdate with a value")
            << QStringList{"noCheckUpdate=1"} << ArgMap{{"noCheckUpdate", "1"}};
        QTest::newRow("joined pairs") << QStringList{"a=1&&b=2"} << ArgMap{{"a", "1"}, {"b", "2"}};
        // A bare word counts only when it is a whole argument; next to a pair it is dropped.
        QTest::newRow("bare word inside a joined argument adds nothing")
            << QStringList{"a=1&&noCheckUpdate"} << ArgMap{{"a", "1"}};
        QTest::newRow("empty parts of a joined argument")
            << QStringList{"&&a=1&&&&"} << ArgMap{{"a", "1"}};
        QTest::newRow("two equals adds nothing") << QStringList{"a=b=c"} << ArgMap();
        // A part with two equals signs is dropped alone, and its neighbour d=e is still read.
        QTest::newRow("two equals in a joined part") << QStringList{"a=b=c&&d=e"} << ArgMap{{"d", "e"}};
        QTest::newRow("key without value") << QStringList{"token="} << ArgMap{{"token", ""}};
        QTest::newRow("value without key") << QStringList{"=v"} << ArgMap{{"", "v"}};
        // Order decides across arguments and within a joined one: k goes from 1 to 2, j from 3 to
        // 4.
        QTest::newRow("last occurrence wins")
            << QStringList{"k=1", "k=2&&j=3", "j=4"} << ArgMap{{"k", "2"}, {"j", "4"}};
        QTest::newRow("keys keep case and blanks")
            << QStringList{"NoCheckUpdate", " a = b "} << ArgMap{{"NoCheckUpdate", ""}, {" a ", " b "}};
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(ArgMap, expected);
        ArgMap map;
        CArgumentParser::ParseArguments(arguments, map);
        QCOMPARE(map, expected);
    }

    void keepsEarlierEntries()
    {
        ArgMap map{{"old", "1"}, {"k", "x"}};
        CArgumentParser::ParseArguments(QStringList{"k=y"}, map);
        QCOMPARE(map, (ArgMap{{"old", "1"}, {"k", "y"}}));
    }

    void rawVectorTakesPairsOnly()
    {
        // Of these five only k=v and n=é are kept. The program name, the bare word and the joined
        // argument add nothing, although the list form would take the last two.
        QByteArray a0("prog"), a1("k=v"), a2("noCheckUpdate"), a3("x=1&&y=2"), a4("n=\xc3\xa9");
        char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data()};
        ArgMap map;
        CArgumentParser::ParseArguments(5, argv, map);
        QCOMPARE(map, (ArgMap{{"k", "v"}, {"n", QString::fromLocal8Bit("\xc3\xa9")}}));
    }
};

QTEST_GUILESS_MAIN(TestArgumentParser)
#include "tst_argumentparser.moc"
