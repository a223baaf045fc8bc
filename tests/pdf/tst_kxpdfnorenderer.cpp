// The reader when its renderer module cannot be loaded: no document opens, the reason names the
// file and is logged once, and the library goes on answering.
#include "kxpdffileinfo.h"
#include "kxpdfutils.h"
#include "pdffixtures.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
QStringList g_logged;
void collect(QtMsgType, const QMessageLogContext &, const QString &text) { g_logged << text; }
} // namespace

class TestKXPdfNoRenderer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // A file that is no library where the renderer is looked for.
        const QString fake = m_dir.filePath(QStringLiteral("libKXPdfPoppler.so"));
        QFile file(fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
        file.close();
        qputenv(KXPdfUtils::kRendererVariable, fake.toLocal8Bit());
    }

    void noDocumentOpens()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("sample.pdf"));
        QVERIFY(PdfFixtures::writeSample(pdf));
        qInstallMessageHandler(collect);
        KXPdfFileInfo info;
        const bool first = KXPdfUtils::loadFileInfo(pdf, info);
        const bool second = KXPdfUtils::loadFileInfo(pdf, info);
        const bool opened = KXPdfUtils::openDocument(pdf) != nullptr;
        qInstallMessageHandler(nullptr);
        QVERIFY(!first);
        QVERIFY(!second);
        QVERIFY(!opened);
        QVERIFY(KXPdfUtils::rendererError().contains(QLatin1String("could not be loaded")));
        QVERIFY(KXPdfUtils::rendererError().contains(m_dir.path()));
        QCOMPARE(g_logged.filter(QStringLiteral("the renderer")).size(), 1);
    }
};

QTEST_MAIN(TestKXPdfNoRenderer)
#include "tst_kxpdfnorenderer.moc"
