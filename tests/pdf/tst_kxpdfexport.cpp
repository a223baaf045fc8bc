// The reader through the shared library alone, as the program links it.
#include "kxpdfreader.h"
#include "pdffixtures.h"
#include "temphome.h"

#include <QtTest>

// Reads one page with KXPdfReader as a client program would: open, ask for the page and get a null
// image, wait for sigReadFinished, then ask again and get the picture. The last checks use the
// class's meta-object, which must be reachable from outside the library.
class TestKXPdfExport : public QObject
{
    Q_OBJECT
private slots:
    void pageThroughTheLibrary();
};

void TestKXPdfExport::pageThroughTheLibrary()
{
    TempHome home;
    const QString pdf = home.path() + "/lesson.pdf";
    QVERIFY(PdfFixtures::writeSample(pdf));
    KXPdfReader reader;
    QCOMPARE(reader.getVersion(), QStringLiteral("1.0.0"));
    QSignalSpy finished(&reader, &KXPdfReader::sigReadFinished);
    QVERIFY(reader.open(pdf));
    QCOMPARE(reader.getPageCount(), 3);
    QCOMPARE(reader.getDefaultPageSize(), QSizeF(595, 842));
    // Null because nothing is cached yet; the spy is set up earlier so the delivery cannot be
    // missed.
    QVERIFY(reader.getPagePixmap(1, QSize(300, 424), true).isNull());
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0).at(0).toInt(), 1);
    QCOMPARE(finished.at(0).at(1).toSize(), QSize(300, 424));
    const QImage page = reader.getPagePixmap(1, QSize(300, 424), true);
    QCOMPARE(page.size(), QSize(300, 424));
    QCOMPARE(QColor(page.pixel(150, 212)), PdfFixtures::fillColour());
    QCOMPARE(reader.metaObject()->className(), "KXPdfReader");
    QVERIFY(qobject_cast<KXPdfReader *>(&reader));
}

QTEST_MAIN(TestKXPdfExport)
#include "tst_kxpdfexport.moc"
