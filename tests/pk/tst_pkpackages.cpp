// The contest's member packages and key-value handler: the seven-byte records, team allocation
// in the room (the teacher's class opened by the launcher, student puppets), reading packages
// back, likes and the end; the team map; and the panel and bar widths for a given screen width.
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "maintoolbarview.h"
#include "pkobject.h"
#include "pkkvhandler.h"
#include "pkprogresswidget.h"
#include "pkteammap.h"
#include "pusermanager.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "synctypeconvert.h"
#include "zoneframewrapper.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

using namespace KX;

namespace {
const quint32 kLocal = 100;
const int kContestButton = 601; // the tool bar's contest button
quint32 s_room = 9300;

QByteArray record(quint32 uid, qint8 team, quint16 likes)
{
    QByteArray b(7, '\0');
    qToLittleEndian<quint32>(uid, b.data());
    b[4] = char(team);
    qToLittleEndian<quint16>(likes, b.data() + 5);
    return b;
}

PKMetaSyncCmd metaWithLength(int length)
{
    PKMetaSyncCmd meta;
    meta.groups = {PKGroupScore{0, 0}, PKGroupScore{1, 0}};
    meta.user_info_length = length;
    return meta;
}
} // namespace

Q_DECLARE_METATYPE(QVector<PKUserInfo>)

class TestPKPackages : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    // The teacher's class, opened by the launcher once every puppet is in the room.
    CanvasView *openTeacher()
    {
        ClassroomWindow *window = m_room.openLive(9);
        return window ? window->GetCanvasView() : nullptr;
    }

    // The teacher's click on the tool bar's contest button: back with the window's own handler
    // once the contest runs.
    PKKVHandler *startContest(CanvasView *canvas)
    {
        if (!classroomfixture::click(canvas->Toolbar()->button(kContestButton))
            || !QTest::qWaitFor([&] { return canvas->GetPKObject() != nullptr; }))
            return nullptr;
        return canvas->GetPKObject()->handler();
    }

    // The same button again ends it: the window lets its contest go.
    bool endContest(CanvasView *canvas)
    {
        return classroomfixture::click(canvas->Toolbar()->button(kContestButton))
            && QTest::qWaitFor([&] { return canvas->GetPKObject() == nullptr; });
    }

    RoomPuppet *addPuppet(quint32 uid, int identity)
    {
        RoomPuppet *p = m_room.addPuppet(uid, identity, QStringLiteral("p%1").arg(uid));
        if (p)
            m_puppets.push_back(p);
        return p;
    }

    // A like for uid from the assistant's client, through the window's dispatch.
    bool like(RoomPuppet *assistant, quint32 uid)
    {
        PraiseCmd praise;
        praise.uid = qint32(uid);
        return assistant->sendCtrl(0, 0, ConvertSyncCmdToJson(&praise)) == 0 && m_room.passedThrough(assistant);
    }

    classroomfixture::Classroom m_room;
    std::vector<RoomPuppet *> m_puppets;

