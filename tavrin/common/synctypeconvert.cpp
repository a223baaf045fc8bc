#include "synctypeconvert.h"

#include "logbounds.h"
#include "wyxlog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <cstring>

// The build sets the three host names; these fallbacks match its defaults.
#ifndef TAVRIN_LEGACY_COURSE_HOST_1
#define TAVRIN_LEGACY_COURSE_HOST_1 "course-files.legacy-one.invalid"
#endif
#ifndef TAVRIN_LEGACY_COURSE_HOST_2
#define TAVRIN_LEGACY_COURSE_HOST_2 "course-files.legacy-two.invalid"
#endif
#ifndef TAVRIN_COURSE_FILE_HOST
#define TAVRIN_COURSE_FILE_HOST "course-files.service.example.invalid"
#endif

namespace KX {
namespace {

using L = QLatin1String;

// A whole number within the signed 32-bit range; anything else reads as 0.
qint32 toInt32(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        return 0;
    const qint32 i = static_cast<qint32>(d);
    return static_cast<double>(i) == d ? i : 0;
}

qint32 readInt(const QJsonObject &o, L key) { return toInt32(o.value(key)); }

// An unsigned field takes what the writer gives it (up to 2^32 - 1) besides the signed range,
// whose negative values keep their bits.
quint32 readU32(const QJsonObject &o, L key)
{
    const QJsonValue v = o.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d > 2147483647.0 && d <= 4294967295.0 && static_cast<double>(static_cast<quint32>(d)) == d)
            return static_cast<quint32>(d);
    }
    return static_cast<quint32>(toInt32(v));
}
quint16 readU16(const QJsonObject &o, L key) { return static_cast<quint16>(readInt(o, key)); }
qint16 readS16(const QJsonObject &o, L key) { return static_cast<qint16>(static_cast<quint16>(readInt(o, key))); }
quint8 readU8(const QJsonObject &o, L key) { return static_cast<quint8>(readInt(o, key)); }

bool readBool(const QJsonObject &o, L key)
{
    const QJsonValue v = o.value(key);
    return v.isBool() && v.toBool();
}

QString readString(const QJsonObject &o, L key) { return o.value(key).toString(); }

QVector<QString> readStrings(const QJsonObject &o, L key)
{
    const QJsonArray array = o.value(key).toArray();
    QVector<QString> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array)
        out.append(v.toString());
    return out;
}

template <typename Record, typename ReadFn>
QVector<Record> readRecords(const QJsonObject &o, L key, ReadFn read)
{
    const QJsonArray array = o.value(key).toArray();
    QVector<Record> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array)
        out.append(read(v.toObject()));
    return out;
}

CWBookmark readBookmark(const QJsonObject &o)
{
    CWBookmark b;
    b.pos = readInt(o, L("pos"));
    b.desc = readString(o, L("desc"));
    return b;
}

BigViewState readBigView(const QJsonObject &o)
{
    BigViewState s;
    s.uid = readInt(o, L("uid"));
    s.x = readInt(o, L("x"));
    s.y = readInt(o, L("y"));
    s.index = readInt(o, L("index"));
    s.state = readInt(o, L("state"));
    s.width = readInt(o, L("width"));
    s.height = readInt(o, L("height"));
    // Only an absent key keeps -1; a present non-number reads as 0 like any integer.
    s.position = o.contains(L("position")) ? readInt(o, L("position")) : -1;
    return s;
}

PKGroupScore readGroup(const QJsonObject &o)
{
    PKGroupScore g;
    const QJsonValue id = o.value(L("id"));
    g.id = id.isDouble() ? toInt32(id) : -1;
    g.praise_count = readInt(o, L("praise_count"));
    return g;
}

ShapeSyncPoint readPoint(const QJsonObject &o)
{
    ShapeSyncPoint p;
    p.p = readInt(o, L("p"));
    p.x = readInt(o, L("x"));
    p.y = readInt(o, L("y"));
    return p;
}

QJsonObject pointObject(const ShapeSyncPoint &p)
{
    QJsonObject o;
    o.insert(L("p"), p.p);
    o.insert(L("x"), p.x);
    o.insert(L("y"), p.y);
    return o;
}

