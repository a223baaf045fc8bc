/*
 * Checks how PVersion reads, orders and prints version numbers. Qt Test runs parse and compare
 * once per row of the _data slot of the same name, while print runs once against the program's
 * current version.
 */
#include "pversion.h"

#include <QtTest>

class TestVersion : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("full");
        QTest::newRow("three parts") << "V2.3.2" << "2.3.2.0";
        QTest::newRow("lower v, four parts") << "v2.3.2.7" << "2.3.2.7";
        // Fewer than three parts gives all zeros, so the 2 and the 3 are lost too.
        QTest::newRow("two parts") << "2.3" << "0.0.0.0";
        QTest::newRow("five parts") << "V2.3.2.7.9" << "2.3.2.7";
        // An unreadable part counts as 0 and keeps its place: x becomes the second 0 of 2.0.1.0.
        QTest::newRow("not a number") << "V2.x.1" << "2.0.1.0";
        QTest::newRow("v inside") << "2.v3.4" << "2.3.4.0";
        QTest::newRow("empty parts") << "1..3" << "1.0.3.0";
        QTest::newRow("empty") << "" << "0.0.0.0";
        QTest::newRow("negative") << "-1.2.3" << "-1.2.3.0";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, full);
        QCOMPARE(PVersion::fromString(text).toFullString(), full);
    }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // -1 a<b, 0 equal, 1 a>b
        QTest::newRow("same") << "2.3.2.2" << "2.3.2.2" << 0;
        // Parts compare as numbers: 10 beats 9 here, though as text "10" sorts before "9".
        QTest::newRow("patch numeric") << "2.3.10.0" << "2.3.9.9" << 1;
        QTest::newRow("major wins") << "3.0.0.0" << "2.99.99.99" << 1;
        QTest::newRow("build") << "2.3.2.1" << "2.3.2.2" << -1;
        QTest::newRow("minor") << "2.2.9.9" << "2.3.0.0" << -1;
        QTest::newRow("signed") << "-1.0.0.0" << "0.0.0.0" << -1;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const PVersion va = PVersion::fromString(a);
        const PVersion vb = PVersion::fromString(b);
        QCOMPARE(va == vb, order == 0);
        QCOMPARE(va < vb, order < 0);
        QCOMPARE(va > vb, order > 0);
        // The swapped operands must agree with the lines above; for equal versions all four
        // orderings are false.
        QCOMPARE(vb < va, order > 0);
        QCOMPARE(vb > va, order < 0);
    }

    void print()
    {
        const PVersion v = PVersion::current();
        // These literals follow PVersion::current(), so a version change has to update them and
        // the QDebug text below.
        QCOMPARE(v.toString(), QStringLiteral("2.3.2"));
        QCOMPARE(v.toFullString(), QStringLiteral("2.3.2.2"));
        QCOMPARE(v.debugString(), QStringLiteral("major=2 ,minor=3 ,patch=2 ,build=2 "));
        QString text;
        // The temporary QDebug ends with this statement, so text is complete before it is
        // compared.
        QDebug(&text) << 1 << v << 2;
        // Written as a text without spacing of its own; the spacing comes back afterwards.
        QCOMPARE(text, QStringLiteral("1 \"major=2 ,minor=3 ,patch=2 ,build=2 \"2 "));
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
