#pragma once

// The classroom tests' one fixture: the test service (HTTPS, its certificate trusted) answering
// the course's requests, the room stand-in, puppets in the course's room, and a live or replay
// classroom opened through the launcher, as the main window opens one. Tests linking it link
// tavrin_core.
#include "boardview.h"
#include "boxview.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomlauncher.h"
#include "classroomwindow.h"
#include "izoneframe.h"
#include "klocale.h"
#include "maintoolbarbutton.h"
#include "maintoolbarview.h"
#include "paccountsessionprovider.h"
#include "pcourse.h"
#include "pdownloadmanager.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "pusermanager.h"
#include "guispy.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace classroomfixture {

inline TestService::Reply ok(const QJsonObject &data)
{
    return TestService::Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"msg", ""}, {"data", data}}).toJson());
}

inline TestService::Reply refused(int code, const QString &msg)
{
    return TestService::Reply::json(QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}}).toJson());
}

// A course record as the service writes it.
inline QJsonObject courseInfo(const QString &id, const QString &name = QString(), const QString &code = QString(),
                              const QJsonObject &config = {}, const QJsonObject &record = {})
{
    return QJsonObject{{"course_base_info", QJsonObject{{"course_id", id},
                                                        {"course_name", name},
                                                        {"course_invitation_code", code},
                                                        {"room_id", 4100}}},
                       {"course_config_info", config},
                       {"course_record_info", record}};
}

inline QSharedPointer<PCourse> course(const QJsonObject &info)
{
    auto c = QSharedPointer<PCourse>::create();
    c->updateCourseInfo(info);
    return c;
}

// A course record held as the course model's current course, the state the launcher's answers
// fill in; the launcher tests start from it.
inline QSharedPointer<PCourse> makeCurrent(const QJsonObject &info)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(info);
    return manager->getCurrentCourse();
}

inline MultiSdk::UserInfo user(uint uid, int identity, const QString &nick)
{
    MultiSdk::UserInfo info;
    info.uid = uid;
    info.identity = static_cast<unsigned char>(identity);
    info.nick_name = nick.toStdString();
    return info;
}

// The local participant as the room reports it on joining, for tests of parts that run without
// a room (a title bar, a strip of tiles).
inline void joinAs(int identity, uint uid = 500, const QString &nick = QStringLiteral("local"))
{
    PUserManager::getInstance()->on_local_user_add(user(uid, identity, nick));
}

inline void closeOpenWindow()
{
    if (QPointer<KX::ClassroomWindow> window = KX::ClassroomWindow::currentWindow()) {
        window->close();
        (void)QTest::qWaitFor([&window] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        });
    }
}

// "course/tool" of a class where no gadget runs.
inline QJsonObject idleTools()
{
    return QJsonObject{{"dice", QJsonObject{{"dice_value", -1}}},
                       {"counter", QJsonObject{{"counter_value", 0}, {"remain_duration", -1}}},
                       {"buzzer", QJsonObject{{"remain_duration", -1}}}};
}

// The course a classroom opens: what the service answers for it.
struct ServedCourse
{
    QString id = QStringLiteral("c-room");
    QString name = QStringLiteral("Room");
    quint32 room = 7100;
    int hostUid = 0;
    int courseType = 1;
    QString inviteCode;
    QString mainFile; // the course's own courseware, by file name
    QJsonObject config;
    qint64 courseTime = 0; // the scheduled start, in the service's seconds
    int groupId = 3;
    QString groupName = QStringLiteral("G3");
    // Where the course's files are served: nowhere until the fixture serves them.
    QString filesBase = QStringLiteral("https://files/");

    QJsonObject info() const
    {
        QJsonObject base{{"course_id", id},           {"course_name", name},     {"room_id", int(room)},
                         {"host_uid", hostUid},       {"course_type", courseType},
                         {"course_invitation_code", inviteCode}};
        if (courseTime != 0)
            base.insert("course_time", courseTime);
        QJsonObject out{{"course_base_info", base}, {"course_config_info", config}};
        if (!mainFile.isEmpty())
            out.insert("course_ware_info",
                       QJsonObject{{"file_path", mainFile}, {"file_url", filesBase + mainFile}});
        return out;
    }
    // "course/room/connect" for the participant uid of that identity: the room data is its
    // signed ticket.
    TestService::Reply roomConnect(quint32 uid, int identity) const
    {
        return ok({{"course_info", info()},
                   {"room_info", QJsonObject{{"data", QString::fromUtf8(RoomPuppet::roomData(room, uid, identity))}}},
                   {"user_info", QJsonObject{{"group_id", groupId}, {"group_name", groupName}}}});
    }
    // "course/record/info": the course's recording at that address.
    TestService::Reply recordInfo(const QString &url, int status = 1) const
    {
        QJsonObject withRecord = info();
        withRecord.insert("course_record_info", QJsonObject{{"record_status", status}, {"record_url", url}});
        return ok({{"course_info", withRecord}});
    }
};