void readMultimedia(const QJsonObject &d, BoardMultimediaSyncEvent &e)
{
    e.pos_x = readInt(d, L("pos_x"));
    e.pos_y = readInt(d, L("pos_y"));
    e.key = readInt(d, L("key"));
    e.pos = readInt(d, L("pos"));
    e.time = readInt(d, L("time"));
    e.loop = readBool(d, L("loop"));
    e.play = readBool(d, L("play"));
    e.name = readString(d, L("name"));
    e.url = readString(d, L("url"));
    replaceUrl(e.url);
}

std::shared_ptr<BoardSyncEvent> readBoardEvent(const QJsonObject &d, const QByteArray &raw)
{
    const qint32 objectType = readInt(d, L("object_type"));
    std::shared_ptr<BoardSyncEvent> event;
    switch (objectType) {
    case 0: {
        auto e = std::make_shared<BoardTagSyncEvent>();
        e->base = readInt(d, L("base"));
        e->limit = readInt(d, L("limit"));
        event = e;
        break;
    }
    case 1: {
        auto e = std::make_shared<BoardTextSyncEvent>();
        e->pos_x = readInt(d, L("pos_x"));
        e->pos_y = readInt(d, L("pos_y"));
        e->width = readU16(d, L("width"));
        e->height = readU16(d, L("height"));
        e->color = readU8(d, L("color"));
        e->value = readString(d, L("value"));
        e->font_size = readU8(d, L("font_size"));
        event = e;
        break;
    }
    case 2: {
        auto e = std::make_shared<BoardPictureSyncEvent>();
        e->pos_x = readInt(d, L("pos_x"));
        e->pos_y = readInt(d, L("pos_y"));
        e->width = readU16(d, L("width"));
        e->height = readU16(d, L("height"));
        e->path = readString(d, L("path"));
        e->angle = readInt(d, L("angle"));
        event = e;
        break;
    }
    case 3:
    case 4: {
        auto e = std::make_shared<BoardShapeSyncEvent>(static_cast<quint8>(objectType));
        e->type = readInt(d, L("type"));
        e->style = readInt(d, L("style"));
        e->width = readInt(d, L("width"));
        e->color = readInt(d, L("color"));
        if (objectType == 3) {
            e->points.append(readPoint(d.value(L("point1")).toObject()));
            e->points.append(readPoint(d.value(L("point2")).toObject()));
        } else {
            e->points = readRecords<ShapeSyncPoint>(d, L("points"), readPoint);
        }
        event = e;
        break;
    }
    case 5: {
        auto e = std::make_shared<BoardAudioSyncEvent>();
        readMultimedia(d, *e);
        event = e;
        break;
    }
    case 6: {
        auto e = std::make_shared<BoardVideoSyncEvent>();
        readMultimedia(d, *e);
        e->icon = readString(d, L("icon"));
        event = e;
        break;
    }
    case 7: {
        auto e = std::make_shared<BoardPlayerSyncEvent>();
        e->width = readU16(d, L("width"));
        e->height = readU16(d, L("height"));
        readMultimedia(d, *e);
        e->mid = readInt(d, L("mid"));
        e->max = readBool(d, L("max"));
        event = e;
        break;
    }
    case 8: {
        auto e = std::make_shared<BoardStickerSyncEvent>();
        e->type = readInt(d, L("type"));
        e->color = readU8(d, L("color"));
        e->pos_x = readInt(d, L("pos_x"));
        e->pos_y = readInt(d, L("pos_y"));
        e->width = readU16(d, L("width"));
        e->height = readU16(d, L("height"));
        event = e;
        break;
    }
    default:
        return nullptr;
    }

    event->creator_id = readInt(d, L("creator_id"));
    event->object_id = readS16(d, L("object_id"));
    event->z = readInt(d, L("z"));
    event->page = readS16(d, L("page"));

    if (objectType == 0) {
        const auto *tag = static_cast<const BoardTagSyncEvent *>(event.get());
        LOG_INFO(QStringLiteral("TEST_WB:event->base=%1,event->limit=%2,event->creatorId=%3,json_data=%4")
                     .arg(tag->base)
                     .arg(tag->limit)
                     .arg(tag->creator_id)
                     .arg(WYX::payloadText(raw)));
    }
    return event;
}

