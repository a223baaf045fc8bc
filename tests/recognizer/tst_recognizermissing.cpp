// Without the recogniser library beside the program, recognition stays off and says why once.
#include "logcapture.h"
#include "recognizerclient.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QtTest>

// A client is built where its library cannot be found, and the test checks the critical message,
// the logged path and the empty answer to a stroke.
class TestRecognizerMissing : public QObject
{
    Q_OBJECT

private slots:
    void missingLibraryWarnsAndRecognisesNothing()
    {
        // The capture and the expected message come before the client, whose construction reports
        // the failure.
        LogCapture log;
        QTest::ignoreMessage(QtCriticalMsg, "[Plugin] Recognizer Module Initialization Failed!");
        KX::RecognizerClient client;
        // The expected text stops before the system's own error wording, which varies.
        const QString expected = QStringLiteral("[Plugin] Recognizer Module Missing!:m_library->fileName()=%1,"
                                                "m_library->errorString()=")
                                     .arg(QCoreApplication::applicationDirPath()
                                          + QStringLiteral("/KXRecognizerPlugin"));
        QVERIFY2(log.contains(expected), qPrintable(log.lines().join(QLatin1Char('\n'))));

        // At 200 units the stroke is long enough to be sent, so its length does not explain the
        // empty answer.
        QPainterPath stroke(QPointF(0, 0));
        stroke.lineTo(200, 0);
        const KX::RecognizedShape shape = client.recognize(stroke);
        QCOMPARE(shape.type, -1);
        QVERIFY(shape.points.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecognizerMissing)
#include "tst_recognizermissing.moc"
