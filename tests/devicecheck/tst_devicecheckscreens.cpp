// Pictures of the device check page into TAVRIN_SCREENSHOT_DIR (the build folder's
// screenshots/devicecheck): with scripted devices under test, and with this machine's devices.
#include "customroundedprogressbar.h"
#include "devicechecktestsupport.h"
#include "devicedetectcamerawidget.h"
#include "devicedetectmicwidget.h"
#include "devicedetectspeakerwidget.h"
#include "devicedetectview.h"
#include "puengine.h"
#include "temphome.h"
#include "videodisplaygdiwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLabel>
#include <QtTest>

using namespace KX;
using namespace devicecheck;
using zedur::DeviceKind;

// Drives the device check page to a known state and writes a picture of it, once with scripted
// devices and once with the machine's own. Theme and style sheets are set one time for the whole
// run, while settings are reset before each test. Each test picks the device source before it
// builds a view, starts detection, checks the widgets and only then grabs the page, so a failed
// check in the test leaves that picture unwritten.
class TestDeviceCheckScreens : public QObject
{
    Q_OBJECT
private:
    // A failed check in here returns from this helper only: the calling test is marked as failed
    // but carries on with its next line.
    void save(QWidget *widget, const QString &name)
    {
        const QPixmap picture = widget->grab();
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR",
                                     QDir::currentPath() + QStringLiteral("/screenshots/devicecheck"));
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY(setUpRoomObject(m_home.path() + QStringLiteral("/room")));
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        // The sheets are joined in this order because, between rules of equal weight, the later
        // one wins. A path that cannot be opened is skipped without failing the run, and the added
        // newline keeps one file's last line apart from the next file's first.
        QByteArray sheets;
        for (const QString &path : {QStringLiteral(":/skin.css"), QStringLiteral(":/style/skin.css"),
                                    QStringLiteral(":/widgetkit.css"), QStringLiteral(":/all.css")}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sheets += file.readAll() + '\n';
        }
        qApp->setStyleSheet(QString::fromUtf8(sheets));
    }
    void init() { resetSettings(); }

    // The camera live, the microphone asking its question, the speaker idle.
    void scriptedDevices()
    {
        auto devices = scriptDevices();
        devices->setDevices(DeviceKind::Mic, {QStringLiteral("USB 麦克风")});
        devices->setDevices(DeviceKind::Speaker, {QStringLiteral("内置扬声器")});
        devices->setDevices(DeviceKind::Camera, {QStringLiteral("HD 摄像头")});
        devices->setMicLevel(70);
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(2);
        DeviceDetectView view;
        view.resize(900, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.startDetect();
        view.micWidget()->detectButton()->click();
        // With interval 0 the timer fires on each pass of the event loop, so the bar gets to the
        // scripted 70 without waiting for the usual polling period.
        view.micWidget()->levelTimer()->setInterval(0);
        QTRY_COMPARE(view.micWidget()->levelBar()->value(), 70);
        view.cameraWidget()->detectButton()->click();
        // A non-empty scaled size shows that a camera picture has reached the preview; a grab
        // before that could catch the preview still blank.
        QTRY_VERIFY(!view.cameraWidget()->preview()->scaledSize().isEmpty());
        QVERIFY(view.micWidget()->okButton()->isVisible());
        QVERIFY(view.micWidget()->failButton()->isVisible());
        QCOMPARE(stateText(view.micWidget()), ids("IDS_MIC_ENSURE_MSG"));
        QVERIFY(view.cameraWidget()->preview()->isVisible());
        QTest::qWait(0);
        // Each camera switch has its caption just left of it.
        const QList<QLabel *> captions = view.cameraWidget()->findChildren<QLabel *>(QStringLiteral("DeviceDetectCameraSwitchLabel"));
        QCOMPARE(captions.size(), 2);
        QCOMPARE(captions.at(0)->text(), ids("IDS_FACE_BEAUTY"));
        QCOMPARE(captions.at(1)->text(), ids("IDS_FACE_MIRROR"));
        for (QLabel *caption : captions) {
            QVERIFY(caption->isVisible() && !caption->text().isEmpty());
            // The label must be at least as wide as its text in its own font, otherwise the
            // caption would be cut off in the picture.
            QVERIFY(caption->width() >= caption->fontMetrics().horizontalAdvance(caption->text()));
        }
        save(&view, QStringLiteral("devicecheck_scripted"));
        view.stopDetect();
        scriptDevices(false);
    }

    // This machine: no sound server and no camera.
    void thisMachine()
    {
        // Chosen here again, so this test does not rely on the scripted one having run to its end.
        scriptDevices(false);
        DeviceDetectView view;
        view.resize(900, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.startDetect();
        int noDevice = 0;
        // The casts give the three widgets one common type, which the braced list needs. Detection
        // may take a while, so each state text is polled.
        for (DeviceDetectBase *check : {static_cast<DeviceDetectBase *>(view.micWidget()),
                                        static_cast<DeviceDetectBase *>(view.speakerWidget()),
                                        static_cast<DeviceDetectBase *>(view.cameraWidget())}) {
            QTRY_COMPARE(stateText(check), ids("IDS_NO_DEVICE"));
            QVERIFY(check->stateWidget()->isVisible());
            ++noDevice;
        }
        QCOMPARE(noDevice, 3);
        save(&view, QStringLiteral("devicecheck_this_machine"));
    }

private:
    TempHome m_home;
    QString m_dir;
};

QTEST_MAIN(TestDeviceCheckScreens)
#include "tst_devicecheckscreens.moc"