std::shared_ptr<CWStateSyncCmd> readCWState(const QJsonObject &data, const QByteArray &raw)
{
    const qint32 cwCmdType = readInt(data, L("cw_cmd_type"));
    const QJsonObject d = data.value(L("detail")).toObject();
    std::shared_ptr<CWStateSyncCmd> cmd;
    switch (cwCmdType) {
    case 1:
        cmd = readBoardEvent(d, raw);
        break;
    case 2: {
        auto c = std::make_shared<MainViewSyncCommand>();
        c->pos = readInt(d, L("pos"));
        cmd = c;
        break;
    }
    case 3: {
        auto c = std::make_shared<PPTSyncCommand>();
        c->step = readInt(d, L("step"));
        c->slide = readInt(d, L("slide"));
        c->flag = readInt(d, L("flag"));
        cmd = c;
        break;
    }
    case 4: {
        auto c = std::make_shared<PDFSyncCommand>();
        c->page = readInt(d, L("page"));
        c->offset = readInt(d, L("offset"));
        cmd = c;
        break;
    }
    case 5: {
        auto c = std::make_shared<MediaSyncCommand>();
        c->pos = readInt(d, L("pos"));
        c->flag = readInt(d, L("flag"));
        // A peer may send 0 or 1; a boolean (what we write) or anything else counts as set.
        const QJsonValue necessary = d.value(L("necessary"));
        c->necessary = !necessary.isDouble() || necessary.toDouble() != 0.0;
        cmd = c;
        break;
    }
    case 6: {
        auto c = std::make_shared<H5CWSyncCommand>();
        c->total_page = readInt(d, L("total_page"));
        c->curr_page = readInt(d, L("curr_page"));
        c->flag = readInt(d, L("flag"));
        cmd = c;
        break;
    }
    case 7: {
        auto c = std::make_shared<RcCWSyncCommand>();
        c->data = readString(d, L("data"));
        cmd = c;
        break;
    }
    default:
        return nullptr;
    }
    if (!cmd)
        return nullptr;
    cmd->cw_id = readInt(data, L("cw_id"));
    cmd->cw_zorder = readInt(data, L("cw_zorder"));
    cmd->cw_sync_type = readInt(data, L("cw_sync_type"));
    return cmd;
}