class Classroom
{
public:
    // Once per test program (initTestCase): the service with its trusted certificate, the
    // program's server address on it, the string table and the room stand-in.
    bool start()
    {
        if (!m_service.start()) {
            qWarning() << "test service:" << m_service.errorString();
            return false;
        }
        if (!TestCertificates::trustInDefaultConfiguration())
            return false;
        // The session headers name the signed-in user, downloads go through the account model's
        // manager: as the program installs them at start-up.
        PAccountSessionProvider::install();
        PDownloadManager::install();
        KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        KX::ZoneFrameWrapper *room = KX::ZoneFrameWrapper::instance();
        return room->isInited() || (m_folder.isValid() && room->Init(m_folder.path()));
    }

    // Before each case: a fresh home, the service's usual answers, the local user signed in.
    void begin(quint32 localUid, const QString &nick = QStringLiteral("local"),
               const QString &phone = QStringLiteral("13800000000"))
    {
        m_home.reset(new TempHome);
        m_service.clear();
        m_service.clearRequests();
        for (const char *path : {"/event/report", "/course/room/echo/report", "/course/tool/card/info"})
            m_service.setReply(path, ok({}));
        m_service.setReply("/course/tool", ok(idleTools()));
        for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it)
            m_service.setFile(it.key(), it.value());
        signIn(localUid, nick, phone);
    }

    void signIn(quint32 uid, const QString &nick, const QString &phone = QStringLiteral("13800000000"))
    {
        PLoginManager::LoginInfo login;
        login.uid = int(uid);
        login.nick_name = nick;
        login.phone = phone;
        PLoginManager::getInstance()->setInfo(login);
        m_localUid = uid;
    }

    // After each case: the window closed, the room left, the puppets gone.
    void end()
    {
        closeOpenWindow();
        m_launcher.reset();
        frame()->leave_room();
        for (auto &p : m_puppets)
            p.second->leave();
        settle();
        m_puppets.clear();
        PUserManager::getInstance()->uninitialize();
        m_home.reset();
    }

    TestService &service() { return m_service; }
    const TestService &service() const { return m_service; }
    TempHome *home() const { return m_home.data(); }
    MultiSdk::IZoneFrame *frame() const { return KX::ZoneFrameWrapper::instance()->GetZoneFrame(); }
    KX::ClassroomLauncher *launcher()
    {
        if (!m_launcher)
            m_launcher = std::make_unique<KX::ClassroomLauncher>();
        return m_launcher.get();
    }

    // The course the next open uses.
    ServedCourse course;

    // A participant of the course's room, joined; null when it could not join.
    RoomPuppet *addPuppet(quint32 uid, int identity, const QString &nick = QString(), quint32 group = 0)
    {
        auto puppet = std::make_unique<RoomPuppet>(course.room, uid, identity, nick, group);
        if (!puppet->join())
            return nullptr;
        RoomPuppet *out = puppet.get();
        m_puppets[uid] = std::move(puppet);
        return out;
    }
    RoomPuppet *puppet(quint32 uid) const
    {
        const auto it = m_puppets.find(uid);
        return it == m_puppets.end() ? nullptr : it->second.get();
    }
    void removePuppet(quint32 uid) { m_puppets.erase(uid); }

    // The launcher opens the live classroom as the user of that identity; the window is back as
    // soon as it exists (its join may still be on its way).
    KX::ClassroomWindow *launchLive(int identity)
    {
        m_service.setReply("/course/room/connect", course.roomConnect(m_localUid, identity));
        return launch();
    }

    // The launcher opens the live classroom with the room-connect answer the service has now.
    KX::ClassroomWindow *launch()
    {
        PCourseManager::getInstance()->uninitialize();
        if (launcher()->launch(classroomfixture::course(course.info()), WYXHttp::ENTER_ROOM_DEFAULT)
            != KX::ClassroomLauncher::LAUNCH_STARTED)
            return nullptr;
        if (!QTest::qWaitFor([] { return KX::ClassroomWindow::currentWindow() != nullptr; }, 10000))
            return nullptr;
        return KX::ClassroomWindow::currentWindow();
    }

    // As launchLive, back once the room's full state is on the canvas and the local user and every
    // puppet are known.
    KX::ClassroomWindow *openLive(int identity)
    {
        KX::ClassroomWindow *window = launchLive(identity);
        if (!window || !waitJoined(window))
            return nullptr;
        return window;
    }

    bool waitJoined(KX::ClassroomWindow *window, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                if (!window->GetCanvasView() || !window->GetCanvasView()->IsSynced() || !knows(m_localUid))
                    return false;
                for (const auto &p : m_puppets) {
                    if (!knows(p.first))
                        return false;
                }
                return true;
            },
            timeoutMs);
    }

    // The launcher opens the course's replay from the recording the service serves at path.
    KX::ClassroomWindow *openReplay(const QByteArray &path)
    {
        const QString url = m_service.httpsUrl() + QString::fromLatin1(path);
        m_service.setReply("/course/record/info", course.recordInfo(url));
        PCourseManager::getInstance()->uninitialize();
        if (launcher()->launchReplay(classroomfixture::course(course.info())) != KX::ClassroomLauncher::LAUNCH_STARTED)
            return nullptr;
        if (!QTest::qWaitFor(
                [] { return KX::ClassroomWindow::currentWindow() && KX::ClassroomWindow::currentWindow()->isReplay(); },
                10000))
            return nullptr;
        return KX::ClassroomWindow::currentWindow();
    }

    bool knows(quint32 uid) const
    {
        MultiSdk::UserInfo info;
        return KX::ZoneFrameWrapper::instance()->GetUserInfo(uid, &info);
    }

    // Every callback already due to the puppets and the local room object has run.
    void settle()
    {
        for (auto &p : m_puppets)
            p.second->settle();
        zedur::drain_callbacks(frame());
        QCoreApplication::processEvents();
    }

    // The steps of the classroom events the service received, in arrival order.
    QList<int> classroomSteps() const
    {
        QList<int> found;
        for (const TestService::Request &r : m_service.requests("/event/report")) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.value(QStringLiteral("event_id")).toInt() == 10058)
                found << body.value(QStringLiteral("param1")).toString().toInt();
        }
        return found;
    }

