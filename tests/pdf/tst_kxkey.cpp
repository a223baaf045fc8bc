// The page request key: its cache file names, its identity and its order.
#include "kxkey.h"
#include "temphome.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// Two ways of making a key are used. The full constructor also creates the cache folder on disk,
// so those tests work inside a TempHome; the comparison tests set the fields of a default key
// through plainKey() and need no folder.
class TestKXKey : public QObject
{
    Q_OBJECT
private slots:
    void fileNames_data();
    void fileNames();
    void makesItsCacheFolder();
    void validity_data();
    void validity();
    void equality_data();
    void equality();
    void ordering_data();
    void ordering();
    void toStringSkipsThree();
};

// A name holds the last four digits of the page padded with zeros, the requested width and height,
// the whole page number and the scale. The size in the name is the unscaled one; the scale affects
// just renderSize().
void TestKXKey::fileNames_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("renderSize");
    QTest::newRow("page 3") << 3 << QSize(800, 1131) << 100
                            << "V1_0003_w_800_h_1131_p3_s100" << QSize(800, 1131);
    QTest::newRow("page 7") << 7 << QSize(800, 1131) << 100
                            << "V1_0007_w_800_h_1131_p7_s100" << QSize(800, 1131);
    // 12345 shortens to 2345, the same four digits as in the next row. The p part keeps the two
    // file names apart.
    QTest::newRow("page 12345 keeps its last four digits")
        << 12345 << QSize(10, 20) << 100 << "V1_2345_w_10_h_20_p12345_s100" << QSize(10, 20);
    QTest::newRow("page 2345 is told apart by its plain number")
        << 2345 << QSize(10, 20) << 100 << "V1_2345_w_10_h_20_p2345_s100" << QSize(10, 20);
    // 800 * 0.70 is 560, and 1131 * 0.70 is 791.7, which rounds to 792.
    QTest::newRow("scale 70 rounds each side")
        << 0 << QSize(800, 1131) << 70 << "V1_0000_w_800_h_1131_p0_s70" << QSize(560, 792);
    // 50 * 0.49 is 24.5 and goes up to 25, while 11 * 0.49 is 5.39 and goes down to 5.
    QTest::newRow("scale 49 rounds half up")
        << 1 << QSize(50, 11) << 49 << "V1_0001_w_50_h_11_p1_s49" << QSize(25, 5);
}

void TestKXKey::fileNames()
{
    QFETCH(int, page);
    QFETCH(QSize, size);
    QFETCH(int, scale);
    QFETCH(QString, name);
    QFETCH(QSize, renderSize);
    TempHome home;
    const QString pdf = home.path() + "/book.pdf";
    // A page count of page + 1 makes the page the last one of its document, so it is in range for
    // every row.
    KXKey key(page, size, page + 1, pdf, "d41d8cd98f00b204e9800998ecf8427e");
    key.scale = scale;
    QCOMPARE(key.fileName(), name);
    QCOMPARE(key.renderSize(), renderSize);
    const QString folder = home.path() + "/cache_d41d8cd98f00b204e9800998ecf8427e";
    // The folder lies beside the PDF and is named after the md5 passed in, not after the file
    // name.
    QCOMPARE(key.cacheDir, folder);
    QCOMPARE(key.pngPath(), folder + "/" + name + ".png");
    QCOMPARE(key.lockPath(), folder + "/" + name + "_lock.png");
}

void TestKXKey::makesItsCacheFolder()
{
    TempHome home;
    // Neither this path nor the PDF exists, so the constructor has to create the parent folders as
    // well and must not depend on the file.
    const QString pdf = home.path() + "/deep/er/book.pdf";
    const KXKey key(0, QSize(1, 1), 1, pdf, "abc");
    QVERIFY(QFileInfo(home.path() + "/deep/er/cache_abc").isDir());
    QCOMPARE(key.scale, 100);
    QCOMPARE(key.ms, 0);
}

void TestKXKey::validity_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("valid");
    QTest::newRow("first page") << 0 << QSize(10, 10) << 100 << true;
    QTest::newRow("last page") << 2 << QSize(10, 10) << 100 << true;
    // Pages count from 0 and validity() uses a page count of 3, so 2 is the last valid page and 3
    // is already outside.
    QTest::newRow("past the last page") << 3 << QSize(10, 10) << 100 << false;
    QTest::newRow("negative page") << -1 << QSize(10, 10) << 100 << false;
    QTest::newRow("no width") << 0 << QSize(0, 10) << 100 << false;
    QTest::newRow("no height") << 0 << QSize(10, 0) << 100 << false;
    // 25 is the lowest scale accepted; the next two rows lie just below it.
    QTest::newRow("scale 25") << 0 << QSize(10, 10) << 25 << true;
    QTest::newRow("scale 24") << 0 << QSize(10, 10) << 24 << false;
    QTest::newRow("scale 23") << 0 << QSize(10, 10) << 23 << false;
}

