/*
 * Checks how the machine's brand, model and connected wireless interface are read from sysfs. The
 * table tests lay out a small imitation of /sys in a temporary folder and pass its path to the
 * functions ending in From. The last test calls the variants without a root on the real machine,
 * where just the form of the answers can be checked.
 */
#include "systeminfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper alone: the test is marked as failed, but its caller carries
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// One network interface under <root>/class/net.
void addInterface(const QString &root, const QString &name, bool wireless, const QByteArray &state)
{
    const QString dir = root + QStringLiteral("/class/net/") + name;
    QDir().mkpath(dir);
    // As in sysfs, a wireless interface is told by a subfolder named wireless.
    if (wireless)
        QDir().mkpath(dir + QStringLiteral("/wireless"));
    writeFile(dir + QStringLiteral("/operstate"), state + '\n');
}
} // namespace

class TestSystemInfo : public QObject
{
    Q_OBJECT
private slots:
    void brandAndModel_data();
    void brandAndModel();
    void wifi_data();
    void wifi();
    void liveMachineAnswers();
};

void TestSystemInfo::brandAndModel_data()
{
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QByteArray>("boardVendor");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("model");

    // The files end in a newline, as the kernel writes them, and the expected strings do not: the
    // reader has to strip it.
    QTest::newRow("plain") << QByteArray("LENOVO\n") << QByteArray() << QByteArray("ThinkPad X1\n") << "LENOVO"
                           << "ThinkPad X1";
    QTest::newRow("UTF-8 kept") << QByteArray("Ünïcode GmbH\n") << QByteArray() << QByteArray("Mödel\n")
                                << QString::fromUtf8("Ünïcode GmbH") << QString::fromUtf8("Mödel");
    // Both placeholders are rejected. The vendor has the board's vendor to fall back on, giving
    // "ASUSTeK", while the product name has no substitute and the model stays empty.
    QTest::newRow("placeholder falls back to the board")
        << QByteArray("To be filled by O.E.M.\n") << QByteArray("ASUSTeK\n") << QByteArray("System Product Name\n")
        << "ASUSTeK" << "";
    QTest::newRow("nothing there") << QByteArray() << QByteArray() << QByteArray() << "" << "";
}

void TestSystemInfo::brandAndModel()
{
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, boardVendor);
    QFETCH(QByteArray, product);
    QFETCH(QString, brand);
    QFETCH(QString, model);

    QTemporaryDir root;
    const QString dmi = root.path() + QStringLiteral("/class/dmi/id/");
    // An empty column creates no file, so such rows test a missing file and not an empty one.
    if (!vendor.isEmpty())
        writeFile(dmi + QStringLiteral("sys_vendor"), vendor);
    if (!boardVendor.isEmpty())
        writeFile(dmi + QStringLiteral("board_vendor"), boardVendor);
    if (!product.isEmpty())
        writeFile(dmi + QStringLiteral("product_name"), product);

    const std::string rootPath = root.path().toStdString();
    QCOMPARE(QString::fromStdString(Base::SystemInfo::GetBrandFrom(rootPath)), brand);
    QCOMPARE(QString::fromStdString(Base::SystemInfo::GetModelFrom(rootPath)), model);
}

void TestSystemInfo::wifi_data()
{
    QTest::addColumn<QStringList>("interfaces");  // name:wireless:state
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("name");

    QTest::newRow("wired only") << QStringList{"eth0:0:up", "lo:0:unknown"} << false << "";
    QTest::newRow("wireless down") << QStringList{"eth0:0:up", "wlan0:1:down"} << false << "";
    // A dormant wireless interface does not count as connected, just like one that is down.
    QTest::newRow("wireless dormant") << QStringList{"wlan0:1:dormant"} << false << "";
    QTest::newRow("wireless up") << QStringList{"eth0:0:up", "wlp2s0:1:up"} << true << "wlp2s0";
    // Nothing is created for this row, so even the class/net folder is missing and the answer must
    // still be a plain no.
    QTest::newRow("no interfaces") << QStringList{} << false << "";
}

void TestSystemInfo::wifi()
{
    QFETCH(QStringList, interfaces);
    QFETCH(bool, connected);
    QFETCH(QString, name);

    QTemporaryDir root;
    for (const QString &entry : interfaces) {
        // "wlp2s0:1:up" becomes the name wlp2s0, wireless, in state up. An entry needs all three
        // parts, since at() does not accept an index past the end.
        const QStringList parts = entry.split(QLatin1Char(':'));
        addInterface(root.path(), parts.at(0), parts.at(1) == QLatin1String("1"), parts.at(2).toLatin1());
    }
    Base::WifiInfo info;
    QCOMPARE(Base::SystemInfo::GetConnectedWifiInfoFrom(root.path().toStdString(), info), connected);
    // The name is compared in the unconnected rows too, where it must stay empty.
    QCOMPARE(QString::fromStdString(info.interfaceName), name);
}

void TestSystemInfo::liveMachineAnswers()
{
    // Whatever this machine says, the answers are short single lines.
    const std::string brand = Base::SystemInfo::GetBrand();
    const std::string model = Base::SystemInfo::GetModel();
    QVERIFY(brand.find('\n') == std::string::npos);
    QVERIFY(model.find('\n') == std::string::npos);
    Base::WifiInfo info;
    const bool connected = Base::SystemInfo::GetConnectedWifiInfo(info);
    // The result and the name have to agree on any machine: connected exactly when an interface is
    // named.
    QCOMPARE(connected, !info.interfaceName.empty());
}

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
