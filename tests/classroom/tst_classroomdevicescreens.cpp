// Pictures of the classroom's device pop-up into TAVRIN_SCREENSHOT_DIR (the build folder's
// screenshots/classroom/devices): over scripted devices with a microphone test running, and
// over this machine's devices (none).
#include "../devicecheck/devicechecktestsupport.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomwndtitlebar.h"
#include "globalconfig.h"
#include "klocale.h"
#include "roompuppet.h"
#include "testservice.h"
#include "toastwidget.h"
#include "localrecordcontrol.h"
#include "plocalrecordwidget.h"
#include "customroundedprogressbar.h"
#include "deviceseletionwidget.h"
#include "micselectionwidget.h"
#include "puengine.h"
#include "puclickewidget.h"
#include "pusermanager.h"
#include "speakerselectionwidget.h"
#include "temphome.h"
#include "cameraselectionwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace KX;
using namespace devicecheck;
using zedur::DeviceKind;

// Checks the state of live classroom widgets and then grabs them to PNG files. The set-up prepares
// the output folder, the room and the style sheets once, and the settings are reset before each
// case. The two pop-up cases need only the device layer, while the two recording cases drive the
// shared room: begin a user, fill in the course, open the window, then end. The last case saves no
// picture; it follows one recording from the click to the stop report the service receives.
class TestClassroomDeviceScreens : public QObject
{
    Q_OBJECT
private:
    // Over the classroom's own background, as the pop-up is seen.
    void save(QWidget *widget, const QString &name)
    {
        // Handles what is already queued, such as pending layout and style changes, so that the
        // grab shows the settled widget. A check that fails in this helper returns from the helper
        // alone; the calling case is marked failed but runs on.
        QCoreApplication::processEvents();
        const QPixmap picture = widget->grab();
        QVERIFY(!picture.isNull());
        // Leaves a margin of 20 pixels on each side: a 300x200 picture gives a 340x240 image. The
        // format has no alpha, so transparent corners of the widget show the fill colour.
        QImage out(picture.size() + QSize(40, 40), QImage::Format_RGB32);
        out.fill(QColor(QStringLiteral("#2B3A53")));
        QPainter painter(&out);
        painter.drawPixmap(20, 20, picture);
        // The painter has to let go of the image before it is saved.
        painter.end();
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(out.save(path), qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        // The fallback applies only when the variable is unset.
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR",
                                     QDir::currentPath() + QStringLiteral("/screenshots/classroom/devices"));
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY(setUpRoomObject(m_home.path() + QStringLiteral("/room")));
        QVERIFY(m_room.start());
        PUEngine::initThemeColors();
        QByteArray sheets;
        // The order matters: between rules of equal weight the later sheet wins. The newline keeps
        // the end of one sheet apart from the start of the next, and a sheet that can't be opened
        // is skipped without failing the set-up.
        for (const QString &path : {QStringLiteral(":/skin.css"), QStringLiteral(":/all.css")}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sheets += file.readAll() + '\n';
        }
        qApp->setStyleSheet(QString::fromUtf8(sheets));
    }
    void init() { resetSettings(); }

    void scriptedDevices()
    {
        // The devices are scripted before the pop-up is built, so it finds them from its first
        // moment.
        auto devices = scriptDevices();
        devices->setDevices(DeviceKind::Mic, {QStringLiteral("USB 麦克风"), QStringLiteral("内置麦克风")});
        devices->setDevices(DeviceKind::Speaker, {QStringLiteral("内置扬声器")});
        devices->setDevices(DeviceKind::Camera, {QStringLiteral("HD 摄像头")});
        devices->setMicLevel(70);
        DeviceSeletionWidget popup;
        popup.move(200, 100);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // A slider clamps to its range, so a maximum below 200 leaves the handle at its far end.
        popup.speakerRow()->volumeSlider()->setValue(200);
        popup.micRow()->testButton()->click();
        // Refreshed by a direct call, so the scripted level of 70 can be compared at once, without
        // waiting.
        popup.micRow()->updateLevel();
        QCOMPARE(popup.micRow()->levelBar()->value(), 70);
        save(&popup, QStringLiteral("device_popup_scripted"));
        popup.hide();
        // A failed check above returns before this line, which is why the next case switches the
        // script off for itself.
        scriptDevices(false);
    }

    void thisMachine()
    {
        scriptDevices(false);
        DeviceSeletionWidget popup;
        popup.move(200, 100);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        for (QComboBox *list : {popup.micRow()->deviceList(), popup.speakerRow()->deviceList(),
                                popup.cameraRow()->deviceList()})
            QCOMPARE(list->currentText(), QStringLiteral("无设备"));
        save(&popup, QStringLiteral("device_popup_no_devices"));
        popup.hide();
    }