void TestKXKey::validity()
{
    QFETCH(int, page);
    QFETCH(QSize, size);
    QFETCH(int, scale);
    QFETCH(bool, valid);
    TempHome home;
    KXKey key(page, size, 3, home.path() + "/a.pdf", "m");
    // The constructor takes no scale and starts at 100, so the row's value is set afterwards.
    key.scale = scale;
    QCOMPARE(key.isValid(), valid);
}

namespace {
KXKey plainKey(int page, QSize size, const QString &md5, const QString &path)
{
    // Only the four fields given are set. Scale, time, page count and cache folder keep their
    // defaults, so paths such as /a.pdf touch nothing on disk.
    KXKey key;
    key.page = page;
    key.size = size;
    key.md5 = md5;
    key.path = path;
    return key;
}
} // namespace

void TestKXKey::equality_data()
{
    QTest::addColumn<KXKey>("other");
    QTest::addColumn<bool>("equal");
    const KXKey base = plainKey(1, QSize(10, 20), "m", "/a.pdf");
    KXKey k = base;
    QTest::newRow("same") << k << true;
    k = base;
    // These four fields describe how a page is rendered or stored, and changing them must leave
    // the key equal to the base.
    k.scale = 70;
    k.ms = 5;
    k.pageCount = 9;
    k.cacheDir = "/elsewhere";
    QTest::newRow("scale, time, count and folder do not count") << k << true;
    // From here on each row changes a single field, so a field dropped from the comparison fails
    // the row that bears its name.
    QTest::newRow("page") << plainKey(2, QSize(10, 20), "m", "/a.pdf") << false;
    QTest::newRow("width") << plainKey(1, QSize(11, 20), "m", "/a.pdf") << false;
    QTest::newRow("height") << plainKey(1, QSize(10, 21), "m", "/a.pdf") << false;
    QTest::newRow("md5") << plainKey(1, QSize(10, 20), "n", "/a.pdf") << false;
    QTest::newRow("path") << plainKey(1, QSize(10, 20), "m", "/b.pdf") << false;
}

void TestKXKey::equality()
{
    QFETCH(KXKey, other);
    QFETCH(bool, equal);
    const KXKey base = plainKey(1, QSize(10, 20), "m", "/a.pdf");
    QCOMPARE(base == other, equal);
    // Both operators are checked, so they cannot drift apart.
    QCOMPARE(base != other, !equal);
    // Keys that are equal must not be ordered apart, or the scale map would hold both.
    if (equal)
        QVERIFY(!(base < other) && !(other < base));
}

void TestKXKey::ordering_data()
{
    QTest::addColumn<KXKey>("lower");
    QTest::addColumn<KXKey>("higher");
    // In each row the fields after the deciding one point the other way, so a wrong order of
    // comparison is noticed. In the width row, 10 comes before 11 although the height 99 is larger
    // than 1.
    QTest::newRow("page first") << plainKey(1, QSize(99, 99), "z", "/z") << plainKey(2, QSize(1, 1), "a", "/a");
    QTest::newRow("then width") << plainKey(1, QSize(10, 99), "z", "/z") << plainKey(1, QSize(11, 1), "a", "/a");
    QTest::newRow("then height") << plainKey(1, QSize(10, 20), "z", "/z") << plainKey(1, QSize(10, 21), "a", "/a");
    QTest::newRow("then md5") << plainKey(1, QSize(10, 20), "a", "/z") << plainKey(1, QSize(10, 20), "b", "/a");
    QTest::newRow("then path") << plainKey(1, QSize(10, 20), "a", "/a") << plainKey(1, QSize(10, 20), "a", "/b");
}

void TestKXKey::ordering()
{
    QFETCH(KXKey, lower);
    QFETCH(KXKey, higher);
    QVERIFY(lower < higher);
    // The reverse is checked too, because a sorted map needs an order in which two keys are never
    // both below each other.
    QVERIFY(!(higher < lower));
}

void TestKXKey::toStringSkipsThree()
{
    KXKey key = plainKey(3, QSize(800, 1131), "abc", "/x/y.pdf");
    key.ms = 42;
    // The s100 comes from the default scale, which plainKey() leaves alone. The page count and the
    // cache folder do not appear in the text.
    QCOMPARE(key.toString(), QStringLiteral("ms=42,V1_0003_w_800_h_1131_p3_s100,md5=abc,/x/y.pdf"));
}

QTEST_GUILESS_MAIN(TestKXKey)
#include "tst_kxkey.moc"