std::shared_ptr<BaseCmd> readCommand(qint32 type, const QJsonObject &d, const QByteArray &raw)
{
    switch (syncCmdType(type)) {
    case SyncCmdType::ChatEvent: {
        auto c = std::make_shared<ChatEvent>();
        c->uid = readInt(d, L("uid"));
        const QByteArray text = readString(d, L("msg")).toUtf8();
        // The cut may fall inside a multi-byte character; the receiver's decoding copes.
        const int n = qMin(text.size(), int(sizeof(c->msg)) - 1);
        std::memcpy(c->msg, text.constData(), static_cast<size_t>(n));
        return c;
    }
    case SyncCmdType::HandupCmd: {
        auto c = std::make_shared<HandupCmd>();
        c->uid = readInt(d, L("uid"));
        return c;
    }
    case SyncCmdType::WindowStateSyncCmd: {
        auto c = std::make_shared<WindowStateSyncCmd>();
        c->state = readInt(d, L("state"));
        return c;
    }
    case SyncCmdType::CWMetaSyncCmd: {
        auto c = std::make_shared<CWMetaSyncCmd>();
        c->cw_id = readInt(d, L("cw_id"));
        c->cw_zorder = readInt(d, L("cw_zorder"));
        c->cw_type = readInt(d, L("cw_type"));
        c->cw_flags = readInt(d, L("cw_flags"));
        c->uid = readInt(d, L("uid"));
        c->cw_name = readString(d, L("cw_name"));
        c->cw_netpath = readString(d, L("cw_netpath"));
        c->cw_ori_url = readString(d, L("cw_ori_url"));
        c->cw_conv_url = readString(d, L("cw_conv_url"));
        c->cw_package_url = readString(d, L("cw_package_url"));
        c->bookmark = readRecords<CWBookmark>(d, L("bookmark"), readBookmark);
        replaceUrl(c->cw_ori_url);
        replaceUrl(c->cw_conv_url);
        replaceUrl(c->cw_package_url);
        return c;
    }
    case SyncCmdType::CWStateSyncCmd:
        return readCWState(d, raw);
    case SyncCmdType::CWTotalStateSyncCmd: {
        auto c = std::make_shared<CWTotalStateSyncCmd>();
        c->max_id = readInt(d, L("max_id"));
        return c;
    }
    case SyncCmdType::PraiseCmd: {
        auto c = std::make_shared<PraiseCmd>();
        c->uid = readInt(d, L("uid"));
        return c;
    }
    case SyncCmdType::ReportEchoCmd: {
        auto c = std::make_shared<ReportEchoCmd>();
        c->uid = readInt(d, L("uid"));
        return c;
    }
    case SyncCmdType::UserCameraStateCmd: {
        auto c = std::make_shared<UserCameraStateCmd>();
        c->data = readRecords<BigViewState>(d, L("data"), readBigView);
        return c;
    }
    case SyncCmdType::RotateStageData: {
        auto c = std::make_shared<RotateStageData>();
        c->is_on = readBool(d, L("is_on"));
        c->time = readInt(d, L("time"));
        return c;
    }
    case SyncCmdType::PraiseRankingData:
        return std::make_shared<PraiseRankingData>();
    case SyncCmdType::AnswerCardSyncCmd: {
        auto c = std::make_shared<AnswerCardSyncCmd>();
        c->options = readStrings(d, L("options"));
        c->results = readStrings(d, L("results"));
        c->state = readInt(d, L("type"));
        return c;
    }
    case SyncCmdType::ScoreSyncCmd: {
        auto c = std::make_shared<ScoreSyncCmd>();
        c->uid = readU32(d, L("uid"));
        c->user_name = readString(d, L("user_name"));
        c->item_url = readString(d, L("item_url"));
        replaceUrl(c->item_url);
        return c;
    }
    case SyncCmdType::GadgetDestroyCmd: {
        auto c = std::make_shared<GadgetDestroyCmd>();
        c->type = readInt(d, L("type"));
        return c;
    }
    case SyncCmdType::DiceGadgetPlayCmd: {
        auto c = std::make_shared<DiceGadgetPlayCmd>();
        c->number = readU8(d, L("number"));
        return c;
    }
    case SyncCmdType::RaceGadgetStartCmd: {
        auto c = std::make_shared<RaceGadgetStartCmd>();
        c->uid = readInt(d, L("uid"));
        c->student = readU8(d, L("student"));
        return c;
    }
    case SyncCmdType::RaceGadgetFinishCmd: {
        auto c = std::make_shared<RaceGadgetFinishCmd>();
        c->uid = readInt(d, L("uid"));
        return c;
    }
    case SyncCmdType::TimerGadgetStartCmd: {
        auto c = std::make_shared<TimerGadgetStartCmd>();
        c->time = readInt(d, L("time"));
        return c;
    }
    case SyncCmdType::PPTTriggerSyncCommand: {
        auto c = std::make_shared<PPTTriggerSyncCommand>();
        c->cw_id = readInt(d, L("cw_id"));
        c->element_id = readString(d, L("element_id"));
        c->flag = readInt(d, L("flag"));
        c->value = readInt(d, L("value"));
        return c;
    }
    case SyncCmdType::AnswerSheetUserCmd: {
        auto c = std::make_shared<AnswerSheetUserCmd>();
        c->id = readInt(d, L("id"));
        c->page = readInt(d, L("page"));
        c->nick_name = readString(d, L("nick_name"));
        c->group_name = readString(d, L("group_name"));
        return c;
    }
    case SyncCmdType::AnswerSheetBoardCmd: {
        auto c = std::make_shared<AnswerSheetBoardCmd>();
        c->boardId = readInt(d, L("boardId"));
        return c;
    }
    case SyncCmdType::AnswerSheetActionCmd: {
        auto c = std::make_shared<AnswerSheetActionCmd>();
        c->page = readInt(d, L("page"));
        c->action = readInt(d, L("action"));
        return c;
    }
    case SyncCmdType::UserAFKStateChangedCmd: {
        auto c = std::make_shared<UserAFKStateChangedCmd>();
        c->uid = readInt(d, L("uid"));
        c->state = readInt(d, L("state"));
        return c;
    }
    case SyncCmdType::PKMetaSyncCmd: {
        auto c = std::make_shared<PKMetaSyncCmd>();
        const QJsonValue available = d.value(L("available"));
        c->available = available.isBool() ? available.toBool() : true;
        c->groups = readRecords<PKGroupScore>(d, L("groups"), readGroup);
        c->user_info_length = readInt(d, L("user_info_length"));
        return c;
    }
    case SyncCmdType::UserDeviceAuthorizationStateCmd: {
        auto c = std::make_shared<UserDeviceAuthorizationStateCmd>();
        // Peers send numbers above the signed range and numeric strings here.
        c->state_bits = d.value(L("state_bits")).toVariant().toUInt();
        return c;
    }
    case SyncCmdType::PreOpenCameraCmd:
        return std::make_shared<PreOpenCameraCmd>();
    default:
        return nullptr;
    }
}

