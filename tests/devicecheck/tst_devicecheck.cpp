// The microphone, speaker and camera checks and the device check page, over scripted devices of
// the room object and over this machine's.
#include "customroundedprogressbar.h"
#include "devicechecktestsupport.h"
#include "devicedetectcamerawidget.h"
#include "devicedetectmicwidget.h"
#include "devicedetectspeakerwidget.h"
#include "devicedetectview.h"
#include "temphome.h"
#include "toastwidget.h"
#include "videodisplaygdiwidget.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QtTest>

using namespace KX;
using namespace devicecheck;
using zedur::DeviceKind;

// Drives the microphone, speaker and camera checks through their buttons and timers, then compares
// texts, the detected flag and what the scripted devices recorded. The room object and
// GlobalConfig are shared by the whole process, so init resets the settings and installs new
// scripted devices before each test function and data row. The flag holds one bit for each check:
// 1 for the microphone, 2 for the speaker, 4 for the camera. The widgets are never shown, so the
// tests ask isHidden or isVisibleTo(parent), because isVisible would be false throughout.
class TestDeviceCheck : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the other slots, and a failed QVERIFY here keeps the tests from
    // running against a room object that was not set up.
    void initTestCase()
    {
        // Must come first, because the folder handed to the room object on the next line lies
        // under this path.
        m_home.reset(new TempHome);
        QVERIFY(setUpRoomObject(m_home->path() + QStringLiteral("/room")));
    }
    // Runs before each test function and again before each data row, so call counts and flags left
    // by one row cannot reach the next.
    void init()
    {
        resetSettings();
        // Replaces whatever the room object had, including the system's devices that
        // systemDevicesHere puts back.
        m_devices = scriptDevices();
    }
    // Drops only the test's own reference. The room object is not told; the next init gives it new
    // devices.
    void cleanup() { m_devices.reset(); }

    // With no microphone the check says so at once; a search looks again and, still finding
    // nothing, says so again when its timer runs out, or goes idle when devices appeared.
    void noMicrophoneAndSearch_data()
    {
        // The column name and type must match the QFETCH in the test, which looks them up by name
        // at run time.
        QTest::addColumn<bool>("appear");
        QTest::newRow("still none") << false;
        QTest::newRow("devices appeared") << true;
    }
    void noMicrophoneAndSearch()
    {
        QFETCH(bool, appear);
        // All three bits are set, so the result shows that only the microphone's is taken away: 7
        // without 1 is 6.
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(7);
        DeviceDetectMicWidget mic;
        QSignalSpy changed(&mic, &DeviceDetectBase::detectedFlagChanged);
        mic.refreshDevices(0);
        QCOMPARE(mic.deviceCombo()->count(), 0);
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 6);
        QCOMPARE(changed.count(), 1);
        // QTRY_COMPARE runs the event loop while it waits, so the text may also arrive after
        // refreshDevices has returned.
        QTRY_COMPARE(stateText(&mic), ids("IDS_NO_DEVICE"));
        QCOMPARE(mic.detectButton()->text(), ids("IDS_DEV_DETECT_SEARCH"));
        // While the button offers a search it is a plain push button. It becomes checkable only
        // when it can start and stop a test, as the other row verifies further down.
        QVERIFY(!mic.detectButton()->isCheckable());
        // A second refresh finds the bit already clear: no news.
        mic.refreshDevices(0);
        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE(stateText(&mic), ids("IDS_NO_DEVICE"));

        if (appear)
            m_devices->setDevices(DeviceKind::Mic, {QStringLiteral("USB Mic")});
        // The device list is looked at within the click itself. In the row with a new device the
        // search is therefore over on return and the timer is not running.
        mic.detectButton()->click();
        if (appear) {
            QVERIFY(!mic.searchTimer()->isActive());
            QCOMPARE(mic.deviceCombo()->currentText(), QStringLiteral("USB Mic"));
            QCOMPARE(mic.detectButton()->text(), ids("IDS_START_DETECT"));
            QVERIFY(mic.detectButton()->isEnabled());
            QVERIFY(mic.detectButton()->isCheckable());
            QCOMPARE(stateText(&mic), ids("IDS_DEVICE_UNDETECTED"));
            return;
        }
        QCOMPARE(stateText(&mic), ids("IDS_DEV_DETECT_SEARCHING"));
        QVERIFY(!mic.detectButton()->isEnabled());
        QVERIFY(mic.searchTimer()->isActive());
        // The real interval has to be compared before the next line overwrites it.
        QCOMPARE(mic.searchTimer()->interval(), DeviceDetectBase::kSearchIntervalMs);
        // Setting the interval of a running QTimer restarts it, so with 0 it fires on the next
        // pass of the event loop.
        mic.searchTimer()->setInterval(0); // the test runs the search interval out
        QTRY_COMPARE(stateText(&mic), ids("IDS_NO_DEVICE"));
        QVERIFY(mic.detectButton()->isEnabled());
        QCOMPARE(mic.detectButton()->text(), ids("IDS_DEV_DETECT_SEARCH"));
        QVERIFY(!mic.searchTimer()->isActive());
    }

    // A saved speaker that is gone: the combo shows the one in use, nothing is selected or saved;
    // choosing another selects and saves it and leaves the bit alone.
    void savedSpeakerGone()
    {
        m_devices->setDevices(DeviceKind::Speaker, {QStringLiteral("Headset"), QStringLiteral("扬声器 (内置)")});
        // The device in use is second in the list, so a combo that merely showed its first entry
        // would fail the comparison below.
        m_devices->setInUse(DeviceKind::Speaker, QStringLiteral("扬声器 (内置)"));
        GlobalConfig::GetInstance().SetSpeaker(QStringLiteral("Unplugged"));
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(2);
        DeviceDetectSpeakerWidget speaker;
        QSignalSpy changed(&speaker, &DeviceDetectBase::detectedFlagChanged);
        speaker.refreshDevices(0);
        QCOMPARE(speaker.deviceCombo()->count(), 2);
        QCOMPARE(speaker.deviceCombo()->currentText(), QStringLiteral("扬声器 (内置)"));
        // Showing the device in use must not count as a choice by the user. If filling the combo
        // selected or saved, the remembered name would be lost while that device is unplugged.
        QCOMPARE(m_devices->selectCount(), 0);
        QCOMPARE(GlobalConfig::GetInstance().GetSpeaker(), QStringLiteral("Unplugged"));
        QVERIFY(speaker.stateWidget()->isHidden()); // the bit is set: nothing to ask for
        QCOMPARE(speaker.volumeSlider()->value(), 128);

        // The combo stands at index 1, so going to 0 is a real change; QComboBox emits no index
        // change when the index stays the same.
        speaker.deviceCombo()->setCurrentIndex(0);
        QCOMPARE(m_devices->selected(DeviceKind::Speaker), QStringLiteral("Headset"));
        QCOMPARE(GlobalConfig::GetInstance().GetSpeaker(), QStringLiteral("Headset"));
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 2);
        QCOMPARE(changed.count(), 0);

        // Saved and present: the refresh selects it, and saves nothing new.
        m_devices->setInUse(DeviceKind::Speaker, QStringLiteral("扬声器 (内置)"));
        speaker.refreshDevices(0);
        QCOMPARE(speaker.deviceCombo()->currentText(), QStringLiteral("Headset"));
        // One selection came from the combo and one from this refresh. The scripted devices were
        // set back to the built-in speaker in between, so the saved name had to be applied again.
        QCOMPARE(m_devices->selectCount(), 2);
    }

    // The slider acts on the room object directly, with no speaker test running and no answer
    // needed.
    void volumeSlider()
    {
        m_devices->setDevices(DeviceKind::Speaker, {QStringLiteral("S")});
        DeviceDetectSpeakerWidget speaker;
        speaker.refreshDevices(0);
        // Sets the value from code, with no drag, so the volume has to follow the slider's value
        // and not mouse movement alone.
        speaker.volumeSlider()->setValue(255);
        QCOMPARE(ZoneFrameWrapper::instance()->GetZoneFrame()->get_speaker_volume(), 255);
    }

    // Covers a test that cannot start: there is no question to answer, so the click itself ends in
    // the failed state.
    void refusedMicrophoneTest()
    {
        m_devices->setDevices(DeviceKind::Mic, {QStringLiteral("M")});
        m_devices->setMicTestResult(false);
        // The bit starts set, so the 0 expected below shows that a refused start withdraws an
        // earlier pass.
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(1);
        DeviceDetectMicWidget mic;
        mic.refreshDevices(0);
        mic.detectButton()->click();
        QCOMPARE(stateText(&mic), ids("IDS_DETECT_FAILED"));
        QCOMPARE(mic.stateWidget()->icon()->property("state").toString(), QStringLiteral("failed"));
        QVERIFY(mic.errorTipLabel()->isVisibleTo(&mic));
        QCOMPARE(mic.errorTipLabel()->text(), ids("ID_MIC_DETECT_FAILED_MSG"));
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 0);
        QVERIFY(!mic.isDetecting());
        QCOMPARE(mic.detectButton()->text(), ids("IDS_START_DETECT"));
        // The click had already checked the checkable button, so the refusal has to uncheck it
        // again. Otherwise the next click would uncheck it, which reads as a stop instead of a
        // start.
        QVERIFY(!mic.detectButton()->isChecked());

        // The next test that runs takes the stale tip away.
        m_devices->setMicTestResult(true);
        mic.detectButton()->click();
        QVERIFY(mic.isDetecting());
        QVERIFY(!mic.errorTipLabel()->isVisibleTo(&mic));
    }

    // A running test asks its question with its two buttons and moves the level bar; the answer
    // decides the bit.
    void microphoneTestAnswered_data()
    {
        QTest::addColumn<bool>("heard");
        QTest::newRow("有声音") << true;
        QTest::newRow("无声音") << false;
    }
    // Starts with the flag at 0 from init, so hearing sound gives 1 and hearing none leaves 0.
    void microphoneTestAnswered()
    {
        QFETCH(bool, heard);
        m_devices->setDevices(DeviceKind::Mic, {QStringLiteral("M")});
        DeviceDetectMicWidget mic;
        mic.refreshDevices(0);
        QCOMPARE(stateText(&mic), ids("IDS_DEVICE_UNDETECTED"));
        mic.detectButton()->click();
        QVERIFY(m_devices->micTestRunning());
        QCOMPARE(stateText(&mic), ids("IDS_MIC_ENSURE_MSG"));
        QCOMPARE(mic.stateWidget()->message()->property("state").toString(), QStringLiteral("custom"));
        QVERIFY(mic.stateWidget()->icon()->isHidden());
        QVERIFY(mic.detectButton()->isHidden());
        QCOMPARE(mic.okButton()->text(), ids("IDS_HAS_SOUND"));
        QCOMPARE(mic.failButton()->text(), ids("IDS_NO_SOUND"));
        QVERIFY(mic.okButton()->isVisibleTo(&mic));
        QVERIFY(mic.failButton()->isVisibleTo(&mic));
        QVERIFY(mic.hintLabel()->isVisibleTo(&mic));
        QVERIFY(mic.hintLabel()->styleSheet().contains(QStringLiteral("#03B5AD"), Qt::CaseInsensitive));
        // The combo is locked while a test runs, so the device being listened to cannot change
        // under the question; the answer unlocks it.
        QVERIFY(!mic.deviceCombo()->isEnabled());

        QVERIFY(mic.levelTimer()->isActive());
        m_devices->setMicLevel(60);
        // The level is read on a timer, so an interval of 0 makes the 60 set above reach the bar
        // on the next event loop pass.
        mic.levelTimer()->setInterval(0);
        QTRY_COMPARE(mic.levelBar()->value(), 60);
        QVERIFY(mic.levelBar()->filledCount() > 0);

        // Either answer must also stop the test on the device, not just change the texts, which is
        // why micTestRunning is read afterwards.
        QTest::mouseClick(heard ? mic.okButton() : mic.failButton(), Qt::LeftButton);
        QVERIFY(!m_devices->micTestRunning());
        QVERIFY(!mic.isDetecting());
        QCOMPARE(stateText(&mic), ids(heard ? "IDS_DETECT_SUC" : "IDS_DETECT_FAILED"));
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), heard ? 1 : 0);
        QVERIFY(!mic.errorTipLabel()->isVisibleTo(&mic)); // only for a test that cannot start
        QVERIFY(mic.detectButton()->isVisibleTo(&mic));
        QVERIFY(!mic.okButton()->isVisibleTo(&mic));
        QCOMPARE(mic.detectButton()->text(), ids("IDS_START_DETECT"));
        QVERIFY(mic.deviceCombo()->isEnabled());
    }

    // The microphone's bit is set in both rows and must survive: a pass turns 1 into 3, a failure
    // turns 3 into 1.
    void speakerTestAnswered_data()
    {
        QTest::addColumn<bool>("heard");
        QTest::addColumn<int>("flag");
        QTest::newRow("有音乐") << true << 3;
        QTest::newRow("无音乐") << false << 1;
    }
    void speakerTestAnswered()
    {
        QFETCH(bool, heard);
        QFETCH(int, flag);
        m_devices->setDevices(DeviceKind::Speaker, {QStringLiteral("S")});
        // Each row starts from the opposite speaker bit, so the answer has to change the flag and
        // cannot pass by leaving it alone.
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(heard ? 1 : 3);
        DeviceDetectSpeakerWidget speaker;
        speaker.refreshDevices(0);
        // Attached after the refresh, so only a signal caused by the test and its answer is
        // counted.
        QSignalSpy changed(&speaker, &DeviceDetectBase::detectedFlagChanged);
        speaker.detectButton()->click();
        QCOMPARE(m_devices->speakerTestFile(), DeviceDetectSpeakerWidget::testSoundPath());
        QVERIFY(m_devices->speakerTestFile().endsWith(QStringLiteral("/Assets/Sound/Test.wav")));
        QCOMPARE(stateText(&speaker), ids("IDS_SPEAKER_ENSURE_MSG"));
        QCOMPARE(speaker.okButton()->text(), ids("ID_SPEAKER_OK"));
        QCOMPARE(speaker.failButton()->text(), ids("ID_SPEAKER_FAILED"));
        QTest::mouseClick(heard ? speaker.okButton() : speaker.failButton(), Qt::LeftButton);
        // An empty file name is how the scripted devices show that no speaker test is playing.
        QVERIFY(m_devices->speakerTestFile().isEmpty());
        QCOMPARE(stateText(&speaker), ids(heard ? "IDS_DETECT_SUC" : "IDS_DETECT_FAILED"));
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), flag);
        QCOMPARE(changed.count(), 1);
    }

    // An answer sends detectedFlagChanged even when the flag keeps its value, here 2 before and
    // after. This differs from a refresh, which stays quiet when the bit is already clear, so a
    // listener must accept repeats.
    void setDetectedFlagAlwaysTells()
    {
        m_devices->setDevices(DeviceKind::Speaker, {QStringLiteral("S")});
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(2);
        DeviceDetectSpeakerWidget speaker;
        speaker.refreshDevices(0);
        QSignalSpy changed(&speaker, &DeviceDetectBase::detectedFlagChanged);
        speaker.detectButton()->click();
        speaker.okButton()->click();
        QCOMPARE(changed.count(), 1); // the bit was set already
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 2);
    }

    // The camera passes as soon as it opens and shows the synthetic picture; a stop brings the
    // placeholder back and keeps the bit.
    void cameraTest()
    {
        // Two devices are offered, one of them named with the IDS_ZINTARO text from the string
        // table, so the count of 1 below shows that this name is filtered out.
        m_devices->setDevices(DeviceKind::Camera, {ids("IDS_ZINTARO"), QStringLiteral("HD Camera")});
        DeviceDetectCameraWidget camera;
        camera.resize(270, 568);
        camera.refreshDevices(0);
        QCOMPARE(camera.deviceCombo()->count(), 1); // the virtual camera is never listed
        QCOMPARE(camera.deviceCombo()->itemText(0), QStringLiteral("HD Camera"));
        QVERIFY(!camera.placeholder()->isHidden());
        QVERIFY(camera.preview()->isHidden());

        camera.detectButton()->click();
        QVERIFY(camera.isDetecting());
        QVERIFY(m_devices->cameraOpen());
        QCOMPARE(m_devices->cameraSize(), QSize(384, 216));
        // Unlike the other two checks there is no question: the bit goes from 0 to 4 within the
        // click that opens the camera.
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 4);
        QCOMPARE(stateText(&camera), ids("IDS_DETECT_SUC"));
        QCOMPARE(camera.detectButton()->text(), ids("IDS_STOP_DETECT"));
        QVERIFY(camera.detectButton()->isChecked());
        QVERIFY(camera.placeholder()->isHidden());
        QVERIFY(!camera.preview()->isHidden());
        QTRY_VERIFY(camera.preview()->scaledSize().isValid() && !camera.preview()->scaledSize().isEmpty());
        // Frames arrive through the event loop, so the lambda is called again on each retry and
        // grabs a new picture, until the centre pixel is clearly red. Keep its commas inside
        // parentheses, as the preprocessor would otherwise split the macro argument.
        QTRY_VERIFY([&] {
            const QImage shot = camera.preview()->grab().toImage();
            const QColor c = shot.pixelColor(shot.width() / 2, shot.height() / 2);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }());

        camera.detectButton()->click();
        QVERIFY(!camera.isDetecting());
        QVERIFY(!m_devices->cameraOpen());
        QVERIFY(!camera.placeholder()->isHidden());
        QVERIFY(camera.preview()->isHidden());
        // A stop also clears the picture's size to 0 by 0, so the wait for a non-empty size above
        // would mean a new frame on a second start.
        QCOMPARE(camera.preview()->scaledSize(), QSize(0, 0));
        QCOMPARE(camera.detectButton()->text(), ids("IDS_START_DETECT"));
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 4);
    }

    // The camera bit is set beforehand and a refused open clears it, 4 to 0, with the button back
    // at its start text instead of its stop text.
    void cameraRefused()
    {
        m_devices->setDevices(DeviceKind::Camera, {QStringLiteral("HD Camera")});
        m_devices->setCameraOpenResult(false);
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(4);
        DeviceDetectCameraWidget camera;
        camera.refreshDevices(0);
        camera.detectButton()->click();
        QVERIFY(!camera.isDetecting());
        QCOMPARE(stateText(&camera), ids("IDS_DETECT_FAILED"));
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 0);
        QCOMPARE(camera.detectButton()->text(), ids("IDS_START_DETECT"));
    }

    // The mirror follows the stored setting, not the switch; both switches act without a test.
    void mirrorAndBeautySwitches()
    {
        m_devices->setDevices(DeviceKind::Camera, {QStringLiteral("HD Camera")});
        // Has to be stored before the view is built, since the switches take their first state
        // from the settings during construction.
        GlobalConfig::GetInstance().SetFaceBeautyEnabled(true);
        DeviceDetectView view;
        DeviceDetectCameraWidget *camera = view.cameraWidget();
        QVERIFY(camera->beautyButton()->isChecked());
        QVERIFY(!camera->mirrorButton()->isChecked());
        GlobalConfig::GetInstance().SetFaceMirrorEnabled(true); // the switch now disagrees
        QSignalSpy mirrored(camera, &DeviceDetectCameraWidget::faceMirrorStateChanged);
        // The click checks the button, yet the stored true is inverted to false. Signal and toast
        // carry the stored result, so here a checked switch goes with a closed mirror.
        camera->mirrorButton()->click();
        QVERIFY(camera->mirrorButton()->isChecked());
        QCOMPARE(GlobalConfig::GetInstance().IsFaceMirrorEnabled(), false);
        QCOMPARE(mirrored.count(), 1);
        QCOMPARE(mirrored.at(0).at(0).toBool(), false);
        QVERIFY(toasts(&view).contains(ids("IDS_MIRROR_FACE_CLOSED")));
        // The second click unchecks the button and turns the stored false back to true, so the two
        // stay opposite.
        camera->mirrorButton()->click();
        QCOMPARE(GlobalConfig::GetInstance().IsFaceMirrorEnabled(), true);
        QVERIFY(toasts(&view).contains(ids("IDS_MIRROR_FACE_OPENED")));

        camera->beautyButton()->click();
        QCOMPARE(GlobalConfig::GetInstance().IsFaceBeautyEnabled(), false);
        QVERIFY(toasts(&view).contains(ids("IDS_BEAUTY_FACE_CLOSED")));
        camera->beautyButton()->click();
        QCOMPARE(GlobalConfig::GetInstance().IsFaceBeautyEnabled(), true);
        QVERIFY(toasts(&view).contains(ids("IDS_BEAUTY_FACE_OPENED")));
    }

    // The page refreshes on entry and stops on leaving; only changes after its construction reach
    // the main window.
    void pageStartsAndStops()
    {
        m_devices->setDevices(DeviceKind::Speaker, {QStringLiteral("S")});
        m_devices->setDevices(DeviceKind::Camera, {QStringLiteral("C")});
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(7);
        DeviceDetectView view;
        // Building the view already looks for devices: with no microphone scripted, 7 becomes 6
        // before startDetect is called.
        QCOMPARE(GlobalConfig::GetInstance().GetDeviceDetectedFlag(), 6); // no microphone
        QSignalSpy changed(&view, &DeviceDetectView::deviceDetectedFlagChanged);
        view.startDetect();
        // The microphone's bit was cleared during construction, so this refresh finds nothing to
        // change and sends nothing.
        QCOMPARE(changed.count(), 0);
        view.speakerWidget()->detectButton()->click();
        view.cameraWidget()->detectButton()->click();
        QVERIFY(m_devices->cameraOpen());
        // The speaker test is still waiting for its answer and has sent nothing; the one signal is
        // the camera's, although 4 was already part of 6.
        QCOMPARE(changed.count(), 1); // the camera's bit, set again
        view.stopDetect();
        QVERIFY(!m_devices->cameraOpen());
        QVERIFY(m_devices->speakerTestFile().isEmpty());
        QVERIFY(!view.cameraWidget()->placeholder()->isHidden());
        // The question stays until the next entry's refresh.
        QCOMPARE(stateText(view.speakerWidget()), ids("IDS_SPEAKER_ENSURE_MSG"));
        view.startDetect();
        // The flag still holds the speaker's bit, so the refresh replaces the old question with no
        // text at all.
        QVERIFY(stateText(view.speakerWidget()).isEmpty());
        QVERIFY(!m_devices->cameraOpen());
        // Only the microphone's bit is left, so the next refresh has both things to do: clear that
        // bit, which sends the second signal, and ask for the speaker test again.
        GlobalConfig::GetInstance().SetDeviceDetectedFlag(1);
        view.startDetect();
        QCOMPARE(stateText(view.speakerWidget()), ids("IDS_DEVICE_UNDETECTED"));
        QCOMPARE(changed.count(), 2); // the microphone's bit
    }

    // Passes only where the system reports no microphone, speaker or camera, as on a build machine
    // without such hardware.
    void systemDevicesHere()
    {
        m_devices.reset();
        // Hands the room object a null backend, which brings the system's devices back. This must
        // happen before the view is built, because its constructor already looks for devices.
        scriptDevices(false);
        DeviceDetectView view;
        // The casts give the list one element type; the three getters return different widget
        // pointers, from which the loop could not deduce one.
        for (DeviceDetectBase *check : {static_cast<DeviceDetectBase *>(view.micWidget()),
                                        static_cast<DeviceDetectBase *>(view.speakerWidget()),
                                        static_cast<DeviceDetectBase *>(view.cameraWidget())}) {
            QCOMPARE(check->deviceCombo()->count(), 0);
            QTRY_COMPARE(stateText(check), ids("IDS_NO_DEVICE"));
            QCOMPARE(check->detectButton()->text(), ids("IDS_DEV_DETECT_SEARCH"));
        }
    }

    // Rounded blocks 4 wide with 6 between them, the first a pixel in: 19 in 190 pixels.
    void roundedLevelBar()
    {
        CustomRoundedProgressBar bar;
        bar.setSegmentWidth(4);
        bar.resize(190, 20);
        bar.setValue(50);
        // Blocks start at 1 + 10 * n, so the last, n = 18, starts at 181 and ends within the 190
        // pixels. One more would start at 191.
        QCOMPARE(bar.segmentCount(), 19);
        QCOMPARE(bar.filledCount(), 9);
        bar.setProgressColor(Qt::red);
        bar.setEmptyColor(Qt::blue);
        bar.setStyleSheet(QStringLiteral("background:white"));
        const QImage shot = bar.grab().toImage();
        QCOMPARE(shot.pixelColor(3, 10).red(), 255);
        // Blocks 0 to 8 are filled, so block 9 is the first empty one. It covers x from 91 to 94,
        // and the sample is taken at 93.
        QCOMPARE(shot.pixelColor(1 + 9 * 10 + 2, 10).blue(), 255); // the first empty block
        // Rounded: the corner pixel of a block is not fully painted.
        QVERIFY(shot.pixelColor(1, 0) != QColor(Qt::red));
    }

private:
    // Collects the text of toasts at any depth below the widget, hidden ones too. Earlier toasts
    // may still be among them, so callers ask whether a text is contained and do not compare the
    // whole list.
    static QStringList toasts(QWidget *widget)
    {
        QStringList texts;
        for (ToastWidget *toast : widget->findChildren<ToastWidget *>())
            texts << toast->text();
        return texts;
    }

    // The room object's folder lies under this home, so it is kept for the life of the test object
    // and not renewed for each test.
    QScopedPointer<TempHome> m_home;
    // The same object the room object works with: tests script device behaviour through it and
    // read back what the widgets did.
    std::shared_ptr<zedur::ScriptedDeviceBackend> m_devices;
};

// Supplies main with the QApplication that widgets need. The include below it brings in the
// generated meta-object code, required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDeviceCheck)
#include "tst_devicecheck.moc"
