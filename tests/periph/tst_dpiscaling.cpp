/*
 * Checks how a DPI value becomes a scale factor, first over a table and then for the real screen,
 * which needs a logical DPI of 144.
 */
#include "dpiscalingsupport.h"
#include "logcapture.h"
#include "screendpi.h"
#include "systemdpiscale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestDpiScaling : public QObject
{
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void screenFactor();
};

void TestDpiScaling::rounding_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<float>("factor");

    // The ratio to 96 is kept up to 1.25. Above that it becomes a whole number: 121 / 96 = 1.26
    // gives 2, 216 / 96 = 2.25 still gives 2, and 384 / 96 = 4 stops at 3.
    QTest::newRow("100 %") << 96 << 1.0f;
    QTest::newRow("125 %") << 120 << 1.25f;
    QTest::newRow("just above 125 %") << 121 << 2.0f;
    QTest::newRow("150 %") << 144 << 2.0f;
    QTest::newRow("175 %") << 168 << 2.0f;
    QTest::newRow("200 %") << 192 << 2.0f;
    QTest::newRow("225 %") << 216 << 2.0f;
    QTest::newRow("250 %") << 240 << 3.0f;
    QTest::newRow("400 %") << 384 << 3.0f;
    QTest::newRow("below 100 %") << 72 << 0.75f;
    QTest::newRow("110 %") << 106 << 106.0f / 96.0f;
}

void TestDpiScaling::rounding()
{
    QFETCH(int, dpi);
    QFETCH(float, factor);
    QCOMPARE(KX::DpiScalingSupport::scaleFactorForDpi(dpi), factor);
}

// The test runs with a logical DPI of 144 (QT_FONT_DPI): 150 %.
void TestDpiScaling::screenFactor()
{
    const int dpi = Platform::screenLogicalDpiX();
    QCOMPARE(dpi, 144);

    LogCapture log;
    QCOMPARE(KX::DpiScalingSupport::dpiScaleFactor(), 2.0f);
    QVERIFY(log.contains(QStringLiteral("dpiScaleFactor=1.5,qtDpiFac=2")));

    // This scale is the unrounded 144 / 96, and a repeated call must agree.
    QCOMPARE(KX::SystemDpiScale(), 1.5f);
    QCOMPARE(KX::SystemDpiScale(), 1.5f);
}

QTEST_MAIN(TestDpiScaling)
#include "tst_dpiscaling.moc"