void writeMultimedia(const BoardMultimediaSyncEvent &e, QJsonObject &d)
{
    d.insert(L("key"), e.key);
    d.insert(L("pos"), e.pos);
    d.insert(L("time"), e.time);
    d.insert(L("loop"), e.loop);
    d.insert(L("play"), e.play);
    d.insert(L("name"), e.name);
    d.insert(L("url"), e.url);
    d.insert(L("pos_x"), e.pos_x);
    d.insert(L("pos_y"), e.pos_y);
}

// Signed 8- and 16-bit fields travel with their sign.
int s8(quint8 v) { return static_cast<qint8>(v); }

QJsonObject writeBoardDetail(const BoardSyncEvent &event)
{
    QJsonObject d;
    d.insert(L("object_type"), s8(event.object_type));
    d.insert(L("z"), event.z);
    d.insert(L("page"), event.page);
    d.insert(L("object_id"), event.object_id);
    d.insert(L("creator_id"), event.creator_id);

    switch (event.object_type) {
    case 0:
        if (const auto *e = dynamic_cast<const BoardTagSyncEvent *>(&event)) {
            d.insert(L("base"), e->base);
            d.insert(L("limit"), e->limit);
        }
        break;
    case 1:
        if (const auto *e = dynamic_cast<const BoardTextSyncEvent *>(&event)) {
            d.insert(L("pos_x"), e->pos_x);
            d.insert(L("pos_y"), e->pos_y);
            d.insert(L("width"), e->width);
            d.insert(L("height"), e->height);
            d.insert(L("color"), s8(e->color));
            d.insert(L("value"), e->value);
            d.insert(L("font_size"), s8(e->font_size));
        }
        break;
    case 2:
        if (const auto *e = dynamic_cast<const BoardPictureSyncEvent *>(&event)) {
            d.insert(L("pos_x"), e->pos_x);
            d.insert(L("pos_y"), e->pos_y);
            d.insert(L("width"), e->width);
            d.insert(L("height"), e->height);
            d.insert(L("path"), e->path);
            d.insert(L("angle"), e->angle);
        }
        break;
    case 3:
    case 4:
        if (const auto *e = dynamic_cast<const BoardShapeSyncEvent *>(&event)) {
            d.insert(L("type"), e->type);
            d.insert(L("width"), e->width);
            d.insert(L("color"), e->color);
            d.insert(L("style"), e->style);
            if (event.object_type == 3) {
                if (e->points.size() == 2) {
                    d.insert(L("point1"), pointObject(e->points.at(0)));
                    d.insert(L("point2"), pointObject(e->points.at(1)));
                }
            } else {
                QJsonArray points;
                for (const ShapeSyncPoint &p : e->points)
                    points.append(pointObject(p));
                d.insert(L("points"), points);
            }
        }
        break;
    case 5:
        if (const auto *e = dynamic_cast<const BoardAudioSyncEvent *>(&event))
            writeMultimedia(*e, d);
        break;
    case 6:
        if (const auto *e = dynamic_cast<const BoardVideoSyncEvent *>(&event)) {
            writeMultimedia(*e, d);
            d.insert(L("icon"), e->icon);
        }
        break;
    case 7:
        if (const auto *e = dynamic_cast<const BoardPlayerSyncEvent *>(&event)) {
            writeMultimedia(*e, d);
            d.insert(L("mid"), e->mid);
            d.insert(L("max"), e->max);
            d.insert(L("width"), e->width);
            d.insert(L("height"), e->height);
        }
        break;
    case 8:
        if (const auto *e = dynamic_cast<const BoardStickerSyncEvent *>(&event)) {
            d.insert(L("type"), e->type);
            d.insert(L("color"), s8(e->color));
            d.insert(L("width"), e->width);
            d.insert(L("height"), e->height);
            d.insert(L("pos_x"), e->pos_x);
            d.insert(L("pos_y"), e->pos_y);
        }
        break;
    default:
        break;
    }
    return d;
}