    // The title bar while recording, with the time bar under the record button.
    void recordingTitleBar()
    {
        // The user and the course details are set before the window opens. The recording cases use
        // different users and room numbers, which keeps their traffic apart.
        m_room.begin(9001, QStringLiteral("teacher"));
        m_room.course.name = QStringLiteral("数学");
        m_room.course.inviteCode = QStringLiteral("12345");
        m_room.course.room = 7600;
        GlobalConfig::GetInstance().SetLocalRecordDir(m_room.home()->path() + QStringLiteral("/rec"));
        // A teacher's title bar carries the record button from the join on.
        ClassroomWindow *joined = m_room.openLive(9);
        QVERIFY(joined);
        ClassroomWindow &window = *joined;
        window.resize(1280, 720);
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.titleBar()->recordButton()->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(classroomfixture::click(window.titleBar()->recordButton()));
        QVERIFY(window.localRecordControl()->isRecording());
        PLocalRecordWidget *bar = window.localRecordControl()->timeBar();
        QVERIFY(bar && bar->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        QCoreApplication::processEvents();
        const QRect top(0, 0, window.width(), 90);
        // A grab holds the window and its child widgets only. A time bar that is a window of its
        // own would be missing, so it is painted on afterwards.
        QImage out = window.grab(top).toImage().convertToFormat(QImage::Format_RGB32);
        QPainter painter(&out);
        // A top-level bar has its position in screen coordinates: with the bar at (610, 75) and
        // the window's contents starting at (10, 20), it is painted at (600, 55). A child bar's
        // position is used as it is.
        const QPoint at = bar->isWindow() ? bar->pos() - window.mapToGlobal(QPoint()) : bar->pos();
        painter.drawPixmap(at, bar->grab());
        painter.end();
        const QString path = m_dir + QStringLiteral("/recording_title_bar.png");
        QVERIFY2(out.save(path), qPrintable(path));
        // Closing while recording stops it without opening the folder.
        m_room.end();
    }

    // The teacher's record button starts the program's recorder on the window; the end of the
    // class, as the room tells it, stops it with its reason and opens the folder.
    void recordingEndsWithTheClass()
    {
        m_room.begin(9002, QStringLiteral("teacher"));
        m_room.course.id = QStringLiteral("c-recorded");
        m_room.course.name = QStringLiteral("Devices");
        m_room.course.room = 7610;
        m_room.course.hostUid = 9002;
        const QString folder = m_room.home()->path() + QStringLiteral("/rec");
        GlobalConfig::GetInstance().SetLocalRecordDir(folder);
        // Emptied so that the comparison at the end counts this case's openings alone.
        m_opened.clear();
        // Sends file URLs to the slot below instead of the desktop. The slot is found by its name
        // as a string, so renaming it compiles but breaks the case.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "noteOpened");
        ClassroomWindow *window = m_room.openLive(9);
        QVERIFY(window);
        window->resize(1280, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Kept to prove both changes: the icon differs while recording and is this one again
        // afterwards.
        const QString idle = window->titleBar()->recordIconPath();
        QTRY_VERIFY(window->titleBar()->recordButton()->isVisible());
        QVERIFY(classroomfixture::click(window->titleBar()->recordButton()));
        QVERIFY(window->localRecordControl()->isRecording());
        QVERIFY(window->titleBar()->recordIconPath() != idle);
        // Toasts are read straight after the click, while the start message is still up. The
        // expected text comes from the string table, so the check doesn't depend on the language.
        QStringList shown;
        for (ToastWidget *t : window->findChildren<ToastWidget *>())
            shown << t->text();
        QVERIFY(shown.contains(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_LOCAL_RECORD_START"))));
        QVERIFY(window->localRecordControl()->timeBar()->isVisible());
        // Asked for while the recording runs, for the check of the finished file below.
        const QString file = window->localRecordControl()->localRecordFile();

        QCOMPARE(RoomPuppet::endRoom(m_room.course.room, RoomPuppet::endNotice(m_room.course.room)), 0);
        // The end notice arrives through the event loop, so the stop is waited for. The checks
        // after it then run at once.
        QTRY_VERIFY(!window->localRecordControl()->isRecording());
        QCOMPARE(window->titleBar()->recordIconPath(), idle);
        QVERIFY(!window->localRecordControl()->timeBar()->isVisible());
        // Comparing the whole list demands exactly one opening, of the folder and not of the file.
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The recorder wrote its file where the button said.
        QVERIFY2(QFileInfo(file).absolutePath() == QFileInfo(folder).absoluteFilePath() && QFileInfo(file).size() > 0,
                 qPrintable(file));
        // Gives one "reason course" entry for each matching report, so a second stop report would
        // fail the comparison as surely as a missing one.
        const auto stopReasons = [this] {
            QStringList reasons;
            for (const TestService::Request &r : m_room.service().requests("/event/report")) {
                // The body is JSON, and its extra_data is a string that holds JSON again, hence
                // the second parse. A stop_reason of "class over" with course_id "c-recorded"
                // becomes "class over c-recorded".
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                // Only this user's: the case before may still be reporting its own stop.
                if (body.value(QStringLiteral("event_id")).toInt() == 10037
                    && body.value(QStringLiteral("uid")).toInt() == 9002)
                    reasons << QJsonDocument::fromJson(body.value(QStringLiteral("extra_data")).toString().toUtf8())
                                       .object()
                                       .value(QStringLiteral("stop_reason"))
                                       .toString()
                                   + QLatin1Char(' ') + body.value(QStringLiteral("course_id")).toString();
            }
            return reasons;
        };
        // The class is left before the recording stops; the report still names the class recorded.
        QTRY_COMPARE(stopReasons(), QStringList{"class over c-recorded"});
        m_room.end();
    }

public slots:
    void noteOpened(const QUrl &url) { m_opened << url; }

private:
    QList<QUrl> m_opened;
    // Declared before the room, so it is built first and destroyed after it; the room object's
    // folder lies inside this home.
    TempHome m_home;
    QString m_dir;
    classroomfixture::Classroom m_room;
};

QTEST_MAIN(TestClassroomDeviceScreens)
#include "tst_classroomdevicescreens.moc"