private:
    TestService m_service;
    QScopedPointer<TempHome> m_home;
    QTemporaryDir m_folder;
    std::map<quint32, std::unique_ptr<RoomPuppet>> m_puppets;
    std::unique_ptr<KX::ClassroomLauncher> m_launcher;
    quint32 m_localUid = 0;
    QMap<QByteArray, QByteArray> m_files;
    quint32 m_nextMark = 0;

public:
    // From now on (every case) the service answers files/<name> with these bytes, and the
    // course's own files are named there.
    void serveFile(const QString &name, const QByteArray &bytes)
    {
        const QByteArray path = "/files/" + name.toUtf8();
        m_files.insert(path, bytes);
        m_service.setFile(path, bytes);
        course.filesBase = fileUrl(QString());
    }
    // The address of a file the service serves.
    QString fileUrl(const QString &name) const { return m_service.httpsUrl() + QStringLiteral("files/") + name; }

    uint localUid() const { return m_localUid; }

    // The local room object loses its connection, as a network fault does.
    bool dropLocalConnection() { return zedur::drop_connection(course.room, m_localUid); }

    // Everything the puppet sent before this call has been through the local window's dispatch:
    // a marker it sends now (a teacher's praise of nobody, a student's own hand-up) came out of
    // it. Events of one sender reach the window in order.
    bool passedThrough(RoomPuppet *from, int timeoutMs = 10000)
    {
        KX::ZoneFrameWrapper *room = KX::ZoneFrameWrapper::instance();
        const bool manager = from->identity() == 9 || from->identity() == 12;
        const uint mark = manager ? 990000 + ++m_nextMark : from->uid();
        GuiSpy praised(room, &KX::ZoneFrameWrapper::signal_on_user_praised);
        GuiSpy handup(room, &KX::ZoneFrameWrapper::signal_on_user_handup);
        const QByteArray body = QStringLiteral("{\"type\":%1,\"data\":{\"uid\":%2}}")
                                    .arg(manager ? 7 : 2)
                                    .arg(mark)
                                    .toUtf8();
        if (from->sendCtrl(0, 0, body) != 0)
            return false;
        GuiSpy &spy = manager ? praised : handup;
        return QTest::qWaitFor(
            [&] {
                for (const QVariantList &call : spy) {
                    if (call.value(0).toUInt() == mark)
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

    // As openLive, the window shown; back with the class's board once it is on the canvas (null
    // when a step failed).
    KX::BoardView *showBoard(int identity)
    {
        KX::ClassroomWindow *window = openLive(identity);
        if (!window)
            return nullptr;
        window->show();
        if (!QTest::qWaitForWindowExposed(window)
            || !QTest::qWaitFor([&] { return window->GetCanvasView()->GetMainBoardView() != nullptr; }, 5000))
            return nullptr;
        return window->GetCanvasView()->GetMainBoardView();
    }

    // As openLive, the window shown with its canvas that size; back once the class's board is on
    // the canvas at that size (null when a step failed).
    KX::BoardView *openBoard(int identity, const QSize &canvas = QSize(1920, 1080))
    {
        KX::ClassroomWindow *window = openLive(identity);
        if (!window)
            return nullptr;
        window->show();
        window->resize(canvas + window->size() - window->canvasBGView()->size());
        // The active window, as the one its user works in: its boards take the keys.
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitForWindowActive(window)
            || !QTest::qWaitFor([&] { return window->GetCanvasView()->size() == canvas; }, 5000))
            return nullptr;
        KX::BoardView *board = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    board = window->GetCanvasView()->GetMainBoardView();
                    return board && board->isReady() && board->size() == canvas;
                },
                5000))
            return nullptr;
        return board;
    }
};

