// The classroom's device pop-up over scripted devices and over this machine's (none).
#include "cameraselectionwidget.h"
#include "customroundedprogressbar.h"
#include "devicechecktestsupport.h"
#include "deviceseletionwidget.h"
#include "micselectionwidget.h"
#include "speakerselectionwidget.h"
#include "temphome.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

using namespace KX;
using namespace devicecheck;
using zedur::DeviceKind;

namespace {

// Tests the device pop-up by building a new one for each test over scripted devices, working its
// lists, sliders and buttons, and then asking the device script, the saved settings and the room
// object what changed. The device script is installed before the pop-up is made, and the pop-up is
// destroyed before the script is taken away. Lists and volumes are checked after show(), since
// opening the pop-up is what fills them. The last test swaps in the machine's own devices before
// opening.
QStringList entries(QComboBox *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    return names;
}

} // namespace

class TestDevicePopup : public QObject
{
    Q_OBJECT
private:
    TempHome m_home;
    // Held here as well, so a test can change the devices and read back what was selected while
    // the room object uses them.
    std::shared_ptr<zedur::ScriptedDeviceBackend> m_devices;
    std::unique_ptr<DeviceSeletionWidget> m_popup;

    MultiSdk::IZoneFrame *frame() { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    // Hiding has to come before showing: show() on a visible widget does nothing, so the opening
    // code would not run again.
    void reopen()
    {
        m_popup->hide();
        m_popup->show();
    }

private slots:
    void initTestCase() { QVERIFY(setUpRoomObject(m_home.path() + QStringLiteral("/room"))); }

    // Runs before each test and each data row. The virtual camera sits between the two real ones
    // on purpose: once it is left out, the last camera is entry 1 in the list but number 2 in the
    // script, so mixing up the two positions would pick the wrong device.
    void init()
    {
        resetSettings();
        m_devices = scriptDevices();
        m_devices->setDevices(DeviceKind::Mic, {QStringLiteral("麦克风 A"), QStringLiteral("麦克风 B")});
        m_devices->setDevices(DeviceKind::Speaker, {QStringLiteral("音箱")});
        m_devices->setDevices(DeviceKind::Camera,
                              {QStringLiteral("前置"), ids("IDS_ZINTARO"), QStringLiteral("后置")});
        m_popup = std::make_unique<DeviceSeletionWidget>();
    }

    void cleanup()
    {
        // The pop-up goes while its devices are still installed, so it never sees them change
        // during its own destruction.
        m_popup.reset();
        m_devices.reset();
        scriptDevices(false);
    }

    void fillingSelectsAndSavesNothing()
    {
        m_popup->show();
        QCOMPARE(entries(m_popup->micRow()->deviceList()), QStringList({"麦克风 A", "麦克风 B"}));
        QCOMPARE(entries(m_popup->speakerRow()->deviceList()), QStringList({"音箱"}));
        // The device check's virtual camera is never offered.
        QCOMPARE(entries(m_popup->cameraRow()->deviceList()), QStringList({"前置", "后置"}));
        // A combo box signals a change of entry when it is filled, too. The count of 0 after two
        // openings shows that such signals are not taken for a user's choice.
        reopen();
        QCOMPARE(m_devices->selectCount(), 0);
        const GlobalConfig &config = GlobalConfig::GetInstance();
        QVERIFY(config.GetMic().isEmpty() && config.GetSpeaker().isEmpty() && config.GetCamera().isEmpty());
    }

    void savedDevices_data()
    {
        // Each row gives the saved microphone, the entry expected in the list and the device
        // expected to be selected in the script. With "麦克风 C" saved and "麦克风 B" in use, the list
        // falls back to B and nothing is selected. Names must match exactly, so "麦克风 b" takes the
        // same path.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("selected");
        QTest::newRow("saved and present") << "麦克风 B" << "麦克风 B" << "麦克风 B";
        QTest::newRow("saved and gone") << "麦克风 C" << "麦克风 B" << "";
        QTest::newRow("case differs") << "麦克风 b" << "麦克风 B" << "";
    }

    void savedDevices()
    {
        QFETCH(QString, saved);
        QFETCH(QString, shown);
        QFETCH(QString, selected);
        GlobalConfig::GetInstance().SetMic(saved);
        GlobalConfig::GetInstance().SetCamera(QStringLiteral("后置"));
        m_devices->setInUse(DeviceKind::Mic, QStringLiteral("麦克风 B"));
        m_popup->show();
        QCOMPARE(m_popup->micRow()->deviceList()->currentText(), shown);
        QCOMPARE(m_devices->selected(DeviceKind::Mic), selected);
        // The camera list shows the saved camera without changing the engine's.
        QCOMPARE(m_popup->cameraRow()->deviceList()->currentText(), QStringLiteral("后置"));
        QVERIFY(m_devices->selected(DeviceKind::Camera).isEmpty());
        // The saved name stays even when the device is gone, so showing a fallback does not
        // overwrite the user's choice.
        QCOMPARE(GlobalConfig::GetInstance().GetMic(), saved);
    }

    void choosingSelectsAndSaves()
    {
        m_popup->show();
        m_popup->micRow()->deviceList()->setCurrentIndex(1);
        // Entry 1 is "后置" here, although it is number 2 in the script, because the virtual camera
        // is left out.
        m_popup->cameraRow()->deviceList()->setCurrentIndex(1);
        QCOMPARE(m_devices->selected(DeviceKind::Mic), QStringLiteral("麦克风 B"));
        QCOMPARE(GlobalConfig::GetInstance().GetMic(), QStringLiteral("麦克风 B"));
        QCOMPARE(m_devices->selected(DeviceKind::Camera), QStringLiteral("后置"));
        QCOMPARE(GlobalConfig::GetInstance().GetCamera(), QStringLiteral("后置"));
    }

    void volume_data()
    {
        // Percentages are cut down, not rounded: 254 * 100 / 255 is 99.6 and shows 99%, and 1
        // gives 0.4 and shows 0%.
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("percent");
        QTest::newRow("full") << 255 << "100%";
        QTest::newRow("half") << 128 << "50%";
        QTest::newRow("one") << 1 << "0%";
        QTest::newRow("254") << 254 << "99%";
    }

    void volume()
    {
        QFETCH(int, value);
        QFETCH(QString, percent);
        m_popup->show();
        // The engine's volume is shown on opening.
        QCOMPARE(m_popup->micRow()->volumeSlider()->value(), 128);
        QCOMPARE(m_popup->micRow()->percentLabel()->text(), QStringLiteral("50%"));
        for (DeviceSelectionBaseWidget *row :
             std::initializer_list<DeviceSelectionBaseWidget *>{m_popup->micRow(), m_popup->speakerRow()}) {
            // In the "half" row the microphone slider already stands at 128, so this sends no
            // change signal and the label keeps its text from the opening.
            row->volumeSlider()->setValue(value);
            QCOMPARE(row->percentLabel()->text(), percent);
        }
        QCOMPARE(frame()->get_mic_volume(), value);
        QCOMPARE(frame()->get_speaker_volume(), value);
    }

    void levelMeter()
    {
        CustomRoundedProgressBar *meter = m_popup->micRow()->levelBar();
        // The 190 pixels hold 19 segments. Half of 19 is 9.5, and only the 9 full segments are
        // lit.
        QCOMPARE(meter->size(), QSize(190, 12));
        meter->setValue(50);
        QCOMPARE(meter->segmentCount(), 19);
        QCOMPARE(meter->filledCount(), 9);
        meter->setValue(100);
        QCOMPARE(meter->filledCount(), 19);
    }

    void micTestAndReopen()
    {
        m_popup->show();
        MicSelectionWidget *mic = m_popup->micRow();
        m_devices->setMicLevel(50);
        mic->testButton()->click();
        QVERIFY(m_devices->micTestRunning());
        QVERIFY(mic->testButton()->isChecked());
        QCOMPARE(mic->testButton()->text(), ids("IDS_STOP"));
        QVERIFY(mic->levelTimer()->isActive());
        QCOMPARE(mic->levelTimer()->interval(), 200);
        // Called directly, so the test need not wait 200 ms for the timer.
        mic->updateLevel();
        QCOMPARE(mic->levelBar()->value(), 50);

        // Opening the pop-up again ends the test: hiding stops it.
        reopen();
        QVERIFY(!m_devices->micTestRunning());
        QVERIFY(!mic->testButton()->isChecked());
        QCOMPARE(mic->testButton()->text(), ids("IDS_TEST"));
        QVERIFY(!mic->levelTimer()->isActive());
        QCOMPARE(mic->levelBar()->value(), 0);
    }

    void speakerTestPlaysTheSound()
    {
        m_popup->show();
        m_popup->speakerRow()->testButton()->click();
        QVERIFY(m_devices->speakerTestFile().endsWith(QStringLiteral("/Assets/Sound/Test.wav")));
        QVERIFY(m_popup->speakerRow()->levelTimer()->isActive());
        m_popup->speakerRow()->testButton()->click();
        QVERIFY(m_devices->speakerTestFile().isEmpty());
        QVERIFY(!m_popup->speakerRow()->levelTimer()->isActive());
    }

    // This machine has no devices: one "no device" entry per row, choosing it does nothing, the
    // volumes stay where they were and a test cannot start.
    void systemDevices()
    {
        // The pop-up already exists but has not been shown, so it reads its lists from the
        // machine's devices when it opens.
        m_devices.reset();
        scriptDevices(false);
        m_popup->show();
        for (QComboBox *list : {m_popup->micRow()->deviceList(), m_popup->speakerRow()->deviceList(),
                                m_popup->cameraRow()->deviceList()})
            QCOMPARE(entries(list), QStringList({ids("IDS_NO_DEVICE")}));
        QCOMPARE(m_popup->speakerRow()->volumeSlider()->value(), 0);
        QCOMPARE(m_popup->micRow()->percentLabel()->text(), QStringLiteral("0%"));
        QComboBox *mics = m_popup->micRow()->deviceList();
        // activated is sent even when the user picks the entry that is already current, so a click
        // on the only entry still reaches the pop-up's handling of a choice.
        QSignalSpy chosen(mics, QOverload<int>::of(&QComboBox::activated));
        mics->showPopup();
        QAbstractItemView *view = mics->view();
        QTRY_VERIFY(view->isVisible());
        const QRect entry = view->visualRect(view->model()->index(0, 0));
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
        QCOMPARE(chosen.size(), 1);
        QTRY_VERIFY(!view->isVisible());
        QVERIFY(GlobalConfig::GetInstance().GetMic().isEmpty());

        for (DeviceSelectionBaseWidget *row :
             std::initializer_list<DeviceSelectionBaseWidget *>{m_popup->micRow(), m_popup->speakerRow()}) {
            row->testButton()->click();
            // The button follows the click and not the outcome of the start, so it reads "stop"
            // although no test runs. The idle timer and the empty bar are what show the failure,
            // and a second click puts the button back.
            QVERIFY(row->testButton()->isChecked());
            QCOMPARE(row->testButton()->text(), ids("IDS_STOP"));
            QVERIFY(!row->levelTimer()->isActive());
            QCOMPARE(row->levelBar()->value(), 0);
            row->testButton()->click();
            QVERIFY(!row->testButton()->isChecked());
            QCOMPARE(row->testButton()->text(), ids("IDS_TEST"));
        }
    }
};

QTEST_MAIN(TestDevicePopup)
#include "tst_devicepopup.moc"