QJsonObject writeCWDetail(const CWStateSyncCmd &cmd)
{
    QJsonObject d;
    switch (cmd.cw_cmd_type) {
    case 1:
        if (const auto *c = dynamic_cast<const BoardSyncEvent *>(&cmd))
            d = writeBoardDetail(*c);
        break;
    case 2:
        if (const auto *c = dynamic_cast<const MainViewSyncCommand *>(&cmd))
            d.insert(L("pos"), c->pos);
        break;
    case 3:
        if (const auto *c = dynamic_cast<const PPTSyncCommand *>(&cmd)) {
            d.insert(L("step"), c->step);
            d.insert(L("slide"), c->slide);
            d.insert(L("flag"), c->flag);
        }
        break;
    case 4:
        if (const auto *c = dynamic_cast<const PDFSyncCommand *>(&cmd)) {
            d.insert(L("page"), c->page);
            d.insert(L("offset"), c->offset);
        }
        break;
    case 5:
        if (const auto *c = dynamic_cast<const MediaSyncCommand *>(&cmd)) {
            d.insert(L("pos"), c->pos);
            d.insert(L("flag"), c->flag);
            d.insert(L("necessary"), c->necessary);
        }
        break;
    case 6:
        if (const auto *c = dynamic_cast<const H5CWSyncCommand *>(&cmd)) {
            d.insert(L("total_page"), c->total_page);
            d.insert(L("curr_page"), c->curr_page);
            d.insert(L("flag"), c->flag);
        }
        break;
    case 7:
        if (const auto *c = dynamic_cast<const RcCWSyncCommand *>(&cmd))
            d.insert(L("data"), c->data);
        break;
    default:
        break;
    }
    return d;
}

QJsonArray stringArray(const QVector<QString> &list)
{
    QJsonArray array;
    for (const QString &s : list)
        array.append(s);
    return array;
}

