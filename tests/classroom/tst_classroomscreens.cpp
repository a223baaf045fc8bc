// Pictures of the classroom window on a real display, saved in the folder named by
// TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/classroom/window).
#include "appinit.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomwndtitlebar.h"
#include "klocale.h"
#include "ppeerlistviewh.h"
#include "ppeerlistviewhandler.h"
#include "ppeervideoview.h"
#include "puengine.h"
#include "puser.h"
#include "temphome.h"
#include "videodisplaywidget.h"
#include "zoneframefeed.h"

#include "puclickewidget.h"
#include "puiconbutton.h"

#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <vector>

using namespace KX;
using namespace classroomfixture;

namespace {
// Reads each seventh pixel of each seventh row and counts the distinct colours, so a 1280 x 720
// picture costs 183 * 103 = 18849 reads instead of 921600. A null image gives 0. save() uses the
// count to tell a drawn window from a blank one.
int shades(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

// A camera picture of one colour with a lighter band, handed to the user as the media thread would.
void sendFrame(uint uid, uint8_t luma, uint8_t u, uint8_t v)
{
    // Both sides are even because the chroma planes have half the width and half the height: 57600
    // bytes of luma, 14400 each for u and v, with strides of 320, 160 and 160.
    const int w = 320, h = 180;
    std::vector<uint8_t> Y(size_t(w * h)), U(size_t(w * h / 4), u), V(size_t(w * h / 4), v);
    // The band covers rows 61 to 119. The sum is cut to eight bits, so luma has to stay at or
    // below 215 or the band would wrap round to dark.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            Y[size_t(row * w + col)] = uint8_t(row > h / 3 && row < h * 2 / 3 ? luma + 40 : luma);
    // The frame borrows the three local vectors, so its pointers hold until this function returns
    // and no longer.
    MultiSdk::VideoFrame frame;
    frame.y = Y.data();
    frame.u = U.data();
    frame.v = V.data();
    frame.width = w;
    frame.height = h;
    frame.stride_y = w;
    frame.stride_u = w / 2;
    frame.stride_v = w / 2;
    // A uid without a user is passed over silently; the picture then simply lacks that camera
    // image.
    if (auto user = PUserManager::getInstance()->getUser(uid))
        user->onVideoFrame(0, frame);
}
} // namespace

// Each test opens a window through openLive() or openReplay(), checks a few role-dependent
// controls and ends with save(). One room server serves the whole run, while the course, the users
// and the window are set up anew for each test and taken down in cleanup().
class TestClassroomScreens : public QObject
{
    Q_OBJECT
private:
    QString m_dir;
    QScopedPointer<TempHome> m_home;

    // A failed QVERIFY in here marks the test as failed but returns from this helper alone, so the
    // caller would carry on. The tests therefore call it as their last step.
    void save(QWidget *window, const QString &name)
    {
        // The wait runs the event loop, which lets pending layout, painting and queued updates
        // happen before the window is grabbed.
        QTest::qWait(100);
        const QPixmap picture = window->grab();
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        QVERIFY2(shades(picture.toImage()) > 10, qPrintable(name));
    }

    // A live class opens through the launcher and the room: the role's buttons come with the
    // join, the network state with the room's statistics. A replay opens as the launcher's
    // record answer would open it.
    ClassroomWindow *openLive(int identity, const ServedCourse &served)
    {
        // The local user is 500, and 501 takes the opposite role, so the room has one teacher
        // whichever side is pictured. 502 is a student in both cases.
        m_room.begin(500, identity == 9 ? QStringLiteral("王老师") : QStringLiteral("小明"));
        m_room.course = served;
        if (!m_room.addPuppet(501, identity == 9 ? 6 : 9, identity == 9 ? QStringLiteral("小明") : QStringLiteral("王老师"))
            || !m_room.addPuppet(502, 6, QStringLiteral("小红")))
            return nullptr;
        ClassroomWindow *window = m_room.openLive(identity);
        if (!window)
            return nullptr;
        // The network label stays hidden until statistics arrive, so its appearance shows that the
        // report has travelled through to the title bar. Every failure on this path returns null,
        // which the tests catch with QVERIFY(window).
        zedur::set_link_condition(m_room.frame(), 40, 10);
        zedur::report_statistics(m_room.frame());
        if (!QTest::qWaitFor([window] { return !window->titleBar()->networkLabel()->isHidden(); }, 5000))
            return nullptr;
        // Three different colours keep the users' tiles distinguishable in the picture.
        sendFrame(500, 80, 90, 160);
        sendFrame(501, 60, 160, 100);
        sendFrame(502, 100, 110, 110);
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    ClassroomWindow *openReplay(const QJsonObject &info)
    {
        m_home.reset(new TempHome);
        makeCurrent(info);
        PCourseManager::getInstance()->setCurrentCourseEnterType(false);
        ClassroomWindow::OpenForCourse(course(info), ClassModeReplay);
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    static ServedCourse servedCourse(const QString &id, const QString &name, const QString &code, const QJsonObject &config = {})
    {
        ServedCourse c;
        c.id = id;
        c.name = name;
        c.inviteCode = code;
        c.config = config;
        c.room = 7500;
        return c;
    }

    Classroom m_room;

private slots:
    void initTestCase()
    {
        // The default path applies when the variable is not set at all.
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR",
                                     QDir::currentPath() + QStringLiteral("/screenshots/classroom/window"));
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY(m_room.start());
        PUEngine::initThemeColors();
        qApp->setStyleSheet(KX::ApplicationStyleSheet());
    }

    // QtTest calls this after a failed test too. It also follows replayWindow(), which has not
    // begun the room, so ending the room must be possible in that state.
    void cleanup()
    {
        m_room.end();
        closeOpenWindow();
        PUserManager::getInstance()->uninitialize();
        m_home.reset();
    }

    void teacherLiveWindow()
    {
        ClassroomWindow *window = openLive(9, servedCourse("c-1", "三年级数学", "482913"));
        QVERIFY(window);
        QVERIFY(!window->titleBar()->finishButton()->isHidden());
        QVERIFY(!window->titleBar()->recordButton()->isHidden());
        // Users 501 and 502 are both students here; the teacher is not counted.
        QCOMPARE(window->titleBar()->studentCountLabel()->text(), QStringLiteral("2"));
        save(window, QStringLiteral("live_teacher"));
    }

    void studentLiveWindow()
    {
        ClassroomWindow *window = openLive(6, servedCourse("c-1", "三年级数学", "482913"));
        QVERIFY(window);
        QVERIFY(window->titleBar()->finishButton()->isHidden());
        QVERIFY(window->titleBar()->recordButton()->isHidden());
        save(window, QStringLiteral("live_student"));
    }

    void replayWindow()
    {
        ClassroomWindow *window = openReplay(courseInfo("c-2", "二年级语文（回放）"));
        QVERIFY(window);
        QVERIFY(window->titleBar()->deviceButton()->isHidden());
        save(window, QStringLiteral("replay"));
    }

    void fullScreenWindow()
    {
        ClassroomWindow *window = openLive(
            6, servedCourse("c-3", "专注模式课堂", "", QJsonObject{{"focus_mode", 1}, {"theme", QJsonObject{{"board_mode", 1}}}}));
        QVERIFY(window);
        // State 3 is full screen. It is reached without a click, because the local user is a
        // student and the course has focus_mode on.
        QCOMPARE(window->windowStateValue(), 3);
        save(window, QStringLiteral("full_screen"));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it
// for the program to link.
QTEST_MAIN(TestClassroomScreens)
#include "tst_classroomscreens.moc"