private slots:
    void initTestCase() { QVERIFY(m_room.start()); }

    void init()
    {
        m_room.begin(kLocal, QStringLiteral("teacher"));
        m_room.course.room = ++s_room;
        m_puppets.clear();
        PKTeamMap::instance().clear();
    }

    void cleanup()
    {
        m_room.end();
        m_puppets.clear();
        PKTeamMap::instance().clear();
    }

    void encodeOrdersByUid()
    {
        PKKVPackage package;
        PKUserInfo high{0x01020304u, 1, 0x0506};
        PKUserInfo low{7, -1, 65535};
        package.users.insert(high.uid, high);
        package.users.insert(low.uid, low);
        QCOMPARE(package.encode(), record(7, -1, 65535) + record(0x01020304u, 1, 0x0506));
        QCOMPARE(package.encode().mid(7), QByteArray("\x04\x03\x02\x01\x01\x06\x05", 7));
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("length");
        QTest::addColumn<QVector<PKUserInfo>>("expected");
        const QByteArray two = record(5, 0, 3) + record(6, 1, 0);
        QTest::newRow("two records") << two << 7 << QVector<PKUserInfo>{{5, 0, 3}, {6, 1, 0}};
        QTest::newRow("trailing part ignored") << two + QByteArray("\x09\x09\x09", 3) << 7
                                               << QVector<PKUserInfo>{{5, 0, 3}, {6, 1, 0}};
        QTest::newRow("length 0 reads 7") << two << 0 << QVector<PKUserInfo>{{5, 0, 3}, {6, 1, 0}};
        QTest::newRow("length -1 reads 7") << two << -1 << QVector<PKUserInfo>{{5, 0, 3}, {6, 1, 0}};
        QTest::newRow("length 9: first 7 of each 9")
            << record(5, 0, 3) + QByteArray("zz") + record(6, 1, 2) + QByteArray("zz") << 9
            << QVector<PKUserInfo>{{5, 0, 3}, {6, 1, 2}};
        QTest::newRow("length 5: defaults behind") << QByteArray("\x01\x00\x00\x00\x01", 5) << 5
                                                   << QVector<PKUserInfo>{{1, 1, 0}};
        QTest::newRow("team byte 0xFF is -1") << record(8, -1, 1) << 7 << QVector<PKUserInfo>{{8, -1, 1}};
        QTest::newRow("empty") << QByteArray() << 7 << QVector<PKUserInfo>{};
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, length);
        QFETCH(QVector<PKUserInfo>, expected);
        const QVector<PKUserInfo> got = PKKVPackage::decode(bytes, length);
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).uid, expected.at(i).uid);
            QCOMPARE(int(got.at(i).team), int(expected.at(i).team));
            QCOMPARE(got.at(i).praiseCount, expected.at(i).praiseCount);
        }
    }

    // A package read again reports only the members whose likes changed; the local user's
    // record is reported each time; a record of a stranger changes nothing.
    void readingTwice()
    {
        PKKVHandler handler;
        QSignalSpy added(&handler, &PKKVHandler::newPackageAdded);
        QSignalSpy updated(&handler, &PKKVHandler::userInfoUpdated);
        QSignalSpy local(&handler, &PKKVHandler::localUserInfoUpdated);
        handler.handlePackage(0, record(kLocal, 0, 0) + record(301, 1, 0) + record(302, 0, 4));
        QCOMPARE(added.count(), 1);
        QCOMPARE(local.count(), 1);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(PKTeamMap::instance().teamOf(301), 1);

        handler.handlePackage(0, record(kLocal, 0, 0) + record(301, 0, 2) + record(302, 1, 4) + record(999, 1, 9));
        QCOMPARE(added.count(), 1);
        QCOMPARE(local.count(), 2);
        QCOMPARE(updated.count(), 1);
        const auto info = updated.first().first().value<PKUserInfo>();
        QCOMPARE(info.uid, 301u);
        QCOMPARE(info.praiseCount, quint16(2));
        // The changed team of an unchanged count is not taken over, the team map follows anyway.
        QCOMPARE(int(handler.packages().value(0).users.value(302).team), 0);
        QCOMPARE(PKTeamMap::instance().teamOf(302), 1);
        QVERIFY(!handler.packages().value(0).users.contains(999));
        QCOMPARE(handler.uidsOfTeam(0), (QVector<int>{int(kLocal), 301, 302})); // 301 came with its new team

        // An empty value of a known package leaves it; of a new one adds it without members.
        handler.handlePackage(0, QByteArray());
        QCOMPARE(handler.packages().value(0).users.size(), 3);
        handler.handlePackage(4, QByteArray());
        QCOMPARE(added.count(), 2);
        QVERIFY(handler.packages().value(4).users.isEmpty());
    }

    void metaAndGroups()
    {
        PKKVHandler handler;
        QVERIFY(handler.isAvailable());
        QCOMPARE(handler.meta().groups.size(), 2);
        QCOMPARE(handler.meta().user_info_length, 7);
        PKMetaSyncCmd one = metaWithLength(9);
        one.groups = {PKGroupScore{0, 5}};
        one.available = false;
        handler.setMeta(one);
        QCOMPARE(handler.groupPraiseCount(0), 5);
        QCOMPARE(handler.groupPraiseCount(1), 0);
        QCOMPARE(handler.groupPraiseCount(-1), 0);
        QVERIFY(!handler.isAvailable());
        QCOMPARE(handler.meta().user_info_length, 9);

        // The end forgets the scores and every package.
        handler.handlePackage(0, record(5, 0, 3));
        handler.clearAll();
        QVERIFY(handler.packages().isEmpty());
        QCOMPARE(handler.groupPraiseCount(0), 0);
        QVERIFY(handler.isAvailable());
    }

    void teamMap()
    {
        QCOMPARE(PKTeamMap::instance().teamOf(4242), -1);
        PKTeamMap::instance().setTeam(4242, 1);
        QCOMPARE(PKTeamMap::instance().teamOf(4242), 1);
        PKTeamMap::instance().clear();
        QCOMPARE(PKTeamMap::instance().teamOf(4242), -1);
    }

    void allocation_data()
    {
        QTest::addColumn<int>("students");
        QTest::addColumn<QList<int>>("packageSizes");
        QTest::newRow("5 students") << 5 << QList<int>{35};
        QTest::newRow("100 students") << 100 << QList<int>{700};
        QTest::newRow("130 students") << 130 << QList<int>{896, 14};
    }

    // The teacher's start in a room with students, an observer and an assistant: every student
    // once, in packages of at most 128, the two of each pair on opposite teams; the others in none.
    void allocation()
    {
        QFETCH(int, students);
        QFETCH(QList<int>, packageSizes);
        QVERIFY(addPuppet(2000, 3));
        QVERIFY(addPuppet(2001, 12));
        for (int i = 0; i < students; ++i)
            QVERIFY(addPuppet(3000 + quint32(i), 6));
        RoomPuppet *watcher = m_puppets.front();
        CanvasView *canvas = openTeacher();
        QVERIFY(canvas);
        watcher->clear();

        PKKVHandler *handler = nullptr;
        // The window starts no contest for more than 100 students, so a second package is only
        // made by a handler of the test's own. The window's contest is not running then, and the
        // room does not echo the writer's keys back to the local window.
        std::unique_ptr<PKKVHandler> own;
        if (students <= 100) {
            handler = startContest(canvas);
        } else {
            QVERIFY(!canvas->GetPKObject());
            own = std::make_unique<PKKVHandler>();
            own->setRandomSeed(7);
            QSignalSpy added(own.get(), &PKKVHandler::newPackageAdded);
            own->pushUserInfo();
            QCOMPARE(added.count(), packageSizes.size());
            handler = own.get();
        }
        QVERIFY(handler);
        QCOMPARE(handler->packages().size(), packageSizes.size());

        QList<quint32> seen;
        for (int n = 0; n < packageSizes.size(); ++n) {
            const auto set = watcher->waitFor(QStringLiteral("on_kv_op_notify"), [n](const RoomRecord &r) {
                return r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == RoomKey::pkPackageKey(quint32(n));
            });
            QVERIFY(set);
            QCOMPARE(set->data.size(), packageSizes.at(n));
            QCOMPARE(set->data, handler->packages().value(n).encode());
            quint32 previous = 0;
            for (const PKUserInfo &u : PKKVPackage::decode(set->data, 7)) {
                QVERIFY(u.uid > previous);
                previous = u.uid;
                seen << u.uid;
                QVERIFY(u.team == 0 || u.team == 1);
                QCOMPARE(u.praiseCount, quint16(0));
                QCOMPARE(PKTeamMap::instance().teamOf(int(u.uid)), int(u.team));
            }
        }
        QCOMPARE(seen.size(), students);
        QCOMPARE(PKTeamMap::instance().teamOf(2000), -1);
        QCOMPARE(PKTeamMap::instance().teamOf(2001), -1);
        QCOMPARE(PKTeamMap::instance().teamOf(int(kLocal)), -1);
        QVERIFY(watcher->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
            return r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == RoomKey::kPKMetaKey;
        }));

        // Pairs in the room's order: the second of each is the opposite of the first.
        std::list<unsigned int> ids;
        frame()->get_user_ids(&ids);
        QList<int> teams;
        for (unsigned int uid : ids) {
            if (uid >= 3000)
                teams << PKTeamMap::instance().teamOf(int(uid));
        }
        for (int i = 0; i + 1 < teams.size(); i += 2)
            QCOMPARE(teams.at(i) + teams.at(i + 1), 1);
        const int red = handler->uidsOfTeam(0).size();
        QVERIFY(qAbs(red - (students - red)) <= 1);
    }

    // A like adds to its member and team and writes both again; a stranger's changes nothing;
    // the end deletes every key.
    void likesAndEnd()
    {
        QVERIFY(addPuppet(3000, 6));
        QVERIFY(addPuppet(3001, 6));
        RoomPuppet *assistant = addPuppet(2001, 12);
        QVERIFY(assistant);
        RoomPuppet *watcher = m_puppets.front();
        CanvasView *canvas = openTeacher();
        QVERIFY(canvas);
        PKKVHandler *handler = startContest(canvas);
        QVERIFY(handler);
        const int team = int(handler->packages().value(0).users.value(3001).team);
        QSignalSpy updated(handler, &PKKVHandler::userInfoUpdated);
        QVERIFY(watcher->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
            return quint32(r.args.value(1)) == RoomKey::pkPackageKey(0);
        }));
        watcher->clear();
        QVERIFY(like(assistant, 4242));
        QCOMPARE(updated.count(), 0);
        QVERIFY(like(assistant, 3001));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(handler->groupPraiseCount(team), 1);
        QCOMPARE(handler->groupPraiseCount(1 - team), 0);
        const auto package = watcher->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
            return quint32(r.args.value(1)) == RoomKey::pkPackageKey(0);
        });
        QVERIFY(package);
        QCOMPARE(PKKVPackage::decode(package->data, 7).at(1).praiseCount, quint16(1));
        const auto meta = watcher->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
            return quint32(r.args.value(1)) == RoomKey::kPKMetaKey;
        });
        QVERIFY(meta);
        const auto cmd = std::dynamic_pointer_cast<PKMetaSyncCmd>(ConvertJsonToSyncCmd(meta->data));
        QVERIFY(cmd);
        QCOMPARE(cmd->groups.value(team).praise_count, 1);

        QVERIFY(endContest(canvas));
        for (quint32 key : {RoomKey::kPKMetaKey, RoomKey::pkPackageKey(0)}) {
            QVERIFY(watcher->waitFor(QStringLiteral("on_kv_op_notify"), [key](const RoomRecord &r) {
                return r.args.value(0) == MultiSdk::kv_op_delete && quint32(r.args.value(1)) == key;
            }));
        }
    }

    void emptyRoomWritesOnlyTheMeta()
    {
        PKKVHandler handler; // not in a room: no user list
        QTest::ignoreMessage(QtInfoMsg, "PKKVHandler::pushUserInfo empty user list");
        QSignalSpy added(&handler, &PKKVHandler::newPackageAdded);
        handler.pushUserInfo();
        QCOMPARE(added.count(), 0);
    }

    void widths_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("redBar");
        QTest::addColumn<int>("blueBar");
        QTest::newRow("1920 at 0:0") << 1920 << 0 << 0 << 596 << 147 << 147;
        QTest::newRow("3840 at 1:99") << 3840 << 1 << 99 << 1192 << 26 << 864;
        QTest::newRow("3840 at 100:0") << 3840 << 100 << 0 << 1192 << 864 << 26;
        QTest::newRow("1920 at 0:100") << 1920 << 0 << 100 << 596 << 8 << 286;
        QTest::newRow("narrow screen keeps 596") << 1280 << 3 << 1 << 596 << 220 << 74;
        QTest::newRow("hostile scores") << 1920 << 2147483647 << -2147483647 << 596 << 147 << 147;
    }

    void widths()
    {
        QFETCH(int, screen);
        QFETCH(int, red);
        QFETCH(int, blue);
        QFETCH(int, panel);
        QFETCH(int, redBar);
        QFETCH(int, blueBar);
        QCOMPARE(PKProgressWidget::panelWidth(screen), panel);
        const PKProgressWidget::BarWidths w = PKProgressWidget::barWidths(panel, red, blue);
        QCOMPARE(w.red, redBar);
        QCOMPARE(w.blue, blueBar);
    }
};

QTEST_MAIN(TestPKPackages)
#include "tst_pkpackages.moc"
