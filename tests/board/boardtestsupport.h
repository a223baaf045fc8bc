#pragma once

// The local program in a room of the room stand-in, and a small standard object to put on boards.
#include "guispy.h"
#include "boardrectangularboundingbox.h"
#include "boardstandardobject.h"
#include "boardview.h"
#include "izoneframe.h"
#include "ploginmanager.h"
#include "roompuppet.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#define QTRY_VERIFY_WITH_TIMEOUT_RETURN(expr, timeout) \
    do { \
        QElapsedTimer t_; \
        t_.start(); \
        while (!(expr) && t_.elapsed() < (timeout)) \
            QTest::qWait(10); \
        if (!(expr)) \
            return false; \
    } while (0)

namespace BoardTest {

// The program's room object, set up once per process, as before a classroom window is made.
inline bool initRoom()
{
    static QTemporaryDir folder;
    KX::ZoneFrameWrapper *wrapper = KX::ZoneFrameWrapper::instance();
    return wrapper->isInited() || wrapper->Init(folder.path());
}

// Joins the local user (once per process) to the room with that identity and waits until the
// room knows it.
inline bool joinLocal(quint32 room, quint32 uid, int identity)
{
    KX::ZoneFrameWrapper *wrapper = KX::ZoneFrameWrapper::instance();
    if (!initRoom())
        return false;
    MultiSdk::IZoneFrame *frame = wrapper->GetZoneFrame();
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = int(uid);
    PLoginManager::getInstance()->setInfo(info);
    GuiSpy connected(wrapper, &KX::ZoneFrameWrapper::signal_on_connect_notify);
    MultiSdk::JoinParameters params;
    params.uid = uid;
    params.room_id = room;
    params.course_id = std::to_string(room);
    params.room_data = RoomPuppet::roomData(room, uid, identity).toStdString();
    params.nick_name = "local";
    if (frame->join_room(&params) != 0)
        return false;
    QTRY_VERIFY_WITH_TIMEOUT_RETURN(connected.count() == 1, 5000);
    if (connected.first().value(0).toUInt() != 0) {
        qWarning("join result %u", connected.first().value(0).toUInt());
        return false;
    }
    MultiSdk::UserInfo local;
    return frame->get_local_user(&local) == 0 && local.identity == identity;
}

// Whether the local room object knows that user yet.
inline bool localKnows(quint32 uid)
{
    MultiSdk::IZoneFrame *frame = KX::ZoneFrameWrapper::instance()->GetZoneFrame();
    MultiSdk::UserInfo info;
    return frame && frame->get_user(uid, &info) == 0;
}

// A board view of one tall page, for items that need a view but no page geometry.
class TestView : public KX::BoardView
{
public:
    explicit TestView(QWidget *parent = nullptr) : KX::BoardView(false, Qt::white, parent) {}
    QPointF toScenePos(const KX::BoardPosition &position) const override { return position.point; }
    KX::BoardPosition fromScenePos(const QPointF &scenePoint, int page = -1) const override
    {
        return KX::BoardPosition{page < 0 ? 0 : page, scenePoint};
    }
};

class TestObject : public KX::BoardStandardObject
{
public:
    explicit TestObject(KX::BoardLayer *layer, QSizeF size = QSizeF(200, 100))
        : KX::BoardStandardObject(false, layer), m_size(size)
    {
    }
    QRectF rect() const override { return QRectF(QPointF(), m_size); }
    void paint(QPainter *) override {}
    using KX::BoardStandardObject::paint;
    bool isSelectable() const override { return selectable; }
    KX::BoardBoundingBox *createBoundingBox() override
    {
        return boxHandles ? new KX::BoardRectangularBoundingBox(boxHandles, this) : nullptr;
    }
    void remove() override
    {
        ++removals;
        KX::BoardStandardObject::remove();
    }

    QSizeF m_size;
    bool selectable = true;
    int removals = 0;
    int boxHandles = 0; // 4 or 8 give a rectangular box
};

} // namespace BoardTest
