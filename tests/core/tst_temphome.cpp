/*
 * Overlaps two TempHome objects and destroys them in both orders, checking HOME after each step
 * against the surviving object's path and, at the end, against the value read at the start.
 */
#include "temphome.h"

#include <QtTest>

#include <memory>

// The fixture every other test stands on: it must put the environment back whatever the order.
class TestTempHome : public QObject
{
    Q_OBJECT
private slots:
    void restoresInEitherOrder_data()
    {
        QTest::addColumn<bool>("olderGoesFirst");
        QTest::newRow("nested") << false;
        QTest::newRow("replaced") << true;
    }
    void restoresInEitherOrder()
    {
        QFETCH(bool, olderGoesFirst);
        const QByteArray home = qgetenv("HOME");
        auto older = std::make_unique<TempHome>();
        QVERIFY(qgetenv("HOME") != home);
        auto newer = std::make_unique<TempHome>();
        QCOMPARE(qgetenv("HOME"), newer->path().toUtf8());
        if (olderGoesFirst) {
            // The newer home is still in use, so removing the older one must not bring the
            // original HOME back yet.
            older.reset();
            QCOMPARE(qgetenv("HOME"), newer->path().toUtf8());
            newer.reset();
        } else {
            newer.reset();
            QCOMPARE(qgetenv("HOME"), older->path().toUtf8());
            older.reset();
        }
        QCOMPARE(qgetenv("HOME"), home);
    }
};

QTEST_GUILESS_MAIN(TestTempHome)
#include "tst_temphome.moc"