// The data object of a command; a class that does not match its type number writes nothing.
QJsonObject writeData(const BaseCmd &cmd)
{
    QJsonObject d;
    switch (syncCmdType(cmd.type)) {
    case SyncCmdType::ChatEvent:
        if (const auto *c = dynamic_cast<const ChatEvent *>(&cmd)) {
            d.insert(L("uid"), c->uid);
            d.insert(L("msg"), QString::fromUtf8(c->msg, static_cast<int>(qstrnlen(c->msg, sizeof(c->msg)))));
        }
        break;
    case SyncCmdType::HandupCmd:
        if (const auto *c = dynamic_cast<const HandupCmd *>(&cmd))
            d.insert(L("uid"), c->uid);
        break;
    case SyncCmdType::WindowStateSyncCmd:
        if (const auto *c = dynamic_cast<const WindowStateSyncCmd *>(&cmd))
            d.insert(L("state"), c->state);
        break;
    case SyncCmdType::CWMetaSyncCmd:
        if (const auto *c = dynamic_cast<const CWMetaSyncCmd *>(&cmd)) {
            d.insert(L("cw_id"), c->cw_id);
            d.insert(L("cw_zorder"), c->cw_zorder);
            d.insert(L("cw_type"), c->cw_type);
            d.insert(L("cw_flags"), c->cw_flags);
            d.insert(L("uid"), c->uid);
            d.insert(L("cw_name"), c->cw_name);
            d.insert(L("cw_netpath"), c->cw_netpath);
            d.insert(L("cw_ori_url"), c->cw_ori_url);
            d.insert(L("cw_conv_url"), c->cw_conv_url);
            d.insert(L("cw_package_url"), c->cw_package_url);
            QJsonArray marks;
            for (const CWBookmark &b : c->bookmark) {
                QJsonObject o;
                o.insert(L("pos"), b.pos);
                o.insert(L("desc"), b.desc);
                marks.append(o);
            }
            d.insert(L("bookmark"), marks);
        }
        break;
    case SyncCmdType::CWStateSyncCmd:
        if (const auto *c = dynamic_cast<const CWStateSyncCmd *>(&cmd)) {
            d.insert(L("cw_id"), c->cw_id);
            d.insert(L("cw_cmd_type"), c->cw_cmd_type);
            d.insert(L("cw_zorder"), c->cw_zorder);
            d.insert(L("cw_sync_type"), c->cw_sync_type);
            d.insert(L("detail"), writeCWDetail(*c));
        }
        break;
    case SyncCmdType::CWTotalStateSyncCmd:
        if (const auto *c = dynamic_cast<const CWTotalStateSyncCmd *>(&cmd))
            d.insert(L("max_id"), c->max_id);
        break;
    case SyncCmdType::PraiseCmd:
        if (const auto *c = dynamic_cast<const PraiseCmd *>(&cmd))
            d.insert(L("uid"), c->uid);
        break;
    case SyncCmdType::ReportEchoCmd:
        if (const auto *c = dynamic_cast<const ReportEchoCmd *>(&cmd))
            d.insert(L("uid"), c->uid);
        break;
    case SyncCmdType::UserCameraStateCmd:
        if (const auto *c = dynamic_cast<const UserCameraStateCmd *>(&cmd)) {
            QJsonArray views;
            for (const BigViewState &s : c->data) {
                QJsonObject o;
                o.insert(L("uid"), s.uid);
                o.insert(L("x"), s.x);
                o.insert(L("y"), s.y);
                o.insert(L("index"), s.index);
                o.insert(L("state"), s.state);
                o.insert(L("width"), s.width);
                o.insert(L("height"), s.height);
                o.insert(L("position"), s.position);
                views.append(o);
            }
            d.insert(L("data"), views);
        }
        break;
    case SyncCmdType::RotateStageData:
        if (const auto *c = dynamic_cast<const RotateStageData *>(&cmd)) {
            d.insert(L("is_on"), c->is_on);
            d.insert(L("time"), c->time);
        }
        break;
    case SyncCmdType::AnswerCardSyncCmd:
        if (const auto *c = dynamic_cast<const AnswerCardSyncCmd *>(&cmd)) {
            d.insert(L("options"), stringArray(c->options));
            d.insert(L("results"), stringArray(c->results));
            d.insert(L("type"), c->state);
        }
        break;
    case SyncCmdType::ScoreSyncCmd:
        if (const auto *c = dynamic_cast<const ScoreSyncCmd *>(&cmd)) {
            d.insert(L("uid"), static_cast<qint64>(c->uid));
            d.insert(L("user_name"), c->user_name);
            d.insert(L("item_url"), c->item_url);
        }
        break;
    case SyncCmdType::GadgetDestroyCmd:
        if (const auto *c = dynamic_cast<const GadgetDestroyCmd *>(&cmd))
            d.insert(L("type"), c->type);
        break;
    case SyncCmdType::DiceGadgetPlayCmd:
        if (const auto *c = dynamic_cast<const DiceGadgetPlayCmd *>(&cmd))
            d.insert(L("number"), c->number);
        break;
    case SyncCmdType::RaceGadgetStartCmd:
        if (const auto *c = dynamic_cast<const RaceGadgetStartCmd *>(&cmd)) {
            d.insert(L("uid"), c->uid);
            d.insert(L("student"), c->student);
        }
        break;
    case SyncCmdType::RaceGadgetFinishCmd:
        if (const auto *c = dynamic_cast<const RaceGadgetFinishCmd *>(&cmd))
            d.insert(L("uid"), c->uid);
        break;
    case SyncCmdType::TimerGadgetStartCmd:
        if (const auto *c = dynamic_cast<const TimerGadgetStartCmd *>(&cmd))
            d.insert(L("time"), c->time);
        break;
    case SyncCmdType::PPTTriggerSyncCommand:
        if (const auto *c = dynamic_cast<const PPTTriggerSyncCommand *>(&cmd)) {
            d.insert(L("cw_id"), c->cw_id);
            d.insert(L("element_id"), c->element_id);
            d.insert(L("flag"), c->flag);
            d.insert(L("value"), c->value);
        }
        break;
    case SyncCmdType::AnswerSheetUserCmd:
        if (const auto *c = dynamic_cast<const AnswerSheetUserCmd *>(&cmd)) {
            d.insert(L("id"), c->id);
            d.insert(L("page"), c->page);
            d.insert(L("nick_name"), c->nick_name);
            d.insert(L("group_name"), c->group_name);
        }
        break;
    case SyncCmdType::AnswerSheetBoardCmd:
        if (const auto *c = dynamic_cast<const AnswerSheetBoardCmd *>(&cmd))
            d.insert(L("boardId"), c->boardId);
        break;
    case SyncCmdType::AnswerSheetActionCmd:
        if (const auto *c = dynamic_cast<const AnswerSheetActionCmd *>(&cmd)) {
            d.insert(L("page"), c->page);
            d.insert(L("action"), c->action);
        }
        break;
    case SyncCmdType::PKMetaSyncCmd:
        if (const auto *c = dynamic_cast<const PKMetaSyncCmd *>(&cmd)) {
            d.insert(L("available"), c->available);
            QJsonArray groups;
            for (const PKGroupScore &g : c->groups) {
                QJsonObject o;
                o.insert(L("id"), g.id);
                o.insert(L("praise_count"), g.praise_count);
                groups.append(o);
            }
            d.insert(L("groups"), groups);
            d.insert(L("user_info_length"), c->user_info_length);
        }
        break;
    default:
        // Praise ranking and pre-open camera have no fields; AFK and device authorisation are
        // only received; other numbers name no class.
        break;
    }
    return d;
}

} // namespace

