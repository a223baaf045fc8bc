/*
 * Pins the exact text KX::toDebugString returns for a string, a string list, a rectangle, a bool
 * and a negative int.
 */
#include "kxdebugstring.h"

#include <QRect>
#include <QStringList>
#include <QtTest>

class TestDebugString : public QObject
{
    Q_OBJECT
private slots:
    void texts()
    {
        // The inner quotes come back bare, with no backslashes and no outer quotes.
        QCOMPARE(KX::toDebugString(QStringLiteral("a \"b\"")), QStringLiteral("a \"b\""));
        QCOMPARE(KX::toDebugString(QStringList{QStringLiteral("x"), QStringLiteral("y")}),
                 QStringLiteral("(x, y)"));
        QCOMPARE(KX::toDebugString(QRect(1, 2, 3, 4)), QStringLiteral("QRect(1,2 3x4)"));
        QCOMPARE(KX::toDebugString(true), QStringLiteral("true"));
        QCOMPARE(KX::toDebugString(-7), QStringLiteral("-7"));
    }
};

QTEST_GUILESS_MAIN(TestDebugString)
#include "tst_debugstring.moc"
