// The HTTP thread when libcurl cannot be loaded: every request ends as a network error that says
// why, the reason is logged once, and nothing is retried or crashes.
#include "curlapi.h"
#include "globalnetworkmanager.h"
#include "httpreply.h"
#include "httprequest.h"
#include "logcapture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace KX;

class TestHttpNoLibrary : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_fake;

private slots:
    void initTestCase()
    {
        // A file that is no library where libcurl is looked for.
        m_fake = m_dir.filePath(QStringLiteral("libcurl.so.4"));
        QFile file(m_fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a library\n");
        file.close();
        qputenv(kCurlLibraryVariable, m_fake.toLocal8Bit());
    }

    void requestsFailWithTheReason()
    {
        LogCapture log;
        GlobalNetworkManager *manager = GlobalNetworkManager::instance();
        manager->startThread();
        QVERIFY(manager->isThreadRunning());
        for (int i = 0; i < 2; ++i) {
            HttpRequest request;
            request.setUrl(QStringLiteral("https://127.0.0.1:1/x"));
            QVERIFY(!request.header()); // no list without the library, and no crash
            HttpReply *reply = manager->get(request);
            QSignalSpy netError(reply, &HttpReply::netError);
            QSignalSpy finished(reply, &HttpReply::finished);
            QTRY_COMPARE(finished.count(), 1);
            QCOMPARE(netError.count(), 1);
            QVERIFY(reply->curlCode() != 0);
            QVERIFY(reply->isError());
            QVERIFY2(reply->errorText().contains(QLatin1String("could not be loaded")), qPrintable(reply->errorText()));
            QVERIFY(reply->errorText().contains(m_fake));
            delete reply;
        }
        QVERIFY(!curlApi());
        int logged = 0;
        for (const QString &line : log.lines())
            logged += line.contains(QLatin1String("the HTTP library")) ? 1 : 0;
        QCOMPARE(logged, 1);
    }
};

QTEST_MAIN(TestHttpNoLibrary)
#include "tst_httpnolibrary.moc"