// A PDF of that many pages, made here as the demo makes its samples.
inline QByteArray samplePdf(int pages = 3)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.fillRect(QRect(40, 40, 515, 760), page % 2 ? QColor("#F2F7FF") : QColor("#FFF4E8"));
        painter.drawText(QRect(40, 80, 515, 60), Qt::AlignCenter, QStringLiteral("page %1").arg(page));
    }
    painter.end();
    return bytes;
}

// Clicks a button as its user does: the window it is drawn in is shown, the press and release
// land on the button's middle. False when the button is not there to be clicked.
inline bool click(QWidget *button)
{
    if (!button)
        return false;
    QWidget *window = button->window();
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
    }
    if (!button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

// A drawing tool of the canvas's tool bar chosen as its user does: the button of that id is
// clicked unless the board already has the action the tool gives it.
inline bool chooseTool(KX::CanvasView *canvas, KX::BoardView *board, int toolId, int action)
{
    if (!canvas || !board || !canvas->Toolbar())
        return false;
    if (board->action() == action)
        return true;
    return click(canvas->Toolbar()->button(toolId)) && QTest::qWaitFor([&] { return board->action() == action; }, 5000);
}

// An item of a QML box, searched through the visual tree by its object name.
inline QQuickItem *boxItem(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = boxItem(child, name))
            return found;
    }
    return nullptr;
}

// The box of a tool-bar button, opened as the pointer resting on the button opens it; null
// when the button has no box or it does not open.
inline KX::BoxView *openBox(KX::MainToolbarView *toolbar, int buttonId)
{
    if (!toolbar || !toolbar->button(buttonId))
        return nullptr;
    QWidget *window = toolbar->window();
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
    }
    KX::BoxView *box = toolbar->boxOf(buttonId);
    if (!box)
        return nullptr;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(toolbar->button(buttonId), &enter);
    return QTest::qWaitFor([box] { return box->isVisible(); }, 5000) ? box : nullptr;
}

// The way to a tool in a box of the tool bar: the pointer rests on the box's button, the box
// opens, the item is clicked.
inline bool clickBoxItem(KX::MainToolbarView *toolbar, int buttonId, const QString &item)
{
    KX::BoxView *box = openBox(toolbar, buttonId);
    if (!box)
        return false;
    QQuickItem *target = nullptr;
    if (!QTest::qWaitFor([&] { return (target = boxItem(box->rootObject(), item)) && target->isVisible(); }, 5000))
        return false;
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

} // namespace classroomfixture
