// demoreplay FILE
//
// Writes the replay of a short demo class in the room's recording format: the teacher and a
// student, the board, the teacher's strokes drawn one after another over a minute and a few chat
// lines both ways. The demo service serves it for its finished courses.
#include "replayfile.h"
#include "roomkeys.h"
#include "synctypeconvert.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QtEndian>

#include <cmath>
#include <cstdio>

using namespace KX;

namespace {
constexpr quint32 kTeacher = 10001;
constexpr quint32 kStudent = 10003;
constexpr int kBoard = 11;
constexpr quint32 kDurationMs = 60000;

MultiSdk::UserInfo user(quint32 uid, quint8 identity, const char *name)
{
    MultiSdk::UserInfo u;
    u.uid = uid;
    u.identity = identity;
    u.nick_name = name;
    return u;
}

QByteArray boardMeta()
{
    CWMetaSyncCmd meta;
    meta.cw_id = kBoard;
    meta.cw_zorder = 1000;
    meta.cw_type = 1; // a board
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("白板");
    return ConvertSyncCmdToJson(&meta);
}

// One straight stroke of the teacher's pen on the board, its ends in ten-thousandths of the page.
QByteArray stroke(QPoint from, QPoint to)
{
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(kBoard, d + 2);
    d[4] = 1;
    d[7] = 1;
    qToLittleEndian<qint32>(1, d + 8);
    qToLittleEndian<qint32>(from.x(), d + 12);
    qToLittleEndian<qint32>(from.y(), d + 16);
    qToLittleEndian<qint32>(to.x(), d + 20);
    qToLittleEndian<qint32>(to.y(), d + 24);
    d[28] = 50;
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}

QByteArray chat(quint32 uid, const QString &text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("ver"), 1},
                                     {QStringLiteral("type"), 1},
                                     {QStringLiteral("to_uid"), 0},
                                     {QStringLiteral("data"), QJsonObject{{QStringLiteral("uid"), int(uid)},
                                                                         {QStringLiteral("msg"), text}}}})
        .toJson(QJsonDocument::Compact);
}

void addEvent(zedur::ReplayTimeline &t, quint32 timeMs, const zedur::RoomEvent &e) { t.events.push_back({timeMs, e}); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: demoreplay FILE\n");
        return 2;
    }
    zedur::ReplayTimeline t;
    t.startTs = 1766044800; // a morning of the demo's finished days
    t.durationMs = kDurationMs;
    t.users.push_back(user(kTeacher, 9, "演示老师"));
    t.users.push_back(user(kStudent, 6, "演示学生"));
    t.values.emplace_back(RoomKey::coursewareMetaKey(kBoard), boardMeta());

    // A wave across the board, one segment every two seconds, then a box around it.
    quint32 at = 2000;
    const int segments = 20;
    for (int i = 0; i < segments; ++i, at += 2000) {
        const auto point = [](int k) {
            return QPoint(1000 + k * 400, 5000 - int(std::lround(1500 * std::sin(k * 0.6))));
        };
        zedur::RoomEvent e;
        e.kind = zedur::RoomEvent::Graph;
        e.a = kTeacher;
        e.b = 1;
        e.data = stroke(point(i), point(i + 1));
        addEvent(t, at, e);
    }
    const QPoint box[] = {{800, 2800}, {9200, 2800}, {9200, 7200}, {800, 7200}, {800, 2800}};
    for (int i = 0; i < 4; ++i, at += 1500) {
        zedur::RoomEvent e;
        e.kind = zedur::RoomEvent::Graph;
        e.a = kTeacher;
        e.b = 1;
        e.data = stroke(box[i], box[i + 1]);
        addEvent(t, at, e);
    }
    // Chat lines, put in time order among the strokes.
    const struct { quint32 timeMs; quint32 uid; const char *text; } lines[] = {
        {1000, kTeacher, "同学们好，今天画一条波浪线。"},
        {15000, kStudent, "老师好！"},
        {40000, kTeacher, "最后把它框起来。"},
    };
    for (const auto &line : lines) {
        zedur::RoomEvent e;
        e.kind = zedur::RoomEvent::Chat;
        e.a = line.uid;
        e.b = 0;
        e.c = 1;
        e.data = chat(line.uid, QString::fromUtf8(line.text));
        auto it = t.events.begin();
        while (it != t.events.end() && it->timeMs <= line.timeMs)
            ++it;
        t.events.insert(it, {line.timeMs, e});
    }
    std::string error;
    if (!zedur::writeReplayFile(QFile::encodeName(QString::fromLocal8Bit(argv[1])).toStdString(), t, &error)) {
        std::fprintf(stderr, "demoreplay: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