std::shared_ptr<BaseCmd> ConvertJsonToSyncCmd(QByteArray data)
{
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject())
        return nullptr;
    const QJsonObject root = doc.object();
    const auto typeIt = root.constFind(L("type"));
    if (typeIt == root.constEnd())
        return nullptr;
    const qint32 type = toInt32(typeIt.value());
    std::shared_ptr<BaseCmd> cmd = readCommand(type, root.value(L("data")).toObject(), data);
    if (!cmd)
        return nullptr;
    // No default here: a command without "ver" reads as version 0.
    cmd->to_uid = readInt(root, L("to_uid"));
    cmd->ver = readInt(root, L("ver"));
    return cmd;
}

QByteArray ConvertSyncCmdToJson(const BaseCmd *cmd)
{
    if (!cmd)
        return QByteArray();
    QJsonObject root;
    root.insert(L("ver"), cmd->ver);
    root.insert(L("type"), cmd->type);
    root.insert(L("to_uid"), cmd->to_uid);
    root.insert(L("data"), writeData(*cmd));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void replaceUrl(QString &url)
{
    static const QString legacy[] = {QStringLiteral(TAVRIN_LEGACY_COURSE_HOST_1),
                                     QStringLiteral(TAVRIN_LEGACY_COURSE_HOST_2)};
    static const QString current = QStringLiteral(TAVRIN_COURSE_FILE_HOST);
    const QString original = url;
    for (const QString &host : legacy) {
        // An empty pattern would insert the host between every character.
        if (!host.isEmpty())
            url.replace(host, current, Qt::CaseSensitive);
    }
    if (url != original)
        LOG_INFO(QStringLiteral("replaceUrl:originalUrl=%1,url=%2").arg(original, url));
}

} // namespace KX
