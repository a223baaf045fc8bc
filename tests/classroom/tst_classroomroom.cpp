// The classroom's video strip with two participants in one room: the local program and a
// puppet of the room stand-in.
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "klocale.h"
#include "ppeerlistviewh.h"
#include "ppeerlistviewhandler.h"
#include "ppeervideoview.h"
#include "ppeervideoviewhandler.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "videodisplaygdiwidget.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kStudent = 300;
} // namespace

class TestClassroomRoom : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle()
    {
        if (m_puppet)
            m_puppet->settle();
        zedur::drain_callbacks(frame());
        QCoreApplication::processEvents();
    }

    TestService m_service;
    QScopedPointer<TempHome> m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<RoomPuppet> m_puppet;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        QVERIFY(ZoneFrameWrapper::instance()->Init(m_folder.path()));
    }

    void init() { m_home.reset(new TempHome); }

    void cleanup()
    {
        closeOpenWindow();
        frame()->leave_room();
        m_puppet.reset();
        settle();
        PUserManager::getInstance()->uninitialize();
        m_home.reset();
    }

    void stripFollowsThePuppet()
    {
        const quint32 room = 7100;
        makeCurrent(courseInfo(QStringLiteral("c-1"), QStringLiteral("Room")));
        ClassroomWindow::OpenForCourse(PCourseManager::getInstance()->getCurrentCourse(), ClassModeLive);
        ClassroomWindow *window = ClassroomWindow::currentWindow();
        QVERIFY(window);

        MultiSdk::JoinParameters params =
            RoomPuppet::joinParameters(room, kLocal, 9, QStringLiteral("<b>teacher</b>"), 0);
        QCOMPARE(frame()->join_room(&params), 0);
        QTRY_VERIFY(PUserManager::getInstance()->getLocalUser()
                    && PUserManager::getInstance()->getLocalUser()->getUid() == kLocal);
        m_puppet = std::make_unique<RoomPuppet>(room, kStudent, 6, QStringLiteral("student"));
        QVERIFY(m_puppet->join());
        settle();

        PPeerListViewH *strip = window->peerViewList();
        QTRY_COMPARE(strip->videoViews().size(), 2);
        QCOMPARE(strip->videoView(kLocal)->nickName(), QStringLiteral("<b>teacher</b>"));
        PPeerVideoView *student = strip->videoView(kStudent);
        QVERIFY(student);
        QCOMPARE(student->nickName(), QStringLiteral("student"));

        // The puppet's camera reaches the student's tile through the user's frame callback.
        const int w = 8, h = 6;
        std::vector<uint8_t> Y(size_t(w * h), 120), U(size_t(w * h / 4), 90), V(size_t(w * h / 4), 200);
        MultiSdk::VideoFrame picture;
        picture.y = Y.data();
        picture.u = U.data();
        picture.v = V.data();
        picture.width = w;
        picture.height = h;
        picture.stride_y = w;
        picture.stride_u = w / 2;
        picture.stride_v = w / 2;
        QCOMPARE(zedur::feed_local_camera(m_puppet->frame(), 1, picture), 0);
        auto *display = qobject_cast<VideoDisplayGDIWidget *>(student->display());
        QVERIFY(display);
        QTRY_COMPARE(display->convertedSize(), QSize(w, h));

        QSignalSpy left(student, &PPeerVideoView::sigLeaved);
        QCOMPARE(m_puppet->leave(), 0);
        settle();
        QTRY_COMPARE(left.size(), 1);
        QCOMPARE(left.first().at(0).value<uint32_t>(), kStudent);
        QCOMPARE(strip->videoViews().size(), 1);
        QVERIFY(!strip->videoView(kStudent));
    }
};

QTEST_MAIN(TestClassroomRoom)
#include "tst_classroomroom.moc"
